// The replay cursor over a recording: which sample a time names (also where the clock was set
// back), steps at the ends, play at 1x, 4x and 16x against a clock the test turns, and the
// stop at the end.
#include "DayNumber.h"
#include "Replay.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

namespace {
const double kT0 = 45366.5;

TStatRecording Recording(const std::vector<double>& ASeconds) {
    std::vector<TStatSample> samples;
    for (double seconds : ASeconds) {
        TStatSample sample;
        sample.Time = kT0 + seconds * kOneSecondDays;
        sample.Values[ssYellow] = seconds; // tells the samples apart
        samples.push_back(sample);
    }
    TStatRecording recording;
    recording.Replace(std::move(samples));
    return recording;
}

double At(double ASeconds) {
    return kT0 + ASeconds * kOneSecondDays;
}
} // namespace

class TestReplay : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sampleOfATime_data();
    void sampleOfATime();
    void stepsAndEnds();
    void playsAtItsSpeed();
    void playsThroughAClockSetBack();
    void playsOnWithRealTicks();
    void restartShowsTheMoment();
};

void TestReplay::sampleOfATime_data() {
    QTest::addColumn<QList<double>>("seconds");
    QTest::addColumn<double>("time");
    QTest::addColumn<int>("index");
    const QList<double> sorted{0, 1, 2, 4};
    QTest::newRow("before all") << sorted << -5.0 << 0;
    QTest::newRow("exactly the first") << sorted << 0.0 << 0;
    QTest::newRow("between") << sorted << 1.5 << 1;
    QTest::newRow("exactly one") << sorted << 2.0 << 2;
    QTest::newRow("in a gap") << sorted << 3.9 << 2;
    QTest::newRow("after all") << sorted << 9.0 << 3;
    // The clock went back from 10 to 5: the latest sample at or before the time.
    const QList<double> back{8, 9, 10, 5, 6};
    QTest::newRow("back: 5.5") << back << 5.5 << 3;
    QTest::newRow("back: 9.5") << back << 9.5 << 1;
    QTest::newRow("back: before all") << back << 1.0 << 3;
}

void TestReplay::sampleOfATime() {
    QFETCH(QList<double>, seconds);
    QFETCH(double, time);
    QFETCH(int, index);
    const TStatRecording recording = Recording({seconds.begin(), seconds.end()});
    QCOMPARE(TReplay::SampleAt(recording.Samples(), recording.Sorted(), At(time)), size_t(index));
}

void TestReplay::stepsAndEnds() {
    const TStatRecording recording = Recording({0, 1, 2});
    TReplay replay(recording);
    QSignalSpy moved(&replay, &TReplay::Moved);
    QSignalSpy ended(&replay, &TReplay::Ended);
    replay.Step(1); // not active: nothing
    QCOMPARE(moved.count(), 0);
    replay.Start(At(1.2));
    QVERIFY(replay.Active());
    QCOMPARE(replay.Index(), size_t(1));
    QCOMPARE(moved.count(), 1);
    replay.Step(5);
    QCOMPARE(replay.Index(), size_t(2));
    replay.Step(-7);
    QCOMPARE(replay.Index(), size_t(0));
    QCOMPARE(replay.Sample().Values[ssYellow], 0.0);
    replay.SetTime(At(50)); // held at the recording's end
    QCOMPARE(replay.Index(), size_t(2));
    QCOMPARE(replay.Time(), At(2));
    replay.End();
    QCOMPARE(ended.count(), 1);
    QVERIFY(!replay.Active());

    const TStatRecording empty;
    TReplay none(empty);
    none.Start(At(0));
    QVERIFY(!none.Active());
}

