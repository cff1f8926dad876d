// The window's logbook keeper: takes the outcomes of the device operations as the units that
// run them announce them (reads and writes from the configuration exchange, journal clears from
// the connection, backups and replacements from the program page) and adds the entries, each
// with the epoch it belongs to. Widget-free; nothing here opens a box.
#pragma once

#include "Logbook.h"

#include <QObject>
#include <QString>

class TConfigExchange;
class TConfiguration;
class TDeviceConnection;
class TDeviceEpoch;

class TDeviceLogbook : public QObject {
    Q_OBJECT
public:
    TDeviceLogbook(TDeviceConnection& AConnection, TConfiguration& AConfiguration, TDeviceEpoch& AEpoch,
                   TConfigExchange& AExchange, QObject* AParent = nullptr);

    TLogbook& Logbook() { return FLogbook; }
    // Another folder (the preferences); empty: the tool's own.
    void SetFolder(const QString& AFolder);

    // The next read is the backup before a program replacement.
    void BackupReadStarts() { FBackupNext = true; }
    // A program replacement on APort with the program file AProgram ended with AOutcome
    // (kLogOutcomeOk or what went wrong).
    void ReplacementEnded(const QString& APort, const QString& AProgram, const QString& AOutcome);

Q_SIGNALS:
    // Delivered from the event loop.
    void Added(const TLogEntry& AEntry);
    void Problem(const QString& AText);

private:
    void Report(const QString& AError, const TLogEntry& AEntry);
    void ReadTaken();
    void WriteEnded(int AResult, bool AMayHaveArrived);
    void JournalCleared(int AResult);
    QString FailureOutcome(bool AMayHaveArrived) const;

    TDeviceConnection& FConnection;
    TConfiguration& FConfiguration;
    TDeviceEpoch& FEpoch;
    TLogbook FLogbook;
    QString FLastStatus;
    bool FBackupNext = false;
};
