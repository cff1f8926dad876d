// The statistics recorder page offscreen: its states with their commands and polling
// intervals, recording and pausing, the markers with the range summary, files, the axis
// labels as drawn and the replot of a hidden page.
#include "CurrentParams.h"
#include "DayNumber.h"
#include "DeviceConnection.h"
#include "FileAccess.h"
#include "FrameStat.h"
#include "StatFile.h"
#include "StatSeriesPlot.h"
#include "ValueBox.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTranslator>
#include <QtEndian>
#include <cstring>
#include <limits>

#include "QcpInclude.h"

namespace {
const double kT0 = 45366.5; // 2024-03-15 12:00:00

QByteArray Params(uint16_t AIn, uint8_t AYellow, uint16_t APeriod, uint8_t ABlue = 0, uint8_t AGray = 0) {
    TCurrentParams p;
    p.InputRaw = AIn;
    p.OutputRaw = AIn / 2;
    p.YellowPercent = AYellow;
    p.RpmPeriod = APeriod;
    p.BlueState = ABlue;
    p.GrayState = AGray;
    return EncodeCurrentParams(p);
}

// A recorder with its own clock, shown at a fixed size.
struct TRig {
    TfrStat Frame;
    TDeviceConnection Connection;
    double Now = kT0;

    TRig() {
        Connection.SetReadsPerSecond(3);
        Frame.SetConnection(&Connection);
        Frame.SetClock([this] { return Now; });
        Frame.Init();
        Frame.resize(900, 450);
    }
    void Show() {
        Frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Frame));
        Replot();
    }
    void Replot() { Frame.ChartStat->replot(QCustomPlot::rpImmediateRefresh); }
    // ACount samples one second apart, input AIn raw each.
    void Feed(int ACount, uint16_t AIn, uint8_t AYellow = 0, uint16_t APeriod = 0, uint8_t ABlue = 0) {
        for (int i = 0; i < ACount; ++i) {
            Now += kOneSecondDays;
            Frame.AddStatisticsSample(Params(AIn, AYellow, APeriod, ABlue));
        }
    }
    QPoint At(double ATime) const {
        return {Frame.TimeToPixel(ATime), Frame.ChartStat->axisRect()->rect().center().y()};
    }
    void DoubleClick(double ATime) { QTest::mouseDClick(Frame.ChartStat, Qt::LeftButton, {}, At(ATime)); }
};

QString WriteFile(const QTemporaryDir& ADir, const QString& AName, const QByteArray& AData) {
    const QString path = ADir.filePath(AName);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(AData);
    return path;
}

QByteArray PutDouble(QByteArray AData, int AOffset, double AValue) {
    quint64 bits = 0;
    std::memcpy(&bits, &AValue, sizeof bits);
    qToLittleEndian(bits, AData.data() + AOffset);
    return AData;
}
} // namespace

class TestFrameStat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { QLocale::setDefault(QLocale::c()); }
    void statesCommandsAndIntervals_data();
    void statesCommandsAndIntervals();
    void recordPauseAndResume();
    void unknownWireStateMidRecording();
    void clockSteppingBackBreaksNothing();
    void markersAndRangeSummary();
    void markersAreDragged();
    void chartDragPansTheTimeAxisOnly();
    void recordingStopsWhereAFileEnds();
    void saveAndOpenRoundTrip();
    void hostileFilesChangeNothing_data();
    void hostileFilesChangeNothing();
    void axisLabelsAsDrawnUnderACommaLocale();
    void hiddenPageIsNotReplotted();
    void checkBoxHidesItsSeries();
    void seriesAreDrawnFromTheRecording();
    void denseSamplesKeepTheirExtremesPerPixelColumn();
    void clockSetBackDrawsEachRunOnItsOwn();
    void replotsWhileRecordingPaintWhatOneFreshPaintDoes();
    void valueAxisLabelsFollowTheLanguage();
};

void TestFrameStat::statesCommandsAndIntervals_data() {
    QTest::addColumn<QList<int>>("states");
    QTest::addColumn<QString>("enabled"); // play stop pause open, 1 = enabled
    QTest::addColumn<int>("interval");
    QTest::newRow("start") << QList<int>{} << "1001" << 333;
    QTest::newRow("play") << QList<int>{stPlay} << "0110" << 200;
    QTest::newRow("pause") << QList<int>{stPlay, stPause} << "1100" << 200;
    QTest::newRow("pause, play") << QList<int>{stPlay, stPause, stPlay} << "0110" << 200;
    QTest::newRow("play, stop") << QList<int>{stPlay, stStop} << "1001" << 333;
    QTest::newRow("pause, stop") << QList<int>{stPlay, stPause, stStop} << "1001" << 333;
    QTest::newRow("play twice") << QList<int>{stPlay, stPlay} << "0110" << 200;
}

