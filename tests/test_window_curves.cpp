// The curve pages of the window against the simulated device: the operating point reaches the
// three charts, and a curve edited by keys and mouse goes to the device and comes back.
#include "AppPaths.h"
#include "Dictionary.h"
#include "LimitChart.h"
#include "LiveParamsPanel.h"
#include "MainWindow.h"
#include "SimHost.h"
#include "StatusText.h"
#include "UiServices.h"
#include "WindowRig.h"

#include <QTabWidget>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

struct TCurveRig : TWindowRig {
    explicit TCurveRig(const QString& APrefs) : TWindowRig(APrefs) { Window->resize(1000, 640); }
    TfrLimitChart* Chart(TCurveKind AKind) const { return Window->LimitChart(AKind); }
    const TCurvePoints& Mas(TCurveKind AKind) { return Window->Configuration().Curve(AKind).Mas(); }
};

// The seven points of a curve in the device's image, after the kind's raster.
TCurvePoints DevicePoints(const QByteArray& AImage, int AOffset) {
    TCurvePoints Points{};
    for (int I = 0; I < kCurvePointCount; ++I) {
        const auto* At = reinterpret_cast<const uchar*>(AImage.constData()) + AOffset + I * 4;
        Points[size_t(I)] = {qFromLittleEndian<uint16_t>(At), qFromLittleEndian<uint16_t>(At + 2)};
    }
    return Points;
}

} // namespace

class TestWindowCurves : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void chartsFillTheCurvePages();
    void operatingPointReachesTheCharts();
    void editedCurveRoundTripsThroughTheDevice_data();
    void editedCurveRoundTripsThroughTheDevice();

private:
    TWindowCases FCases;
    QString Prefs() const { return FCases.Prefs(); }
};

void TestWindowCurves::initTestCase() {
    QVERIFY(FCases.Start());
}

void TestWindowCurves::init() {
    FCases.Next();
}

void TestWindowCurves::chartsFillTheCurvePages() {
    TCurveRig Rig(Prefs());
    const std::array<TKindPage, kCurveCount> Pages{kpSaveChart1D, kpSaveChart2DYelow, kpSaveChart2DRound};
    for (TCurveKind Kind : {ck1D, ck2DYelow, ck2DRound}) {
        TfrLimitChart* Chart = Rig.Chart(Kind);
        QVERIFY(Chart);
        QCOMPARE(Chart->Kind(), Kind);
        QCOMPARE(Chart->parentWidget(), Rig.Window->KindPage(Pages[size_t(Kind)]));
        QCOMPARE(Chart->objectName(), QStringLiteral("frLimitChart%1").arg(int(Kind) + 1));
    }
    // A kind shows its own curve page only.
    Rig.Window->Configuration().SetChartKind(kd2DRound);
    Rig.Window->Pages()->setCurrentWidget(Rig.Window->KindPage(kpSaveChart2DRound));
    QTRY_VERIFY(Rig.Chart(ck2DRound)->isVisible());
    QVERIFY(!Rig.Chart(ck1D)->isVisible());
    QCOMPARE(Rig.Chart(ck2DRound)->XAxisLabels().last(), QStringLiteral("7000"));
}

void TestWindowCurves::operatingPointReachesTheCharts() {
    TCurveRig Rig(Prefs());
    Rig.Host.Model().HoldEngine({2.5, 0, 1600, 0, 0});
    QVERIFY(Rig.WaitFound());
    // 2.50 V is 50 steps of 0.05 V; 1600 rpm is 20 steps of 50 rpm above 600.
    QTRY_COMPARE(Rig.Chart(ck1D)->CurrentMarker().X, 50);
    QTRY_COMPARE(Rig.Chart(ck2DRound)->CurrentMarker().X, 20);
    QCOMPARE(Rig.Chart(ck2DYelow)->CurrentMarker().Y, Rig.Chart(ck1D)->CurrentMarker().Y);

    // The record of the live-parameter description, handed to the panel directly.
    const QByteArray Record = QByteArray::fromHex("00 02 CD 01 00 00 66 02 32 E8 03 02 00 4B");
    Rig.Window->LiveParams()->ShowCurrentParams(Record);
    QCOMPARE(Rig.Chart(ck1D)->CurrentMarker(), (TCurvePoint{100, 75}));
    QCOMPARE(Rig.Chart(ck2DYelow)->CurrentMarker(), (TCurvePoint{50, 75}));
    QCOMPARE(Rig.Chart(ck2DRound)->CurrentMarker(), (TCurvePoint{0, 75}));
}

