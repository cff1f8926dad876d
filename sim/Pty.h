// A pseudo-terminal pair standing in for the device's end of a serial cable.
#pragma once

#include "LineSpeed.h"

#include <QString>

class TPty {
public:
    TPty() = default;
    ~TPty() { Close(); }
    TPty(const TPty&) = delete;
    TPty& operator=(const TPty&) = delete;

    // Opens a new pair: master non-blocking, slave in raw mode and held open by this object so
    // that the master never sees a hang-up when the tool closes and reopens the port.
    bool Open(QString* AError = nullptr);
    void Close();

    bool IsOpen() const { return FMaster >= 0; }
    int MasterFd() const { return FMaster; }
    QString SlavePath() const { return FSlavePath; }
    // Bytes written to the master that no reader of the slave has taken yet.
    int PendingForSlave() const;
    // Drops them, as a closed serial port would have.
    void DiscardPendingForSlave();
    // The speed that the port on the slave side set last (the pair shares one setting).
    TLineSpeed LineSpeed() const { return LineSpeedOf(FSlaveHold); }

private:
    int FMaster = -1;
    int FSlaveHold = -1; // never read from: it only keeps the line up
    QString FSlavePath;
};
