// The curve chart editor: its rules as plain functions (hit test, drag, keys, texts), then the
// chart itself driven by real mouse and key events offscreen: selection, drags, the undo
// history, change marks, labels in a comma locale and the operating-point marker.
#include "Configuration.h"
#include "LimitChart.h"
#include "LimitChartLogic.h"

#include <QAction>
#include <QImage>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>

#include <limits>
#include <memory>

// Registering these types lets QTest data columns and QFETCH carry them.
Q_DECLARE_METATYPE(TCurvePoints)
Q_DECLARE_METATYPE(TCurvePoint)
Q_DECLARE_METATYPE(TCurveKey)
Q_DECLARE_METATYPE(TCurvePixels)

namespace {

// The 32-bit extremes stand for values loaded from a file, far outside the chart's ranges.
constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();

TCurvePoints Points(std::initializer_list<std::pair<int32_t, int32_t>> AXY) {
    // Value-initialised first, so points the list leaves out stay zero.
    TCurvePoints Result{};
    int I = 0;
    for (const auto& [X, Y] : AXY)
        Result[size_t(I++)] = {X, Y};
    return Result;
}

// The chart tests expect fresh ck1D and ck2DYelow curves to start with exactly these seven points.
const TCurvePoints kDefault =
    Points({{0, 100}, {16, 100}, {34, 100}, {50, 100}, {66, 100}, {84, 100}, {100, 100}});

// Pixels of a curve drawn 10 pixels per unit, Y upwards from 500.
TCurvePixels PixelsOf(const TCurvePoints& APoints) {
    // X scales by 10 and Y by 2 from 500, so point 2, (34, 100), lands at (340, 300).
    TCurvePixels Pixels;
    for (int I = 0; I < kCurvePointCount; ++I)
        Pixels[size_t(I)] = QPointF(APoints[size_t(I)].X * 10.0, 500 - APoints[size_t(I)].Y * 2.0);
    return Pixels;
}

// One chart of a fresh configuration, shown and active.
struct TChartRig {
    // Declared before Chart, so the configuration is built first and outlives the chart that
    // refers to it.
    TConfiguration Config;
    std::unique_ptr<TfrLimitChart> Chart;
    TCurveKind Kind;

    explicit TChartRig(TCurveKind AKind) : Kind(AKind) {
        Chart = std::make_unique<TfrLimitChart>(Config, AKind);
        Chart->resize(700, 460);
        Chart->show();
        Chart->activateWindow();
    }
    // Waits until the window is active and the plot is wider than 100 pixels, so value-to-pixel
    // mapping uses the final layout.
    bool Ready() { return QTest::qWaitForWindowActive(Chart.get()) && Chart->PlotRect().width() > 100; }
    QWidget* Plot() const { return Chart->Chart(); }
    // A live reference into the configuration, so moves made through the chart show at once.
    const TCurvePoints& Mas() const { return Config.Curve(Kind).Mas(); }
    // The chart's own mapping, rounded to whole pixels, keeps tests independent of the plot's
    // size.
    QPoint PixelOf(double AX, double AY) const { return Chart->ValueToPixel(AX, AY).toPoint(); }
    QPoint PointPixel(int AIndex) const { return PixelOf(Mas()[size_t(AIndex)].X, Mas()[size_t(AIndex)].Y); }
    void Key(Qt::Key AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier) {
        QTest::keyClick(Plot(), AKey, AModifiers);
    }
    // A key held down: the press and its repeats, then the release.
    void HoldKey(Qt::Key AKey, int ARepeats) {
        // ARepeats + 1 presses are sent, the first with autorepeat off and the rest marked as
        // repeats, then one release; HoldKey(Up, 5) sends six presses.
        for (int I = 0; I <= ARepeats; ++I) {
            QKeyEvent Press(QEvent::KeyPress, AKey, Qt::NoModifier, QString(), I > 0);
            QCoreApplication::sendEvent(Plot(), &Press);
        }
        QKeyEvent Release(QEvent::KeyRelease, AKey, Qt::NoModifier);
        QCoreApplication::sendEvent(Plot(), &Release);
    }
    void Drag(QPoint AFrom, const QList<QPoint>& AThrough) {
        QTest::mousePress(Plot(), Qt::LeftButton, Qt::NoModifier, AFrom);
        for (const QPoint& At : AThrough)
            QTest::mouseMove(Plot(), At);
        // Releases at the last move, or at the press point when there were no moves.
        QTest::mouseRelease(Plot(), Qt::LeftButton, Qt::NoModifier,
                            AThrough.isEmpty() ? AFrom : AThrough.last());
    }
};

} // namespace

class TestLimitChart : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Resets the default locale around each test, because markTexts and the comma-locale test
    // switch to Russian.
    void init() { QLocale::setDefault(QLocale::c()); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // ---- rules --------------------------------------------------------------------------

    void keyMoves_data();
    void keyMoves();
    void ctrlAlone_data();
    void ctrlAlone();
    void hitTest_data();
    void hitTest();
    void dragPoint_data();
    void dragPoint();
    void handCursor();
    void markTexts_data();
    void markTexts();
    void operatingPoint_data();
    void operatingPoint();

    // ---- the chart ------------------------------------------------------------------------

    void keysSelectAndMovePoints();
    void clickOnASegmentSelectsItsLeftPoint();
    void dragKeepsNeighboursAndStaysInsideThePlot();
    void cursorAndFocusFollowTheMouse();
    void eachDragAndHeldKeyIsOneUndoStep();
    void changeMarksFollowTheBaselineAndTheToggle();
    void loadMovesTheSelectionMarkerToPointZero();
    void undoKeepsTheSelectionAndTheOperatingPoint();
    void loadedValuesOutsideTheRanges();
    void labelsAndMarksInACommaLocale();
    void operatingPointReplotsOnlyTheVisibleChart();
    void operatingPointIsPainted();
};

// ---- rules ------------------------------------------------------------------------------------

