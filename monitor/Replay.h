// The replay of a recording: a cursor on its time axis that the installer moves (mouse,
// arrows) or lets run at 1x, 4x or 16x. Each move names the sample of that moment, from
// which the window shows the recorded operating point on the editors and the recorded values
// in the live panel. It reads the recorder's own samples; it keeps no copy.
#pragma once

#include "StatRecording.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

class TReplay : public QObject {
    Q_OBJECT
public:
    static constexpr int kTickMs = 16; // about 60 moves a second while playing

    explicit TReplay(const TStatRecording& ARecording, QObject* AParent = nullptr);

    bool Active() const { return FActive; }
    bool Playing() const { return FTimer.isActive(); }
    int Speed() const { return FSpeed; }
    // Index of the sample shown; meaningful while active.
    size_t Index() const { return FIndex; }
    double Time() const { return FTime; }
    const TStatSample& Sample() const { return FRecording.Samples()[FIndex]; }

    // Enters the replay at the sample of ATime (nothing without samples).
    void Start(double ATime);
    // Leaves it: the editors and the panel go back to live values.
    void End();
    // The sample shown is the last one taken at or before ATime (the first when ATime is
    // earlier than all).
    void SetTime(double ATime);
    // One sample on (ASteps > 0) or back; stops at the ends.
    void Step(int ASteps);
    void TogglePlay();
    // 1, 4 or 16; the next of these after 16 is 1 again.
    void SetSpeed(int ASpeed);
    void NextSpeed();
    // Playing advances by the real time passed times the speed; tests give their own clock
    // (milliseconds).
    void SetClock(std::function<qint64()> AClock) { FClock = std::move(AClock); }
    // One step of play, as the timer makes it.
    void Tick();

    // Index of the sample shown for ATime in ASamples (see SetTime).
    static size_t SampleAt(const std::vector<TStatSample>& ASamples, bool ASorted, double ATime);

Q_SIGNALS:
    // The cursor moved to another time (and maybe another sample).
    void Moved(double ATime, const TStatSample& ASample);
    void Started();
    void Ended();
    void PlayingChanged(bool APlaying);
    void SpeedChanged(int ASpeed);

private:
    void MoveTo(size_t AIndex, double ATime);
    void Pause();

    const TStatRecording& FRecording;
    QTimer FTimer;
    std::function<qint64()> FClock;
    qint64 FLastTick = 0;
    bool FActive = false;
    size_t FIndex = 0;
    double FTime = 0;
    int FSpeed = 1;
};
