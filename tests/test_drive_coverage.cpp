// Coverage of the characteristic by a recorded drive: the cell of each sample under each
// engine-speed scale (the live marker's rule, at the cell edges), the time each sample stands
// for, the mean output / input ratio per cell, the curve histograms and the CSV forms.
#include "DriveCoverage.h"

#include <QTest>

namespace {
const double kT0 = 45366.5; // 2024-03-15 12:00:00
constexpr double kDay = 86400;

// A sample as the recorder plots it: volts x 20, yellow %, rpm / 70.
TStatSample Sample(double ASeconds, double AInVolts, double AOutVolts, int AYellow, double ARpm) {
    TStatSample sample;
    sample.Time = kT0 + ASeconds / kDay;
    sample.Values = {AInVolts * 20, AOutVolts * 20, 0, double(AYellow), ARpm / 70, 50, 50};
    return sample;
}

// Seconds 0, 0.2, 0.8 in cell (col 1, row 5) at scale 0, then 0.8 -> 6.0 in (0, 11): a gap
// of 5.2 s that counts 1 s, then 6.0 -> 6.5 in (31, 0); the last sample counts nothing.
std::vector<TStatSample> Drive() {
    return {
        Sample(0.0, 4.0, 2.0, 50, 650),   // 50 %, lasts 0.2 s
        Sample(0.2, 4.0, 4.0, 56, 699),   // 100 %, lasts 0.6 s
        Sample(0.8, 0.0, 1.0, 8, 0),      // no input: time, no ratio; lasts 1 s (gap capped)
        Sample(6.0, 2.0, 3.0, 89, 2200),  // 150 %, lasts 0.5 s
        Sample(6.5, 5.0, 5.0, 100, 3000), // last: nothing
    };
}
} // namespace

class TestDriveCoverage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cellOfASample_data();
    void cellOfASample();
    void timeAndRatioPerCell();
    void clockSetBackAddsNothing();
    void growingRecordingEqualsOneComputation();
    void curveHistograms();
    void csvForms();
    void replayMarkerOfASample();
    void figureOfACell_data();
    void figureOfACell();
};

void TestDriveCoverage::cellOfASample_data() {
    QTest::addColumn<double>("rpm");
    QTest::addColumn<int>("yellow");
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    // Columns: (rpm - 600) / step truncated, clamped to 0..31.
    QTest::newRow("no speed") << 0.0 << 0 << 0 << 0 << 11;
    QTest::newRow("below 600") << 599.0 << 0 << 0 << 0 << 11;
    QTest::newRow("649 s0") << 649.0 << 0 << 0 << 0 << 11;
    QTest::newRow("650 s0: next column") << 650.0 << 0 << 0 << 1 << 11;
    QTest::newRow("2150 s0: last") << 2150.0 << 0 << 0 << 31 << 11;
    QTest::newRow("2200 s0: clamped") << 2200.0 << 0 << 0 << 31 << 11;
    QTest::newRow("2150 s1") << 2150.0 << 0 << 1 << 15 << 11;
    QTest::newRow("699 s1") << 699.0 << 0 << 1 << 0 << 11;
    QTest::newRow("700 s1") << 700.0 << 0 << 1 << 1 << 11;
    QTest::newRow("799 s2") << 799.0 << 0 << 2 << 0 << 11;
    QTest::newRow("800 s2") << 800.0 << 0 << 2 << 1 << 11;
    QTest::newRow("6800 s2: last") << 6800.0 << 0 << 2 << 31 << 11;
    // Speed is rounded to whole rpm first, as the live view shows it: 649.6 is 650.
    QTest::newRow("649.6 rounds up") << 649.6 << 0 << 0 << 1 << 11;
    QTest::newRow("650.4 rounds down") << 650.4 << 0 << 0 << 1 << 11;
    // Rows: bands of 8 %, row 0 on top.
    QTest::newRow("yellow 8") << 0.0 << 8 << 0 << 0 << 11;
    QTest::newRow("yellow 9") << 0.0 << 9 << 0 << 0 << 10;
    QTest::newRow("yellow 16") << 0.0 << 16 << 0 << 0 << 10;
    QTest::newRow("yellow 17") << 0.0 << 17 << 0 << 0 << 9;
    QTest::newRow("yellow 88") << 0.0 << 88 << 0 << 0 << 1;
    QTest::newRow("yellow 89") << 0.0 << 89 << 0 << 0 << 0;
    QTest::newRow("yellow 100") << 0.0 << 100 << 0 << 0 << 0;
}

