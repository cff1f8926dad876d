// What the table grid computes without a widget: colour scale, cell geometry and hit test,
// the toggle selection, selection edits (interpolation, smoothing), clipboard text and the
// CSV of the command-line program, and the undo history of table edits.
#include "Configuration.h"
#include "Dictionary.h"
#include "GridGeometry.h"
#include "TableEdits.h"

#include <QTest>

#include <limits>

// Lets QTest data columns hold an optional cell, so hitTest_data can give an empty optional for a
// point that falls on no cell.
Q_DECLARE_METATYPE(std::optional<QPoint>)

namespace {
// Builds a table from (column, row, value) triples and marks only those cells set. Every other
// cell keeps the value-initialised record, which the tests below read as 0 and unset.
TTableValues SetValues(std::initializer_list<std::tuple<int, int, int>> ACells) {
    TTableValues Values{};
    for (const auto& [Col, Row, Value] : ACells) {
        Values[size_t(CellIndex(Col, Row))].DTConf = Value;
        Values[size_t(CellIndex(Col, Row))].IsSet = true;
    }
    return Values;
}

// Reads a cell through CellIndex, the same column-and-row mapping the code under test uses, so the
// tests never depend on the storage order.
int ValueAt(const TTableValues& AValues, int ACol, int ARow) {
    return AValues[size_t(CellIndex(ACol, ARow))].DTConf;
}

bool SetAt(const TTableValues& AValues, int ACol, int ARow) {
    return AValues[size_t(CellIndex(ACol, ARow))].IsSet;
}

// Builds a whole table as comma text: kTableRows lines of kTableCols fields, with row 0 first and
// AField(col, row) giving each field. With 32 columns and 12 rows that is 12 lines of 31 commas
// each.
QString Csv(const std::function<QString(int, int)>& AField) {
    QString Text;
    for (int Row = 0; Row < kTableRows; ++Row) {
        QStringList Fields;
        for (int Col = 0; Col < kTableCols; ++Col)
            Fields << AField(Col, Row);
        // Every line ends in '\n', the last one too, so splitting on '\n' leaves one empty piece
        // at the end.
        Text += Fields.join(',') + '\n';
    }
    return Text;
}
} // namespace

// Every test here works on plain values and models, with no widget shown.
class TestTableEdits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test, because the error and report texts compared below are the English
    // ones.
    void init() { SetCurrentLang(lEng); }
    void colourScale_data();
    void colourScale();
    void cellGeometry();
    void hitTest_data();
    void hitTest();
    void axisLabelsFollowTheScale_data();
    void axisLabelsFollowTheScale();
    void selectionKeepsOrderAndToggles();
    void shiftRectangleTogglesEveryCell();
    void interpolateAlongRowsAndColumns();
    void interpolationTakesSetEndsOnly();
    void interpolationRoundsHalfToEven();
    void smoothAveragesSetNeighbours();
    void copyGivesTheBoundingRectangle();
    void parseTsv_data();
    void parseTsv();
    void pasteClipsAtTheEdgeAndClamps();
    void pasteSaysWhatItChanged_data();
    void pasteSaysWhatItChanged();
    void pasteOntoASelection_data();
    void pasteOntoASelection();
    void csvRoundTrip();
    void csvErrors_data();
    void csvErrors();
    void csvAcceptsBomCrLfAndBlanks();
    void csvTakesWhatSpreadsheetsSave_data();
    void csvTakesWhatSpreadsheetsSave();
    void csvRefusesWhatIsNotText();
    void undoRedoOfEditsAndPaste();
    void heldKeyStepsMergeIntoOneUndoStep();
    void discardGoesBackToTheBaseline();
};

// The rows fix both ends of the scale and the step between 100 and 101: 0 and below take red 1, 1
// is pure lime, and 101 already has full red. INT32_MIN gets the same colour as 0 and INT32_MAX
// the same as 200, so anything beyond the range is held at an end.
void TestTableEdits::colourScale_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("below scale") << -5 << QColor(1, 255, 0);
    QTest::newRow("0") << 0 << QColor(1, 255, 0);
    QTest::newRow("1") << 1 << QColor(0, 255, 0);
    QTest::newRow("51") << 51 << QColor(128, 255, 0);
    QTest::newRow("100") << 100 << QColor(253, 255, 0);
    QTest::newRow("101") << 101 << QColor(255, 254, 0);
    QTest::newRow("150") << 150 << QColor(255, 129, 0);
    QTest::newRow("199") << 199 << QColor(255, 3, 0);
    QTest::newRow("200") << 200 << QColor(255, 0, 0);
    QTest::newRow("INT32_MAX") << std::numeric_limits<int32_t>::max() << QColor(255, 0, 0);
    QTest::newRow("INT32_MIN") << std::numeric_limits<int32_t>::min() << QColor(1, 255, 0);
}

void TestTableEdits::colourScale() {
    QFETCH(int, value);
    QFETCH(QColor, colour);
    QCOMPARE(CellColour(value), colour);
}