void TestFrameStat::statesCommandsAndIntervals() {
    QFETCH(QList<int>, states);
    QFETCH(QString, enabled);
    QFETCH(int, interval);
    TRig rig;
    for (int state : states)
        rig.Frame.SetStatStatus(TStatStatus(state));
    const TfrStat& f = rig.Frame;
    QString actual;
    for (QAction* action : {f.acPlay, f.acStop, f.acPause, f.acOpenStatFile})
        actual += action->isEnabled() ? '1' : '0';
    QCOMPARE(actual, enabled);
    QVERIFY(f.acSaveStatFile->isEnabled());
    QCOMPARE(rig.Connection.PollInterval(), interval);
}

void TestFrameStat::recordPauseAndResume() {
    TRig rig;
    TfrStat& f = rig.Frame;
    QCOMPARE(f.edRPM->text(), QStringLiteral("0000"));
    QVERIFY(!f.ScrollBar1->isEnabled());
    // Stopped: samples are not taken.
    rig.Feed(2, 512);
    QCOMPARE(f.Recording().Count(), size_t(0));

    f.SetStatStatus(stPlay);
    rig.Feed(2, 512, 40, 1000); // 5 V, 40 %, 600 rpm
    QCOMPARE(f.edIn->text(), QStringLiteral("5.00"));
    QCOMPARE(f.edYellow->text(), QStringLiteral("40"));
    QCOMPARE(f.edRPM->text(), QStringLiteral("0600"));
    QCOMPARE(f.Window().Max, rig.Now + kOneSecondDays);

    // Paused: samples still count, the fields and the window stand still.
    f.SetStatStatus(stPause);
    const TTimeWindow window = f.Window();
    rig.Feed(2, 0, 0, 0xFFFF);
    QCOMPARE(f.Recording().Count(), size_t(4));
    QCOMPARE(f.edIn->text(), QStringLiteral("5.00"));
    QCOMPARE(f.edRPM->text(), QStringLiteral("0600"));
    QCOMPARE(f.Window().Min, window.Min);
    QCOMPARE(f.Window().Max, window.Max);

    // Back to play: the averages jump to include the paused samples.
    f.SetStatStatus(stPlay);
    rig.Feed(1, 0);
    QCOMPARE(f.edIn->text(), QStringLiteral("2.00"));
    QCOMPARE(f.edRPM->text(), QStringLiteral("0240"));
    QCOMPARE(f.Recording().Count(), size_t(5));

    // A minute and a half later the window follows and the bar can scroll back.
    rig.Feed(90, 512);
    QVERIFY(f.ScrollBar1->isEnabled());
    // Samples at 3..97 s, the window from 38 s: (38 - 3) * 100 / 94.
    QCOMPARE(f.ScrollBar1->value(), 37);
    f.ScrollBar1->setValue(0);
    QCOMPARE(f.Window().Min, f.Recording().MinTime());

    // Stop keeps the data; play after stop starts an empty recording.
    f.SetStatStatus(stStop);
    QCOMPARE(f.Recording().Count(), size_t(95));
    f.SetStatStatus(stPlay);
    QCOMPARE(f.Recording().Count(), size_t(0));
    QCOMPARE(f.edIn->text(), QStringLiteral("0.00"));
    QCOMPARE(f.edBlue->text(), QStringLiteral("0"));
}

void TestFrameStat::unknownWireStateMidRecording() {
    TRig rig;
    rig.Frame.SetStatStatus(stPlay);
    rig.Feed(2, 512, 0, 0, 2);
    rig.Feed(1, 0, 0, 0, 5); // a state the device should never send
    rig.Feed(1, 1024, 0, 0, 1);
    const std::vector<TStatSample>& samples = rig.Frame.Recording().Samples();
    QCOMPARE(samples.size(), size_t(4));
    QCOMPARE(samples[2].Values[ssBlue], 100.0);
    QCOMPARE(samples[2].Values[ssIn], 0.0);
    QCOMPARE(samples[3].Values[ssBlue], 0.0);
    QCOMPARE(samples[3].Values[ssIn], 200.0);
    // Every series of the chart has a point per sample.
    for (int s = 0; s < kStatSeriesCount; ++s)
        QCOMPARE(rig.Frame.SeriesPlot(TStatSeries(s))->DataCount(), 4);
}

