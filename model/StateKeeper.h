// The working state (settings, both tables, the curves) kept on disk while it changes, so that a
// crash or a killed window loses seconds of work, not the afternoon since the last clean close.
//
// A change starts a countdown; when it ends the last-state file is written (aside, then put in
// place), so the file follows the edits at most one interval behind and is written at most once
// per interval however fast the edits come. A clean close writes it once more and ends the run.
// A marker file beside it says that a run is going on: found at the next start, it says that
// run ended without closing, and that what was read is the state of the moment it ended.
#pragma once

#include "ModelResult.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

class TConfiguration;

class TStateKeeper : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 3000;

    // AStatePath: the last-state file; AMarkerPath: the file that exists while a run goes on.
    TStateKeeper(TConfiguration& AConfiguration, QString AStatePath, QString AMarkerPath,
                 QObject* AParent = nullptr);

    // The start of a run, after the last state was read: whether the run before it ended
    // without closing (its marker is still there). Puts this run's marker down.
    bool Begin();
    // The clean end of the run: the state written now, the marker taken away.
    TModelResult Finish();
    // Writes the state now if a change waits for it.
    TModelResult SaveNow();

    void SetInterval(int AMs) { FTimer.setInterval(AMs); }
    int Interval() const { return FTimer.interval(); }
    // A change waits for the countdown.
    bool Pending() const { return FTimer.isActive(); }
    // How many times the state was written while the run went on (counts for tests).
    int Writes() const { return FWrites; }
    // When the state that Begin found was last written (invalid when there is no file).
    QDateTime RestoredFrom() const { return FRestoredFrom; }

    // What the window says at the start after a run that ended without closing (empty after a
    // clean close).
    QString StartNotice() const;
    static QString CrashRestoredText(const QDateTime& AWhen);
    // The marker of a run that keeps its state in AStatePath: "values.run" beside it.
    static QString MarkerBeside(const QString& AStatePath);

Q_SIGNALS:
    // A write failed. Said once; after a write that succeeds a new failure is said again.
    void SaveFailed(const QString& AText);

private:
    void Changed();
    TModelResult Write();

    TConfiguration& FConfiguration;
    QString FStatePath;
    QString FMarkerPath;
    QTimer FTimer;
    QDateTime FRestoredFrom;
    int FWrites = 0;
    bool FFailureSaid = false;
    bool FRunning = false;
    bool FCrashFound = false;
};
