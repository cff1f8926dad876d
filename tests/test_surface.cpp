// The 3D surface page: projection and colours, painted pixels, turning by mouse, zooming by
// wheel with the "Масштаб" field following, the interpolation toggle, the move into the
// loadable table, and the whole road through the window to the simulated device and back.
#include "AppPaths.h"
#include "Configuration.h"
#include "Dictionary.h"
#include "FrameSurface.h"
#include "MainWindow.h"
#include "SimHost.h"
#include "StatusText.h"
#include "SurfacePlot.h"
#include "UiServices.h"

#include <QAction>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>

#include <limits>

namespace {
class TYesUi : public TUiServices {
public:
    QStringList Shown;
    void Information(QWidget*, const QString&, const QString& AText) override { Shown << AText; }
    void Critical(QWidget*, const QString&, const QString& AText) override { Shown << AText; }
    bool Confirm(QWidget*, const QString&, const QString& AText, QMessageBox::Icon) override {
        Shown << AText;
        return true;
    }
    QString OpenFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString SaveFileName(QWidget*, const QString&, const QString&, const QString&, const QString&) override {
        return {};
    }
};

void SetDraftCell(TConfiguration& AConfig, int ACol, int ARow, int AValue) {
    AConfig.Draft().SetCell(ACol, ARow, {AValue, 0, true});
}

QRgb PixelAt(const QImage& AImage, QPointF APoint) {
    return AImage.pixel(APoint.toPoint()) & 0xFFFFFF;
}

void Wheel(QWidget* AWidget, int ADelta) {
    const QPointF At(AWidget->width() / 2.0, AWidget->height() / 2.0);
    QWheelEvent Event(At, AWidget->mapToGlobal(At), QPoint(), QPoint(0, ADelta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(AWidget, &Event);
}

// A frame on its own, shown at a fixed size.
struct TFrameRig {
    TConfiguration Config;
    TfrSurface Frame{Config};
    QStringList Messages;

    TFrameRig() {
        QObject::connect(&Frame, &TfrSurface::StatusMessage,
                         [this](const QString& AText) { Messages << AText; });
        Frame.resize(640, 420);
    }
    TSurfacePlot* Plot() { return Frame.Plot(); }
};
} // namespace

class TestSurface : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void colourScale_data();
    void colourScale();
    void projectionAndPaintOrder();
    void tickSteps();
    void paintedPixels();
    void dragTurnsTheView();
    void wheelZoomsAndTheFieldFollows();
    void typedMagnificationReachesThePlot();
    void interpolationToggle();
    void hiddenPageWaitsUntilShown();
    void scaleSetsTheEngineSpeedRange();
    void moveIntoTheLoadableTable();
    void moveWithoutASetCell();
    void pageThroughTheWindowToTheDevice();

private:
    QTemporaryDir FDir;
};

void TestSurface::initTestCase() {
    QVERIFY(FDir.isValid());
    qputenv("XDG_RUNTIME_DIR", FDir.path().toLocal8Bit());
    SetDataDirOverride(FDir.filePath("data"));
}

void TestSurface::init() {
    SetCurrentLang(lRus);
    QLocale::setDefault(QLocale::c());
}

void TestSurface::colourScale_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("0 lime") << 0.0 << QColor(0, 255, 0);
    QTest::newRow("50") << 50.0 << QColor(128, 255, 0);
    QTest::newRow("100 yellow") << 100.0 << QColor(255, 255, 0);
    QTest::newRow("150") << 150.0 << QColor(255, 128, 0);
    QTest::newRow("200 red") << 200.0 << QColor(255, 0, 0);
    QTest::newRow("below") << -40.0 << QColor(0, 255, 0);
    QTest::newRow("above") << 1e9 << QColor(255, 0, 0);
}

void TestSurface::colourScale() {
    QFETCH(double, value);
    QTEST(SurfaceColour(value), "colour");
}