void TestLimitChart::keyMoves_data() {
    // Each row gives the points, the selected index, the key and Ctrl, then the expected index
    // after the key and the point at that index.
    QTest::addColumn<TCurvePoints>("points");
    QTest::addColumn<int>("index");
    QTest::addColumn<TCurveKey>("key");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<int>("newIndex");
    QTest::addColumn<TCurvePoint>("point");

    // Points 1 and 2 sit one unit apart (16 and 17), point 4 is at Y 200 and point 5 at Y 0, so
    // each move toward those limits is refused.
    const TCurvePoints Tight =
        Points({{0, 100}, {16, 100}, {17, 100}, {50, 100}, {51, 200}, {84, 0}, {100, 100}});
    // Without Ctrl, Left and Right move the selected point one unit in X: 34 becomes 33 or 35.
    QTest::newRow("left on an inner point")
        << kDefault << 2 << TCurveKey::Left << false << 2 << TCurvePoint{33, 100};
    QTest::newRow("right on an inner point")
        << kDefault << 2 << TCurveKey::Right << false << 2 << TCurvePoint{35, 100};
    // Points 0 and 6 never move in X, whichever way the key points.
    QTest::newRow("left on point 0") << kDefault << 0 << TCurveKey::Left << false << 0 << TCurvePoint{0, 100};
    QTest::newRow("right on point 6")
        << kDefault << 6 << TCurveKey::Right << false << 6 << TCurvePoint{100, 100};
    QTest::newRow("right on point 0")
        << kDefault << 0 << TCurveKey::Right << false << 0 << TCurvePoint{0, 100};
    QTest::newRow("left on point 6") << kDefault << 6 << TCurveKey::Left << false << 6
                                     << TCurvePoint{100, 100};
    // Moving point 1 right would make its X 17, equal to point 2, so it stays at 16.
    QTest::newRow("right against the next point")
        << Tight << 1 << TCurveKey::Right << false << 1 << TCurvePoint{16, 100};
    QTest::newRow("left against the previous point")
        << Tight << 2 << TCurveKey::Left << false << 2 << TCurvePoint{17, 100};
    QTest::newRow("up stops at 200") << Tight << 4 << TCurveKey::Up << false << 4 << TCurvePoint{51, 200};
    QTest::newRow("down stops at 0") << Tight << 5 << TCurveKey::Down << false << 5 << TCurvePoint{84, 0};
    QTest::newRow("up") << kDefault << 0 << TCurveKey::Up << false << 0 << TCurvePoint{0, 101};
    QTest::newRow("down") << kDefault << 6 << TCurveKey::Down << false << 6 << TCurvePoint{100, 99};
    // With Ctrl alone, Left and Right change only the selection, wrapping between 0 and 6; Up and
    // Down then do nothing.
    QTest::newRow("ctrl+left wraps from 0 to 6")
        << kDefault << 0 << TCurveKey::Left << true << 6 << TCurvePoint{100, 100};
    QTest::newRow("ctrl+right wraps from 6 to 0")
        << kDefault << 6 << TCurveKey::Right << true << 0 << TCurvePoint{0, 100};
    QTest::newRow("ctrl+left") << kDefault << 3 << TCurveKey::Left << true << 2 << TCurvePoint{34, 100};
    QTest::newRow("ctrl+up changes nothing")
        << kDefault << 3 << TCurveKey::Up << true << 3 << TCurvePoint{50, 100};
    QTest::newRow("ctrl+down changes nothing")
        << kDefault << 3 << TCurveKey::Down << true << 3 << TCurvePoint{50, 100};

    // Values from a file are kept as they come; 32-bit sums would wrap round here.
    const TCurvePoints Wide = Points(
        {{0, kMax32}, {kMax32 - 1, kMin32}, {kMax32, 250}, {50, 100}, {66, 100}, {84, 100}, {100, 100}});
    // Point 2 moving left would reach kMax32 - 1, point 1's X, so it stays.
    QTest::newRow("left beside a neighbour at the 32-bit limit")
        << Wide << 2 << TCurveKey::Left << false << 2 << TCurvePoint{kMax32, 250};
    // Point 1 moving right would reach kMax32, point 2's X, so it stays.
    QTest::newRow("right beside a neighbour at the 32-bit limit")
        << Wide << 1 << TCurveKey::Right << false << 1 << TCurvePoint{kMax32 - 1, kMin32};
    QTest::newRow("up from the 32-bit maximum")
        << Wide << 0 << TCurveKey::Up << false << 0 << TCurvePoint{0, kMax32};
    QTest::newRow("down from the 32-bit minimum")
        << Wide << 1 << TCurveKey::Down << false << 1 << TCurvePoint{kMax32 - 1, kMin32};
    // Y steps back toward the 0..200 range are allowed and steps further out are refused, so 250
    // goes down to 249 but never up.
    QTest::newRow("up from 250 stays")
        << Wide << 2 << TCurveKey::Up << false << 2 << TCurvePoint{kMax32, 250};
    QTest::newRow("down from 250") << Wide << 2 << TCurveKey::Down << false << 2 << TCurvePoint{kMax32, 249};
}

void TestLimitChart::keyMoves() {
    QFETCH(TCurvePoints, points);
    QFETCH(int, index);
    QFETCH(TCurveKey, key);
    QFETCH(bool, ctrl);
    QFETCH(int, newIndex);
    QFETCH(TCurvePoint, point);
    const TCurveKeyResult Result = CurveKeyMove(points, index, key, ctrl, 100);
    QCOMPARE(Result.PointIndex, newIndex);
    QCOMPARE(Result.Point.X, point.X);
    QCOMPARE(Result.Point.Y, point.Y);
    // Changed is expected true exactly when the returned point differs from the original point at
    // the new index; Ctrl rows never count as a change.
    QCOMPARE(Result.Changed, !(points[size_t(newIndex)] == point));
}

