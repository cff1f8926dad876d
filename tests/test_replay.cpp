// The replay cursor over a recording: which sample a time names (also where the clock was set
// back), steps at the ends, play at 1x, 4x and 16x against a clock the test turns, and the
// stop at the end.
#include "DayNumber.h"
#include "Replay.h"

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

QTEST_GUILESS_MAIN(TestReplay)
#include "test_replay.moc"