void TestSurface::projectionAndPaintOrder() {
    TSurfaceView View;
    View.Size = QSizeF(640, 420);
    const TSurfaceProjection Projection(View);
    // The box's centre sits on the widget's centre.
    const QPointF Centre = Projection.Project(0.5, 0.5, 0.5).Point;
    QVERIFY(std::abs(Centre.x() - 320) < 1e-9 && std::abs(Centre.y() - 210) < 1e-9);
    // Higher values are drawn higher; the far side of the yellow axis lies farther away.
    QVERIFY(Projection.Project(0.5, 0.5, 1).Point.y() < Centre.y());
    QVERIFY(Projection.Project(0.5, 1, 0.5).Depth < Projection.Project(0.5, 0, 0.5).Depth);
    // From the starting view: floor, far wall and the high-speed side wall are behind the surface.
    QVERIFY(Projection.NormalDepth(2, -1) < 0);
    QVERIFY(Projection.NormalDepth(1, 1) < 0);
    QVERIFY(Projection.NormalDepth(0, 1) < 0);
    QVERIFY(Projection.NormalDepth(2, 1) > 0 && Projection.NormalDepth(1, -1) > 0);
    // Magnification scales about the centre.
    TSurfaceView Double = View;
    Double.Magnification = 1.6;
    const QPointF Far = TSurfaceProjection(Double).Project(1, 1, 1).Point;
    const QPointF Near = Projection.Project(1, 1, 1).Point;
    QVERIFY(std::abs((Far.x() - 320) - 2 * (Near.x() - 320)) < 1e-9);

    std::vector<double> Heights(size_t(kTableCells), 0.5);
    const std::vector<int> Order = QuadPaintOrder(Projection, Heights, kTableCols, kTableRows);
    QCOMPARE(int(Order.size()), 31 * 11);
    auto QuadDepth = [&](int AQuad) {
        return Projection.Project((AQuad / kTableRows + 0.5) / 31, (AQuad % kTableRows + 0.5) / 11, 0.5)
            .Depth;
    };
    for (size_t I = 1; I < Order.size(); ++I)
        QVERIFY(QuadDepth(Order[I - 1]) <= QuadDepth(Order[I]));
    // The far high-speed corner first, the near low-speed corner last.
    QCOMPARE(Order.front(), 30 * kTableRows + 10);
    QCOMPARE(Order.back(), 0);
}

void TestSurface::tickSteps() {
    QCOMPARE(TickStep(1600, 500, 20), 100.0);
    QCOMPARE(TickStep(1600, 500, 60), 200.0);
    QCOMPARE(TickStep(99, 300, 18), 10.0);
    QCOMPARE(TickStep(0.2, 100, 10), 0.02);
    // Never finer than the labels can show: the flat surface's 99.9..100.1 with one decimal
    // gets 99.9, 100.0 and 100.1, not 100.0 four times.
    QCOMPARE(TickStep(0.2, 100, 10, 1), 0.1);
    QCOMPARE(TickStep(4, 300, 10, 0), 1.0);
    QCOMPARE(TickStep(100, 300, 18, 1), 10.0);
    QCOMPARE(TickStep(6400, 400, 40), 1000.0);
    QCOMPARE(WheelMagnification(1.0, 120), 1.1);
    QCOMPARE(WheelMagnification(1.8, 240), kMagnificationMax);
    QCOMPARE(WheelMagnification(0.011, -1200), kMagnificationMin);
}

// Flat surfaces: the middle of a quad shows the colour of its value exactly; the far wall
// above the surface shows the high face colour; the corners the background.
void TestSurface::paintedPixels() {
    TSurfacePlot Plot;
    Plot.resize(640, 420);
    TTableValues Table{};
    for (TValueRecord& Cell : Table)
        Cell.DTConf = 100;
    Plot.SetSurface(PlainSurface(Table));
    const TSurfaceProjection Projection(Plot.View());
    QImage Image = Plot.grab().toImage();
    const QPointF QuadMiddle = Projection.Project(15.5 / 31, 5.5 / 11, 0.5).Point;
    QCOMPARE(PixelAt(Image, QuadMiddle), QRgb(0xFFFF00));
    QCOMPARE(PixelAt(Image, Projection.Project(0.5, 1, 0.9).Point), TSurfacePlot::kHighFace);
    QCOMPARE(PixelAt(Image, QPointF(2, 2)), TSurfacePlot::kBackground);

    // All 0: the range is 0..200, the surface lies on the floor and is lime.
    for (TValueRecord& Cell : Table)
        Cell.DTConf = 0;
    Plot.SetSurface(PlainSurface(Table));
    Image = Plot.grab().toImage();
    QCOMPARE(PixelAt(Image, Projection.Project(15.5 / 31, 5.5 / 11, 0).Point), QRgb(0x00FF00));
    QCOMPARE(PixelAt(Image, Projection.Project(0.5, 1, 0.6).Point), TSurfacePlot::kHighFace);

    // One corner raised to 200: the quad at that corner takes the colour of its mean (0,0,0,200).
    Table[size_t(CellIndex(31, 11))].DTConf = 200;
    Plot.SetSurface(PlainSurface(Table));
    Image = Plot.grab().toImage();
    const QPointF Raised = Projection.Project(30.2 / 31, 10.2 / 11, 0.02).Point;
    QCOMPARE(PixelAt(Image, Raised), SurfaceColour(50).rgb() & 0xFFFFFF);

    // The widest values a file can hold still paint, with the lowest at the floor.
    Table[0].DTConf = std::numeric_limits<int32_t>::min();
    Table[1].DTConf = std::numeric_limits<int32_t>::max();
    Plot.SetSurface(PlainSurface(Table));
    QCOMPARE(Plot.Surface().Range.Lo, double(std::numeric_limits<int32_t>::min()));
    QVERIFY(!Plot.grab().toImage().isNull());
}