void TestDriveCoverage::cellOfASample() {
    QFETCH(double, rpm);
    QFETCH(int, yellow);
    QFETCH(int, scale);
    QFETCH(int, col);
    QFETCH(int, row);
    const TTablePoint cell = RecordedCell(Sample(0, 1, 1, yellow, rpm), scale);
    QCOMPARE(cell.Col, col);
    QCOMPARE(cell.Row, row);

    // The same sample alone, followed by one 0.5 s later, puts its time in that cell only.
    TDriveCoverage coverage;
    coverage.Compute({Sample(0, 1, 1, yellow, rpm), Sample(0.5, 1, 1, 0, 0)}, scale);
    QCOMPARE(coverage.TotalSeconds(), coverage.Cell(col, row).Seconds);
    QVERIFY(qAbs(coverage.Cell(col, row).Seconds - 0.5) < 1e-6);
}

void TestDriveCoverage::timeAndRatioPerCell() {
    TDriveCoverage coverage;
    coverage.Compute(Drive(), 0);
    const TCoverageCell& first = coverage.Cell(1, 5); // 650 and 699 rpm, 50 and 56 %
    QVERIFY(qAbs(first.Seconds - 0.8) < 1e-6);
    // Weighted by time: (50 x 0.2 + 100 x 0.6) / 0.8.
    QVERIFY(qAbs(first.MeanRatio() - 87.5) < 1e-3);
    const TCoverageCell& idle = coverage.Cell(0, 11);
    QVERIFY(qAbs(idle.Seconds - 1.0) < 1e-9); // 5.2 s apart, at most 1 s counted
    QVERIFY(idle.Visited());
    QVERIFY(!idle.HasRatio()); // no input to divide by
    const TCoverageCell& top = coverage.Cell(31, 0);
    QVERIFY(qAbs(top.Seconds - 0.5) < 1e-6);
    QVERIFY(qAbs(top.MeanRatio() - 150) < 1e-3);
    // The last sample (3000 rpm, 100 %: also cell (31, 0)) counted nothing.
    QVERIFY(qAbs(coverage.TotalSeconds() - 2.3) < 1e-6);
    QVERIFY(qAbs(coverage.MaxCellSeconds() - 1.0) < 1e-9);
    int visited = 0;
    for (const TCoverageCell& cell : coverage.Grid())
        visited += cell.Visited();
    QCOMPARE(visited, 3);

    // Scale 2 (200 rpm steps): 650 and 699 fall in column 0, 2200 in column 8.
    coverage.Compute(Drive(), 2);
    QVERIFY(qAbs(coverage.Cell(0, 5).Seconds - 0.8) < 1e-6);
    QVERIFY(qAbs(coverage.Cell(8, 0).Seconds - 0.5) < 1e-6);
    QVERIFY(!coverage.Cell(1, 5).Visited());

    coverage.Compute({Drive().front()}, 0); // one sample: no time at all
    QCOMPARE(coverage.TotalSeconds(), 0.0);
    coverage.Compute({}, 0);
    QCOMPARE(coverage.TotalSeconds(), 0.0);
}

void TestDriveCoverage::clockSetBackAddsNothing() {
    TDriveCoverage coverage;
    coverage.Compute({Sample(10, 1, 1, 50, 650), Sample(5, 1, 1, 0, 0), Sample(5.25, 1, 1, 0, 0)}, 0);
    QCOMPARE(coverage.Cell(1, 5).Seconds, 0.0);
    QVERIFY(qAbs(coverage.Cell(0, 11).Seconds - 0.25) < 1e-6);
}

void TestDriveCoverage::growingRecordingEqualsOneComputation() {
    const std::vector<TStatSample> drive = Drive();
    TDriveCoverage whole;
    whole.Compute(drive, 0);
    TDriveCoverage growing;
    std::vector<TStatSample> samples;
    for (const TStatSample& sample : drive) {
        samples.push_back(sample);
        growing.Update(samples, 0);
    }
    QCOMPARE(growing.CountedSamples(), drive.size() - 1);
    for (int i = 0; i < kTableCells; ++i) {
        QCOMPARE(growing.Grid()[size_t(i)].Seconds, whole.Grid()[size_t(i)].Seconds);
        QCOMPARE(growing.Grid()[size_t(i)].RatioSum, whole.Grid()[size_t(i)].RatioSum);
    }
    // A new recording (fewer samples) and a changed scale start over.
    samples.resize(2);
    growing.Update(samples, 0);
    QVERIFY(qAbs(growing.TotalSeconds() - 0.2) < 1e-6);
    growing.Update(drive, 2);
    QVERIFY(qAbs(growing.Cell(8, 0).Seconds - 0.5) < 1e-6);
    QVERIFY(qAbs(growing.TotalSeconds() - 2.3) < 1e-6);
}