void TestFrameStat::clockSteppingBackBreaksNothing() {
    QTemporaryDir dir;
    TRig rig;
    TfrStat& f = rig.Frame;
    f.SetStatStatus(stPlay);
    rig.Feed(100, 512);
    const double latest = rig.Now;
    rig.Now -= 1.0 / 24; // daylight saving ends
    rig.Feed(100, 256);
    QCOMPARE(f.Recording().Count(), size_t(200));
    // The window stays at the latest time seen; the bar spans everything recorded.
    QCOMPARE(f.Window().Max, latest + kOneSecondDays);
    QVERIFY(f.ScrollBar1->isEnabled());
    f.ScrollBar1->setValue(0);
    QCOMPARE(f.Window().Min, f.Recording().MinTime());
    for (int s = 0; s < kStatSeriesCount; ++s)
        QCOMPARE(f.SeriesPlot(TStatSeries(s))->DataCount(), 200);
    f.SetStatStatus(stStop);
    const QString path = dir.filePath("dst.sts");
    QVERIFY(f.SaveFile(path).Written);
    TRig other;
    QVERIFY(other.Frame.OpenFile(path).Loaded);
    QCOMPARE(EncodeStatRecords(other.Frame.Recording().Samples()),
             EncodeStatRecords(f.Recording().Samples()));
    QCOMPARE(other.Frame.Window().Max, latest + kOneSecondDays);
    QCOMPARE(other.Frame.SeriesPlot(TStatSeries(ssIn))->DataCount(), 200);
}

void TestFrameStat::markersAndRangeSummary() {
    TRig rig;
    TfrStat& f = rig.Frame;
    f.SetStatStatus(stPlay);
    rig.Feed(10, 256, 10, 1000); // seconds 1..10: 2.5 V, 10 %, 600 rpm
    rig.Feed(10, 512, 30, 0);    // seconds 11..20: 5 V, 30 %, no speed
    rig.Show();

    // While recording a double click does nothing.
    rig.DoubleClick(kT0 + 15 * kOneSecondDays);
    QVERIFY(!f.MarkerShown(0));

    f.SetStatStatus(stStop);
    rig.Replot();
    // Right to left: the first marker at 20 s, the second at 8 s.
    rig.DoubleClick(kT0 + 20.2 * kOneSecondDays);
    QVERIFY(f.MarkerShown(0));
    QVERIFY(!f.MarkerShown(1));
    QCOMPARE(f.edBegin->text(), QStringLiteral("12:00:20"));
    QVERIFY(f.sbClearBegin->isEnabled());
    QVERIFY(!f.sbClearEnd->isEnabled());
    rig.DoubleClick(kT0 + 7.8 * kOneSecondDays);
    QVERIFY(f.MarkerShown(1));
    QCOMPARE(f.edBegin->text(), QStringLiteral("12:00:07"));
    QCOMPARE(f.edEnd->text(), QStringLiteral("12:00:20"));
    QCOMPARE(f.MarkerColor(0), QColor(255, 0, 0)); // the later one, placed first
    QCOMPARE(f.MarkerColor(1), QColor(0, 128, 0));
    QVERIFY(f.sbClearEnd->isEnabled());
    // Seconds 8..20: 3 samples at 2.5 V and 10 samples at 5 V.
    QCOMPARE(f.edIn->text(), QLocale::c().toString((3 * 2.5 + 10 * 5) / 13, 'f', 2));
    QCOMPARE(f.edYellow->text(), QStringLiteral("25")); // (30 + 300) / 13 = 25.4
    QCOMPARE(f.edRPM->text(), QStringLiteral("0138"));  // 1800 / 13 = 138.5
    QCOMPARE(f.FExtremes[ssIn]->text(), QString::fromUtf8("2.50 … 5.00"));
    QVERIFY(f.FExtremes[ssIn]->isVisible());
    // A third double click changes no marker.
    rig.DoubleClick(kT0 + 12 * kOneSecondDays);
    QCOMPARE(f.edBegin->text(), QStringLiteral("12:00:07"));

    // Clearing the begin hides the earlier marker and keeps the fields.
    const QString average = f.edIn->text();
    QTest::mouseClick(f.sbClearBegin, Qt::LeftButton);
    QVERIFY(f.MarkerShown(0));
    QVERIFY(!f.MarkerShown(1));
    QVERIFY(f.edBegin->text().isEmpty());
    QCOMPARE(f.edIn->text(), average);
    // The extremes were those of the range between the two markers: gone with it.
    QVERIFY(!f.FExtremes[ssIn]->isVisible());
    QTest::mouseClick(f.sbClearEnd, Qt::LeftButton);
    QVERIFY(!f.MarkerShown(0));

    // Play hides the markers and empties the recording.
    f.SetStatStatus(stPlay);
    QVERIFY(!f.MarkerShown(0) && !f.MarkerShown(1));
    QVERIFY(!f.FExtremes[ssIn]->isVisible());
}