void TestTableEdits::cellGeometry() {
    // A grid of 600 x 372 pixels: (600 - 32) div 32 = 17, (372 - 12) div 12 = 30.
    const TGridGeometry G = GridGeometry(QSize(600, 372));
    QCOMPARE(G.ColWidth, 17);
    QCOMPARE(G.RowHeight, 30);
    QCOMPARE(G.CellRect(0, 0), QRect(0, 0, 17, 30));
    // Each pitch is the cell plus a one-pixel grid line. Columns step by 17 + 1 = 18 and rows by
    // 30 + 1 = 31, so cell (31, 11) starts at (558, 341).
    QCOMPARE(G.CellRect(31, 11), QRect(31 * 18, 11 * 31, 17, 30));
    // 32 columns × 18 = 576 and 12 rows × 31 = 372, so the grid lines after the last column and
    // the last row are counted.
    QCOMPARE(G.CellsSize(), QSize(576, 372));
    // Ticks: below each row on the grid line, and 2 pixels left of each column.
    QCOMPARE(YellowTickY(G, 0), 30);
    // Row 11's tick is at 11 × 31 + 30 = 371, the last pixel row of the cells. Row 0's tick is at
    // 30.
    QCOMPARE(YellowTickY(G, 11), 371);
    // With the axis starting at 24, the tick for column 0 lands at 24 - 2 = 22, and each later
    // column adds 18.
    QCOMPARE(RpmTickX(G, 24, 0), 22);
    QCOMPARE(RpmTickX(G, 24, 31), 31 * 18 + 22);
    // "RPM" 10 pixels before the end of the columns while it fits; moved left, never cut, when
    // the axis ends sooner (a 1280-pixel window leaves 5 pixels after the last column).
    QCOMPARE(RpmLabelX(G, 24, 24 + 576 + 29, 25), 32 * 18 + 24 - 10);
    QCOMPARE(RpmLabelX(G, 24, 24 + 576 + 5, 25), 24 + 576 + 5 - 25 - 1);
    // Sizes never fall below one pixel, however small the grid.
    for (const QSize Size : {QSize(0, 0), QSize(10, 5), QSize(-40, -40)}) {
        const TGridGeometry Small = GridGeometry(Size);
        QCOMPARE(Small.ColWidth, 1);
        QCOMPARE(Small.RowHeight, 1);
    }
}

// Uses the same 18 × 31 pitches. A pixel on a grid line belongs to the cell before it, so (17, 30)
// is still cell (0, 0), while (18, 31) starts cell (1, 1).
void TestTableEdits::hitTest_data() {
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<std::optional<QPoint>>("cell");
    QTest::newRow("origin") << QPoint(0, 0) << std::optional<QPoint>(QPoint(0, 0));
    QTest::newRow("grid line belongs to the cell before")
        << QPoint(17, 30) << std::optional<QPoint>(QPoint(0, 0));
    QTest::newRow("next cell") << QPoint(18, 31) << std::optional<QPoint>(QPoint(1, 1));
    QTest::newRow("last cell") << QPoint(575, 371) << std::optional<QPoint>(QPoint(31, 11));
    QTest::newRow("strip right of the cells") << QPoint(590, 10) << std::optional<QPoint>();
    QTest::newRow("strip below the cells") << QPoint(10, 372) << std::optional<QPoint>();
    QTest::newRow("left of the grid") << QPoint(-1, 10) << std::optional<QPoint>();
}

void TestTableEdits::hitTest() {
    QFETCH(QPoint, point);
    QFETCH(std::optional<QPoint>, cell);
    // The widget is 5 pixels larger each way than the cells, so the strips right of and below them
    // exist. The pitches do not change: (605 - 32) div 32 = 17 and (377 - 12) div 12 = 30.
    const TGridGeometry G = GridGeometry(QSize(600 + 5, 372 + 5));
    QCOMPARE(G.CellAt(point), cell);
}

void TestTableEdits::axisLabelsFollowTheScale_data() {
    QTest::addColumn<int>("axisType");
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QString>("last");
    // Type 0 steps by 50 from 600, so column 31 reads 600 + 31 × 50 = 2150. Type 1 steps by 100
    // (3700), and type 2 steps by 200 (6800).
    QTest::newRow("0") << 0 << QStringList{"600", "650", "700"} << "2150";
    QTest::newRow("1") << 1 << QStringList{"600", "700", "800"} << "3700";
    QTest::newRow("2") << 2 << QStringList{"600", "800", "1000"} << "6800";
    // An axis type outside the checked ones gives the same labels as type 2.
    QTest::newRow("5 (none checked)") << 5 << QStringList{"600", "800", "1000"} << "6800";
}

void TestTableEdits::axisLabelsFollowTheScale() {
    QFETCH(int, axisType);
    QFETCH(QStringList, first);
    QFETCH(QString, last);
    for (int Col = 0; Col < first.size(); ++Col)
        QCOMPARE(ColumnLabel(axisType, Col), first[Col]);
    QCOMPARE(ColumnLabel(axisType, kTableCols - 1), last);
    // The yellow labels do not depend on the scale: 88 at the foot of row 0 down to 0.
    QCOMPARE(RowLowerLabel(0), 88);
    QCOMPARE(RowLowerLabel(10), 8);
    QCOMPARE(RowLowerLabel(11), 0);
}

void TestTableEdits::selectionKeepsOrderAndToggles() {
    TSelectedCells Cells;
    QList<bool> Events;
    // The callback gets true for each change made through UpdateSelected, including a toggle off,
    // and false from Clear. A point outside the table fires nothing, which is why only five events
    // are recorded.
    Cells.FOnSelect = [&](bool ASelect) { Events << ASelect; };
    Cells.UpdateSelected(5, 2);
    Cells.UpdateSelected(1, 1);
    Cells.UpdateSelected(7, 0);
    QCOMPARE(Cells.Cells(), (QList<QPoint>{{5, 2}, {1, 1}, {7, 0}}));
    Cells.UpdateSelected(1, 1); // toggled off
    QCOMPARE(Cells.Cells(), (QList<QPoint>{{5, 2}, {7, 0}}));
    QVERIFY(!Cells.IsSelected(1, 1));
    QVERIFY(Cells.IsSelected(7, 0));
    // A point outside the table is never selected.
    Cells.UpdateSelected(32, 0);
    Cells.UpdateSelected(-1, -1);
    QCOMPARE(Cells.Count(), 2);
    Cells.Clear();
    QCOMPARE(Cells.Count(), 0);
    QCOMPARE(Events, (QList<bool>{true, true, true, true, false}));
}