void TestWindowCurves::editedCurveRoundTripsThroughTheDevice_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("pointsOffset"); // after the raster of the kind
    QTest::newRow("1D") << int(ck1D) << int(kpSaveChart1D) << 128 + 101;
    QTest::newRow("2D yellow") << int(ck2DYelow) << int(kpSaveChart2DYelow) << 128 + 101;
    QTest::newRow("2D engine speed") << int(ck2DRound) << int(kpSaveChart2DRound) << 128 + 129;
}

void TestWindowCurves::editedCurveRoundTripsThroughTheDevice() {
    QFETCH(int, kind);
    QFETCH(int, page);
    QFETCH(int, pointsOffset);
    const auto Kind = TCurveKind(kind);
    TCurveRig Rig(Prefs());
    QVERIFY(Rig.WaitFound());
    TConfiguration& Config = Rig.Window->Configuration();
    Config.SetChartKind(kind); // the curve kinds are the first three characteristic kinds
    Rig.Window->Pages()->setCurrentWidget(Rig.Window->KindPage(TKindPage(page)));
    TfrLimitChart* Chart = Rig.Chart(Kind);
    QTRY_VERIFY(Chart->isVisible() && Chart->PlotRect().width() > 100);
    QWidget* Plot = Chart->Chart();
    const TCurvePoints Original = Rig.Mas(Kind);

    // Point 2 by keys, point 4 by the mouse.
    QTest::keyClick(Plot, Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(Plot, Qt::Key_Right, Qt::ControlModifier);
    for (int I = 0; I < 7; ++I)
        QTest::keyClick(Plot, Qt::Key_Up);
    for (int I = 0; I < 3; ++I)
        QTest::keyClick(Plot, Qt::Key_Right);
    const TCurvePoint From = Original[4];
    const TCurvePoint To{From.X + 4, 60};
    const QPoint Point4 = Chart->ValueToPixel(From.X, From.Y).toPoint();
    const QPoint Target = Chart->ValueToPixel(To.X, To.Y).toPoint();
    QTest::mousePress(Plot, Qt::LeftButton, Qt::NoModifier, Point4);
    QTest::mouseMove(Plot, Target);
    QTest::mouseRelease(Plot, Qt::LeftButton, Qt::NoModifier, Target);
    const TCurvePoints Edited = Rig.Mas(Kind);
    QCOMPARE(Edited[2], (TCurvePoint{Original[2].X + 3, Original[2].Y + 7}));
    QCOMPARE(Edited[4], To);
    QVERIFY(Chart->ChangeMarkShown(2) && Chart->ChangeMarkShown(4));

    Rig.Window->WriteSettingsCommand();
    QVERIFY(Rig.WaitStatus(dtWriteConfigDone));
    QCOMPARE(DevicePoints(Rig.Host.Model().Image(), pointsOffset), Edited);
    // What the device holds now is the base of the marks.
    QTRY_VERIFY(!Chart->ChangeMarkShown(2) && !Chart->ChangeMarkShown(4));

    // Undone in the window, then read back from the device.
    while (Config.UndoStack().canUndo())
        Config.UndoStack().undo();
    QCOMPARE(Rig.Mas(Kind)[2], Original[2]);
    QVERIFY(Chart->ChangeMarkShown(2));
    Rig.Window->ReadSettingsCommand();
    QVERIFY(Rig.WaitStatus(dtReadConfigDone));
    QTRY_COMPARE(Rig.Mas(Kind), Edited);
    QVERIFY(!Chart->ChangeMarkShown(2));
    if (Kind == ck1D)
        QCOMPARE(Chart->XMarkText(2), QStringLiteral("1.85"));
    QVERIFY(Rig.Ui.Messages.isEmpty());
}

QTEST_MAIN(TestWindowCurves)
#include "test_window_curves.moc"
