/*
 * Turns the outcomes that the connection, the configuration exchange and the epoch announce into
 * logbook entries. Each entry is stamped with the current epoch's number. The constructor wires
 * the signals to the private handlers. The last status message of the connection is kept so that a
 * later failure entry can say what went wrong. The backup mark from BackupReadStarts is used up by
 * the next read, or dropped when the epoch ends. Every result passes through Report, which tells
 * the window later from the event loop: an entry, or the error text when the logbook could not
 * take it.
 */
#include "DeviceLogbook.h"

#include "ConfigExchange.h"
#include "Configuration.h"
#include "DeviceConnection.h"
#include "DeviceEpoch.h"

TDeviceLogbook::TDeviceLogbook(TDeviceConnection& AConnection, TConfiguration& AConfiguration,
                               TDeviceEpoch& AEpoch, TConfigExchange& AExchange, QObject* AParent)
    : QObject(AParent), FConnection(AConnection), FConfiguration(AConfiguration), FEpoch(AEpoch) {
    // Kept for FailureOutcome: the text of a failed write or clear is the status seen last before
    // it ended.
    connect(&AConnection, &TDeviceConnection::StatusMessage, this,
            [this](const QString& AText) { FLastStatus = AText; });
    connect(&AExchange, &TConfigExchange::ReadTaken, this, &TDeviceLogbook::ReadTaken);
    connect(&AExchange, &TConfigExchange::WriteEnded, this,
            [this](TFinishResult AResult, bool AMayHaveArrived) { WriteEnded(AResult, AMayHaveArrived); });
    connect(&AConnection, &TDeviceConnection::Finished, this,
            [this](TMyAction AAction, TFinishResult AResult) {
                // Only clear-error finishes are logged here; reads and writes come through the
                // exchange's own signals instead.
                if (AAction == aClearError)
                    JournalCleared(AResult);
            });
    // A replacement starts a new epoch: a backup mark that found no read is dropped with it.
    connect(&AEpoch, &TDeviceEpoch::Ended, this, [this] { FBackupNext = false; });
}

void TDeviceLogbook::SetFolder(const QString& AFolder) {
    // The logbook is rebuilt on the new folder rather than moved, so entries go to the new place
    // from the next add on.
    FLogbook = TLogbook(AFolder);
}

// An empty AError means the add succeeded and AEntry is announced; otherwise only the error text
// goes out. Both are captured by value, since the queued call runs after this returns.
void TDeviceLogbook::Report(const QString& AError, const TLogEntry& AEntry) {
    // Inside the exchange: the window hears of it from the event loop.
    if (AError.isEmpty())
        QMetaObject::invokeMethod(
            this, [this, AEntry] { Q_EMIT Added(AEntry); }, Qt::QueuedConnection);
    else
        QMetaObject::invokeMethod(
            this, [this, AError] { Q_EMIT Problem(AError); }, Qt::QueuedConnection);
}

QString TDeviceLogbook::FailureOutcome(bool AMayHaveArrived) const {
    // A failure that may have reached the device is logged as "unknown: " plus the last status,
    // not as failed, because the device may hold the new state.
    return AMayHaveArrived ? QStringLiteral("unknown: ") + FLastStatus : LogFailedOutcome(FLastStatus);
}

void TDeviceLogbook::ReadTaken() {
    // The mark is used up by this one read, so only the read right after BackupReadStarts is
    // logged as a backup.
    const TLogOperation operation = FBackupNext ? TLogOperation::Backup : TLogOperation::Read;
    FBackupNext = false;
    TLogEntry entry;
    const QString error = FLogbook.AddConfiguration(operation, FEpoch.Port(), FEpoch.ProgramName(),
                                                    FConfiguration, quint64(FEpoch.Number()), &entry);
    Report(error, entry);
}

void TDeviceLogbook::WriteEnded(int AResult, bool AMayHaveArrived) {
    TLogEntry entry;
    // The port is the connection's at the time the write ends, not the epoch's. A confirmed write
    // logs the whole configuration; a failed one logs only an event with its outcome.
    const QString port = FConnection.Port().PortName();
    const QString error = AResult == frOk
                              ? FLogbook.AddConfiguration(TLogOperation::Write, port, FEpoch.ProgramName(),
                                                          FConfiguration, quint64(FEpoch.Number()), &entry)
                              : FLogbook.AddEvent(TLogOperation::Write, port, FEpoch.ProgramName(),
                                                  FailureOutcome(AMayHaveArrived), &entry);
    Report(error, entry);
}

void TDeviceLogbook::JournalCleared(int AResult) {
    TLogEntry entry;
    // A failed clear is always treated as one that may have arrived, so its outcome starts with
    // "unknown: ".
    const QString outcome = AResult == frOk ? QString::fromLatin1(kLogOutcomeOk) : FailureOutcome(true);
    Report(FLogbook.AddEvent(TLogOperation::JournalClear, FConnection.Port().PortName(), FEpoch.ProgramName(),
                             outcome, &entry),
           entry);
}

void TDeviceLogbook::ReplacementEnded(const QString& APort, const QString& AProgram,
                                      const QString& AOutcome) {
    TLogEntry entry;
    // Port and program come from the caller, not from the epoch, which a replacement ends.
    Report(FLogbook.AddEvent(TLogOperation::Replacement, APort, AProgram, AOutcome, &entry), entry);
}
