// The surface of the draft: the Z range, the plain and the interpolated grids on degenerate
// spreads of set cells, the neighbour choice at equal distances, and the move into the
// loadable table.
#include "Interpolation.h"

#include <QTest>

#include <cmath>

namespace {
TTableValues Draft(std::initializer_list<std::tuple<int, int, int>> ASetCells, int AUnsetValue = 100) {
    TTableValues Table{};
    for (TValueRecord& Cell : Table)
        Cell.DTConf = AUnsetValue;
    for (auto [Col, Row, Value] : ASetCells)
        Table[size_t(CellIndex(Col, Row))] = {Value, 0, true};
    return Table;
}

bool AllFinite(const TSurfaceGrid& AGrid) {
    return std::all_of(AGrid.Z.begin(), AGrid.Z.end(), [](double Z) { return std::isfinite(Z); });
}
} // namespace

class TestModelInterpolation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void zRangeIsSymmetricAboutHundred_data();
    void zRangeIsSymmetricAboutHundred();
    void plainSurfaceShowsEveryCell();
    void oneSetCellGivesAFlatSurface();
    void oneRowOfSetCells();
    void oneColumnOfSetCells();
    void unsetCellsDoNotCount();
    void noSetCellGivesNoSurface();
    void nearestNeighboursAtEqualDistance();
    void surfaceIntoTableRoundsHalfToEvenAndClamps();
};

void TestModelInterpolation::zRangeIsSymmetricAboutHundred_data() {
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    QTest::addColumn<double>("rangeLo");
    QTest::addColumn<double>("rangeHi");
    QTest::addColumn<int>("decimals");
    QTest::newRow("all 100") << 100.0 << 100.0 << 99.9 << 100.1 << 1;
    QTest::newRow("80..150") << 80.0 << 150.0 << 50.0 << 150.0 << 0;
    QTest::newRow("95..102") << 95.0 << 102.0 << 95.0 << 105.0 << 1;
    QTest::newRow("99..100") << 99.0 << 100.0 << 99.0 << 101.0 << 1;
    QTest::newRow("exactly 5 above") << 100.0 << 105.0 << 95.0 << 105.0 << 1;
    QTest::newRow("6 above") << 100.0 << 106.0 << 94.0 << 106.0 << 0;
    QTest::newRow("whole scale") << 0.0 << 200.0 << 0.0 << 200.0 << 0;
    QTest::newRow("250 from a file") << 100.0 << 250.0 << -50.0 << 250.0 << 0;
    QTest::newRow("only above 100") << 120.0 << 130.0 << 70.0 << 130.0 << 0;
}

void TestModelInterpolation::zRangeIsSymmetricAboutHundred() {
    QFETCH(double, lo);
    QFETCH(double, hi);
    const TZRange Range = SymmetricZRange(lo, hi);
    QTEST(Range.Lo, "rangeLo");
    QTEST(Range.Hi, "rangeHi");
    QTEST(Range.Decimals, "decimals");
}

void TestModelInterpolation::plainSurfaceShowsEveryCell() {
    TTableValues Table = Draft({{3, 7, 150}});
    Table[size_t(CellIndex(31, 0))].DTConf = 80; // unset, still shown
    const TSurfaceGrid Grid = PlainSurface(Table);
    QCOMPARE(Grid.At(3, 7), 150.0);
    QCOMPARE(Grid.At(31, 0), 80.0);
    QCOMPARE(Grid.At(0, 11), 100.0);
    QCOMPARE(Grid.Range, (TZRange{50, 150, 0}));

    const TSurfaceGrid Flat = PlainSurface(Draft({}));
    QCOMPARE(Flat.Range.Lo, 99.9);
    QCOMPARE(Flat.Range.Hi, 100.1);
    QCOMPARE(Flat.Range.Decimals, 1);
}

void TestModelInterpolation::oneSetCellGivesAFlatSurface() {
    const std::optional<TSurfaceGrid> Grid = InterpolatedSurface(Draft({{10, 4, 120}}, 0));
    QVERIFY(Grid);
    for (double Z : Grid->Z)
        QCOMPARE(Z, 120.0);
    QCOMPARE(Grid->Range, (TZRange{80, 120, 0}));

    // Every set cell at 100: the range still has a width.
    const std::optional<TSurfaceGrid> Hundred = InterpolatedSurface(Draft({{0, 0, 100}, {5, 5, 100}}));
    QVERIFY(Hundred);
    QVERIFY(Hundred->Range.Hi > Hundred->Range.Lo);
    QCOMPARE(Hundred->Z[0], 100.0);
}