void TestReplay::playsAtItsSpeed() {
    const TStatRecording recording = Recording({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    TReplay replay(recording);
    qint64 now = 0;
    replay.SetClock([&now] { return now; });
    replay.Start(At(0));
    replay.TogglePlay();
    QVERIFY(replay.Playing());
    now += 1500; // 1.5 s at 1x
    replay.Tick();
    QCOMPARE(replay.Index(), size_t(1));
    replay.NextSpeed();
    QCOMPARE(replay.Speed(), 4);
    now += 500; // 2 s of the recording at 4x: 3.5 s
    replay.Tick();
    QCOMPARE(replay.Index(), size_t(3));
    replay.NextSpeed();
    QCOMPARE(replay.Speed(), 16);
    now += 250; // 4 s at 16x: 7.5 s
    replay.Tick();
    QCOMPARE(replay.Index(), size_t(7));
    now += 1000; // far past the end: held there, and the play stops
    replay.Tick();
    QCOMPARE(replay.Index(), size_t(10));
    QVERIFY(!replay.Playing());
    replay.NextSpeed();
    QCOMPARE(replay.Speed(), 1);
    // Play from the end starts over.
    replay.TogglePlay();
    QCOMPARE(replay.Index(), size_t(0));
    QVERIFY(replay.Playing());
    replay.TogglePlay();
    QVERIFY(!replay.Playing());
}

// Samples at 8, 9, 10, then 5, 6, 7 s (the clock set back by 6 s after 10): play shows every
// sample in recording order, one after the other, never jumping over the part after the step.
void TestReplay::playsThroughAClockSetBack() {
    const TStatRecording recording = Recording({8, 9, 10, 5, 6, 7});
    TReplay replay(recording);
    qint64 now = 0;
    replay.SetClock([&now] { return now; });
    replay.Start(At(8));
    replay.TogglePlay();
    std::vector<size_t> shown{replay.Index()};
    for (int tick = 0; tick < 40 && replay.Playing(); ++tick) {
        now += 250;
        replay.Tick();
        if (replay.Index() != shown.back())
            shown.push_back(replay.Index());
    }
    QCOMPARE(shown, (std::vector<size_t>{0, 1, 2, 3, 4, 5}));
    QVERIFY(!replay.Playing());
    // The step back lasts as long as the interval before it (1 s here), then 1 s per sample.
    TReplay timed(recording);
    now = 0;
    timed.SetClock([&now] { return now; });
    timed.Start(At(10));
    timed.TogglePlay();
    now += 900;
    timed.Tick();
    QCOMPARE(timed.Index(), size_t(2));
    now += 200; // 1.1 s: past the step, 0.1 s into the later run
    timed.Tick();
    QCOMPARE(timed.Index(), size_t(3));
    QVERIFY(qAbs(timed.Time() - At(5.1)) < 1e-3 * kOneSecondDays);
    now += 800;
    timed.Tick();
    QCOMPARE(timed.Index(), size_t(3));
    now += 200; // 6.1 s
    timed.Tick();
    QCOMPARE(timed.Index(), size_t(4));
}

// Ten samples a second played at 1x by the real timer: after a second about ten samples have
// gone by. A tick that only reaches the sample shown (16 ms never reach the next one 100 ms
// later) would leave the cursor standing.
void TestReplay::playsOnWithRealTicks() {
    std::vector<double> seconds;
    for (int i = 0; i < 60; ++i)
        seconds.push_back(i / 10.0);
    const TStatRecording recording = Recording(seconds);
    TReplay replay(recording);
    replay.Start(At(0));
    replay.TogglePlay();
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(1000);
    const double expected = clock.elapsed() / 100.0;
    QVERIFY2(replay.Index() >= size_t(expected - 3) && replay.Index() <= size_t(expected + 1),
             qPrintable(QStringLiteral("%1 samples after %2 ms").arg(replay.Index()).arg(clock.elapsed())));
    QVERIFY(replay.Playing());
}

// Leaving the replay and starting it again on the same moment (a one-sample recording always
// is) shows that moment again: the window draws the cursor, frame and panel from the move.
void TestReplay::restartShowsTheMoment() {
    const TStatRecording recording = Recording({3});
    TReplay replay(recording);
    QSignalSpy moved(&replay, &TReplay::Moved);
    replay.Start(At(3));
    QCOMPARE(moved.size(), 1);
    replay.End();
    replay.Start(At(3));
    QCOMPARE(moved.size(), 2);
    QCOMPARE(replay.Index(), size_t(0));
    QCOMPARE(replay.Sample().Values[ssYellow], 3.0);
}

QTEST_GUILESS_MAIN(TestReplay)
#include "test_replay.moc"