void TestFrameStat::markersAreDragged() {
    TRig rig;
    TfrStat& f = rig.Frame;
    f.SetStatStatus(stPlay);
    rig.Feed(10, 256);
    rig.Feed(10, 512);
    f.SetStatStatus(stPause);
    rig.Show();
    rig.DoubleClick(kT0 + 2.5 * kOneSecondDays);
    rig.DoubleClick(kT0 + 5.5 * kOneSecondDays);
    rig.Replot();
    QCOMPARE(f.edIn->text(), QStringLiteral("2.50"));
    const TTimeWindow window = f.Window();

    // Drag the second marker to 15.5 s: the chart does not pan, the range grows.
    const QPoint from = rig.At(f.MarkerTime(1));
    const QPoint to = rig.At(kT0 + 15.5 * kOneSecondDays);
    QTest::mousePress(f.ChartStat, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, to, f.ChartStat->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(f.ChartStat, &move);
    QCOMPARE(f.ChartStat->cursor().shape(), Qt::SplitHCursor);
    QTest::mouseRelease(f.ChartStat, Qt::LeftButton, {}, to);
    QVERIFY(std::abs(f.MarkerTime(1) - (kT0 + 15.5 * kOneSecondDays)) < 0.1 * kOneSecondDays);
    QCOMPARE(f.Window().Min, window.Min);
    // Seconds 3..15: 8 samples at 2.5 V, 5 at 5 V.
    QCOMPARE(f.edIn->text(), QLocale::c().toString((8 * 2.5 + 5 * 5) / 13, 'f', 2));
    QCOMPARE(f.edEnd->text(), QStringLiteral("12:00:15"));
    QCOMPARE(f.FExtremes[ssIn]->text(), QString::fromUtf8("2.50 … 5.00"));
    QVERIFY(f.FExtremes[ssIn]->isVisible());

    // Back to 2.7 s: no sample lies between 2.5 and 2.7 s, and no old range stays on screen.
    const QPoint back = rig.At(kT0 + 2.7 * kOneSecondDays);
    QTest::mousePress(f.ChartStat, Qt::LeftButton, {}, to);
    QMouseEvent moveBack(QEvent::MouseMove, back, f.ChartStat->mapToGlobal(back), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.ChartStat, &moveBack);
    QTest::mouseRelease(f.ChartStat, Qt::LeftButton, {}, back);
    QVERIFY(std::abs(f.MarkerTime(1) - (kT0 + 2.7 * kOneSecondDays)) < 0.1 * kOneSecondDays);
    QVERIFY(!f.FExtremes[ssIn]->isVisible());
}

void TestFrameStat::recordingStopsWhereAFileEnds() {
    // The reader opens whatever the recorder can hold.
    QCOMPARE(kStatFileMaxBytes, qint64(kStatMaxSamples) * kStatRecordSize);
    TRig rig;
    QSignalSpy said(&rig.Frame, &TfrStat::StatusMessage);
    rig.Frame.SetMaxSamples(5);
    rig.Frame.SetStatStatus(stPlay);
    rig.Feed(8, 300);
    QCOMPARE(rig.Frame.StatStatus(), stStop);
    QCOMPARE(rig.Frame.Recording().Count(), size_t(5));
    QCOMPARE(said.count(), 1);
    QVERIFY(said.first().at(0).toString().contains("5"));
    // Nothing recorded is lost: it is all still there to be saved.
    QTemporaryDir dir;
    QVERIFY(rig.Frame.SaveFile(dir.filePath("full.sts")).Written);
    QCOMPARE(QFileInfo(dir.filePath("full.sts")).size(), qint64(5 * kStatRecordSize));
}

void TestFrameStat::chartDragPansTheTimeAxisOnly() {
    TRig rig;
    TfrStat& f = rig.Frame;
    f.SetStatStatus(stPlay);
    rig.Feed(300, 512, 40, 1000); // five minutes: the window shows the last one
    f.SetStatStatus(stStop);
    rig.Show();
    QCustomPlot* chart = f.ChartStat;
    const TTimeWindow before = f.Window();
    const QCPRange left = chart->yAxis->range();
    const QCPRange right = chart->yAxis2->range();
    const int bar = f.ScrollBar1->value();
    QCOMPARE(bar, ScrollPosition(f.Recording().MinTime(), f.Recording().MaxTime(), before));

    // Right and down: back in time; the diagonal must not move a value axis.
    const QRect plot = chart->axisRect()->rect();
    const QPoint from = plot.center();
    const QPoint to = from + QPoint(plot.width() / 2 - 10, plot.height() / 3);
    const double shift = (to.x() - from.x()) * (before.Max - before.Min) / plot.width();
    QTest::mousePress(chart, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, to, chart->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(chart, &move);
    // The bar follows while the mouse is still down.
    const TTimeWindow dragged = f.Window();
    QVERIFY2(std::abs(dragged.Min - (before.Min - shift)) < 2 * (before.Max - before.Min) / plot.width(),
             qPrintable(QString::number((before.Min - dragged.Min) / kOneSecondDays)));
    QVERIFY(std::abs((dragged.Max - dragged.Min) - (before.Max - before.Min)) < 1e-9);
    QCOMPARE(f.ScrollBar1->value(),
             ScrollPosition(f.Recording().MinTime(), f.Recording().MaxTime(), dragged));
    QVERIFY(f.ScrollBar1->value() < bar);
    QTest::mouseRelease(chart, Qt::LeftButton, {}, to);
    QCOMPARE(f.Window().Min, dragged.Min);
    QCOMPARE(chart->yAxis->range().lower, left.lower);
    QCOMPARE(chart->yAxis->range().upper, left.upper);
    QCOMPARE(chart->yAxis2->range().lower, right.lower);
    QCOMPARE(chart->yAxis2->range().upper, right.upper);
    QVERIFY(f.ScrollBar1->isEnabled());
    QVERIFY(!f.MarkerShown(0) && !f.MarkerShown(1));

    // The bar moved by the installer afterwards still sets the window from the data.
    f.ScrollBar1->setValue(0);
    QCOMPARE(f.Window().Min, f.Recording().MinTime());
}

void TestFrameStat::saveAndOpenRoundTrip() {
    QTemporaryDir dir;
    TRig rig;
    rig.Frame.SetStatStatus(stPlay);
    rig.Feed(30, 300, 20, 1200, 1);
    rig.Frame.SetStatStatus(stStop);
    QCOMPARE(rig.Frame.ProposedFileName(), QStringLiteral("240315_1200.sts"));
    const QString path = dir.filePath("a.sts");
    QVERIFY(rig.Frame.SaveFile(path).Written);
    QCOMPARE(QFileInfo(path).size(), qint64(30 * kStatRecordSize));

    TRig other;
    other.Show();
    const TStatOpenResult opened = other.Frame.OpenFile(path);
    QVERIFY(opened.Ok() && opened.Loaded);
    QCOMPARE(other.Frame.Recording().Count(), size_t(30));
    for (int s = 0; s < kStatSeriesCount; ++s)
        QCOMPARE(other.Frame.SeriesPlot(TStatSeries(s))->DataCount(), 30);
    QCOMPARE(EncodeStatRecords(other.Frame.Recording().Samples()),
             EncodeStatRecords(rig.Frame.Recording().Samples()));
    QCOMPARE(other.Frame.Window().Max, kT0 + 31 * kOneSecondDays);
    QVERIFY(other.Frame.ScrollBar1->isEnabled() == false); // 30 s fit the window
    // The averages are not recomputed: the fields keep their reset texts.
    QCOMPARE(other.Frame.edIn->text(), QStringLiteral("0.00"));
    // Opening is offered only while stopped.
    other.Frame.SetStatStatus(stPlay);
    QVERIFY(!other.Frame.OpenFile(path).Loaded);
    QCOMPARE(other.Frame.Recording().Count(), size_t(0));
}

void TestFrameStat::hostileFilesChangeNothing_data() {
    TStatRecording good;
    for (int i = 0; i < 2; ++i)
        good.AddRecord(TCurrentParams{}, kT0 + i * kOneSecondDays);
    const QByteArray two = EncodeStatRecords(good.Samples());
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<qint64>("sparseSize"); // above 0: a file of that many zero bytes, none written
    // A cut tail is no refusal (the whole records load), but a hostile record before it is.
    QTest::newRow("huge time, cut tail") << PutDouble(two, 0, 1e300).left(100) << qint64(0);
    QTest::newRow("NaN time") << PutDouble(two, 64, std::numeric_limits<double>::quiet_NaN()) << qint64(0);
    QTest::newRow("huge time") << PutDouble(two, 0, 1e300) << qint64(0);
    QTest::newRow("empty") << QByteArray() << qint64(0);
    // Zero records are sound (12/30/1899, all values 0): only the size refuses these. Reading
    // the terabyte first could not end well.
    QTest::newRow("one record over the cap") << QByteArray() << kStatFileMaxBytes + kStatRecordSize;
    QTest::newRow("a terabyte") << QByteArray() << (qint64(1) << 40);
}

void TestFrameStat::hostileFilesChangeNothing() {
    QFETCH(QByteArray, data);
    QFETCH(qint64, sparseSize);
    QTemporaryDir dir;
    const QString path = WriteFile(dir, "bad.sts", data);
    if (sparseSize > 0 && !QFile::resize(path, sparseSize))
        QSKIP("this file system makes no file that large");
    TRig rig;
    rig.Frame.SetStatStatus(stPlay);
    rig.Feed(20, 512, 50, 1000, 2);
    rig.Frame.SetStatStatus(stStop);
    rig.Show();
    rig.DoubleClick(kT0 + 3.5 * kOneSecondDays);
    rig.DoubleClick(kT0 + 9.5 * kOneSecondDays);
    const QByteArray before = EncodeStatRecords(rig.Frame.Recording().Samples());
    const TTimeWindow window = rig.Frame.Window();
    const QString average = rig.Frame.edIn->text();

    const TStatOpenResult result = rig.Frame.OpenFile(path);
    QVERIFY(!result.Loaded);
    QCOMPARE(result.Ok(), data.isEmpty() && sparseSize == 0);
    if (sparseSize > 0)
        QCOMPARE(result.Errors, QStringList{FileTooLargeText(path, kStatFileMaxBytes)});
    QCOMPARE(EncodeStatRecords(rig.Frame.Recording().Samples()), before);
    QCOMPARE(rig.Frame.SeriesPlot(TStatSeries(ssIn))->DataCount(), 20);
    QCOMPARE(rig.Frame.Window().Min, window.Min);
    QCOMPARE(rig.Frame.Window().Max, window.Max);
    QVERIFY(rig.Frame.MarkerShown(0) && rig.Frame.MarkerShown(1));
    QCOMPARE(rig.Frame.edIn->text(), average);
    QCOMPARE(rig.Frame.edBegin->text(), QStringLiteral("12:00:03"));
}

void TestFrameStat::axisLabelsAsDrawnUnderACommaLocale() {
    QLocale::setDefault(QLocale(QLocale::Russian));
    TRig rig;
    rig.Show();
    QCustomPlot* chart = rig.Frame.ChartStat;
    const QVector<QString> left = chart->yAxis->tickVectorLabels();
    const QVector<QString> right = chart->yAxis2->tickVectorLabels();
    QVERIFY2(left.contains("0, % / RPM") && left.contains("50 / 3500") && left.contains("100 / 7000"),
             qPrintable(QStringList(left.begin(), left.end()).join('|')));
    QVERIFY2(right.contains(QString::fromUtf8("0, В")) && right.contains("2,50") && right.contains("5,00"),
             qPrintable(QStringList(right.begin(), right.end()).join('|')));
    QCOMPARE(chart->yAxis->tickVector().size(), 21);
    // 0 and 100 at 1 % and 99 % of the height.
    const QRect plot = chart->axisRect()->rect();
    QVERIFY(std::abs(chart->yAxis->coordToPixel(0) - (plot.bottom() - 0.01 * plot.height())) < 1.5);
    QVERIFY(std::abs(chart->yAxis->coordToPixel(100) - (plot.top() + 0.01 * plot.height())) < 1.5);
    // Time labels "HH:mm:ss" at least 70 px apart over a window of one minute.
    const QVector<double> ticks = chart->xAxis->tickVector();
    QVERIFY(ticks.size() >= 2);
    QVERIFY(std::abs(rig.Frame.Window().Max - rig.Frame.Window().Min - kOneMinuteDays) < 1e-9);
    QVERIFY(chart->xAxis->coordToPixel(ticks[1]) - chart->xAxis->coordToPixel(ticks[0]) >= 70);
    QVERIFY(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$")
                .match(chart->xAxis->tickVectorLabels().first())
                .hasMatch());
}

void TestFrameStat::hiddenPageIsNotReplotted() {
    TRig rig;
    rig.Show();
    rig.Frame.SetStatStatus(stPlay);
    QSignalSpy replots(rig.Frame.ChartStat, &QCustomPlot::afterReplot);
    rig.Feed(5, 512);
    QTRY_VERIFY(replots.count() >= 1);
    QVERIFY(replots.count() < 5); // queued: several samples, few replots
    rig.Frame.hide();
    replots.clear();
    rig.Feed(5, 512);
    QTest::qWait(50);
    QCOMPARE(replots.count(), 0);
    rig.Frame.show();
    QTRY_VERIFY(replots.count() >= 1);
}

void TestFrameStat::checkBoxHidesItsSeries() {
    TRig rig;
    QCheckBox* rpm = rig.Frame.FChecks[ssRPM];
    QCOMPARE(rpm->text(), QString::fromUtf8("Обороты"));
    QVERIFY(rpm->isChecked());
    rpm->setChecked(false);
    QVERIFY(!rig.Frame.SeriesPlot(ssRPM)->visible());
    QVERIFY(rig.Frame.SeriesPlot(ssIn)->visible());
    rpm->setChecked(true);
    QVERIFY(rig.Frame.SeriesPlot(ssRPM)->visible());
}

// The chart draws the recording itself: a step in the input shows at both levels where the
// samples are, and nowhere else; samples added later appear at the next replot.
void TestFrameStat::seriesAreDrawnFromTheRecording() {
    TRig rig;
    rig.Show();
    for (int s = 0; s < kStatSeriesCount; ++s)
        rig.Frame.FChecks[size_t(s)]->setChecked(s == ssIn);
    rig.Frame.SetStatStatus(stPlay);
    rig.Feed(10, 100); // 19.5 on the 0..100 scale
    rig.Feed(10, 400); // 78
    rig.Replot();
    const QCustomPlot* chart = rig.Frame.ChartStat;
    const std::vector<TStatSample>& samples = rig.Frame.Recording().Samples();
    const QColor colour = rig.Frame.SeriesPlot(ssIn)->pen().color();
    auto drawnAt = [&](const QImage& AImage, double ATime, double AValue) {
        const int x = rig.Frame.TimeToPixel(ATime);
        const int y = int(std::lround(chart->yAxis->coordToPixel(AValue)));
        return AImage.pixelColor(x, y) == colour;
    };
    QImage image = rig.Frame.ChartStat->toPixmap().toImage();
    const double low = samples[5].Values[ssIn];
    const double high = samples[15].Values[ssIn];
    QVERIFY(high - low > 20);
    QVERIFY(drawnAt(image, samples[5].Time, low));
    QVERIFY(drawnAt(image, samples[15].Time, high));
    QVERIFY(!drawnAt(image, samples[5].Time, high));
    QVERIFY(!drawnAt(image, samples[15].Time, low));
    // The step between sample 9 and sample 10 is drawn too.
    QVERIFY(drawnAt(image, (samples[9].Time + samples[10].Time) / 2, (low + high) / 2));

    rig.Feed(1, 0);
    rig.Replot();
    image = rig.Frame.ChartStat->toPixmap().toImage();
    QVERIFY(drawnAt(image, rig.Frame.Recording().Samples().back().Time, 0));
}

// Thousands of samples in a few pixel columns: each column keeps its first, lowest,
// highest and last value, so the line is as tall as the data and no longer than the chart.
void TestFrameStat::denseSamplesKeepTheirExtremesPerPixelColumn() {
    QTemporaryDir dir;
    std::vector<TStatSample> samples(20000);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i].Time = kT0 + double(i) * kOneSecondDays / 1000; // 1 ms apart: 20 s in all
        samples[i].Values[ssIn] = i % 2 ? 90 : 10;
    }
    const QString path = WriteFile(dir, "dense.sts", EncodeStatRecords(samples));
    TRig rig;
    rig.Show();
    QVERIFY(rig.Frame.OpenFile(path).Loaded);
    rig.Replot();
    const QCustomPlot* chart = rig.Frame.ChartStat;
    const QList<QPolygonF> lines = rig.Frame.SeriesPlot(ssIn)->VisibleLines();
    QCOMPARE(lines.size(), 1);
    const QPolygonF& line = lines.first();
    QVERIFY2(line.size() <= 4 * chart->axisRect()->width() + 8, qPrintable(QString::number(line.size())));
    double top = line.first().y();
    double bottom = top;
    for (const QPointF& point : line) {
        top = std::min(top, point.y());
        bottom = std::max(bottom, point.y());
    }
    QCOMPARE(top, chart->yAxis->coordToPixel(90));
    QCOMPARE(bottom, chart->yAxis->coordToPixel(10));
    // The line runs from the first sample's column to the last one's.
    QCOMPARE(int(std::lround(line.first().x())), rig.Frame.TimeToPixel(samples.front().Time));
    QVERIFY(std::abs(line.last().x() - chart->xAxis->coordToPixel(samples.back().Time)) < 1);
}