// Set cells in row 4 only: the yellow spread is zero. Known answers worked by hand from the
// widened query area (x from 0.38 to 32.62, query i at 0.38 + i * 1.0075) and the Gaussian
// weights of the two points; the middle query of the yellow direction meets the row itself.
void TestModelInterpolation::oneRowOfSetCells() {
    const std::optional<TSurfaceGrid> Grid = InterpolatedSurface(Draft({{0, 4, 80}, {31, 4, 200}}));
    QVERIFY(Grid);
    QVERIFY(AllFinite(*Grid));
    QVERIFY(std::abs(Grid->At(0, 5) - 80.0185430023264) < 1e-9);
    QVERIFY(std::abs(Grid->At(15, 5) - 140.0) < 1e-9);
    QVERIFY(std::abs(Grid->At(31, 5) - 199.97906910224913) < 1e-9);
    for (double Z : Grid->Z)
        QVERIFY(Z >= 80 && Z <= 200);
    QCOMPARE(Grid->Range, (TZRange{0, 200, 0}));
}

void TestModelInterpolation::oneColumnOfSetCells() {
    const std::optional<TSurfaceGrid> Grid = InterpolatedSurface(Draft({{7, 0, 60}, {7, 11, 100}}));
    QVERIFY(Grid);
    QVERIFY(AllFinite(*Grid));
    // The middle query of the yellow direction lies halfway between the two cells.
    QVERIFY(std::abs(Grid->At(15, 5) - 80.0) < 1e-9);
    QVERIFY(Grid->At(15, 0) < 61);
    QVERIFY(Grid->At(15, 11) > 99);
    // Along the engine-speed direction the queries stay near the one column: little changes.
    for (int Col = 0; Col < kTableCols; ++Col)
        QVERIFY(std::abs(Grid->At(Col, 5) - 80.0) < 1e-9);
    QCOMPARE(Grid->Range, (TZRange{60, 140, 0}));
}

void TestModelInterpolation::unsetCellsDoNotCount() {
    const auto SetCells = {std::tuple{2, 2, 90}, std::tuple{20, 9, 130}, std::tuple{12, 5, 110},
                           std::tuple{30, 1, 70}};
    const std::optional<TSurfaceGrid> A = InterpolatedSurface(Draft(SetCells, 0));
    const std::optional<TSurfaceGrid> B = InterpolatedSurface(Draft(SetCells, 200));
    QVERIFY(A && B);
    QVERIFY(A->Z == B->Z);
    QCOMPARE(A->Range, B->Range);
}

void TestModelInterpolation::noSetCellGivesNoSurface() {
    QVERIFY(!InterpolatedSurface(Draft({})));
}

// Six points at distance 5 from the query: the five that come first in row-major order are
// taken, whatever their values; a nearer point always wins over an earlier one.
void TestModelInterpolation::nearestNeighboursAtEqualDistance() {
    std::vector<TKnownPoint> Points{{3, 4, 100}, {4, 3, 100},  {5, 0, 100},
                                    {0, 5, 100}, {-5, 0, 100}, {0, -5, 200}};
    QCOMPARE(KnnEstimate(Points, 0, 0), 100.0);
    Points.front().Z = 200;
    Points.back().Z = 100;
    QCOMPARE(KnnEstimate(Points, 0, 0), 120.0);

    Points.push_back({0, 4.5, 50});
    const double WithNearer = KnnEstimate(Points, 0, 0);
    QVERIFY(WithNearer < 120.0);

    // Fewer points than neighbours: all of them; a query on a point gives its weight the most.
    const std::vector<TKnownPoint> Two{{0, 0, 10}, {1, 0, 30}};
    const double OnFirst = KnnEstimate(Two, 0, 0);
    QVERIFY(OnFirst > 10 && OnFirst < 20);
    QCOMPARE(KnnEstimate({{2, 2, 77}}, 2, 2), 77.0);
}

void TestModelInterpolation::surfaceIntoTableRoundsHalfToEvenAndClamps() {
    TTableValues Loadable{};
    for (size_t I = 0; I < Loadable.size(); ++I)
        Loadable[I] = {5, 7, I % 2 == 0};
    TSurfaceGrid Surface;
    Surface.Z.fill(100);
    const std::vector<std::pair<double, int>> Cases{{100.5, 100}, {101.5, 102}, {12.5, 12},  {99.49, 99},
                                                    {250.2, 200}, {-3, 0},      {-0.5, 0},   {200.5, 200},
                                                    {0.5, 0},     {1.5, 2},     {199.5, 200}};
    for (size_t I = 0; I < Cases.size(); ++I)
        Surface.Z[I] = Cases[I].first;
    const TTableValues Moved = SurfaceIntoTable(Surface, Loadable);
    for (size_t I = 0; I < Cases.size(); ++I)
        QCOMPARE(Moved[I].DTConf, Cases[I].second);
    QCOMPARE(Moved[Cases.size()].DTConf, 100);
    for (size_t I = 0; I < Moved.size(); ++I) {
        QCOMPARE(Moved[I].IsSet, Loadable[I].IsSet);
        QCOMPARE(Moved[I].DTConfCount, 7);
    }
}

QTEST_GUILESS_MAIN(TestModelInterpolation)
#include "test_model_interpolation.moc"