void TestTableEdits::shiftRectangleTogglesEveryCell() {
    TSelectedCells Cells;
    Cells.UpdateSelected(2, 2);
    // Corners in either order; the cell already selected inside becomes unselected.
    Cells.ToggleRectangle(QPoint(3, 3), QPoint(1, 1));
    QCOMPARE(Cells.Count(), 8);
    QVERIFY(!Cells.IsSelected(2, 2));
    for (int X = 1; X <= 3; ++X)
        for (int Y = 1; Y <= 3; ++Y)
            QCOMPARE(Cells.IsSelected(X, Y), !(X == 2 && Y == 2));
}

void TestTableEdits::interpolateAlongRowsAndColumns() {
    // Row 4 has set ends 0 at column 2 and 200 at column 6, four steps apart. Each step adds 200 /
    // 4 = 50, so columns 3 to 5 get 50, 100 and 150.
    const TTableValues Values = SetValues({{2, 4, 0}, {6, 4, 200}, {2, 9, 10}});
    QList<QPoint> Cells;
    for (int Col = 2; Col <= 6; ++Col)
        Cells << QPoint(Col, 4);
    Cells << QPoint(2, 9); // alone in its row: unchanged
    const TCellsEdit Rows = InterpolateCells(Values, Cells, TInterpolation::AlongRows);
    for (int Col = 2; Col <= 6; ++Col) {
        QCOMPARE(ValueAt(Rows.Values, Col, 4), (Col - 2) * 50);
        QVERIFY(SetAt(Rows.Values, Col, 4));
    }
    QCOMPARE(ValueAt(Rows.Values, 2, 9), 10);
    // Changed counts the one row rewritten, not its three inner cells. Row 9 has a single selected
    // cell, so there is nothing to interpolate between.
    QCOMPARE(Rows.Changed, 1);

    // Along columns: the same cells are each alone in their column except column 2.
    const TCellsEdit Cols = InterpolateCells(Values, Cells, TInterpolation::AlongColumns);
    // Column 2 holds the selected ends (2, 4) and (2, 9), but rows 5 to 8 are not selected, so
    // nothing is written between them. Every other selected cell stands alone in its column.
    QCOMPARE(ValueAt(Cols.Values, 2, 4), 0);
    QCOMPARE(ValueAt(Cols.Values, 2, 9), 10);
    QCOMPARE(ValueAt(Cols.Values, 4, 4), 0); // untouched
    QVERIFY(!SetAt(Cols.Values, 4, 4));
    QList<QPoint> Column{{2, 4}, {2, 5}, {2, 7}, {2, 9}};
    // Column 2 runs from 0 at row 4 to 10 at row 9, which is 2 per row. Only the selected rows 5
    // and 7 are written, with 2 and 6; row 6 is left as it was.
    const TCellsEdit Down = InterpolateCells(Values, Column, TInterpolation::AlongColumns);
    QCOMPARE(ValueAt(Down.Values, 2, 5), 2);
    QCOMPARE(ValueAt(Down.Values, 2, 6), 0); // not selected: stays
    QVERIFY(!SetAt(Down.Values, 2, 6));
    QCOMPARE(ValueAt(Down.Values, 2, 7), 6);
    QCOMPARE(Down.Changed, 1);
}

void TestTableEdits::interpolationTakesSetEndsOnly() {
    // Row 1: its left end is unset and holds a hidden 0 -> the row stays as it was.
    // Row 2: both ends set, picked out of order (10, 2, 5) -> 2..10 interpolated.
    // Row 3: already a straight line -> nothing changes and it is not counted.
    TTableValues Values =
        SetValues({{10, 1, 200}, {2, 2, 20}, {10, 2, 100}, {0, 3, 10}, {1, 3, 20}, {2, 3, 30}});
    // Turns the left end of row 1 into an unset cell holding 0. The row is then skipped and
    // counted in Skipped instead of being interpolated toward that hidden value.
    Values[size_t(CellIndex(2, 1))] = {0, 0, false};
    const QList<QPoint> Cells{{2, 1}, {6, 1}, {10, 1}, {10, 2}, {2, 2}, {5, 2}, {0, 3}, {1, 3}, {2, 3}};
    const TCellsEdit Edit = InterpolateCells(Values, Cells, TInterpolation::AlongRows);
    QCOMPARE(Edit.Changed, 1);
    QCOMPARE(Edit.Skipped, 1);
    QCOMPARE(ValueAt(Edit.Values, 6, 1), 0);
    QVERIFY(!SetAt(Edit.Values, 6, 1));
    QVERIFY(!SetAt(Edit.Values, 2, 1));
    QCOMPARE(ValueAt(Edit.Values, 5, 2), 50); // 20 + 80 * 3 / 8
    QCOMPARE(ValueAt(Edit.Values, 2, 2), 20);
    QCOMPARE(ValueAt(Edit.Values, 10, 2), 100);
    QCOMPARE(ValueAt(Edit.Values, 6, 2), 0); // not selected
}