// Eight hours at 5 samples a second with the clock set back an hour in the middle: the two
// runs that overlap the window are drawn apart (no line from the end of the first back to
// the start of the second), and nothing of the rest is walked point by point.
void TestFrameStat::clockSetBackDrawsEachRunOnItsOwn() {
    QTemporaryDir dir;
    const int half = 72000;
    std::vector<TStatSample> samples(size_t(2 * half));
    for (int i = 0; i < 2 * half; ++i) {
        const double seconds = i < half ? i * 0.2 : (i - half) * 0.2 + 3 * 3600; // 4 h, then back 1 h
        samples[size_t(i)].Time = kT0 + seconds * kOneSecondDays;
        samples[size_t(i)].Values[ssIn] = i < half ? 20 : 80;
    }
    const QString path = WriteFile(dir, "back.sts", EncodeStatRecords(samples));
    TRig rig;
    rig.Show();
    QVERIFY(rig.Frame.OpenFile(path).Loaded);
    QCOMPARE(rig.Frame.Recording().StepsBack(), std::vector<size_t>{size_t(half)});
    // A window in the hour recorded twice.
    const double from = kT0 + (3 * 3600 + 1800) * kOneSecondDays;
    rig.Frame.ChartStat->xAxis->setRange(from, from + 60 * kOneSecondDays);
    rig.Replot();
    const QCustomPlot* chart = rig.Frame.ChartStat;
    const QList<QPolygonF> lines = rig.Frame.SeriesPlot(ssIn)->VisibleLines();
    QCOMPARE(lines.size(), 2);
    for (const QPolygonF& line : lines)
        QVERIFY2(line.size() <= 4 * chart->axisRect()->width() + 8, qPrintable(QString::number(line.size())));
    QCOMPARE(lines[0].first().y(), chart->yAxis->coordToPixel(20));
    QCOMPARE(lines[1].first().y(), chart->yAxis->coordToPixel(80));
    // Both levels are painted across the window.
    const QImage image = rig.Frame.ChartStat->toPixmap().toImage();
    const QColor colour = rig.Frame.SeriesPlot(ssIn)->pen().color();
    const int x = rig.Frame.TimeToPixel(from + 30 * kOneSecondDays);
    for (double value : {20.0, 80.0})
        QCOMPARE(image.pixelColor(x, int(std::lround(chart->yAxis->coordToPixel(value)))), colour);
    // A window after everything: only the second run reaches it.
    const double late = kT0 + 5 * 3600 * kOneSecondDays;
    rig.Frame.ChartStat->xAxis->setRange(late - 30 * kOneSecondDays, late + 30 * kOneSecondDays);
    QCOMPARE(rig.Frame.SeriesPlot(ssIn)->VisibleLines().size(), 1);
}

