// The 3D table grid as the installer uses it, offscreen: real keys, clicks and wheel turns
// on the cells, the number editor, and the pixels it paints where their geometry is exact.
#include "Configuration.h"
#include "Dictionary.h"
#include "FrameGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include <limits>

namespace {

// Counts the paint events of a widget and remembers their regions.
class TPaintSpy : public QObject {
public:
    explicit TPaintSpy(QWidget* AWidget) { AWidget->installEventFilter(this); }
    QList<QRegion> Regions;
    bool eventFilter(QObject*, QEvent* AEvent) override {
        if (AEvent->type() == QEvent::Paint)
            Regions << static_cast<QPaintEvent*>(AEvent)->region();
        return false;
    }
};

// A grid whose cells are 17 x 30 pixels: the cells' area is 605 x 377 (strips of 29 and 5
// pixels beyond the cells), plus the 24-pixel yellow axis and the 36-pixel rpm axis.
struct TGridRig {
    TConfiguration Config;
    TfrGrid Grid;

    explicit TGridRig(TTableId ATable = tidLoadable) : Grid(Config, ATable) {
        Grid.resize(kLeftAxisWidth + 605, 377 + kBottomAxisHeight);
        Grid.show();
        Grid.activateWindow();
        if (!QTest::qWaitForWindowActive(&Grid))
            qWarning("grid window not active");
        Grid.FormShow();
    }
    TTable& Table() { return Config.Table(Grid.TableId()); }
    TStringGrid* Cells() { return Grid.Grid(); }
    QRect Rect(int ACol, int ARow) { return Grid.Geometry().CellRect(ACol, ARow); }
    QPoint Centre(int ACol, int ARow) { return Rect(ACol, ARow).center(); }
    void Click(int ACol, int ARow, Qt::KeyboardModifiers AMods = {},
               Qt::MouseButton AButton = Qt::LeftButton) {
        QTest::mouseClick(Cells(), AButton, AMods, Centre(ACol, ARow));
    }
    void Key(int AKey, Qt::KeyboardModifiers AMods = {}) { QTest::keyClick(Cells(), Qt::Key(AKey), AMods); }
    void Wheel(int ADelta, Qt::KeyboardModifiers AMods = {}) {
        const QPointF At = Centre(3, 3);
        QWheelEvent Event(At, Cells()->mapToGlobal(At), QPoint(), QPoint(0, ADelta), Qt::NoButton, AMods,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(Cells(), &Event);
    }
    void SetValue(int ACol, int ARow, int32_t AValue, bool AIsSet = true) {
        Table().SetCell(ACol, ARow, TValueRecord{AValue, 0, AIsSet});
    }
    int32_t Value(int ACol, int ARow) { return Table().Cell(ACol, ARow).DTConf; }
    QPoint Current() { return QPoint(Cells()->Col(), Cells()->Row()); }
    QImage Picture() {
        QCoreApplication::processEvents();
        return Cells()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // A pixel inside a cell that neither text nor frames cover.
    static QPoint Plain(const QRect& ARect) { return ARect.topLeft() + QPoint(8, 22); }
};

QColor Pixel(const QImage& AImage, QPoint AAt) {
    return QColor(AImage.pixel(AAt));
}

const QColor kBlack(0, 0, 0);
const QColor kGreenFrame(0, 128, 0);
const QColor kCyan(0xCC, 0xFF, 0xFF);
const QColor kMark(0, 0, 255);

} // namespace

class TestTableGrid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void pageKeysEditTheSelectionWithClamping_data();
    void pageKeysEditTheSelectionWithClamping();
    void withoutASelectionKeysAndWheelMove();
    void rowStaysWhileASelectionExists();
    void wheelStepsAccumulateAndMerge();
    void heldKeyIsOneUndoStep();
    void shiftClickTogglesRectanglesFromTheAnchor();
    void ctrlClickRightClickAndDoubleClick();
    void pressesOutsideTheCellsDoNothing();
    void selectionByKeyboardAlone();
    void numberEditorClampsOnCommit_data();
    void numberEditorClampsOnCommit();
    void numberEditorPlacementCancelAndClickCommit();
    void numberEditorEntryEndsWhenLeftOrSettled();
    void paintedCellsAndFrames();
    void cellFontFitsNarrowCells_data();
    void cellFontFitsNarrowCells();
    void changeMarksLeaveTheColours();
    void axesArePaintedWhereTheirNumbersSay();
    void framesOfTheCurrentCellLeaveItsNumberWhole();
    void axisRedrawnWhenTheScaleChanges();
    void markerRepaintsOnlyItsOldAndNewCell();
    void copyPasteInterpolateAndSmoothByKeys();
    void editsFollowTheSelectionAndSayWhatTheyDid();
    void pasteErrorsChangeNothing();
};

void TestTableGrid::init() {
    SetCurrentLang(lEng);
    QApplication::clipboard()->clear();
}

void TestTableGrid::pageKeysEditTheSelectionWithClamping_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("expected");
    const int Ctrl = Qt::ControlModifier;
    const int Shift = Qt::ShiftModifier;
    QTest::newRow("195 + Ctrl+PgUp") << 195 << int(Qt::Key_PageUp) << Ctrl << 200;
    QTest::newRow("5 + Ctrl+PgDn") << 5 << int(Qt::Key_PageDown) << Ctrl << 0;
    QTest::newRow("Ctrl+Shift+PgUp adds 1") << 195 << int(Qt::Key_PageUp) << (Ctrl | Shift) << 196;
    QTest::newRow("Shift+PgDn subtracts 1") << 100 << int(Qt::Key_PageDown) << Shift << 99;
    QTest::newRow("keypad Ctrl+PgUp adds 10")
        << 100 << int(Qt::Key_PageUp) << (Ctrl | int(Qt::KeypadModifier)) << 110;
    QTest::newRow("250 from a file, PgUp") << 250 << int(Qt::Key_PageUp) << 0 << 200;
    QTest::newRow("250 from a file, PgDn") << 250 << int(Qt::Key_PageDown) << 0 << 200;
    QTest::newRow("INT32_MAX + PgUp")
        << std::numeric_limits<int32_t>::max() << int(Qt::Key_PageUp) << 0 << 200;
    QTest::newRow("INT32_MIN + Ctrl+PgDn")
        << std::numeric_limits<int32_t>::min() << int(Qt::Key_PageDown) << Ctrl << 0;
}