void TestTableEdits::interpolationRoundsHalfToEven() {
    // Halfway between 0 and 1 is 0.5 -> 0; between 1 and 2, 1.5 -> 2.
    // A device's values above 200 at the ends stay as they are (they once became 200 in
    // silence); what is computed above 200 between them is held at 200 and counted.
    const TTableValues Values = SetValues(
        {{0, 0, 0}, {2, 0, 1}, {0, 1, 1}, {2, 1, 2}, {0, 2, 250}, {2, 2, 250}, {0, 3, 255}, {4, 3, 191}});
    QList<QPoint> Cells;
    for (int Row = 0; Row < 4; ++Row)
        for (int Col = 0; Col < (Row == 3 ? 5 : 3); ++Col)
            Cells << QPoint(Col, Row);
    const TCellsEdit Result = InterpolateCells(Values, Cells, TInterpolation::AlongRows);
    // Row 0 runs from 0 to 1 over two steps, so its middle is 0.5 and rounds to the even 0. Row
    // 1's middle, 1.5, rounds to 2.
    QCOMPARE(ValueAt(Result.Values, 1, 0), 0);
    QCOMPARE(ValueAt(Result.Values, 1, 1), 2);
    QCOMPARE(ValueAt(Result.Values, 0, 2), 250);
    QCOMPARE(ValueAt(Result.Values, 1, 2), 200);
    QCOMPARE(ValueAt(Result.Values, 2, 2), 250);
    // Row 3: 255 .. 191 in steps of 16: 239 and 223 held at 200, 207 too; the ends kept.
    QCOMPARE(ValueAt(Result.Values, 0, 3), 255);
    QCOMPARE(ValueAt(Result.Values, 1, 3), 200);
    QCOMPARE(ValueAt(Result.Values, 3, 3), 200);
    QCOMPARE(ValueAt(Result.Values, 4, 3), 191);
    // One held cell in row 2 plus three in row 3 make 4. Changed counts rows 0 to 3, one each.
    QCOMPARE(Result.Clamped, 4);
    QCOMPARE(Result.Changed, 4);
    // Along columns the same holds: a lone pair of ends changes nothing at all.
    const TCellsEdit Ends = InterpolateCells(SetValues({{7, 0, 230}, {7, 1, 240}}), {{7, 0}, {7, 1}},
                                             TInterpolation::AlongColumns);
    QCOMPARE(ValueAt(Ends.Values, 7, 0), 230);
    QCOMPARE(ValueAt(Ends.Values, 7, 1), 240);
    QCOMPARE(Ends.Changed, 0);
    QCOMPARE(Ends.Clamped, 0);
}

void TestTableEdits::smoothAveragesSetNeighbours() {
    TTableValues Values = SetValues({{4, 4, 100}, {5, 4, 130}, {3, 4, 40}, {4, 3, 0}});
    // An unset neighbour holding 100 does not count.
    Values[size_t(CellIndex(4, 5))].DTConf = 100;
    // The mean covers the cell itself and its set neighbours, diagonals included. (4, 5) holds 100
    // but is unset, so it is left out.
    const TCellsEdit Result = SmoothCells(Values, {QPoint(4, 4)});
    // (100 + 130 + 40 + 0) / 4 = 67.5 -> 68
    QCOMPARE(ValueAt(Result.Values, 4, 4), 68);
    QCOMPARE(ValueAt(Result.Values, 5, 4), 130);
    QCOMPARE(Result.Changed, 1);
    // Each cell uses the values from before: a corner cell sees its 3 neighbours.
    const TCellsEdit Corner = SmoothCells(SetValues({{0, 0, 10}, {1, 0, 20}, {0, 1, 30}, {1, 1, 41}}),
                                          {QPoint(0, 0), QPoint(1, 1)});
    // If (0, 0) had already become 25 before (1, 1) was smoothed, (1, 1) would get (25 + 20 + 30 +
    // 41) / 4 = 29. Getting 25 shows that both cells read the table as it was before the edit.
    QCOMPARE(ValueAt(Corner.Values, 0, 0), 25); // 101 / 4 = 25.25
    QCOMPARE(ValueAt(Corner.Values, 1, 1), 25);
    // A selected unset cell's hidden value counts for nothing: (10 + 30) / 2 beside a hidden 200.
    TTableValues Hidden = SetValues({{7, 7, 10}, {9, 7, 30}});
    Hidden[size_t(CellIndex(8, 7))].DTConf = 200;
    // (8, 7) is unset, so its hidden 200 is left out of its own mean. Only 10 and 30 count, giving
    // 20, and the cell comes out set.
    const TCellsEdit Between = SmoothCells(Hidden, {QPoint(8, 7)});
    QCOMPARE(ValueAt(Between.Values, 8, 7), 20);
    QVERIFY(SetAt(Between.Values, 8, 7));
    // Beside a device's values above 200 the mean is held at 200 and counted.
    const TCellsEdit High = SmoothCells(SetValues({{3, 3, 250}, {4, 3, 240}, {3, 4, 230}}), {QPoint(3, 3)});
    QCOMPARE(ValueAt(High.Values, 3, 3), 200);
    QCOMPARE(ValueAt(High.Values, 4, 3), 240);
    QCOMPARE(High.Clamped, 1);
    // With no set cell around there is nothing to go by: it stays unset.
    const TCellsEdit Lone = SmoothCells(TTableValues{}, {QPoint(10, 10)});
    QVERIFY(!SetAt(Lone.Values, 10, 10));
    QCOMPARE(Lone.Changed, 0);
    QCOMPARE(Lone.Skipped, 1);
}

void TestTableEdits::copyGivesTheBoundingRectangle() {
    TTableValues Values = SetValues({{3, 1, 150}, {4, 1, 7}, {3, 2, 0}});
    Values[size_t(CellIndex(4, 2))].DTConf = 100; // not set: an empty field
    // The bounding rectangle is columns 3 to 5 by rows 1 to 2, which is 3 × 2 fields. Only the
    // selected set cell (3, 1) gives a number. The unselected (4, 1) and (3, 2) come out empty
    // even though they are set.
    const QString Text = CellsToTsv(Values, {QPoint(4, 2), QPoint(3, 1), QPoint(5, 2)});
    QCOMPARE(Text, QStringLiteral("150\t\t\n\t\t\n"));
    QCOMPARE(CellsToTsv(Values, {QPoint(3, 1), QPoint(4, 1), QPoint(3, 2), QPoint(4, 2)}),
             QStringLiteral("150\t7\n0\t\n"));
    QVERIFY(CellsToTsv(Values, {}).isEmpty());
}