void TestLimitChart::ctrlAlone_data() {
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<bool>("alone");
    // Ctrl alone means no other modifier and no mouse button; the keypad flag is ignored.
    QTest::newRow("ctrl") << int(Qt::ControlModifier) << int(Qt::NoButton) << true;
    QTest::newRow("ctrl on the keypad")
        << int(Qt::ControlModifier | Qt::KeypadModifier) << int(Qt::NoButton) << true;
    QTest::newRow("ctrl+shift") << int(Qt::ControlModifier | Qt::ShiftModifier) << int(Qt::NoButton) << false;
    QTest::newRow("ctrl+alt") << int(Qt::ControlModifier | Qt::AltModifier) << int(Qt::NoButton) << false;
    QTest::newRow("ctrl with a mouse button") << int(Qt::ControlModifier) << int(Qt::LeftButton) << false;
    QTest::newRow("shift") << int(Qt::ShiftModifier) << int(Qt::NoButton) << false;
    QTest::newRow("none") << int(Qt::NoModifier) << int(Qt::NoButton) << false;
}

void TestLimitChart::ctrlAlone() {
    QFETCH(int, modifiers);
    QFETCH(int, buttons);
    QFETCH(bool, alone);
    QCOMPARE(CtrlAlone(Qt::KeyboardModifiers(modifiers), Qt::MouseButtons(buttons)), alone);
}

void TestLimitChart::hitTest_data() {
    QTest::addColumn<TCurvePixels>("pixels");
    QTest::addColumn<QPointF>("mouse");
    QTest::addColumn<int>("hit");
    // Point 2 at (340, 300), point 3 at (500, 300).
    const TCurvePixels Default = PixelsOf(kDefault);
    // (343, 297) is 3 pixels from point 2's symbol centre (340, 300) on each axis.
    QTest::newRow("on a symbol") << Default << QPointF(343, 297) << 2;
    // 4 pixels off on both axes from (500, 300) still hits point 3's symbol.
    QTest::newRow("symbol corner") << Default << QPointF(504, 304) << 3;
    // 2 pixels off the line between points 2 and 3 hits the segment, which reports its left point.
    QTest::newRow("between two points") << Default << QPointF(420, 302) << 2;
    // 4 pixels off the line misses, though the same offset still hits a symbol.
    QTest::newRow("just beside the line") << Default << QPointF(420, 304) << -1;
    // (497, 300) lies on the segment and inside point 3's symbol; the symbol wins.
    QTest::newRow("end of a segment is its symbol") << Default << QPointF(497, 300) << 3;
    QTest::newRow("away") << Default << QPointF(420, 200) << -1;
    TCurvePixels Close = Default;
    Close[3] = QPointF(346, 300);
    // Point 3 moved to (346, 300) overlaps point 2 at (340, 300): the mouse at 344 is 2 pixels
    // from point 3 and 4 from point 2.
    QTest::newRow("overlapping symbols: the nearer") << Close << QPointF(344, 300) << 3;
    // At 343 both centres are 3 pixels away, and the tie goes to the lower index.
    QTest::newRow("overlapping symbols: tie to the first") << Close << QPointF(343, 300) << 2;
    // Points out of order, as a file may hold them: the segment from point 3 back to point 4.
    const TCurvePoints Back =
        Points({{0, 100}, {16, 100}, {34, 100}, {80, 150}, {50, 100}, {84, 100}, {100, 100}});
    // Point 3 (80, 150) maps to (800, 200) and point 4 (50, 100) to (500, 300); the mouse at their
    // midpoint (650, 250) picks the segment's first point, 3, though it is drawn right to left.
    QTest::newRow("segment drawn backwards") << PixelsOf(Back) << QPointF(650, 250) << 3;
}

void TestLimitChart::hitTest() {
    QFETCH(TCurvePixels, pixels);
    QFETCH(QPointF, mouse);
    QFETCH(int, hit);
    QCOMPARE(CurveHitTest(pixels, mouse), hit);
}

void TestLimitChart::dragPoint_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<TCurvePoint>("point");
    // Values round to whole units: (40.2, 150.4) becomes (40, 150).
    QTest::newRow("inside its room") << 2 << 40.2 << 150.4 << TCurvePoint{40, 150};
    // Halves round to even, so 20.5 gives 20 but 21.5 gives 22.
    QTest::newRow("halves to even") << 2 << 20.5 << 120.5 << TCurvePoint{20, 120};
    QTest::newRow("halves to even, up") << 2 << 21.5 << 121.5 << TCurvePoint{22, 122};
    // X 50 equals point 3's X, so the X part is dropped and only Y is applied.
    QTest::newRow("touching the next point: Y only") << 2 << 50.0 << 90.0 << TCurvePoint{34, 90};
    // X 10 passes point 1 at 16, so X stays 34.
    QTest::newRow("crossing the previous point: Y only") << 2 << 10.0 << 90.0 << TCurvePoint{34, 90};
    QTest::newRow("one unit from a neighbour") << 2 << 49.0 << 90.0 << TCurvePoint{49, 90};
    QTest::newRow("point 0 moves up and down only") << 0 << 10.0 << 50.0 << TCurvePoint{0, 50};
    QTest::newRow("point 6 moves up and down only") << 6 << 90.0 << 150.0 << TCurvePoint{100, 150};
    // Y is clamped to 0..200, however far out the mouse goes.
    QTest::newRow("below the axis") << 3 << 50.0 << -0.6 << TCurvePoint{50, 0};
    QTest::newRow("far below the axis") << 3 << 50.0 << -1e12 << TCurvePoint{50, 0};
    QTest::newRow("above the axis") << 3 << 50.0 << 200.7 << TCurvePoint{50, 200};
    // Point 1 cannot pass point 0 at X 0, so -0.6 keeps its X at 16; 1e12 for point 5 likewise
    // keeps 84.
    QTest::newRow("left of the axis") << 1 << -0.6 << 100.0 << TCurvePoint{16, 100};
    QTest::newRow("beyond the right end") << 5 << 1e12 << 100.0 << TCurvePoint{84, 100};
    // NaN keeps the point's X and gives Y 0.
    QTest::newRow("not a number") << 3 << qQNaN() << qQNaN() << TCurvePoint{50, 0};
}