void TestSurface::dragTurnsTheView() {
    TSurfacePlot Plot;
    Plot.resize(640, 420);
    Plot.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Plot));
    const QImage Before = Plot.grab().toImage();
    QTest::mousePress(&Plot, Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
    QTest::mouseMove(&Plot, QPoint(340, 180));
    QTest::mouseRelease(&Plot, Qt::LeftButton, Qt::NoModifier, QPoint(340, 180));
    QCOMPARE(Plot.AngleZ(), 15 + 40 * TSurfacePlot::kDragDegrees);
    QCOMPARE(Plot.AngleX(), 60 + 20 * TSurfacePlot::kDragDegrees);
    QVERIFY(Plot.grab().toImage() != Before);
    // A move without a pressed button turns nothing; the tilt stops at the side view.
    QTest::mouseMove(&Plot, QPoint(10, 10));
    QCOMPARE(Plot.AngleZ(), 35.0);
    QTest::mousePress(&Plot, Qt::LeftButton, Qt::NoModifier, QPoint(300, 400));
    QTest::mouseMove(&Plot, QPoint(300, 0));
    QTest::mouseRelease(&Plot, Qt::LeftButton, Qt::NoModifier, QPoint(300, 0));
    QCOMPARE(Plot.AngleX(), 90.0);
    // Keys turn it too.
    QTest::keyClick(&Plot, Qt::Key_Left);
    QCOMPARE(Plot.AngleZ(), 30.0);
}

// The plot keeps its own magnification; the field shows it to two decimals and does not hand
// the rounded value back.
void TestSurface::wheelZoomsAndTheFieldFollows() {
    TFrameRig Rig;
    Rig.Frame.show();
    QDoubleSpinBox* Box = Rig.Frame.MagnificationBox();
    QCOMPARE(Box->value(), 0.8);
    QCOMPARE(Rig.Plot()->Magnification(), 0.8);
    for (int Notch = 0; Notch < 3; ++Notch)
        Wheel(Rig.Plot(), 120);
    QVERIFY(std::abs(Rig.Plot()->Magnification() - 0.8 * 1.1 * 1.1 * 1.1) < 1e-12);
    QCOMPARE(Box->value(), 1.06);
    QCOMPARE(Box->text(), QStringLiteral("1.06"));
    Wheel(Rig.Plot(), -120);
    QVERIFY(std::abs(Rig.Plot()->Magnification() - 0.968) < 1e-12);
    QCOMPARE(Box->value(), 0.97);
    for (int Notch = 0; Notch < 20; ++Notch)
        Wheel(Rig.Plot(), 120);
    QCOMPARE(Rig.Plot()->Magnification(), 1.9);
    QCOMPARE(Box->value(), 1.9);
}