void TestTableEdits::parseTsv_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QList<QList<double>>>("rows"); // -1: empty field
    QTest::newRow("spreadsheet block") << "1\t2\t3\r\n4\t\t6\r\n"
                                       << "" << QList<QList<double>>{{1, 2, 3}, {4, -1, 6}};
    // The fraction is kept: the paste rounds it and says so.
    QTest::newRow("decimals either way") << " 12.5\t13,5 \n"
                                         << "" << QList<QList<double>>{{12.5, 13.5}};
    // Lines keep their own widths, and Height counts lines, not the widest row.
    QTest::newRow("ragged lines") << "1\n2\t3"
                                  << "" << QList<QList<double>>{{1}, {2, 3}};
    QTest::newRow("a word") << "1\t2\n3\tabc\n"
                            << "line 2, column 2: \"abc\" is not a number" << QList<QList<double>>{};
    QTest::newRow("empty") << " \n"
                           << "the clipboard holds no numbers" << QList<QList<double>>{};
    // A comma CSV: whole numbers between commas on the first line make commas the separator.
    QTest::newRow("10,20 is two cells") << "10,20\n"
                                        << "" << QList<QList<double>>{{10, 20}};
    QTest::newRow("comma CSV block") << "1,2,,4\r\n5, 6 ,7,8\r\n"
                                     << "" << QList<QList<double>>{{1, 2, -1, 4}, {5, 6, 7, 8}};
    QTest::newRow("comma CSV with a word")
        << "1,2\n3,x\n"
        << "line 2, column 2: \"x\" is not a number" << QList<QList<double>>{};
    // A decimal comma beside a tab, or a fraction on the first line, is a decimal comma.
    QTest::newRow("decimal comma in a tab block") << "10,20\t3\n"
                                                  << "" << QList<QList<double>>{{10.2, 3}};
    QTest::newRow("one decimal number")
        << "10,5.5\n"
        << "line 1, column 1: \"10,5.5\" is not a number" << QList<QList<double>>{};
}

void TestTableEdits::parseTsv() {
    QFETCH(QString, text);
    QFETCH(QString, error);
    QFETCH(QList<QList<double>>, rows);
    // For each row, the parsed width is compared as well as the values. An empty field is an
    // optional with no value, read here as -1.
    const TTsvBlock Block = ParseTsv(text);
    QCOMPARE(Block.Error, error);
    QCOMPARE(Block.Height(), rows.size());
    for (int R = 0; R < rows.size(); ++R) {
        QCOMPARE(int(Block.Rows[size_t(R)].size()), rows[R].size());
        for (int C = 0; C < rows[R].size(); ++C)
            QCOMPARE(Block.Rows[size_t(R)][size_t(C)].value_or(-1.0), rows[R][C]);
    }
}

void TestTableEdits::pasteClipsAtTheEdgeAndClamps() {
    // A 3 × 2 block at (30, 10). Row 10 gets 250 held to 200 and -4 held to 0, and its 7 would
    // land in column 32. Row 11 skips its empty field, gets 9 at (31, 11), and its 10 falls
    // outside too.
    const TTsvBlock Block = ParseTsv("250\t-4\t7\n\t9\t10\n");
    TTableValues Values{};
    Values[size_t(CellIndex(30, 10))].DTConf = 55;
    const TCellsEdit Result = PasteBlock(Values, Block, QPoint(30, 10));
    QCOMPARE(Result.Changed, 3); // 7 and 10 fall beyond column 31; the empty field is skipped
    QCOMPARE(Result.Clamped, 2);
    QCOMPARE(Result.Outside, 2);
    QCOMPARE(Result.Rounded, 0);
    QCOMPARE(ValueAt(Result.Values, 30, 10), 200);
    QCOMPARE(ValueAt(Result.Values, 31, 10), 0);
    QCOMPARE(ValueAt(Result.Values, 31, 11), 9);
    QCOMPARE(ValueAt(Result.Values, 30, 11), 0);
    QVERIFY(!SetAt(Result.Values, 30, 11));
    // (30, 10) held an unset 55 before; pasting over it marks it set.
    QVERIFY(SetAt(Result.Values, 30, 10));

    // SingleValue gives a value only for a block of exactly one field on one line.
    QCOMPARE(ParseTsv("42\n").SingleValue(), std::optional<double>(42));
    QCOMPARE(ParseTsv("42\t43\n").SingleValue(), std::optional<double>());
    QCOMPARE(ParseTsv("\t\t150").SingleValue(), std::optional<double>()); // a block with empty fields
    // Both unset cells take 300 held to 200, each becomes set, and each is counted as clamped.
    const TCellsEdit Filled = FillCells(TTableValues{}, {QPoint(1, 1), QPoint(2, 5)}, 300);
    QCOMPARE(ValueAt(Filled.Values, 1, 1), 200);
    QCOMPARE(ValueAt(Filled.Values, 2, 5), 200);
    QVERIFY(SetAt(Filled.Values, 2, 5));
    QCOMPARE(Filled.Clamped, 2);
}

// Every value a paste did not take as it stood is counted and said: held at 0..200, rounded to
// a whole number, or beyond the table's edge.
void TestTableEdits::pasteSaysWhatItChanged_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QString>("report");
    QTest::newRow("as they stand") << "1\t2\n" << QPoint(0, 0) << "Cells pasted: 2";
    // At (30, 0): 250 in column 30 and -3 in column 31 are both held. The tab makes "7,5" a
    // decimal 7.5, but it lands in column 32 and counts only as beyond the edge, not as rounded.
    QTest::newRow("250, -3, 7,5 and one over the edge")
        << "250\t-3\t7,5\n"
        << QPoint(30, 0) << "Cells pasted: 2; held to 0..200: 2; beyond the table's edge (not pasted): 1";
    QTest::newRow("7,5 rounded") << "7,5\t1\n"
                                 << QPoint(0, 0) << "Cells pasted: 2; rounded to a whole number: 1";
    // A column of three values starting at row 10 fills rows 10 and 11; the third value would need
    // row 12.
    QTest::newRow("a block below the last row")
        << "1\n2\n3\n"
        << QPoint(4, 10) << "Cells pasted: 2; beyond the table's edge (not pasted): 1";
    QTest::newRow("10,20 from a CSV") << "10,20\n" << QPoint(0, 0) << "Cells pasted: 2";
}

