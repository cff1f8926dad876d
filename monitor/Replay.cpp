/*
 * Moves a cursor through a TStatRecording held by reference: FIndex names the sample shown and
 * FTime the moment on the time axis, and each change goes out through Moved. Start activates and
 * places the cursor, SetTime and Step move it while it is active, and TogglePlay runs a timer
 * whose ticks advance by real elapsed time times the speed. End pauses before it deactivates.
 */
#include "Replay.h"

#include "DayNumber.h"

#include <algorithm>

TReplay::TReplay(const TStatRecording& ARecording, QObject* AParent)
    : QObject(AParent), FRecording(ARecording) {
    FTimer.setInterval(kTickMs);
    connect(&FTimer, &QTimer::timeout, this, &TReplay::Tick);
    // The lambda holds the elapsed timer through a shared pointer, so the timer lives as long as
    // FClock.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    FClock = [clock] { return clock->elapsed(); };
}

size_t TReplay::SampleAt(const std::vector<TStatSample>& ASamples, bool ASorted, double ATime) {
    if (ASamples.empty())
        return 0;
    if (ASorted) {
        const auto after = std::upper_bound(ASamples.begin(), ASamples.end(), ATime,
                                            [](double t, const TStatSample& s) { return t < s.Time; });
        // upper_bound finds the first sample after ATime, and the answer is the one before it:
        // times 1, 2, 3 and ATime 2.5 give index 1; a time before all samples gives 0.
        return after == ASamples.begin() ? 0 : size_t(after - ASamples.begin()) - 1;
    }
    // A clock set back: the latest sample at or before ATime, the earliest one otherwise.
    size_t best = 0;
    bool found = false;
    for (size_t i = 0; i < ASamples.size(); ++i) {
        const double t = ASamples[i].Time;
        // With times 5, 1, 3 and ATime 2, the answer is index 1; with ATime 0, no sample
        // qualifies, and the earliest, index 1, is kept.
        if (t <= ATime && (!found || t >= ASamples[best].Time)) {
            best = i;
            found = true;
        } else if (!found && t < ASamples[best].Time) {
            best = i;
        }
    }
    return best;
}

void TReplay::Start(double ATime) {
    if (FRecording.Empty())
        return;
    // Started is sent only when the replay becomes active; a later Start only moves the cursor.
    const bool wasActive = FActive;
    FActive = true;
    if (!wasActive)
        Q_EMIT Started();
    // Every start shows its moment, also the one the last replay ended on.
    const double time = std::clamp(ATime, FRecording.MinTime(), FRecording.MaxTime());
    FIndex = SampleAt(FRecording.Samples(), FRecording.Sorted(), time);
    FTime = time;
    Q_EMIT Moved(FTime, Sample());
}

void TReplay::End() {
    if (!FActive)
        return;
    Pause();
    FActive = false;
    Q_EMIT Ended();
}

void TReplay::SetTime(double ATime) {
    if (!FActive || FRecording.Empty())
        return;
    const double time = std::clamp(ATime, FRecording.MinTime(), FRecording.MaxTime());
    MoveTo(SampleAt(FRecording.Samples(), FRecording.Sorted(), time), time);
}

void TReplay::Step(int ASteps) {
    if (!FActive || FRecording.Empty())
        return;
    const qint64 last = qint64(FRecording.Count()) - 1;
    // Uses signed 64-bit arithmetic, so a step back from index 0 clamps to 0 instead of wrapping
    // around.
    const size_t index = size_t(std::clamp(qint64(FIndex) + ASteps, qint64(0), last));
    MoveTo(index, FRecording.Samples()[index].Time);
}

void TReplay::MoveTo(size_t AIndex, double ATime) {
    // Skips only a repeated move to the same sample and time while the replay is active.
    if (AIndex == FIndex && ATime == FTime && FActive && FIndex < FRecording.Count())
        return;
    FIndex = AIndex;
    FTime = ATime;
    Q_EMIT Moved(FTime, Sample());
}

void TReplay::TogglePlay() {
    if (!FActive)
        return;
    if (Playing())
        return Pause();
    // From the end, play starts over.
    if (FIndex + 1 >= FRecording.Count())
        MoveTo(0, FRecording.Samples().front().Time);
    // Resets the tick base, so the first tick counts only the time since play was pressed.
    FLastTick = FClock();
    FTimer.start();
    Q_EMIT PlayingChanged(true);
}

void TReplay::Pause() {
    if (!FTimer.isActive())
        return;
    FTimer.stop();
    Q_EMIT PlayingChanged(false);
}

void TReplay::SetSpeed(int ASpeed) {
    // Rounds down to 1, 4 or 16: 10 gives 4, and 0 gives 1.
    const int speed = ASpeed >= 16 ? 16 : ASpeed >= 4 ? 4 : 1;
    if (speed == FSpeed)
        return;
    FSpeed = speed;
    Q_EMIT SpeedChanged(FSpeed);
}

void TReplay::NextSpeed() {
    SetSpeed(FSpeed == 1 ? 4 : FSpeed == 4 ? 16 : 1);
}

void TReplay::Tick() {
    if (!FActive || FRecording.Empty())
        return Pause();
    const qint64 now = FClock();
    // 200 ms at speed 4 advances four fifths of a second, converted into day units.
    const double advance = double(now - FLastTick) * FSpeed / 1000.0 * kOneSecondDays;
    FLastTick = now;
    const std::vector<TStatSample>& samples = FRecording.Samples();
    double time = FTime + advance;
    // Walks on in recording order, so that a clock set back is played through, not skipped:
    // the step back takes as long as the interval before it, and play goes on from the earlier
    // time sample by sample.
    size_t index = FIndex;
    while (index + 1 < samples.size()) {
        const double here = samples[index].Time;
        const double next = samples[index + 1].Time;
        if (next >= here) {
            if (next > time)
                break;
            ++index;
            continue;
        }
        // With times 10, 20, 15 at index 1, the crossing is at 30; a time of 32 moves to index 2
        // at 17.
        const double before = index > 0 ? std::max(0.0, here - samples[index - 1].Time) : 0.0;
        const double crossing = here + before;
        if (time < crossing)
            break;
        time = next + (time - crossing);
        ++index;
    }
    // At the end the cursor snaps to the last sample and play pauses.
    const bool atEnd = index + 1 >= samples.size() && time >= samples.back().Time;
    MoveTo(index, atEnd ? samples.back().Time : std::max(time, samples[index].Time));
    if (atEnd)
        Pause();
}