void TestSurface::typedMagnificationReachesThePlot() {
    TFrameRig Rig;
    Rig.Frame.show();
    QDoubleSpinBox* Box = Rig.Frame.MagnificationBox();
    for (const QLocale& Locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
        Box->setLocale(Locale);
        for (const auto& [Typed, Value] : {std::pair{"1,25", 1.25}, std::pair{"0.5", 0.5}}) {
            Box->findChild<QLineEdit*>()->selectAll();
            QTest::keyClicks(Box, QString::fromLatin1(Typed));
            QCOMPARE(Rig.Plot()->Magnification(), Value);
            QCOMPARE(Box->value(), Value);
        }
    }
    // Beyond the range: the field keeps to 0.01..1.9.
    Box->setValue(5);
    QCOMPARE(Rig.Plot()->Magnification(), 1.9);

    // "2" typed stays on screen (it used to be dropped in silence) and ends at the limit, said;
    // a letter is refused aloud.
    SetCurrentLang(lEng);
    Box->setLocale(QLocale::c());
    QSignalSpy Said(&Rig.Frame, &TfrSurface::StatusMessage);
    Box->setValue(1);
    Box->findChild<QLineEdit*>()->selectAll();
    QTest::keyClicks(Box, "2");
    QCOMPARE(Box->text(), QStringLiteral("2"));
    QTest::keyClick(Box, Qt::Key_Return);
    QCOMPARE(Box->value(), 1.9);
    QCOMPARE(Rig.Plot()->Magnification(), 1.9);
    QCOMPARE(Said.last().at(0).toString(), QStringLiteral("2 is outside 0.01..1.90: 1.90 was taken"));
    QTest::keyClicks(Box, "x");
    QVERIFY(Said.last().at(0).toString().startsWith("Type a number from 0.01 to 1.90"));
}

void TestSurface::interpolationToggle() {
    TFrameRig Rig;
    SetDraftCell(Rig.Config, 4, 3, 120);
    Rig.Frame.show();
    QCOMPARE(Rig.Plot()->Surface().At(4, 3), 120.0);
    QCOMPARE(Rig.Plot()->Surface().At(20, 8), 100.0);
    QAction* Interpol = Rig.Frame.InterpolAction();
    QVERIFY(!Interpol->isChecked());
    Interpol->trigger();
    QVERIFY(Rig.Frame.Interpolating());
    for (double Z : Rig.Plot()->Surface().Z)
        QCOMPARE(Z, 120.0);
    QCOMPARE(Rig.Plot()->Surface().Range, (TZRange{80, 120, 0}));
    Interpol->trigger();
    QCOMPARE(Rig.Plot()->Surface().At(20, 8), 100.0);

    // No set cell: the plot keeps what it showed and the installer is told why.
    Rig.Config.Draft().NewTable(false);
    Rig.Frame.RefreshSurface();
    const TSurfaceGrid Before = Rig.Plot()->Surface();
    Interpol->trigger();
    QVERIFY(Rig.Plot()->Surface().Z == Before.Z);
    QCOMPARE(Rig.Messages.last(), NoSetCellText());
}

void TestSurface::hiddenPageWaitsUntilShown() {
    TFrameRig Rig;
    Rig.Frame.show();
    SetDraftCell(Rig.Config, 1, 1, 150);
    QCOMPARE(Rig.Plot()->Surface().At(1, 1), 150.0); // follows while shown
    Rig.Frame.hide();
    SetDraftCell(Rig.Config, 2, 2, 40);
    QVERIFY(Rig.Frame.Dirty());
    QCOMPARE(Rig.Plot()->Surface().At(2, 2), 100.0);
    Rig.Frame.show();
    QVERIFY(!Rig.Frame.Dirty());
    QCOMPARE(Rig.Plot()->Surface().At(2, 2), 40.0);
    QCOMPARE(Rig.Plot()->Surface().Range, (TZRange{40, 160, 0}));
}

void TestSurface::scaleSetsTheEngineSpeedRange() {
    TFrameRig Rig;
    QCOMPARE(Rig.Plot()->RpmHigh(), 2200);
    Rig.Config.SetChartAxis(1);
    QCOMPARE(Rig.Plot()->RpmHigh(), 3800);
    Rig.Config.SetChartAxis(5);
    QCOMPARE(Rig.Plot()->RpmHigh(), 7000);
}