void TestTableEdits::pasteSaysWhatItChanged() {
    QFETCH(QString, clipboard);
    QFETCH(QPoint, at);
    QFETCH(QString, report);
    const TTsvBlock Block = ParseTsv(clipboard);
    QVERIFY2(Block.Ok(), qPrintable(Block.Error));
    const TCellsEdit Edit = PasteBlock(TTableValues{}, Block, at);
    QCOMPARE(PasteReport(Edit), report);
}

void TestTableEdits::pasteOntoASelection_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QList<QPoint>>("selected");
    QTest::addColumn<QList<QPoint>>("written"); // cells that must hold a pasted value, in block order
    // Used when the selection is empty: the block's top-left goes there.
    QTest::addColumn<QString>("error");
    // The current cell is (20, 8).
    QTest::newRow("nothing selected: at the current cell")
        << "1\t2\n"
        << QList<QPoint>{} << QList<QPoint>{{20, 8}, {21, 8}} << "";
    QTest::newRow("a rectangle of the block's size, picked in any order")
        << "1\t2\n3\t4\n"
        << QList<QPoint>{{6, 3}, {5, 2}, {6, 2}, {5, 3}} << QList<QPoint>{{5, 2}, {6, 2}, {5, 3}, {6, 3}}
        << "";
    QTest::newRow("one number fills separate cells")
        << "7" << QList<QPoint>{{1, 1}, {9, 4}, {30, 11}} << QList<QPoint>{{1, 1}, {9, 4}, {30, 11}} << "";
    QTest::newRow("separate cells refuse a block")
        << "1\t2\n3\t4\n"
        << QList<QPoint>{{10, 10}, {11, 9}} << QList<QPoint>{}
        << "the clipboard holds a 2 × 2 block: select a rectangle of 2 × 2 cells or clear the selection";
    QTest::newRow("a rectangle of another size")
        << "1\t2\n"
        << QList<QPoint>{{1, 1}, {2, 1}, {3, 1}} << QList<QPoint>{} << "a 2 × 1 block";
    QTest::newRow("a block with empty fields is a block, not one value")
        << "\t\t150" << QList<QPoint>{{0, 0}, {4, 4}, {8, 8}} << QList<QPoint>{} << "a 3 × 1 block";
}

void TestTableEdits::pasteOntoASelection() {
    QFETCH(QString, clipboard);
    QFETCH(QList<QPoint>, selected);
    QFETCH(QList<QPoint>, written);
    QFETCH(QString, error);
    TTable Start;
    // Starts from a table with no set cell. Counting the set cells after the paste then shows
    // exactly how many cells the paste wrote.
    Start.NewTable(false);
    const TCellsEdit Edit =
        PasteOntoSelection(Start.TableValues(), ParseTsv(clipboard), selected, QPoint(20, 8));
    QVERIFY2(Edit.Error.contains(error), qPrintable(Edit.Error));
    QCOMPARE(Edit.Error.isEmpty(), error.isEmpty());
    QCOMPARE(Edit.Changed, int(written.size()));
    // Flattens the clipboard into its numbers in block order. A single number is expected in every
    // written cell, so index 0 is used for all of them.
    const QStringList Numbers = QString(clipboard).replace('\n', '\t').split('\t', Qt::SkipEmptyParts);
    int Set = 0;
    for (int I = 0; I < kTableCells; ++I)
        Set += Edit.Values[size_t(I)].IsSet ? 1 : 0;
    QCOMPARE(Set, int(written.size())); // nothing beyond the cells it says
    for (int I = 0; I < written.size(); ++I)
        QCOMPARE(ValueAt(Edit.Values, written[I].x(), written[I].y()),
                 Numbers[Numbers.size() == 1 ? 0 : I].toInt());
}

void TestTableEdits::csvRoundTrip() {
    TTableValues Values{};
    for (int Col = 0; Col < kTableCols; ++Col)
        for (int Row = 0; Row < kTableRows; ++Row) {
            TValueRecord& Record = Values[size_t(CellIndex(Col, Row))];
            // The values stay within 0..200. A cell is unset when column plus row is a multiple of
            // 4, so (0, 0) is unset and (3, 1) is unset too.
            Record.DTConf = (Col * 7 + Row * 13) % 201;
            Record.IsSet = (Col + Row) % 4 != 0;
        }
    const QString Text = TableToCsv(Values);
    const QStringList Lines = Text.split('\n');
    // 12 lines, each ending in '\n', split into 13 pieces with an empty last one.
    QCOMPARE(Lines.size(), 13);
    QVERIFY(Lines.last().isEmpty());
    // Row 0 first; the unset cell (0, 0) is an empty field.
    QVERIFY(Lines[0].startsWith(QStringLiteral(",7,14,21,")));
    QVERIFY(Lines[1].startsWith(QStringLiteral("13,20,27,")));
    const TCsvTable Back = TableFromCsv(Text);
    QVERIFY2(Back.Ok(), qPrintable(Back.Error));
    for (int I = 0; I < kTableCells; ++I) {
        QCOMPARE(Back.Values[size_t(I)].IsSet, Values[size_t(I)].IsSet);
        // An unset cell comes back as "Очистить черновик" leaves it.
        QCOMPARE(Back.Values[size_t(I)].DTConf, Values[size_t(I)].IsSet ? Values[size_t(I)].DTConf : 100);
        QCOMPARE(Back.Values[size_t(I)].DTConfCount, 0);
    }
}