void TestLimitChart::dragPoint() {
    QFETCH(int, index);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(TCurvePoint, point);
    const TCurvePoint Moved = CurveDragPoint(kDefault, index, x, y, 100);
    QCOMPARE(Moved.X, point.X);
    QCOMPARE(Moved.Y, point.Y);
}

void TestLimitChart::handCursor() {
    // The hand cursor shows within 200 in X and 40 in Y of the point, bounds included: +200 and
    // -40 hit, while 40.5 and -200.5 miss.
    QVERIFY(CurveHandCursor(kDefault, 3, 50 + 200, 100 - 40));
    QVERIFY(!CurveHandCursor(kDefault, 3, 50, 100 + 40.5));
    QVERIFY(!CurveHandCursor(kDefault, 3, 50 - 200.5, 100));
    // Index -1 means no point, so there is never a hand.
    QVERIFY(!CurveHandCursor(kDefault, -1, 50, 100));
    // Loaded extremes do not overflow the distance.
    const TCurvePoints Wide =
        Points({{0, kMin32}, {16, 100}, {34, 100}, {50, 100}, {66, 100}, {84, 100}, {100, 100}});
    // Point 0 at kMin32 against kMax32 is about 4.3e9 apart, more than an int holds; the result
    // must still be false.
    QVERIFY(!CurveHandCursor(Wide, 0, 0, double(kMax32)));
}

void TestLimitChart::markTexts_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("x");
    QTest::addColumn<QString>("text");
    // ck1D shows X·0.05 with two decimals in the default locale: 34 gives "1,70", 100 gives
    // "5,00", and kMax32 gives 107374182.35 with group separators.
    QTest::newRow("1D") << int(ck1D) << 34 << "1,70";
    QTest::newRow("1D end") << int(ck1D) << 100 << "5,00";
    QTest::newRow("1D far beyond") << int(ck1D) << kMax32 << QString::fromUtf8("107 374 182,35");
    // ck2DYelow shows the raw value, with no group separators even in this locale.
    QTest::newRow("yellow") << int(ck2DYelow) << 34 << "34";
    QTest::newRow("yellow far beyond") << int(ck2DYelow) << kMax32 << "2147483647";
    QTest::newRow("yellow below zero") << int(ck2DYelow) << kMin32 << "-2147483648";
    // ck2DRound shows 600 + 50·X: 128 gives 7000, kMax32 gives 107374182950 and kMin32 gives
    // -107374181800, all without 32-bit overflow.
    QTest::newRow("speed 0") << int(ck2DRound) << 0 << "600";
    QTest::newRow("speed 128") << int(ck2DRound) << 128 << "7000";
    QTest::newRow("speed far beyond") << int(ck2DRound) << kMax32 << "107374182950";
    QTest::newRow("speed below zero") << int(ck2DRound) << kMin32 << "-107374181800";
}

void TestLimitChart::markTexts() {
    QFETCH(int, kind);
    QFETCH(int, x);
    QFETCH(QString, text);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const TLimitCurve Curve{TCurveKind(kind)};
    // The group separator of the locale is a no-break space.
    QCOMPARE(CurveXMarkText(Curve, x).replace(QChar(0xA0), ' ').replace(QChar(0x202F), ' '), text);
    // Y marks are plain integers in any locale.
    QCOMPARE(CurveYMarkText(kMin32), QStringLiteral("-2147483648"));
    QCOMPARE(CurveYMarkText(150), QStringLiteral("150"));
}

void TestLimitChart::operatingPoint_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("speed");
    QTest::addColumn<TCurvePoint>("point");
    // The marker's fields are 100, 50, speed and 75. ck1D takes 100 as X, ck2DYelow takes 50, and
    // Y is 75 for every kind.
    QTest::newRow("1D") << int(ck1D) << 600 << TCurvePoint{100, 75};
    QTest::newRow("yellow") << int(ck2DYelow) << 600 << TCurvePoint{50, 75};
    // For ck2DRound, X is (speed - 600) / 50: 2150 gives 31. A speed of 600, one below it or none
    // all give 0.
    QTest::newRow("speed 600") << int(ck2DRound) << 600 << TCurvePoint{0, 75};
    QTest::newRow("speed below 600") << int(ck2DRound) << 599 << TCurvePoint{0, 75};
    QTest::newRow("no speed") << int(ck2DRound) << 0 << TCurvePoint{0, 75};
    QTest::newRow("speed 2150") << int(ck2DRound) << 2150 << TCurvePoint{31, 75};
}

void TestLimitChart::operatingPoint() {
    QFETCH(int, kind);
    QFETCH(int, speed);
    QFETCH(TCurvePoint, point);
    const TMarkerRecord Marker{100, 50, speed, 75};
    QCOMPARE(CurrentPointOf(TCurveKind(kind), Marker), point);
}

// ---- the chart --------------------------------------------------------------------------------