void TestDriveCoverage::curveHistograms() {
    TDriveCoverage coverage;
    coverage.Compute(Drive(), 0);
    // 1D: input in 0.05 V steps (4 V = 80, 0 V = 0, 2 V = 40).
    const std::vector<double>& input = coverage.CurveSeconds(ck1D);
    QCOMPARE(input.size(), size_t(101));
    QVERIFY(qAbs(input[80] - 0.8) < 1e-6);
    QVERIFY(qAbs(input[0] - 1.0) < 1e-9);
    QVERIFY(qAbs(input[40] - 0.5) < 1e-6);
    // Yellow %.
    const std::vector<double>& yellow = coverage.CurveSeconds(ck2DYelow);
    QVERIFY(qAbs(yellow[50] - 0.2) < 1e-6);
    QVERIFY(qAbs(yellow[56] - 0.6) < 1e-6);
    QVERIFY(qAbs(yellow[89] - 0.5) < 1e-6);
    // Engine speed in fixed 50 rpm steps whatever the table's scale: 650 -> 1, 699 -> 1,
    // 0 -> 0, 2200 -> 32.
    const std::vector<double>& speed = coverage.CurveSeconds(ck2DRound);
    QCOMPARE(speed.size(), size_t(129));
    QVERIFY(qAbs(speed[1] - 0.8) < 1e-6);
    QVERIFY(qAbs(speed[32] - 0.5) < 1e-6);
    QVERIFY(qAbs(coverage.MaxCurveSeconds(ck2DRound) - 1.0) < 1e-9);
    // 7000 rpm and above stay on the axis.
    coverage.Compute({Sample(0, 6, 1, 120, 9000), Sample(1, 0, 0, 0, 0)}, 0);
    QVERIFY(qAbs(coverage.CurveSeconds(ck2DRound)[128] - 1) < 1e-9);
    QVERIFY(qAbs(coverage.CurveSeconds(ck1D)[100] - 1) < 1e-9);
    QVERIFY(qAbs(coverage.CurveSeconds(ck2DYelow)[100] - 1) < 1e-9);
}

void TestDriveCoverage::csvForms() {
    TDriveCoverage coverage;
    coverage.Compute(Drive(), 0);
    auto line = [](std::initializer_list<std::pair<int, QString>> AFields, const QString& AEmpty) {
        QStringList fields(32, AEmpty);
        for (const auto& [col, text] : AFields)
            fields[col] = text;
        return fields.join(',') + '\n';
    };
    QString seconds;
    QString ratio;
    for (int row = 0; row < 12; ++row) {
        if (row == 0) {
            seconds += line({{31, "0.5"}}, "0.0");
            ratio += line({{31, "150.0"}}, "");
        } else if (row == 5) {
            seconds += line({{1, "0.8"}}, "0.0");
            ratio += line({{1, "87.5"}}, "");
        } else if (row == 11) {
            seconds += line({{0, "1.0"}}, "0.0");
            ratio += line({}, ""); // visited without an input: no ratio
        } else {
            seconds += line({}, "0.0");
            ratio += line({}, "");
        }
    }
    QCOMPARE(CoverageCsv(coverage, false), seconds);
    QCOMPARE(CoverageCsv(coverage, true), ratio);
}

void TestDriveCoverage::replayMarkerOfASample() {
    // 4.5 V in, 2.25 V out, 50 %, 1234.4 rpm: 90 steps, output 50 % of the input.
    const TMarkerRecord marker = RecordedMarker(Sample(0, 4.5, 2.25, 50, 1234.4));
    QCOMPARE(marker.InputSteps, 90);
    QCOMPARE(marker.YellowPercent, 50);
    QCOMPARE(marker.Speed, 1234);
    QCOMPARE(marker.OutputPercent, 50);
    QCOMPARE(RecordedMarker(Sample(0, 0, 2, 0, 0)).OutputPercent, 0);
}

// The figure in a cell: tenths below 10 s in the user's decimal form, whole seconds from the
// value that rounds to 10.0 on, thousands with "k" from the value that rounds to 10000 on.
void TestDriveCoverage::figureOfACell_data() {
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("figure");
    QTest::newRow("0") << 0.0 << "0,0";
    QTest::newRow("0.25 (half to even)") << 0.25 << "0,2";
    QTest::newRow("9.94") << 9.94 << "9,9";
    QTest::newRow("9.96") << 9.96 << "10";
    QTest::newRow("10.5 (half to even)") << 10.5 << "10";
    QTest::newRow("9999.4") << 9999.4 << "9999";
    QTest::newRow("9999.6") << 9999.6 << "10k";
    QTest::newRow("12500") << 12500.0 << "12k";
}

void TestDriveCoverage::figureOfACell() {
    QFETCH(double, seconds);
    QFETCH(QString, figure);
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const QString shown = CoverageFigure(seconds);
    QLocale::setDefault(before);
    QCOMPARE(shown, figure);
}

QTEST_GUILESS_MAIN(TestDriveCoverage)
#include "test_drive_coverage.moc"
