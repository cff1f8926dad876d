/*
 * Keeps the configuration's last state on disk during a run, and tells whether the previous run
 * ended without closing. Begin checks for the marker file that a run which never reached Finish
 * leaves behind, then writes a fresh marker. From then on, configuration changes start a
 * single-shot timer whose timeout writes the state once. Finish writes the state and removes the
 * marker, so the next Begin sees a clean close.
 */
#include "StateKeeper.h"

#include "ConfigFiles.h"
#include "Configuration.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

TStateKeeper::TStateKeeper(TConfiguration& AConfiguration, QString AStatePath, QString AMarkerPath,
                           QObject* AParent)
    : QObject(AParent), FConfiguration(AConfiguration), FStatePath(std::move(AStatePath)),
      FMarkerPath(std::move(AMarkerPath)) {
    FTimer.setSingleShot(true);
    FTimer.setInterval(kIntervalMs);
    connect(&FTimer, &QTimer::timeout, this, &TStateKeeper::Write);
    connect(&FConfiguration, &TConfiguration::SettingsChanged, this, &TStateKeeper::Changed);
    connect(&FConfiguration, &TConfiguration::TableChanged, this, &TStateKeeper::Changed);
    connect(&FConfiguration, &TConfiguration::CurveChanged, this, &TStateKeeper::Changed);
    connect(&FConfiguration, &TConfiguration::ChartKindChanged, this, &TStateKeeper::Changed);
    connect(&FConfiguration, &TConfiguration::ChartAxisChanged, this, &TStateKeeper::Changed);
}

bool TStateKeeper::Begin() {
    // A marker still present means the last run never reached Finish.
    const bool Crashed = QFileInfo::exists(FMarkerPath);
    FCrashFound = Crashed;
    // The state file's modification time, read before anything new is written, dates the restored
    // state.
    if (Crashed && QFileInfo::exists(FStatePath))
        FRestoredFrom = QFileInfo(FStatePath).lastModified();
    // The marker holds the run's process, for whoever looks at it by hand.
    QSaveFile Marker(FMarkerPath);
    // A marker that cannot be written is ignored: the run goes on, but an abnormal end of it will
    // not be found next time.
    if (Marker.open(QIODevice::WriteOnly)) {
        Marker.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n');
        Marker.commit();
    }
    // Until this point Changed starts no timer.
    FRunning = true;
    return Crashed;
}

TModelResult TStateKeeper::Finish() {
    FTimer.stop();
    const TModelResult Result = SaveLastState(FConfiguration, FStatePath);
    // The run ended cleanly even when the file could not be written: the close says that.
    if (FRunning)
        QFile::remove(FMarkerPath);
    FRunning = false;
    return Result;
}

TModelResult TStateKeeper::SaveNow() {
    // With no save pending, nothing is written and the empty result counts as success.
    if (!FTimer.isActive())
        return {};
    FTimer.stop();
    return Write();
}

void TStateKeeper::Changed() {
    // The countdown is not started again by later changes: under a stream of edits the file
    // is still written once per interval.
    if (FRunning && !FTimer.isActive())
        FTimer.start();
}

TModelResult TStateKeeper::Write() {
    TModelResult Result = SaveLastState(FConfiguration, FStatePath);
    ++FWrites;
    if (Result.Ok()) {
        // A success clears the flag, so the next failure is reported again; a run of failures
        // emits SaveFailed only once.
        FFailureSaid = false;
    } else if (!FFailureSaid) {
        FFailureSaid = true;
        Q_EMIT SaveFailed(Result.Errors.join(QLatin1Char('\n')));
    }
    return Result;
}

QString TStateKeeper::StartNotice() const {
    return FCrashFound ? CrashRestoredText(FRestoredFrom) : QString();
}

QString TStateKeeper::MarkerBeside(const QString& AStatePath) {
    return QFileInfo(AStatePath).dir().filePath(QStringLiteral("values.run"));
}

QString TStateKeeper::CrashRestoredText(const QDateTime& AWhen) {
    // An invalid time means no state file existed when Begin found the marker.
    if (!AWhen.isValid())
        return LocalText(
            "Прошлый сеанс завершился аварийно; сохранённого состояния не было, взяты начальные значения",
            "The last session ended abnormally; no state had been kept, the start-up values are used");
    return LocalText(
               "Прошлый сеанс завершился аварийно; восстановлено состояние на момент сбоя (%1)",
               "The last session ended abnormally; the state at the moment of the crash (%1) was restored")
        .arg(AWhen.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
}