void TestTableEdits::csvErrors_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("contains");
    // 12 lines of 32 valid fields. The other rows are built from it by adding, dropping or
    // swapping lines.
    const QString Good = Csv([](int, int) { return QStringLiteral("100"); });
    auto WithField = [](int ACol, int ARow, const QString& AText) {
        return Csv(
            [=](int Col, int Row) { return Col == ACol && Row == ARow ? AText : QStringLiteral("1"); });
    };
    QTest::newRow("above 255") << WithField(4, 2, "256") << 3 << 5 << "256 is outside 0..255";
    QTest::newRow("negative") << WithField(0, 0, "-1") << 1 << 1 << "-1 is outside";
    QTest::newRow("decimal") << WithField(31, 11, "1.5") << 12 << 32 << "not a whole number";
    QTest::newRow("word") << WithField(7, 6, "x") << 7 << 8 << "\"x\"";
    QTest::newRow("huge") << WithField(1, 1, "99999999999999999999") << 2 << 2 << "not a whole number";
    // One extra line makes 13. The fault is placed at the start of that extra line.
    QTest::newRow("13 lines") << Good + "1\n" << 13 << 1 << "13 lines";
    QTest::newRow("11 lines") << Good.section('\n', 0, 10) + '\n' << 12 << 1 << "11 lines";
    QTest::newRow("empty file") << "" << 1 << 1 << "0 lines";
    QTest::newRow("31 fields") << Good.section('\n', 0, 3) + '\n' + QString("1,").repeated(30) + "1\n" +
                                      Good.section('\n', 5)
                               << 5 << 32 << "31 fields";
    QTest::newRow("33 fields") << QString("1,").repeated(32) + "1\n" + Good.section('\n', 1) << 1 << 33
                               << "33 fields";
    // The first line decides the separator; a later line in another form is a fault.
    QTest::newRow("semicolons, then commas")
        << Good.section('\n', 0, 0).replace(',', ';') + '\n' + Good.section('\n', 1) << 2 << 2 << "1 fields";
    QTest::newRow("an empty line inside")
        << Good.section('\n', 0, 5) + "\n\n" + Good.section('\n', 7) << 7 << 2 << "1 fields";
}

void TestTableEdits::csvErrors() {
    QFETCH(QString, text);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, contains);
    const TCsvTable Table = TableFromCsv(text);
    QVERIFY(!Table.Ok());
    QCOMPARE(Table.Line, line);
    QCOMPARE(Table.Column, column);
    QVERIFY2(Table.Error.startsWith(QStringLiteral("line %1, column %2: ").arg(line).arg(column)),
             qPrintable(Table.Error));
    QVERIFY2(Table.Error.contains(contains), qPrintable(Table.Error));
}

void TestTableEdits::csvTakesWhatSpreadsheetsSave_data() {
    QTest::addColumn<QString>("text");
    // Column 3 of row 3 is 250, column 4 empty, the rest 7; a device's table may hold 201..255.
    const QString Commas = Csv([](int Col, int Row) {
        return Col == 3 && Row == 3 ? QStringLiteral("250") : Col == 4 ? QString() : QStringLiteral("7");
    });
    QTest::newRow("commas") << Commas;
    QTest::newRow("semicolons, empty last lines") << QString(Commas).replace(',', ';') + "\n \r\n\n";
    QTest::newRow("tabs, CR LF") << QString(Commas).replace(',', '\t').replace("\n", "\r\n");
    // A space after each tab makes every empty field blank rather than truly empty, and every
    // number gains a leading space.
    QTest::newRow("tabs with blank fields") << QString(Commas).replace(',', "\t ");
}

void TestTableEdits::csvTakesWhatSpreadsheetsSave() {
    QFETCH(QString, text);
    const TCsvTable Table = TableFromCsv(text);
    QVERIFY2(Table.Ok(), qPrintable(Table.Error));
    QCOMPARE(ValueAt(Table.Values, 3, 3), 250);
    QCOMPARE(ValueAt(Table.Values, 31, 11), 7);
    QVERIFY(SetAt(Table.Values, 0, 0));
    QCOMPARE(Table.AboveCellMax, 1);
    // An empty field is a cleared draft cell: value 100, not set, no count.
    for (int Row = 0; Row < kTableRows; ++Row)
        QCOMPARE(Table.Values[size_t(CellIndex(4, Row))], (TValueRecord{100, 0, false}));
    // Export writes each form back.
    QCOMPARE(TableToCsv(Table.Values, ';').section('\n', 3, 3),
             "7;7;7;250;;" + QStringList(27, "7").join(';'));
    // 31 tabs on each of the 12 lines.
    QCOMPARE(TableToCsv(Table.Values, '\t').count('\t'), 12 * 31);
}

void TestTableEdits::csvRefusesWhatIsNotText() {
    // The plain UTF-8 form of a good table is the baseline that the byte forms below are compared
    // with.
    const QByteArray Good = Csv([](int, int) { return QStringLiteral("1"); }).toUtf8();
    QVERIFY(TableFromCsvBytes(Good).Ok());
    QVERIFY(TableFromCsvBytes("\xEF\xBB\xBF" + Good).Ok());
    // What a spreadsheet saves as "Unicode text": UTF-16 little-endian with its mark.
    const TCsvTable Wide = TableFromCsvBytes(QByteArray("\xFF\xFE"
                                                        "1\0,\0"
                                                        "2\0",
                                                        8));
    QCOMPARE(Wide.Error, QStringLiteral("the file is UTF-16, not UTF-8 text"));
    // A NUL byte put in after byte 40 of the good text is enough for the whole file to be refused.
    const TCsvTable Binary = TableFromCsvBytes(Good.left(40) + '\0' + Good.mid(40));
    QCOMPARE(Binary.Error, QStringLiteral("the file is not text (it holds NUL bytes)"));
}