// The replot per sample reuses what it can (label pixmaps, formatted labels, the layers a
// replay adds and removes): a recorder that replotted after every sample and ran a replay
// paints the very pixels a fresh recorder paints once from the same recording.
void TestFrameStat::replotsWhileRecordingPaintWhatOneFreshPaintDoes() {
    QTemporaryDir dir;
    const QString path = dir.filePath("run.sts");
    TRig live;
    live.Show();
    live.Frame.SetStatStatus(stPlay);
    for (int i = 0; i < 90; ++i) {
        live.Now += kOneSecondDays / 3;
        live.Frame.AddStatisticsSample(Params(uint16_t(100 + i * 37 % 400), uint8_t(i % 100),
                                              uint16_t(300 + i * 11), uint8_t(i / 20 % 3)));
        live.Replot();
    }
    live.Frame.SetStatStatus(stStop);
    live.Frame.acReplay->setChecked(true);
    QVERIFY(live.Frame.ReplayCursorPixel() >= 0);
    live.Frame.acReplay->setChecked(false);
    QCOMPARE(live.Frame.ReplayCursorPixel(), -1);
    live.Replot();
    QVERIFY(live.Frame.SaveFile(path).Written);

    TRig fresh;
    QVERIFY(fresh.Frame.OpenFile(path).Loaded);
    fresh.Show();
    QCOMPARE(fresh.Frame.Window().Min, live.Frame.Window().Min);
    const QImage painted = live.Frame.ChartStat->grab().toImage();
    const QImage expected = fresh.Frame.ChartStat->grab().toImage();
    QCOMPARE(painted.size(), expected.size());
    QVERIFY(painted == expected);
}

// The value axes format each label once; a change of language formats them anew.
void TestFrameStat::valueAxisLabelsFollowTheLanguage() {
    struct TEnglish : QTranslator {
        bool isEmpty() const override { return false; }
        QString translate(const char*, const char* AText, const char*, int) const override {
            return QString::fromUtf8(AText) == QString::fromUtf8("0, В") ? QStringLiteral("0, V") : QString();
        }
    };
    TRig rig;
    rig.Show();
    QVERIFY(rig.Frame.ChartStat->yAxis2->tickVectorLabels().contains(QString::fromUtf8("0, В")));
    TEnglish english;
    QCoreApplication::installTranslator(&english);
    QCoreApplication::processEvents();
    rig.Replot();
    const QVector<QString> labels = rig.Frame.ChartStat->yAxis2->tickVectorLabels();
    QCoreApplication::removeTranslator(&english);
    QVERIFY2(labels.contains("0, V"), qPrintable(QStringList(labels.begin(), labels.end()).join('|')));
}

QTEST_MAIN(TestFrameStat)
#include "test_frame_stat.moc"