void TestSurface::moveIntoTheLoadableTable() {
    TFrameRig Rig;
    Rig.Frame.show();
    SetDraftCell(Rig.Config, 0, 0, 150);
    Rig.Config.Draft().SetCell(5, 6, {250, 0, false}); // read from a file, never edited
    Rig.Config.Loadable().SetCell(9, 9, {10, 3, false});
    const int Steps = Rig.Config.UndoStack().count();
    Rig.Frame.MoveToConfAction()->trigger();
    const TTable& Loadable = Rig.Config.Loadable();
    QCOMPARE(Loadable.Cell(0, 0).DTConf, 150);
    QCOMPARE(Loadable.Cell(5, 6).DTConf, 200);
    QCOMPARE(Loadable.Cell(9, 9), (TValueRecord{100, 3, false}));
    QVERIFY(Loadable.Cell(0, 0).IsSet); // the loadable table starts with every cell set
    QCOMPARE(Rig.Messages.last(), SurfaceMovedText());
    QCOMPARE(Rig.Config.UndoStack().count(), Steps + 1);
    Rig.Config.UndoStack().undo();
    QCOMPARE(Loadable.Cell(0, 0).DTConf, 100);
    QCOMPARE(Loadable.Cell(9, 9).DTConf, 10);

    // Interpolated: one set cell spreads over the whole table.
    Rig.Frame.InterpolAction()->trigger();
    Rig.Frame.MoveToConfAction()->trigger();
    for (int Col = 0; Col < kTableCols; ++Col)
        for (int Row = 0; Row < kTableRows; ++Row)
            QCOMPARE(Loadable.Cell(Col, Row).DTConf, 150);
}

void TestSurface::moveWithoutASetCell() {
    TFrameRig Rig;
    Rig.Frame.show();
    Rig.Config.Loadable().SetCell(3, 3, {77, 0, true});
    const TTableValues Before = Rig.Config.Loadable().TableValues();
    Rig.Frame.InterpolAction()->trigger();
    const int Steps = Rig.Config.UndoStack().count();
    Rig.Frame.MoveToConfAction()->trigger();
    QVERIFY(Rig.Config.Loadable().TableValues() == Before);
    QCOMPARE(Rig.Config.UndoStack().count(), Steps);
    QCOMPARE(Rig.Messages.last(), NothingMovedText());
}

// The page with its bar in the window: interpolate, move, write to the device, spoil the
// loadable table, read it back and find the moved values.
void TestSurface::pageThroughTheWindowToTheDevice() {
    TSimHost Host;
    Host.Start();
    TYesUi Ui;
    TMainWindowOptions Options;
    Options.PortScope = TPortScope::SimulatorsOnly;
    Options.PreferencesFile = FDir.filePath("prefs.ini");
    Options.Ui = &Ui;
    TfmMain Window(Options);
    Window.Connection().SetSearchPorts({Host.DevicePath()});
    Window.Connection().SetTimeoutSeconds(1);
    Window.show();
    QVERIFY(QTest::qWaitFor([&] { return Window.Connection().IsFoundDevice(); }, 5000));

    TConfiguration& Config = Window.Configuration();
    SetDraftCell(Config, 0, 0, 60);
    SetDraftCell(Config, 31, 11, 140);
    SetDraftCell(Config, 15, 5, 100);
    QTabWidget* Pages = Window.Pages();
    Pages->setCurrentWidget(Window.KindPage(kp3DChart));
    QToolBar* Bar = Window.SurfaceBar();
    QVERIFY(Bar->isVisible());
    QVERIFY(!Window.SettingsBar()->isVisible());
    QVERIFY(Window.SurfaceFrame()->isVisible());
    QCOMPARE(Window.SurfaceFrame()->Plot()->Surface().At(31, 11), 140.0);

    Window.SurfaceFrame()->InterpolAction()->trigger();
    const TTableValues Expected =
        SurfaceIntoTable(*InterpolatedSurface(Config.Draft().TableValues()), Config.Loadable().TableValues());
    Window.SurfaceFrame()->MoveToConfAction()->trigger();
    QCOMPARE(Window.StatusText()->Text(), SurfaceMovedText());
    const TTableValues Moved = Config.Loadable().TableValues();
    QVERIFY(Moved == Expected);
    QVERIFY(Moved[size_t(CellIndex(0, 0))].DTConf < 75);
    QVERIFY(Moved[size_t(CellIndex(31, 11))].DTConf > 125);

    Window.WriteSettingsCommand();
    QVERIFY(QTest::qWaitFor([&] { return Window.StatusText()->Text() == Dict(dtWriteConfigDone); }, 8000));
    Config.Loadable().NewTable(true);
    Window.ReadSettingsCommand();
    QVERIFY(QTest::qWaitFor([&] { return Window.StatusText()->Text() == Dict(dtReadConfigDone); }, 8000));
    for (size_t I = 0; I < Moved.size(); ++I)
        QCOMPARE(Config.Loadable().TableValues()[I].DTConf, Moved[I].DTConf);

    Pages->setCurrentWidget(Window.KindPage(kpGrid));
    QVERIFY(!Bar->isVisible());
}

QTEST_MAIN(TestSurface)
#include "test_surface.moc"
