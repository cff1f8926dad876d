// The window's configuration commands without the window: the read into the configuration,
// the write with its check read, and the read back after a write whose checksum confirmation
// was lost. Every fact goes to the device epoch; every outcome is announced as a signal that
// the window (or a test) turns into texts and boxes. Nothing here opens a box or waits.
//
// A command belongs to the epoch in which it was started: a check read or a read back runs
// only on the device (and port) the write went to, a read the installer no longer waits for is
// dropped unread, and a command the connection could not start before its device went away is
// announced as dropped.
#pragma once

#include "ConfigDiff.h"
#include "ModelResult.h"

#include "Actions.h"
#include <QByteArray>
#include <QObject>
#include <QString>

class TConfiguration;
class TDeviceConnection;
class TDeviceEpoch;
class QTimer;

class TConfigExchange : public QObject {
    Q_OBJECT
public:
    // Which check a result belongs to.
    enum class TCheck { AfterWrite, ReadBack };
    enum class TCheckOutcome { Same, Other, NotRead, Dropped };
    static constexpr int kCheckDelayMs = 300;

    TConfigExchange(TDeviceConnection& AConnection, TConfiguration& AConfiguration, TDeviceEpoch& AEpoch,
                    QObject* AParent = nullptr);

    // A check read follows every confirmed write.
    void SetCheckAfterWrite(bool AOn) { FCheckAfterWrite = AOn; }
    bool CheckAfterWrite() const { return FCheckAfterWrite; }

    // The commands. Each first ends a check that no one waits for any more. False when no
    // device answers (nothing is started).
    bool Read();
    bool Write();
    // After WriteUnconfirmed: reads the device the write went to (once it answers again on that
    // port) and compares what it holds with what was sent.
    void ReadBack();
    // A check read or read back is waiting or running.
    bool Checking() const { return FCheck != TCheckState::None && FCheck != TCheckState::Stale; }

    // The image the last write sent (plain) and what the last check read found (plain).
    QByteArray SentImage() const { return FSentImage; }
    QByteArray HeldImage() const { return FHeldImage; }

    // Texts of a check's end: the first line goes to the status, the whole to the history and
    // a box. AIsError: said as an error.
    static QString CheckText(TCheck ACheck, TCheckOutcome AOutcome, const TConfigDiff& ADifferences,
                             bool* AIsError);

Q_SIGNALS:
    // Each delivered from the event loop, never from inside the exchange.
    // A read was taken into the configuration; AResult holds its errors and warnings.
    void Decoded(const TModelResult& AResult);
    // The write's checksum confirmation was lost: the device may or may not hold it.
    void WriteUnconfirmed();
    // A check read or read back ended; ADifferences: sent → held when the device holds another.
    void CheckEnded(TCheck ACheck, TCheckOutcome AOutcome, const TConfigDiff& ADifferences);
    // A command that will not run, with the reason.
    void Dropped(const QString& AText);
    // Sent at once (inside the exchange): a read was taken into the configuration and the
    // epoch; a write ended (AResult frOk: confirmed; AMayHaveArrived: unconfirmed, the device
    // may hold it). For records, never for boxes.
    void ReadTaken();
    void WriteEnded(TFinishResult AResult, bool AMayHaveArrived);

private:
    enum class TCheckState { None, Waiting, Reading, Stale };
    void BeginCommand();
    void BuildImage(uint8_t* ABuffer);
    void TakeConfigRead();
    void Follow(TMyAction AAction, TFinishResult AResult);
    void StartCheck();
    void EndOrphanRead();
    void EndCheck(TCheckOutcome AOutcome);
    void DropCheck(const QString& AReason);
    void SayDropped(TMyAction AAction);

    TDeviceConnection& FConnection;
    TConfiguration& FConfiguration;
    TDeviceEpoch& FEpoch;
    QTimer* FCheckTimer = nullptr; // Qt child
    bool FCheckAfterWrite = true;
    TCheckState FCheck = TCheckState::None;
    TCheck FCheckKind = TCheck::AfterWrite;
    // The epoch (after a confirmed write) or the port (after an unconfirmed one) the check is for.
    int FCheckEpoch = 0;
    QString FCheckPort;
    QByteArray FSentImage;
    QString FSentPort;
    QByteArray FHeldImage;
};