void TestTableEdits::csvAcceptsBomCrLfAndBlanks() {
    QString Text = Csv([](int Col, int Row) {
        return Col == 3 && Row == 3 ? QStringLiteral(" 42 ") : Col == 4 ? QString() : QStringLiteral("+7");
    });
    Text.replace("\n", "\r\n");
    // The text also starts with the U+FEFF mark, and its lines end in CR LF. The spaces around 42
    // and the plus signs must all be taken.
    const TCsvTable Table = TableFromCsv(QChar(0xFEFF) + Text);
    QVERIFY2(Table.Ok(), qPrintable(Table.Error));
    QCOMPARE(ValueAt(Table.Values, 3, 3), 42);
    QCOMPARE(ValueAt(Table.Values, 0, 0), 7);
    QVERIFY(!SetAt(Table.Values, 4, 0));
}

void TestTableEdits::undoRedoOfEditsAndPaste() {
    TConfiguration Config;
    QUndoStack& Stack = Config.UndoStack();
    TTable& Draft = Config.Draft();
    const TTableValues Start = Draft.TableValues();
    // Each EditTable call is one undo step. The 2 × 2 block at (10, 5) writes 1, 2, 3 and 4, so
    // (11, 6) ends up holding 4.
    Config.EditTable(tidDraft, "paste", [](TTable& T) {
        T.SetTableValues(PasteBlock(T.TableValues(), ParseTsv("1\t2\n3\t4\n"), QPoint(10, 5)).Values);
    });
    Config.EditTable(tidDraft, "enter", [](TTable& T) { T.CommitValue(0, 0, 250); });
    const TTableValues Edited = Draft.TableValues();
    QCOMPARE(Stack.count(), 2);
    QCOMPARE(Draft.Cell(11, 6).DTConf, 4);
    // The 250 that was entered is held at 200 when it is committed.
    QCOMPARE(Draft.Cell(0, 0).DTConf, 200);

    Stack.undo();
    // Undoing the entry restores the cell's earlier record, the unset 100, while the paste stays
    // in place.
    QCOMPARE(Draft.Cell(0, 0).DTConf, 100);
    QVERIFY(!Draft.Cell(0, 0).IsSet);
    QCOMPARE(Draft.Cell(11, 6).DTConf, 4);
    Stack.undo();
    QVERIFY(Draft.TableValues() == Start);
    Stack.redo();
    Stack.redo();
    QVERIFY(Draft.TableValues() == Edited);
    // An edit that changes nothing is no step.
    Config.EditTable(tidDraft, "nothing", [](TTable& T) { T.AddToCells({}, 5); });
    QCOMPARE(Stack.count(), 2);
}

void TestTableEdits::heldKeyStepsMergeIntoOneUndoStep() {
    TConfiguration Config;
    QUndoStack& Stack = Config.UndoStack();
    const QList<QPoint> Cells{QPoint(1, 1)};
    const int Key = Config.NewMergeKey();
    for (int I = 0; I < 5; ++I)
        Config.EditTable(
            tidLoadable, "up", [&](TTable& T) { T.AddToCells(Cells, 10); }, Key);
    QCOMPARE(Stack.count(), 1);
    QCOMPARE(Config.Loadable().Cell(1, 1).DTConf, 150);
    Config.EditTable(
        tidLoadable, "up", [&](TTable& T) { T.AddToCells(Cells, 1); }, Config.NewMergeKey());
    QCOMPARE(Stack.count(), 2);
    Stack.undo();
    Stack.undo();
    QCOMPARE(Config.Loadable().Cell(1, 1).DTConf, 100);
}

void TestTableEdits::discardGoesBackToTheBaseline() {
    TConfiguration Config;
    // Before any read or write the built-in start is no device's: nothing to go back to.
    Config.EditTable(tidLoadable, "a", [](TTable& T) { T.CommitValue(3, 3, 20); });
    // Without a baseline, DiscardChanges leaves the cell at 20 and pushes no step.
    Config.DiscardChanges("discard");
    QCOMPARE(Config.Loadable().Cell(3, 3).DTConf, 20);
    QCOMPARE(Config.UndoStack().count(), 1);

    Config.MarkDeviceBaseline(); // as a read does
    QVERIFY(Config.DeviceBaselineKnown());
    Config.EditTable(tidLoadable, "b", [](TTable& T) { T.CommitValue(3, 3, 60); });
    Config.EditTable(tidDraft, "c", [](TTable& T) { T.CommitValue(5, 5, 170); });
    QVERIFY(Config.CellChangedSinceBaseline(tidLoadable, 3, 3));
    QVERIFY(!Config.CellChangedSinceBaseline(tidLoadable, 3, 4));
    // Discarding takes the loadable table back to the 20 marked as the baseline. The discard is
    // itself an undo step, so the undo below brings back 60.
    Config.DiscardChanges("discard");
    QCOMPARE(Config.Loadable().Cell(3, 3).DTConf, 20);
    QVERIFY(!Config.CellChangedSinceBaseline(tidLoadable, 3, 3));
    // The draft never goes to the device: it stays as it was edited.
    QCOMPARE(Config.Draft().Cell(5, 5).DTConf, 170);
    Config.UndoStack().undo();
    QCOMPARE(Config.Loadable().Cell(3, 3).DTConf, 60);
    // Marking a new baseline makes the current 60 the reference, so the cell no longer counts as
    // changed.
    Config.MarkDeviceBaseline();
    QVERIFY(!Config.CellChangedSinceBaseline(tidLoadable, 3, 3));
}

// Runs the tests with a QCoreApplication, without creating a GUI application.
QTEST_GUILESS_MAIN(TestTableEdits)
#include "test_table_edits.moc"