void TestTableGrid::pageKeysEditTheSelectionWithClamping() {
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, expected);
    TGridRig Rig(tidDraft);
    Rig.SetValue(4, 6, start, false);
    Rig.SetValue(9, 2, start);
    Rig.Click(4, 6, Qt::ControlModifier);
    Rig.Click(9, 2, Qt::ControlModifier);
    QCOMPARE(Rig.Grid.SelectedCells().Count(), 2);
    QVERIFY(Rig.Cells()->FOnSelect);
    Rig.Key(key, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(Rig.Value(4, 6), expected);
    QCOMPARE(Rig.Value(9, 2), expected);
    QVERIFY(Rig.Table().Cell(4, 6).IsSet);
    // The keys edit; they do not move the current cell.
    QCOMPARE(Rig.Current(), QPoint(9, 2));
    QCOMPARE(Rig.Config.UndoStack().count(), 1);
}

void TestTableGrid::withoutASelectionKeysAndWheelMove() {
    TGridRig Rig(tidDraft);
    Rig.Click(6, 5);
    QVERIFY(!Rig.Cells()->FOnSelect);
    Rig.Key(Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(Rig.Current(), QPoint(6, 0));
    Rig.Key(Qt::Key_PageDown);
    QCOMPARE(Rig.Current(), QPoint(6, 11));
    Rig.Wheel(120);
    Rig.Wheel(120);
    QCOMPARE(Rig.Current(), QPoint(6, 9));
    Rig.Key(Qt::Key_Right);
    Rig.Key(Qt::Key_Up);
    QCOMPARE(Rig.Current(), QPoint(7, 8));
    Rig.Key(Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(Rig.Current(), QPoint(31, 11));
    Rig.Key(Qt::Key_Right);
    Rig.Key(Qt::Key_Down);
    QCOMPARE(Rig.Current(), QPoint(31, 11));
    // Nothing was edited: the draft is still unset everywhere.
    for (const TValueRecord& Record : Rig.Table().TableValues())
        QVERIFY(!Record.IsSet && Record.DTConf == 100);
    QCOMPARE(Rig.Config.UndoStack().count(), 0);
}

void TestTableGrid::rowStaysWhileASelectionExists() {
    TGridRig Rig;
    Rig.Click(5, 5, Qt::ControlModifier);
    Rig.Key(Qt::Key_Right);
    QCOMPARE(Rig.Current(), QPoint(6, 5));
    Rig.Key(Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(Rig.Current(), QPoint(0, 5));
    Rig.Key(Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(Rig.Current(), QPoint(31, 5));
    Rig.Key(Qt::Key_Up);
    QCOMPARE(Rig.Current(), QPoint(31, 4));
    Rig.Key(Qt::Key_Down);
    Rig.Key(Qt::Key_Down);
    QCOMPARE(Rig.Current(), QPoint(31, 6));
    Rig.Wheel(-120);
    QCOMPARE(Rig.Current(), QPoint(31, 6));
    QCOMPARE(Rig.Value(5, 5), 99);
    // Esc ends the selection and with it the lock.
    Rig.Key(Qt::Key_Escape);
    QVERIFY(!Rig.Cells()->FOnSelect);
    Rig.Key(Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(Rig.Current(), QPoint(0, 0));
}

void TestTableGrid::wheelStepsAccumulateAndMerge() {
    TGridRig Rig;
    Rig.Click(2, 2, Qt::ControlModifier);
    Rig.Wheel(60);
    QCOMPARE(Rig.Value(2, 2), 100);
    Rig.Wheel(60);
    QCOMPARE(Rig.Value(2, 2), 101);
    for (int I = 0; I < 3; ++I)
        Rig.Wheel(40);
    QCOMPARE(Rig.Value(2, 2), 102);
    Rig.Wheel(-240, Qt::ControlModifier);
    QCOMPARE(Rig.Value(2, 2), 82);
    // One turn of the wheel is one step of the undo history; a turn on another selection is
    // another step however soon it follows.
    QCOMPARE(Rig.Config.UndoStack().count(), 1);
    Rig.Click(3, 3, Qt::ControlModifier);
    Rig.Wheel(120);
    QCOMPARE(Rig.Value(2, 2), 83);
    QCOMPARE(Rig.Value(3, 3), 101);
    QCOMPARE(Rig.Config.UndoStack().count(), 2);
    Rig.Config.UndoStack().undo();
    QCOMPARE(Rig.Value(2, 2), 82);
    Rig.Config.UndoStack().undo();
    QCOMPARE(Rig.Value(2, 2), 100);
}

void TestTableGrid::heldKeyIsOneUndoStep() {
    TGridRig Rig;
    Rig.Click(1, 1, Qt::ControlModifier);
    auto Press = [&](bool AAutoRepeat) {
        QKeyEvent Event(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier, QString(), AAutoRepeat);
        QApplication::sendEvent(Rig.Cells(), &Event);
    };
    Press(false);
    for (int I = 0; I < 4; ++I)
        Press(true);
    QCOMPARE(Rig.Value(1, 1), 105);
    QCOMPARE(Rig.Config.UndoStack().count(), 1);
    Press(false);
    QCOMPARE(Rig.Config.UndoStack().count(), 2);
    Rig.Config.UndoStack().undo();
    QCOMPARE(Rig.Value(1, 1), 105);
    Rig.Config.UndoStack().undo();
    QCOMPARE(Rig.Value(1, 1), 100);
    Rig.Config.UndoStack().redo();
    QCOMPARE(Rig.Value(1, 1), 105);
}

void TestTableGrid::shiftClickTogglesRectanglesFromTheAnchor() {
    TGridRig Rig;
    TSelectedCells& Selected = Rig.Grid.SelectedCells();
    Rig.Click(2, 2);
    Rig.Click(4, 5, Qt::ShiftModifier);
    QCOMPARE(Selected.Count(), 12);
    for (int X = 2; X <= 4; ++X)
        for (int Y = 2; Y <= 5; ++Y)
            QVERIFY(Selected.IsSelected(X, Y));
    QCOMPARE(Rig.Grid.SelectedRegion().EndCell, QPoint(4, 5));
    QCOMPARE(Rig.Grid.SelectedRegion().StartCell, QPoint(4, 5));
    // The anchor moved to the clicked cell: the same Shift-click toggles only it.
    Rig.Click(4, 5, Qt::ShiftModifier);
    QCOMPARE(Selected.Count(), 11);
    QVERIFY(!Selected.IsSelected(4, 5));
    // A rectangle drawn up and left toggles what it covers: selected cells drop out.
    Rig.Click(3, 3, Qt::ShiftModifier); // anchor (4,5) -> rectangle 3..4 x 3..5
    QCOMPARE(Selected.Count(), 11 - 5 + 1);
    QVERIFY(Selected.IsSelected(4, 5));
    QVERIFY(!Selected.IsSelected(3, 3));
    QVERIFY(Selected.IsSelected(2, 3));
}

void TestTableGrid::ctrlClickRightClickAndDoubleClick() {
    TGridRig Rig;
    TSelectedCells& Selected = Rig.Grid.SelectedCells();
    Rig.Click(7, 7, Qt::ControlModifier);
    Rig.Click(8, 7, Qt::ControlModifier);
    Rig.Click(7, 7, Qt::ControlModifier);
    QCOMPARE(Selected.Cells(), QList<QPoint>{QPoint(8, 7)});
    Rig.Click(1, 1, {}, Qt::RightButton);
    QCOMPARE(Selected.Count(), 0);
    QVERIFY(!Rig.Cells()->FOnSelect);
    // The right button does not move the current cell; the left one does.
    QCOMPARE(Rig.Current(), QPoint(7, 7));
    // A double click is a press and release, then the double-click event.
    Rig.Click(10, 4);
    QTest::mouseDClick(Rig.Cells(), Qt::LeftButton, {}, Rig.Centre(10, 4));
    QCOMPARE(Selected.Cells(), QList<QPoint>{QPoint(10, 4)});
    QCOMPARE(Rig.Current(), QPoint(10, 4));
    // Enter ends the selection before it opens the editor.
    Rig.Key(Qt::Key_Return);
    QCOMPARE(Selected.Count(), 0);
    QVERIFY(Rig.Grid.Editor()->isVisible());
}

void TestTableGrid::pressesOutsideTheCellsDoNothing() {
    TGridRig Rig;
    Rig.Click(3, 3);
    const QPoint Strips[] = {QPoint(590, 10), QPoint(10, 374), QPoint(600, 375)};
    for (const QPoint At : Strips) {
        QTest::mouseClick(Rig.Cells(), Qt::LeftButton, Qt::ControlModifier, At);
        QTest::mouseClick(Rig.Cells(), Qt::LeftButton, Qt::ShiftModifier, At);
        QTest::mouseClick(Rig.Cells(), Qt::LeftButton, {}, At);
        QTest::mouseDClick(Rig.Cells(), Qt::LeftButton, {}, At);
    }
    QCOMPARE(Rig.Grid.SelectedCells().Count(), 0);
    QCOMPARE(Rig.Current(), QPoint(3, 3));
    QCOMPARE(Rig.Grid.SelectedRegion().StartCell, QPoint(3, 3));
    QCOMPARE(Rig.Config.UndoStack().count(), 0);
}

void TestTableGrid::selectionByKeyboardAlone() {
    TGridRig Rig(tidDraft);
    TSelectedCells& Selected = Rig.Grid.SelectedCells();
    Rig.Key(Qt::Key_Space);
    Rig.Key(Qt::Key_Right);
    Rig.Key(Qt::Key_Right);
    Rig.Key(Qt::Key_Down); // the rows may still change by Up and Down
    Rig.Key(Qt::Key_Space);
    QCOMPARE(Selected.Cells(), (QList<QPoint>{{0, 0}, {2, 1}}));
    Rig.Key(Qt::Key_Space);
    QCOMPARE(Selected.Count(), 1);
    Rig.Key(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(Selected.Count(), kTableCells);
    QCOMPARE(Selected.GetItem(1), QPoint(1, 0));
    Rig.Key(Qt::Key_PageDown, Qt::ControlModifier);
    for (const TValueRecord& Record : Rig.Table().TableValues())
        QVERIFY(Record.IsSet && Record.DTConf == 90);
}

void TestTableGrid::numberEditorClampsOnCommit_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("said"); // the status afterwards; empty: nothing said
    QTest::newRow("in range") << "77" << 77 << "";
    QTest::newRow("250 stores 200") << "250" << 200 << "250 is outside 0..200: 200 was taken";
    QTest::newRow("negative stores 0") << "-5" << 0 << "-5 is outside 0..200: 0 was taken";
    QTest::newRow("beyond 64 bits") << "123456789012345678901234" << 200
                                    << "123456789012345678901234 is outside 0..200: 200 was taken";
    // The "e" is no part of a whole number: refused aloud, never a silent 13.
    QTest::newRow("1e3") << "1e3" << 13 << "Type a whole number from 0 to 200";
    QTest::newRow("nothing typed keeps the value") << "" << 100 << "";
}

void TestTableGrid::numberEditorClampsOnCommit() {
    QFETCH(QString, typed);
    QFETCH(int, stored);
    QFETCH(QString, said);
    SetCurrentLang(lEng);
    TGridRig Rig(tidDraft);
    QSignalSpy Status(&Rig.Grid, &TfrGrid::StatusText);
    Rig.Click(12, 8);
    Rig.Key(Qt::Key_Return);
    TCellEditor* Editor = Rig.Grid.Editor();
    QVERIFY(Editor->isVisible());
    QVERIFY(Editor->hasFocus());
    QCOMPARE(Editor->value(), 100);
    if (typed.isEmpty())
        QTest::keyClick(Editor, Qt::Key_Backspace);
    else
        QTest::keyClicks(Editor, typed);
    if (!typed.contains('e'))
        QCOMPARE(Editor->text(), typed); // every keystroke kept on screen
    QTest::keyClick(Editor, Qt::Key_Return);
    QVERIFY(!Editor->isVisible());
    QVERIFY(Rig.Cells()->hasFocus());
    QCOMPARE(Rig.Value(12, 8), stored);
    QVERIFY(Rig.Table().Cell(12, 8).IsSet);
    if (said.isEmpty())
        QCOMPARE(Status.count(), 0);
    else
        QVERIFY2(!Status.isEmpty() && Status.first().at(0).toString() == said,
                 qPrintable(Status.isEmpty() ? QString() : Status.first().at(0).toString()));
}

void TestTableGrid::numberEditorPlacementCancelAndClickCommit() {
    TGridRig Rig;
    Rig.Click(5, 3);
    Rig.Key(Qt::Key_Return);
    TCellEditor* Editor = Rig.Grid.Editor();
    // Over the cell, 20 pixels wider, shifted by the grid's place in the frame less 1 pixel.
    const QRect Cell = Rig.Rect(5, 3);
    QCOMPARE(Editor->geometry(), QRect(Cell.left() + kLeftAxisWidth - 1, Cell.top() - 1, 17 + 20, 30));
    QCOMPARE(Rig.Grid.EditedCell(), (TTablePoint{5, 3}));
    QTest::keyClicks(Editor, "42");
    QTest::keyClick(Editor, Qt::Key_Escape);
    QVERIFY(!Editor->isVisible());
    QCOMPARE(Rig.Value(5, 3), 100);
    QVERIFY(Rig.Cells()->hasFocus());

    // A press on the grid commits into the cell the editor was opened on.
    Rig.Key(Qt::Key_Return);
    QTest::keyClicks(Editor, "42");
    Rig.Click(9, 9);
    QVERIFY(!Editor->isVisible());
    QCOMPARE(Rig.Value(5, 3), 42);
    QCOMPARE(Rig.Value(9, 9), 100);
    QCOMPARE(Rig.Current(), QPoint(9, 9));
    QCOMPARE(Rig.Config.UndoStack().count(), 1);
}

// An entry in the number editor ends not only by Enter or a press on the cells: the focus
// going to another field, or a command settling it, stores it too (it was lost at close).
// The window losing the focus ends nothing; Esc after all that still stores nothing.
void TestTableGrid::numberEditorEntryEndsWhenLeftOrSettled() {
    TGridRig Rig;
    QLineEdit Other(&Rig.Grid);
    Other.setGeometry(0, 0, 20, 20);
    Other.show();
    QSignalSpy Status(&Rig.Grid, &TfrGrid::StatusText);
    TCellEditor* Editor = Rig.Grid.Editor();

    Rig.Click(2, 2);
    Rig.Key(Qt::Key_Return);
    QTest::keyClicks(Editor, "150");
    QCOMPARE(Rig.Value(2, 2), 100);
    Other.setFocus(Qt::MouseFocusReason);
    QVERIFY(!Editor->isVisible());
    QCOMPARE(Rig.Value(2, 2), 150);
    QVERIFY(Other.hasFocus()); // the focus stays where the installer put it

    Rig.Click(4, 2);
    Rig.Key(Qt::Key_Return);
    QVERIFY(Rig.Grid.EditorOpen());
    QTest::keyClicks(Editor, "250");
    QFocusEvent Away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(Editor, &Away);
    QVERIFY(Rig.Grid.EditorOpen());
    QCOMPARE(Rig.Value(4, 2), 100);
    Rig.Grid.SettleEntry();
    QVERIFY(!Rig.Grid.EditorOpen());
    QCOMPARE(Rig.Value(4, 2), 200);
    QCOMPARE(Status.last().at(0).toString(), QStringLiteral("250 is outside 0..200: 200 was taken"));
    Rig.Grid.SettleEntry(); // nothing open: nothing happens
    QCOMPARE(Rig.Config.UndoStack().count(), 2);

    Rig.Key(Qt::Key_Return);
    QTest::keyClicks(Editor, "7");
    QTest::keyClick(Editor, Qt::Key_Escape);
    Other.setFocus(Qt::MouseFocusReason);
    QCOMPARE(Rig.Value(4, 2), 200);
    QCOMPARE(Rig.Config.UndoStack().count(), 2);
}

void TestTableGrid::paintedCellsAndFrames() {
    TGridRig Rig(tidDraft);
    Rig.SetValue(3, 3, 150);
    Rig.SetValue(4, 3, 0);
    Rig.Click(6, 3, Qt::ControlModifier); // unset, selected: cyan
    Rig.Click(9, 9);                      // the current cell, with the focus frame
    Rig.Grid.SetCurrentTablePosition({7, 5});
    const QImage Image = Rig.Picture();
    const QColor Background = Rig.Cells()->palette().color(QPalette::Button);

    QCOMPARE(Pixel(Image, TGridRig::Plain(Rig.Rect(3, 3))), QColor(255, 129, 0));
    QCOMPARE(Pixel(Image, TGridRig::Plain(Rig.Rect(4, 3))), QColor(1, 255, 0));
    QCOMPARE(Pixel(Image, TGridRig::Plain(Rig.Rect(5, 3))), Background); // unset: plain background
    QCOMPARE(Pixel(Image, TGridRig::Plain(Rig.Rect(6, 3))), kCyan);
    // The cell fill covers the whole cell rectangle; the grid line after it does not belong.
    const QRect Filled = Rig.Rect(3, 3);
    QCOMPARE(Pixel(Image, Filled.bottomRight()), QColor(255, 129, 0));
    QCOMPARE(Pixel(Image, Filled.topLeft()), QColor(255, 129, 0));
    QCOMPARE(Pixel(Image, Filled.bottomRight() + QPoint(1, 0)), QColor(0xC0, 0xC0, 0xC0));
    QCOMPARE(Pixel(Image, Filled.bottomRight() + QPoint(0, 1)), QColor(0xC0, 0xC0, 0xC0));

    // Focus frame: a 3-pixel pen on left + 3 (pixels left + 2 .. left + 4), right - 3, ...
    const QRect Focus = Rig.Rect(9, 9);
    const int Right = Focus.left() + 17, Bottom = Focus.top() + 30, MidY = Focus.top() + 15;
    QCOMPARE(Pixel(Image, {Focus.left() + 1, MidY}), Background);
    for (int X : {Focus.left() + 2, Focus.left() + 3, Focus.left() + 4, Right - 4, Right - 2})
        QCOMPARE(Pixel(Image, {X, MidY}), kBlack);
    QCOMPARE(Pixel(Image, {Focus.left() + 5, MidY}), Background);
    QCOMPARE(Pixel(Image, {Focus.left() + 8, Bottom - 3}), kBlack);
    QCOMPARE(Pixel(Image, {Focus.left() + 8, Bottom - 5}), Background);

    // Position frame: (left + 1 .. right - 2) with a 3-pixel pen: the cell's outer 3 pixels.
    const QRect Marker = Rig.Rect(7, 5);
    const int MRight = Marker.left() + 17, MBottom = Marker.top() + 30, MMid = Marker.top() + 15;
    for (int X : {Marker.left(), Marker.left() + 2, MRight - 3, MRight - 1})
        QCOMPARE(Pixel(Image, {X, MMid}), kGreenFrame);
    QCOMPARE(Pixel(Image, {Marker.left() + 3, MMid}), Background);
    QCOMPARE(Pixel(Image, {Marker.left() + 8, MBottom - 1}), kGreenFrame);
    QCOMPARE(Pixel(Image, {Marker.left() + 8, Marker.top()}), kGreenFrame);
    QCOMPARE(Pixel(Image, {Marker.left() + 8, MBottom - 4}), Background);

    // Without the focus the current cell has no frame.
    Rig.Grid.clearFocus();
    QCOMPARE(Pixel(Rig.Picture(), {Focus.left() + 3, MidY}), Background);
}

// On a narrow window (a 1024-px screen leaves cells of about 17 pixels) "100" at Arial 10 bold
// was cut to "10": the values shrink to fit, all at one size; wide cells keep the 10 points.
void TestTableGrid::cellFontFitsNarrowCells_data() {
    QTest::addColumn<int>("room");
    for (int room : {14, 16, 18, 21, 40})
        QTest::newRow(qPrintable(QString::number(room))) << room;
}

void TestTableGrid::cellFontFitsNarrowCells() {
    QFETCH(int, room);
    QFont full = TfrGrid::CellFontFitting(1000);
    QCOMPARE(full.pointSizeF(), 10.0);
    QVERIFY(full.bold());
    const bool fullFits = QFontMetrics(full).horizontalAdvance("200") <= room - 2;
    const QFont font = TfrGrid::CellFontFitting(room);
    QVERIFY(font.bold());
    QCOMPARE(font.pointSizeF() == 10, fullFits);
    if (font.pointSizeF() > 6)
        QVERIFY2(QFontMetrics(font).horizontalAdvance("200") <= room - 2, qPrintable(QString::number(room)));
    if (room <= 16) // the cells of a 1024-px screen
        QVERIFY(!fullFits);
}

void TestTableGrid::changeMarksLeaveTheColours() {
    TGridRig Rig;
    Rig.Click(2, 2, Qt::ControlModifier);
    Rig.Key(Qt::Key_PageUp, Qt::ControlModifier);
    Rig.Key(Qt::Key_Escape);
    Rig.Click(10, 10); // the focus frame elsewhere
    const QRect Changed = Rig.Rect(2, 2);
    const int Right = Changed.left() + 17;
    const QImage Marked = Rig.Picture();
    const QColor Fill = CellColour(110);
    QCOMPARE(Pixel(Marked, {Right - 1, Changed.top()}), kMark);
    QCOMPARE(Pixel(Marked, {Right - 6, Changed.top()}), kMark);
    QCOMPARE(Pixel(Marked, {Right - 1, Changed.top() + 5}), kMark);
    QCOMPARE(Pixel(Marked, {Right - 7, Changed.top()}), Fill);
    QCOMPARE(Pixel(Marked, {Right - 2, Changed.top() + 5}), Fill);
    QCOMPARE(Pixel(Marked, TGridRig::Plain(Changed)), Fill);
    const QRect Unchanged = Rig.Rect(3, 2);
    QCOMPARE(Pixel(Marked, {Unchanged.left() + 16, Unchanged.top()}), CellColour(100));

    Rig.Grid.SetShowChangeMarks(false);
    QCOMPARE(Pixel(Rig.Picture(), {Right - 1, Changed.top()}), Fill);
    Rig.Grid.SetShowChangeMarks(true);
    QCOMPARE(Pixel(Rig.Picture(), {Right - 1, Changed.top()}), kMark);
    // What the device now holds is the new reference.
    Rig.Config.MarkDeviceBaseline();
    QCOMPARE(Pixel(Rig.Picture(), {Right - 1, Changed.top()}), Fill);
}

void TestTableGrid::framesOfTheCurrentCellLeaveItsNumberWhole() {
    TGridRig Rig;
    Rig.SetValue(5, 5, 77);
    Rig.SetValue(7, 5, 77);
    Rig.Config.MarkDeviceBaseline();          // no change marks in the way
    Rig.Click(5, 5);                          // current and focused: the black frame
    Rig.Grid.SetCurrentTablePosition({5, 5}); // the engine's cell: the other frame
    QVERIFY(Rig.Cells()->hasFocus());
    const QImage Picture = Rig.Picture();
    // The ink of "77" in the plain cell, as offsets from its corner.
    const QRect Plain = Rig.Rect(7, 5);
    const QColor Fill = Pixel(Picture, Plain.topLeft());
    QRect Ink;
    for (int Y = 0; Y < Plain.height(); ++Y)
        for (int X = 0; X < Plain.width(); ++X)
            if (Pixel(Picture, Plain.topLeft() + QPoint(X, Y)) != Fill)
                Ink |= QRect(X, Y, 1, 1);
    QVERIFY(Ink.width() > 4);
    // The framed cell shows the same number, with no frame line through it.
    const QRect Framed = Rig.Rect(5, 5);
    for (int Y = Ink.top(); Y <= Ink.bottom(); ++Y)
        for (int X = Ink.left(); X <= Ink.right(); ++X)
            QCOMPARE(Pixel(Picture, Framed.topLeft() + QPoint(X, Y)),
                     Pixel(Picture, Plain.topLeft() + QPoint(X, Y)));
    // The frames still show beside it.
    QCOMPARE(Pixel(Picture, Framed.topLeft() + QPoint(3, Framed.height() - 4)), kBlack);
}

void TestTableGrid::axesArePaintedWhereTheirNumbersSay() {
    TGridRig Rig;
    QCoreApplication::processEvents();
    const QImage Left = Rig.Grid.LeftAxis()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage Bottom = Rig.Grid.BottomAxis()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor Background = Rig.Grid.palette().color(QPalette::Button);
    const TGridGeometry& G = Rig.Grid.Geometry();
    QCOMPARE(Left.width(), kLeftAxisWidth);
    QCOMPARE(Left.height(), 377);
    QCOMPARE(Bottom.size(), QSize(kLeftAxisWidth + 605, kBottomAxisHeight));

    // Yellow axis: the shaft at IW - 5, ticks from L - 4 to L - 8 on each row's lower edge.
    QCOMPARE(Pixel(Left, {19, 200}), kBlack);
    QCOMPARE(Pixel(Left, {18, 200}), Background);
    QCOMPARE(Pixel(Left, {20, 200}), Background);
    for (int Row : {0, 5, 11}) {
        const int Y = YellowTickY(G, Row);
        for (int X = 16; X <= 20; ++X)
            QCOMPARE(Pixel(Left, {X, Y}), kBlack);
        QCOMPARE(Pixel(Left, {21, Y}), Background);
        QCOMPARE(Pixel(Left, {17, Y + 1}), Background);
    }
    // The arrow head: filled near its base, 11 pixels below the tip.
    QCOMPARE(Pixel(Left, {18, 11}), kBlack);
    QCOMPARE(Pixel(Left, {20, 11}), kBlack);

    // Engine-speed axis: the shaft on y = 5 from L - 5, ticks from y 3 to 7 at a * CW + L - 2.
    QCOMPARE(Pixel(Bottom, {19, 5}), kBlack);
    QCOMPARE(Pixel(Bottom, {18, 5}), Background);
    QCOMPARE(Pixel(Bottom, {19, 4}), Background);
    for (int Col : {0, 1, 31}) {
        const int X = RpmTickX(G, kLeftAxisWidth, Col);
        for (int Y = 3; Y <= 7; ++Y)
            QCOMPARE(Pixel(Bottom, {X, Y}), kBlack);
        QCOMPARE(Pixel(Bottom, {X, 2}), Background);
        QCOMPARE(Pixel(Bottom, {X + 1, 3}), Background);
    }
    // The head at the right end, filled 4 pixels above and below the shaft at its base.
    const int Tip = kLeftAxisWidth + 605 - 1;
    QCOMPARE(Pixel(Bottom, {Tip - 10, 3}), kBlack);
    QCOMPARE(Pixel(Bottom, {Tip - 10, 7}), kBlack);
}

void TestTableGrid::axisRedrawnWhenTheScaleChanges() {
    TGridRig Rig;
    QCoreApplication::processEvents();
    const QImage Before = Rig.Grid.BottomAxis()->grab().toImage();
    TPaintSpy Spy(Rig.Grid.BottomAxis());
    Rig.Config.SetChartAxis(2);
    QTRY_VERIFY(!Spy.Regions.isEmpty());
    QVERIFY(Rig.Grid.BottomAxis()->grab().toImage() != Before);
    // The same scale again is no change and no redraw.
    Spy.Regions.clear();
    Rig.Config.SetChartAxis(2);
    QTest::qWait(50);
    QVERIFY(Spy.Regions.isEmpty());
}

void TestTableGrid::markerRepaintsOnlyItsOldAndNewCell() {
    TGridRig Rig;
    QCOMPARE(Rig.Grid.CurrentTablePosition(), (TTablePoint{0, 11}));
    TPaintSpy Spy(Rig.Cells());
    QTest::qWait(50); // what showing the grid asked for is painted and forgotten
    Spy.Regions.clear();
    Rig.Grid.SetCurrentTablePosition({5, 5});
    QTRY_COMPARE(Spy.Regions.size(), 1);
    QCOMPARE(Spy.Regions[0], QRegion(Rig.Rect(0, 11)) + QRegion(Rig.Rect(5, 5)));
    Spy.Regions.clear();
    Rig.Grid.SetCurrentTablePosition({5, 5});
    QTest::qWait(50);
    QVERIFY(Spy.Regions.isEmpty());
    // Positions beyond the table are held at its edge.
    Rig.Grid.SetCurrentTablePosition({40, -3});
    QCOMPARE(Rig.Grid.CurrentTablePosition(), (TTablePoint{31, 0}));
}

void TestTableGrid::copyPasteInterpolateAndSmoothByKeys() {
    TGridRig Rig;
    QSignalSpy Status(&Rig.Grid, &TfrGrid::StatusText);
    Rig.SetValue(0, 0, 10);
    Rig.SetValue(4, 0, 50);
    for (int Col = 0; Col <= 4; ++Col)
        Rig.Click(Col, 0, Qt::ControlModifier);
    Rig.Key(Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
    for (int Col = 0; Col <= 4; ++Col)
        QCOMPARE(Rig.Value(Col, 0), 10 + Col * 10);
    QVERIFY(Status.last().at(0).toString().contains("interpolated"));

    Rig.Key(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("10\t20\t30\t40\t50\n"));
    Rig.Key(Qt::Key_Escape);
    Rig.Click(27, 6);
    Rig.Key(Qt::Key_V, Qt::ControlModifier);
    for (int Col = 27; Col <= 31; ++Col)
        QCOMPARE(Rig.Value(Col, 6), 10 + (Col - 27) * 10);
    QCOMPARE(Status.last().at(0).toString(), QStringLiteral("Cells pasted: 5"));

    // From a spreadsheet: a block with a hole, onto a selected rectangle of its size picked
    // in any order.
    QApplication::clipboard()->setText("7\t8\r\n\t9,5\r\n");
    Rig.Click(11, 10, Qt::ControlModifier);
    Rig.Click(10, 9, Qt::ControlModifier);
    Rig.Click(10, 10, Qt::ControlModifier);
    Rig.Click(11, 9, Qt::ControlModifier);
    Rig.Key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Rig.Value(10, 9), 7);
    QCOMPARE(Rig.Value(11, 9), 8);
    QCOMPARE(Rig.Value(10, 10), 100);
    QCOMPARE(Rig.Value(11, 10), 10);
    QCOMPARE(Status.last().at(0).toString(), QStringLiteral("Cells pasted: 3; rounded to a whole number: 1"));
    // One number fills the whole selection.
    QApplication::clipboard()->setText("55");
    Rig.Key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Rig.Value(10, 10), 55);
    QCOMPARE(Rig.Value(11, 9), 55);
    QCOMPARE(Rig.Value(10, 9), 55);
    QCOMPARE(Rig.Value(12, 9), 100);
    // Down the columns, then smoothing.
    Rig.Key(Qt::Key_Escape);
    Rig.SetValue(20, 0, 0);
    Rig.SetValue(20, 11, 110);
    Rig.Click(20, 0);
    Rig.Click(20, 11, Qt::ShiftModifier);
    Rig.Key(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    for (int Row = 0; Row <= 11; ++Row)
        QCOMPARE(Rig.Value(20, Row), Row * 10);
    Rig.Key(Qt::Key_Escape);
    Rig.Click(20, 5, Qt::ControlModifier);
    Rig.Key(Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Rig.Value(20, 5), 83); // (40 + 50 + 60 + 6 * 100) / 9 = 83.3

    // Every command was one undo step; undoing them all restores the table.
    QUndoStack& Stack = Rig.Config.UndoStack();
    QCOMPARE(Stack.count(), 6);
    while (Stack.canUndo())
        Stack.undo();
    QCOMPARE(Rig.Value(2, 0), 100);
    QCOMPARE(Rig.Value(29, 6), 100);
    QCOMPARE(Rig.Value(20, 5), 100);
    QCOMPARE(Rig.Value(0, 0), 10);
}

void TestTableGrid::editsFollowTheSelectionAndSayWhatTheyDid() {
    TGridRig Rig(tidDraft);
    QSignalSpy Status(&Rig.Grid, &TfrGrid::StatusText);
    QUndoStack& Stack = Rig.Config.UndoStack();
    auto LastStatus = [&] { return Status.last().at(0).toString(); };
    // Cells toggled out of order: columns 2, 10, 5 of row 4; the ends are the outer ones.
    Rig.SetValue(2, 4, 20);
    Rig.SetValue(10, 4, 100);
    for (int Col : {2, 10, 5})
        Rig.Click(Col, 4, Qt::ControlModifier);
    Rig.Key(Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Rig.Value(5, 4), 50);
    QCOMPARE(Rig.Value(2, 4), 20);
    QCOMPARE(Rig.Value(10, 4), 100);
    QCOMPARE(LastStatus(), QStringLiteral("Rows interpolated: 1"));
    QCOMPARE(Stack.count(), 1);

    // An unset end (a draft cell holding a hidden 100) is no end: the row stays, and says so.
    Rig.Key(Qt::Key_Escape);
    Rig.SetValue(10, 6, 0);
    for (int Col : {10, 2, 5})
        Rig.Click(Col, 6, Qt::ControlModifier);
    Rig.Key(Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Rig.Value(5, 6), 100);
    QVERIFY(!Rig.Table().Cell(5, 6).IsSet);
    QCOMPARE(LastStatus(), QStringLiteral("Rows interpolated: 0; rows with an end not set (left alone): 1"));
    QCOMPARE(Stack.count(), 1);
    // Smoothing goes by set cells only: around (5, 6) every cell is unset, so it stays.
    Rig.Key(Qt::Key_Escape);
    Rig.Click(5, 6, Qt::ControlModifier);
    Rig.Key(Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(!Rig.Table().Cell(5, 6).IsSet);
    QCOMPARE(LastStatus(), QStringLiteral("Cells smoothed: 0; with no set cell around (left alone): 1"));

    // A block onto separate cells would write cells nobody selected: refused.
    Rig.Key(Qt::Key_Escape);
    Rig.Click(0, 0, Qt::ControlModifier);
    Rig.Click(3, 2, Qt::ControlModifier);
    Rig.Click(6, 0, Qt::ControlModifier);
    for (const char* Block : {"1\t2\n3\t4\n", "\t\t150"}) {
        QApplication::clipboard()->setText(QString::fromLatin1(Block));
        Rig.Key(Qt::Key_V, Qt::ControlModifier);
        QVERIFY2(LastStatus().startsWith("Nothing pasted: the clipboard holds a "), qPrintable(LastStatus()));
        QCOMPARE(Stack.count(), 1);
    }
    QCOMPARE(Rig.Value(0, 0), 100);
    QCOMPARE(Rig.Value(1, 0), 100);
    // Values beyond 0..200 are held at the limits and what lies beyond the grid's edge goes
    // nowhere: the status counts both (both once happened in silence).
    Rig.Key(Qt::Key_Escape);
    Rig.Click(29, 10);
    QApplication::clipboard()->setText("250\t-3\t77\t1\n5\t\t\t\n6\n");
    Rig.Key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Rig.Value(29, 10), 200);
    QCOMPARE(Rig.Value(30, 10), 0);
    QCOMPARE(Rig.Value(31, 10), 77);
    QCOMPARE(Rig.Value(29, 11), 5);
    QCOMPARE(LastStatus(), QStringLiteral("Cells pasted: 4; held to 0..200: 2; beyond the table's edge "
                                          "(not pasted): 2"));
    // "10,20" from a comma CSV is two cells, not 10.2.
    Rig.Click(0, 3);
    QApplication::clipboard()->setText("10,20\n");
    Rig.Key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Rig.Value(0, 3), 10);
    QCOMPARE(Rig.Value(1, 3), 20);
    QCOMPARE(LastStatus(), QStringLiteral("Cells pasted: 2"));

    // A device's values above 200 at a line's ends stay; what is computed above 200 between
    // them is held at 200 and said.
    Rig.SetValue(0, 1, 255);
    Rig.SetValue(3, 1, 195);
    for (int Col = 0; Col <= 3; ++Col)
        Rig.Click(Col, 1, Qt::ControlModifier);
    Rig.Key(Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Rig.Value(0, 1), 255);
    QCOMPARE(Rig.Value(1, 1), 200); // 235
    QCOMPARE(Rig.Value(2, 1), 200); // 215
    QCOMPARE(Rig.Value(3, 1), 195);
    QCOMPARE(LastStatus(), QStringLiteral("Rows interpolated: 1; computed above 200, 200 taken: 2"));
    Rig.Key(Qt::Key_Escape);
    Rig.Click(1, 1, Qt::ControlModifier);
    Rig.Key(Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Rig.Value(0, 1), 255);
    QVERIFY2(LastStatus().endsWith(QStringLiteral("; computed above 200, 200 taken: 1")),
             qPrintable(LastStatus()));
}

void TestTableGrid::pasteErrorsChangeNothing() {
    TGridRig Rig;
    QSignalSpy Status(&Rig.Grid, &TfrGrid::StatusText);
    QApplication::clipboard()->setText("1\t2\n3\tfour\n");
    Rig.Click(0, 0);
    Rig.Key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Rig.Value(0, 0), 100);
    QCOMPARE(Rig.Config.UndoStack().count(), 0);
    QCOMPARE(Status.last().at(0).toString(),
             QStringLiteral("Nothing pasted: line 2, column 2: \"four\" is not a number"));
    // Interpolation needs two cells; it says so and changes nothing.
    Rig.Click(3, 3, Qt::ControlModifier);
    Rig.Key(Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Rig.Config.UndoStack().count(), 0);
    QVERIFY(Status.last().at(0).toString().contains("at least two"));
}

QTEST_MAIN(TestTableGrid)
#include "test_table_grid.moc"