void TestLimitChart::keysSelectAndMovePoints() {
    TChartRig Rig(ck1D);
    QVERIFY(Rig.Ready());
    // A fresh chart selects point 0.
    QCOMPARE(Rig.Chart->GlobalParams().PointIndex, 0);

    Rig.Key(Qt::Key_Left, Qt::ControlModifier);
    // Ctrl+Left wraps from 0 to 6; three Ctrl+Right then go 6, 0, 1, 2.
    QCOMPARE(Rig.Chart->GlobalParams().PointIndex, 6);
    QCOMPARE(Rig.Chart->SelectedMarker(), (TCurvePoint{100, 100}));
    Rig.Key(Qt::Key_Right, Qt::ControlModifier);
    Rig.Key(Qt::Key_Right, Qt::ControlModifier);
    Rig.Key(Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(Rig.Chart->GlobalParams().PointIndex, 2);
    QCOMPARE(Rig.Chart->SelectedMarker(), (TCurvePoint{34, 100}));

    // Shift is not Ctrl alone: Shift+Left moves like Left; Ctrl+Shift+Right too.
    Rig.Key(Qt::Key_Left, Qt::ShiftModifier);
    Rig.Key(Qt::Key_Left);
    Rig.Key(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    Rig.Key(Qt::Key_Up);
    Rig.Key(Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(Rig.Mas()[2], (TCurvePoint{33, 101}));
    QCOMPARE(Rig.Chart->GlobalParams().PointIndex, 2);
    QCOMPARE(Rig.Chart->SelectedMarker(), (TCurvePoint{33, 101}));
    // In the C locale 33·0.05 shows with a dot as "1.65".
    QCOMPARE(Rig.Chart->XMarkText(2), QStringLiteral("1.65"));
    QCOMPARE(Rig.Chart->YMarkText(2), QStringLiteral("101"));

    // The arrows are consumed; other keys pass on.
    QKeyEvent Arrow(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(Rig.Plot(), &Arrow);
    QVERIFY(Arrow.isAccepted());
    QKeyEvent Letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(Rig.Plot(), &Letter);
    QVERIFY(!Letter.isAccepted());
    // The Down event sent directly was handled and lowered Y from 101 to 100.
    QCOMPARE(Rig.Mas()[2], (TCurvePoint{33, 100}));

    // Ctrl with a mouse button held is not Ctrl alone either.
    QTest::mousePress(Rig.Plot(), Qt::RightButton, Qt::NoModifier, Rig.PixelOf(42, 30));
    Rig.Key(Qt::Key_Right, Qt::ControlModifier);
    QTest::mouseRelease(Rig.Plot(), Qt::RightButton, Qt::NoModifier, Rig.PixelOf(42, 30));
    QCOMPARE(Rig.Chart->GlobalParams().PointIndex, 2);
    QCOMPARE(Rig.Mas()[2], (TCurvePoint{34, 100}));
}

void TestLimitChart::clickOnASegmentSelectsItsLeftPoint() {
    TChartRig Rig(ck1D);
    QVERIFY(Rig.Ready());
    // Halfway between point 2 (34) and point 3 (50), well away from both symbols.
    const QPoint OnLine = Rig.PixelOf(42, 100);
    // The press on the segment selects point 2 and starts a drag at once.
    QTest::mousePress(Rig.Plot(), Qt::LeftButton, Qt::NoModifier, OnLine);
    QCOMPARE(Rig.Chart->GlobalParams().PointIndex, 2);
    QVERIFY(Rig.Chart->GlobalParams().MouseDown);
    QCOMPARE(Rig.Chart->SelectedMarker(), (TCurvePoint{34, 100}));
    // The drag moves the selected point 2, not point 3 at the segment's other end.
    QTest::mouseMove(Rig.Plot(), Rig.PixelOf(40, 150));
    QTest::mouseRelease(Rig.Plot(), Qt::LeftButton, Qt::NoModifier, Rig.PixelOf(40, 150));
    QVERIFY(!Rig.Chart->GlobalParams().MouseDown);
    QCOMPARE(Rig.Mas()[2], (TCurvePoint{40, 150}));
    QCOMPARE(Rig.Mas()[3], (TCurvePoint{50, 100}));
    QCOMPARE(Rig.Chart->SelectedMarker(), (TCurvePoint{40, 150}));

    // A press away from the curve selects nothing and a move after it drags nothing.
    QTest::mousePress(Rig.Plot(), Qt::LeftButton, Qt::NoModifier, Rig.PixelOf(70, 20));
    QVERIFY(!Rig.Chart->GlobalParams().MouseDown);
    QTest::mouseMove(Rig.Plot(), Rig.PixelOf(60, 30));
    QTest::mouseRelease(Rig.Plot(), Qt::LeftButton, Qt::NoModifier, Rig.PixelOf(60, 30));
    QCOMPARE(Rig.Mas(),
             (Points({{0, 100}, {16, 100}, {40, 150}, {50, 100}, {66, 100}, {84, 100}, {100, 100}})));
    QCOMPARE(Rig.Chart->GlobalParams().PointIndex, 2);
}

void TestLimitChart::dragKeepsNeighboursAndStaysInsideThePlot() {
    // The fresh ck2DRound curve has point 3 at X 64, point 4 at 80 and point 6 at 128.
    TChartRig Rig(ck2DRound);
    QVERIFY(Rig.Ready());
    const QRect Plot = Rig.Chart->PlotRect();

    // Point 3 (64) towards point 4 (80): it stops short of touching, Y still follows.
    QTest::mousePress(Rig.Plot(), Qt::LeftButton, Qt::NoModifier, Rig.PointPixel(3));
    // At 79 the point is one unit from point 4; at 80 or 90 it would touch or pass it, so X stays
    // 79 while Y follows.
    QTest::mouseMove(Rig.Plot(), Rig.PixelOf(79, 120));
    QCOMPARE(Rig.Mas()[3], (TCurvePoint{79, 120}));
    QTest::mouseMove(Rig.Plot(), Rig.PixelOf(80, 130));
    QCOMPARE(Rig.Mas()[3], (TCurvePoint{79, 130}));
    QTest::mouseMove(Rig.Plot(), Rig.PixelOf(90, 140));
    QCOMPARE(Rig.Mas()[3], (TCurvePoint{79, 140}));
    // The edge pixels of the plot give the ends of the axis, never beyond.
    QTest::mouseMove(Rig.Plot(), QPoint(Rig.PixelOf(70, 0).x(), Plot.bottom()));
    QCOMPARE(Rig.Mas()[3], (TCurvePoint{70, 0}));
    QTest::mouseMove(Rig.Plot(), QPoint(Rig.PixelOf(70, 0).x(), Plot.top()));
    // The top edge pixel rounds to 199 or 200.
    QVERIFY(Rig.Mas()[3].Y >= 199 && Rig.Mas()[3].Y <= 200);
    // Outside the plotting rectangle nothing moves; back inside the drag goes on.
    QTest::mouseMove(Rig.Plot(), QPoint(Rig.PixelOf(70, 0).x(), Plot.bottom() + 6));
    // Both moves are 6 pixels outside the plot, below and to the right, so the point keeps its
    // last Y.
    QTest::mouseMove(Rig.Plot(), QPoint(Plot.right() + 6, Rig.PixelOf(0, 50).y()));
    QVERIFY(Rig.Mas()[3].Y >= 199);
    QTest::mouseMove(Rig.Plot(), Rig.PixelOf(66, 60));
    QTest::mouseRelease(Rig.Plot(), Qt::LeftButton, Qt::NoModifier, Rig.PixelOf(66, 60));
    QCOMPARE(Rig.Mas()[3], (TCurvePoint{66, 60}));
    QTest::mouseMove(Rig.Plot(), Rig.PixelOf(70, 90));
    // Moves after the release drag nothing.
    QCOMPARE(Rig.Mas()[3], (TCurvePoint{66, 60}));

    // The end points move up and down only.
    Rig.Drag(Rig.PointPixel(6), {Rig.PixelOf(120, 20)});
    // Point 6 keeps X 128 and point 0 keeps X 0; only Y follows the mouse.
    QCOMPARE(Rig.Mas()[6], (TCurvePoint{128, 20}));
    Rig.Drag(Rig.PointPixel(0), {Rig.PixelOf(10, 180)});
    QCOMPARE(Rig.Mas()[0], (TCurvePoint{0, 180}));
}

void TestLimitChart::cursorAndFocusFollowTheMouse() {
    TChartRig Rig(ck2DYelow);
    QVERIFY(Rig.Ready());
    Rig.Plot()->clearFocus();
    QVERIFY(!Rig.Plot()->hasFocus());
    // A mouse move alone, with no click, gives the plot focus; near point 4 at (66, 100) the
    // cursor becomes a hand.
    QTest::mouseMove(Rig.Plot(), Rig.PointPixel(4) + QPoint(2, -2));
    QVERIFY(Rig.Plot()->hasFocus());
    QCOMPARE(Rig.Plot()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(Rig.Plot(), Rig.PixelOf(58, 20));
    // (58, 20) is 80 units below the curve, beyond the 40-unit band, so the cursor is an arrow;
    // (58, 100) on the line gives the hand again.
    QCOMPARE(Rig.Plot()->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseMove(Rig.Plot(), Rig.PixelOf(58, 100));
    QCOMPARE(Rig.Plot()->cursor().shape(), Qt::PointingHandCursor);

    // The focus shows as a dotted frame round the chart, whatever the way it came.
    auto FramePixels = [&Rig] {
        // Counts black pixels in the top row of the grabbed plot: focus needs more than a quarter
        // of the width, and none without focus.
        const QImage Image = Rig.Plot()->grab().toImage();
        int Count = 0;
        for (int X = 0; X < Image.width(); ++X)
            Count += QColor(Image.pixel(X, 0)) == QColor(Qt::black);
        return Count;
    };
    QVERIFY(FramePixels() > Rig.Plot()->width() / 4);
    Rig.Plot()->clearFocus();
    QCOMPARE(FramePixels(), 0);
}

void TestLimitChart::eachDragAndHeldKeyIsOneUndoStep() {
    TChartRig Rig(ck1D);
    QVERIFY(Rig.Ready());
    QUndoStack& Stack = Rig.Config.UndoStack();
    // The undo and redo actions come from the configuration's stack and are added to the chart, so
    // Ctrl+Z and Ctrl+Y keys reach them.
    QAction* Undo = Stack.createUndoAction(Rig.Chart.get());
    Undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    Rig.Chart->addAction(Undo);
    QAction* Redo = Stack.createRedoAction(Rig.Chart.get());
    Redo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    Rig.Chart->addAction(Redo);
    const TCurvePoints Start = Rig.Mas();

    // Three moves within one press and release make a single undo command.
    Rig.Drag(Rig.PointPixel(4), {Rig.PixelOf(60, 120), Rig.PixelOf(61, 140), Rig.PixelOf(62, 160)});
    QCOMPARE(Stack.count(), 1);
    const TCurvePoints Dragged = Rig.Mas();
    QCOMPARE(Dragged[4], (TCurvePoint{62, 160}));

    // Six presses, five of them repeats, raise Y from 160 to 166 as one step; two separate taps
    // then add two steps, making 4.
    Rig.HoldKey(Qt::Key_Up, 5);
    QCOMPARE(Rig.Mas()[4], (TCurvePoint{62, 166}));
    QCOMPARE(Stack.count(), 2);
    Rig.Key(Qt::Key_Up);
    Rig.Key(Qt::Key_Up);
    QCOMPARE(Stack.count(), 4);
    // Selecting changes nothing and records nothing.
    Rig.Key(Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(Stack.count(), 4);

    // Three undos remove the two taps and the held key, leaving the dragged curve; a fourth undoes
    // the drag itself.
    Rig.Key(Qt::Key_Z, Qt::ControlModifier);
    Rig.Key(Qt::Key_Z, Qt::ControlModifier);
    Rig.Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Rig.Mas(), Dragged);
    Rig.Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Rig.Mas(), Start);
    QCOMPARE(Rig.Chart->YMarkText(4), QStringLiteral("100"));
    Rig.Key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(Rig.Mas(), Dragged);
    // After redo, point 4 is at X 62 again, and 62·0.05 shows as "3.10".
    QCOMPARE(Rig.Chart->XMarkText(4), QStringLiteral("3.10"));
}

void TestLimitChart::changeMarksFollowTheBaselineAndTheToggle() {
    TChartRig Rig(ck2DYelow);
    QVERIFY(Rig.Ready());
    auto Marked = [&Rig] {
        QList<int> Result;
        for (int I = 0; I < kCurvePointCount; ++I)
            if (Rig.Chart->ChangeMarkShown(I))
                Result << I;
        return Result;
    };
    QCOMPARE(Marked(), QList<int>());
    // Trace: Ctrl+Right selects 1 and Right moves it from 16 to 17; two Ctrl+Right select 3 and
    // Down lowers it from 100 to 99. Points 1 and 3 then differ from the baseline.
    Rig.Key(Qt::Key_Right, Qt::ControlModifier);
    Rig.Key(Qt::Key_Right);
    Rig.Key(Qt::Key_Right, Qt::ControlModifier);
    Rig.Key(Qt::Key_Right, Qt::ControlModifier);
    Rig.Key(Qt::Key_Down);
    QCOMPARE(Marked(), (QList<int>{1, 3}));

    // The dot sits at the symbol's upper right corner and leaves its yellow alone.
    QTest::qWait(50);
    const QImage Image = Rig.Plot()->grab().toImage();
    const QPoint Symbol = Rig.PointPixel(1);
    // Offset (6, -6) from point 1's centre is the black dot, while (-1, 1) is still the symbol's
    // yellow.
    QCOMPARE(QColor(Image.pixel(Symbol + QPoint(6, -6))), QColor(Qt::black));
    QCOMPARE(QColor(Image.pixel(Symbol + QPoint(-1, 1))), QColor(Qt::yellow));

    // Back to where it was: no mark.
    Rig.Key(Qt::Key_Up);
    QCOMPARE(Marked(), (QList<int>{1}));
    Rig.Config.SetShowChangeMarks(false);
    QCOMPARE(Marked(), QList<int>());
    Rig.Config.SetShowChangeMarks(true);
    QCOMPARE(Marked(), (QList<int>{1}));
    // Taking the current values as the baseline leaves no point marked.
    Rig.Config.MarkDeviceBaseline();
    QCOMPARE(Marked(), QList<int>());
}

void TestLimitChart::loadMovesTheSelectionMarkerToPointZero() {
    TChartRig Rig(ck2DYelow);
    QVERIFY(Rig.Ready());
    Rig.Chart->SetCurrentPosition({40, 80});
    for (int I = 0; I < 3; ++I)
        Rig.Key(Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(Rig.Chart->SelectedMarker(), (TCurvePoint{50, 100}));

    // Loading new points puts the selection marker on point 0's value (0, 10) while PointIndex
    // stays 3. The operating-point marker resets to (0, 0), and the mark texts follow the loaded
    // values.
    Rig.Config.Curve(ck2DYelow).SetMas(
        Points({{0, 10}, {10, 20}, {20, 30}, {30, 40}, {40, 50}, {50, 60}, {100, 70}}));
    QCOMPARE(Rig.Chart->SelectedMarker(), (TCurvePoint{0, 10}));
    QCOMPARE(Rig.Chart->GlobalParams().PointIndex, 3);
    QCOMPARE(Rig.Chart->CurrentMarker(), (TCurvePoint{0, 0}));
    QCOMPARE(Rig.Chart->XMarkText(5), QStringLiteral("50"));
    QCOMPARE(Rig.Chart->YMarkText(5), QStringLiteral("60"));

    // The next key acts on index 3, raising it from 40 to 41, and the marker joins it again.
    Rig.Key(Qt::Key_Up);
    QCOMPARE(Rig.Mas()[3], (TCurvePoint{30, 41}));
    QCOMPARE(Rig.Chart->SelectedMarker(), (TCurvePoint{30, 41}));
}

void TestLimitChart::undoKeepsTheSelectionAndTheOperatingPoint() {
    TChartRig Rig(ck2DYelow);
    QVERIFY(Rig.Ready());
    Rig.Chart->SetCurrentPosition({40, 80});
    for (int I = 0; I < 3; ++I)
        Rig.Key(Qt::Key_Right, Qt::ControlModifier);
    Rig.Key(Qt::Key_Up);
    QCOMPARE(Rig.Mas()[3], (TCurvePoint{50, 101}));

    // Undo moves point 3 back, and the selection marker follows it. The operating point (40, 80)
    // stays, unlike after a load.
    Rig.Config.UndoStack().undo();
    QCOMPARE(Rig.Mas()[3], (TCurvePoint{50, 100}));
    QCOMPARE(Rig.Chart->SelectedMarker(), (TCurvePoint{50, 100}));
    QCOMPARE(Rig.Chart->CurrentMarker(), (TCurvePoint{40, 80}));
    Rig.Config.UndoStack().redo();
    QCOMPARE(Rig.Chart->SelectedMarker(), (TCurvePoint{50, 101}));
    QCOMPARE(Rig.Chart->CurrentMarker(), (TCurvePoint{40, 80}));
}

void TestLimitChart::loadedValuesOutsideTheRanges() {
    TChartRig Rig(ck2DRound);
    QVERIFY(Rig.Ready());
    // These points are set directly, far outside the 0..200 Y range, and the Y marks print them
    // unchanged.
    Rig.Config.Curve(ck2DRound).SetMas(
        Points({{0, kMax32}, {16, 250}, {32, kMin32}, {64, 100}, {80, 100}, {96, 100}, {128, 100}}));
    QCOMPARE(Rig.Chart->YMarkText(0), QStringLiteral("2147483647"));
    QCOMPARE(Rig.Chart->YMarkText(2), QStringLiteral("-2147483648"));
    // Point 0 is selected. Up from kMax32 is refused; point 1 at 250 cannot go up but can go down
    // to 249; Down from kMin32 on point 2 is refused.
    Rig.Key(Qt::Key_Up);
    QCOMPARE(Rig.Mas()[0].Y, kMax32);
    Rig.Key(Qt::Key_Right, Qt::ControlModifier);
    Rig.Key(Qt::Key_Up);
    QCOMPARE(Rig.Mas()[1].Y, 250);
    Rig.Key(Qt::Key_Down);
    QCOMPARE(Rig.Mas()[1].Y, 249);
    Rig.Key(Qt::Key_Right, Qt::ControlModifier);
    Rig.Key(Qt::Key_Down);
    QCOMPARE(Rig.Mas()[2].Y, kMin32);
    // A drag brings such a point back into the chart.
    Rig.Drag(Rig.PixelOf(16, 100), {Rig.PixelOf(20, 50)});
    QCOMPARE(Rig.Chart->GlobalParams().PointIndex, 1);
    QCOMPARE(Rig.Mas()[1], (TCurvePoint{20, 50}));
}

void TestLimitChart::labelsAndMarksInACommaLocale() {
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    TConfiguration Config;
    // The charts are never shown; their texts and labels must be right without a paint.
    TfrLimitChart Volts(Config, ck1D);
    TfrLimitChart Speed(Config, ck2DRound);
    TfrLimitChart Yellow(Config, ck2DYelow);

    // Point 2 is 34 and 34·0.05 gives "1,70" with the locale's comma.
    QCOMPARE(Volts.XMarkText(2), QStringLiteral("1,70"));
    QCOMPARE(Volts.XMarkText(6), QStringLiteral("5,00"));
    QCOMPARE(Volts.YMarkText(2), QStringLiteral("100"));
    const QStringList VoltLabels = Volts.XAxisLabels();
    // Eleven labels run from 0 to 5 in steps of 0.5.
    QCOMPARE(VoltLabels.size(), 11);
    QCOMPARE(VoltLabels.first(), QStringLiteral("0,00"));
    QCOMPARE(VoltLabels[1], QStringLiteral("0,50"));
    QCOMPARE(VoltLabels.last(), QStringLiteral("5,00"));

    QCOMPARE(Speed.XMarkText(6), QStringLiteral("7000"));
    // Point 3 at X 64 gives 600 + 50·64 = 3800.
    QCOMPARE(Speed.XMarkText(3), QStringLiteral("3800"));
    const QStringList SpeedLabels = Speed.XAxisLabels();
    // 33 labels run from 600 to 7000 in steps of 200: (7000 - 600) / 200 + 1.
    QCOMPARE(SpeedLabels.size(), 33);
    QCOMPARE(SpeedLabels.first(), QStringLiteral("600"));
    QCOMPARE(SpeedLabels[1], QStringLiteral("800"));
    QCOMPARE(SpeedLabels.last(), QStringLiteral("7000"));

    QCOMPARE(Yellow.XMarkText(2), QStringLiteral("34"));
    QCOMPARE(Yellow.XAxisLabels().last(), QStringLiteral("100"));
}

void TestLimitChart::operatingPointReplotsOnlyTheVisibleChart() {
    TConfiguration Config;
    QTabWidget Pages;
    // addTab makes the tab widget the charts' parent, so Pages deletes them. The spies, declared
    // later, are destroyed before that.
    std::array<TfrLimitChart*, kCurveCount> Charts{};
    std::vector<std::unique_ptr<QSignalSpy>> Spies;
    for (TCurveKind Kind : {ck1D, ck2DYelow, ck2DRound}) {
        Charts[size_t(Kind)] = new TfrLimitChart(Config, Kind);
        Pages.addTab(Charts[size_t(Kind)], Config.Curve(Kind).PageCaption());
        Spies.push_back(std::make_unique<QSignalSpy>(Charts[size_t(Kind)], &TfrLimitChart::Replotted));
    }
    Pages.resize(700, 460);
    Pages.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Pages));
    QTest::qWait(50);
    // Replots from the first show are cleared so that only the marker's replots are counted.
    for (auto& Spy : Spies)
        Spy->clear();

    const TMarkerRecord Marker{100, 50, 600, 75};
    for (TfrLimitChart* Chart : Charts)
        Chart->ShowCurrentPosition(Marker);
    QTest::qWait(50);
    QVERIFY(Spies[0]->count() >= 1);
    QCOMPARE(Spies[1]->count(), 0);
    QCOMPARE(Spies[2]->count(), 0);
    QCOMPARE(Charts[0]->CurrentMarker(), (TCurvePoint{100, 75}));
    QCOMPARE(Charts[1]->CurrentMarker(), (TCurvePoint{50, 75}));
    QCOMPARE(Charts[2]->CurrentMarker(), (TCurvePoint{0, 75}));

    // The same point again draws nothing.
    Spies[0]->clear();
    // Showing the same position again is expected to skip the replot.
    Charts[0]->ShowCurrentPosition(Marker);
    QTest::qWait(50);
    QCOMPARE(Spies[0]->count(), 0);

    // A hidden chart edited from outside waits too; shown, it draws once with everything.
    Config.Curve(ck2DYelow).SetMas(
        Points({{0, 10}, {10, 20}, {20, 30}, {30, 40}, {40, 50}, {50, 60}, {100, 70}}));
    Charts[1]->SetCurrentPosition({45, 90});
    QTest::qWait(50);
    QCOMPARE(Spies[1]->count(), 0);
    // Showing the tab triggers the deferred replot with both the loaded curve and the new
    // position.
    Pages.setCurrentIndex(1);
    QTRY_VERIFY(Spies[1]->count() >= 1);
    QCOMPARE(Spies[2]->count(), 0);
    QCOMPARE(Charts[1]->CurrentMarker(), (TCurvePoint{45, 90}));
}

void TestLimitChart::operatingPointIsPainted() {
    TChartRig Rig(ck1D);
    QVERIFY(Rig.Ready());
    QSignalSpy Replotted(Rig.Chart.get(), &TfrLimitChart::Replotted);
    Rig.Chart->SetCurrentPosition({50, 150});
    // SetCurrentPosition replots synchronously: the count is 1 right after the call, before any
    // event processing.
    QCOMPARE(Replotted.count(), 1);
    QImage Image = Rig.Plot()->grab().toImage();
    // The operating point is painted pure green at its own pixel.
    QCOMPARE(QColor(Image.pixel(Rig.PixelOf(50, 150))), QColor(0, 255, 0));

    Rig.Chart->SetCurrentPosition({20, 40});
    Image = Rig.Plot()->grab().toImage();
    QCOMPARE(QColor(Image.pixel(Rig.PixelOf(20, 40))), QColor(0, 255, 0));
    // After a move, the old position is no longer green.
    QVERIFY(QColor(Image.pixel(Rig.PixelOf(50, 150))) != QColor(0, 255, 0));
    // The curve's symbols are where the points are.
    QCOMPARE(QColor(Image.pixel(Rig.PointPixel(3) + QPoint(-2, 2))), QColor(Qt::yellow));
}

QTEST_MAIN(TestLimitChart)
#include "test_limit_chart.moc"
