// The draft table as a surface over 32 engine-speed columns by 12 yellow rows: either cell by
// cell, or estimated from the set cells alone by a k-nearest-neighbour estimate with Gaussian
// weights. Widget-free, so that the surface view, the command-line program and the tests share it.
#pragma once

#include "TableValues.h"

#include <array>
#include <optional>
#include <vector>

// Height range of the surface's Z axis and the decimals its labels are written with.
struct TZRange {
    double Lo = 100;
    double Hi = 100;
    int Decimals = 1;

    bool operator==(const TZRange&) const = default;
};

// Element (i, j), i = 1..32, j = 1..12, of the surface belongs to table cell (i - 1, j - 1) and
// is held at the cell's own index (column-major, like the table).
struct TSurfaceGrid {
    std::array<double, kTableCells> Z{};
    TZRange Range;

    double At(int ACol, int ARow) const { return Z[size_t(CellIndex(ACol, ARow))]; }
};

// One set cell as a point of the estimate: x = column + 1, y = row + 1, z = its value.
struct TKnownPoint {
    double X = 0;
    double Y = 0;
    double Z = 0;
};

constexpr int kNeighbourCount = 5;
constexpr double kGaussWidth = 1.5;

// The Z range of values lo..hi made symmetric about 100; 0 decimals when it reaches more than 5
// above 100. A range of zero width (everything at 100) is widened by 0.1 each way.
TZRange SymmetricZRange(double ALo, double AHi);

// The set cells of the table, row by row (row 0 first), each row from column 0.
std::vector<TKnownPoint> KnownPoints(const TTableValues& ATable);

// The weighted mean of z over the AK nearest points (all of them when there are fewer) to the
// query; distance in the (x, y) plane. Equal distances are ordered by the points' position in
// APoints. Each neighbour weighs exp(-(1.5 d / D)^2), D the mean distance of the neighbours
// (0.001 when that is 0). APoints must not be empty.
double KnnEstimate(const std::vector<TKnownPoint>& APoints, double AQx, double AQy, int AK = kNeighbourCount);

// Every cell's value, set or not.
TSurfaceGrid PlainSurface(const TTableValues& ATable);
// The estimate from the set cells over their widened bounding box, stretched onto the 32 x 12
// grid. No set cell: no surface (the view keeps what it showed).
std::optional<TSurfaceGrid> InterpolatedSurface(const TTableValues& ATable);

// The loadable table's values after the surface is moved into it: every DTConf becomes its
// element rounded half to even and kept within 0..200; IsSet and DTConfCount stay.
TTableValues SurfaceIntoTable(const TSurfaceGrid& ASurface, const TTableValues& ATable);
