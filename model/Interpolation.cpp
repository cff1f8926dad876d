/*
 * Fills a whole table surface from only the cells marked as set. InterpolatedSurface collects
 * those cells at 1-based column and row positions, takes query bounds and a standardising scale
 * from them, moves the points into scaled coordinates and then asks KnnEstimate at every grid
 * position for a Gaussian-weighted mean of the nearest known values. PlainSurface copies the
 * values as they stand instead, and both attach a Z range symmetric about 100. SurfaceIntoTable
 * writes a surface back as rounded, clamped cell values.
 */
#include "Interpolation.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {
constexpr double kCentre = 100;
// Widening of a degenerate bound and of the query area.
constexpr double kFlatMargin = 0.1;
constexpr double kAreaMargin = 0.02;
constexpr double kZeroMeanDistance = 0.001;

struct TScale {
    double Mean = 0;
    double Deviation = 1;

    double operator()(double AValue) const { return (AValue - Mean) / Deviation; }
};

// Mean and population deviation; a spread of zero (one point, one row, one column) keeps a
// deviation of 1 so that points and queries stay finite.
TScale ScaleOf(const std::vector<double>& AValues) {
    const double N = double(AValues.size());
    const double Mean = std::accumulate(AValues.begin(), AValues.end(), 0.0) / N;
    double Squares = 0;
    for (double V : AValues)
        Squares += (V - Mean) * (V - Mean);
    const double Deviation = std::sqrt(Squares / N);
    return {Mean, Deviation > 0 ? Deviation : 1.0};
}

struct TBounds {
    double Lo = 0;
    double Hi = 0;
};

// The query area along one coordinate: the points' span (0.2 wide when they all share one
// value), widened by 2 % of the span on each side.
TBounds QueryBounds(const std::vector<double>& AValues) {
    auto [MinIt, MaxIt] = std::minmax_element(AValues.begin(), AValues.end());
    double Min = *MinIt;
    double Max = *MaxIt;
    if (Min == Max) {
        Min -= kFlatMargin;
        Max += kFlatMargin;
    }
    // Example: x from 3 to 13 gives 2.8..13.2; x all at 5 gives 4.9..5.1, which widens to
    // 4.896..5.104.
    const double Span = Max - Min;
    return {Min - kAreaMargin * Span, Max + kAreaMargin * Span};
}
} // namespace

TZRange SymmetricZRange(double ALo, double AHi) {
    double Lo = std::min(ALo, kCentre);
    double Hi = std::max(AHi, kCentre);
    // The side nearer 100 is pushed out to match the farther one: 80..130 becomes 70..130.
    if (Hi - kCentre > kCentre - Lo)
        Lo = kCentre - (Hi - kCentre);
    else if (Hi - kCentre < kCentre - Lo)
        Hi = kCentre + (kCentre - Lo);
    // This happens only when everything is exactly 100, which gives 99.9..100.1.
    if (Lo == Hi) {
        Lo -= kFlatMargin;
        Hi += kFlatMargin;
    }
    // The third field is 0 when the range reaches more than 5 above 100, else 1.
    return {Lo, Hi, Hi - kCentre > 5 ? 0 : 1};
}

std::vector<TKnownPoint> KnownPoints(const TTableValues& ATable) {
    std::vector<TKnownPoint> Points;
    for (int Row = 0; Row < kTableRows; ++Row)
        for (int Col = 0; Col < kTableCols; ++Col) {
            const TValueRecord& Cell = ATable[size_t(CellIndex(Col, Row))];
            if (Cell.IsSet)
                Points.push_back({double(Col + 1), double(Row + 1), double(Cell.DTConf)});
        }
    return Points;
}

double KnnEstimate(const std::vector<TKnownPoint>& APoints, double AQx, double AQy, int AK) {
    struct TCandidate {
        double Distance = 0;
        size_t Index = 0;
        bool operator<(const TCandidate& AOther) const {
            // Ties go to the lower index, so equal distances always give the same neighbours.
            return Distance != AOther.Distance ? Distance < AOther.Distance : Index < AOther.Index;
        }
    };
    std::vector<TCandidate> Candidates(APoints.size());
    for (size_t I = 0; I < APoints.size(); ++I)
        Candidates[I] = {std::hypot(APoints[I].X - AQx, APoints[I].Y - AQy), I};
    const size_t K = std::min(size_t(std::max(AK, 1)), Candidates.size());
    std::partial_sort(Candidates.begin(), Candidates.begin() + ptrdiff_t(K), Candidates.end());

    double MeanDistance = 0;
    for (size_t N = 0; N < K; ++N)
        MeanDistance += Candidates[N].Distance;
    MeanDistance /= double(K);
    // All K neighbours coincide with the query, so every ratio becomes 0, each weight becomes 1
    // and the result is their plain mean.
    if (MeanDistance == 0)
        MeanDistance = kZeroMeanDistance;

    // The nearest neighbour lies within the mean distance, so its weight is at least
    // exp(-1.5^2) and the sum never vanishes.
    double WeightSum = 0;
    double Sum = 0;
    for (size_t N = 0; N < K; ++N) {
        const double Ratio = kGaussWidth * Candidates[N].Distance / MeanDistance;
        const double Weight = std::exp(-Ratio * Ratio);
        WeightSum += Weight;
        Sum += Weight * APoints[Candidates[N].Index].Z;
    }
    return Sum / WeightSum;
}

TSurfaceGrid PlainSurface(const TTableValues& ATable) {
    TSurfaceGrid Grid;
    // Starting at 100 keeps the centre inside the range before it is made symmetric.
    double Lo = kCentre;
    double Hi = kCentre;
    for (size_t I = 0; I < ATable.size(); ++I) {
        const double Z = ATable[I].DTConf;
        Grid.Z[I] = Z;
        Lo = std::min(Lo, Z);
        Hi = std::max(Hi, Z);
    }
    Grid.Range = SymmetricZRange(Lo, Hi);
    return Grid;
}

std::optional<TSurfaceGrid> InterpolatedSurface(const TTableValues& ATable) {
    std::vector<TKnownPoint> Points = KnownPoints(ATable);
    if (Points.empty())
        return std::nullopt;

    std::vector<double> Xs, Ys;
    double Lo = kCentre;
    double Hi = kCentre;
    for (const TKnownPoint& P : Points) {
        Xs.push_back(P.X);
        Ys.push_back(P.Y);
        Lo = std::min(Lo, P.Z);
        Hi = std::max(Hi, P.Z);
    }
    const TBounds XArea = QueryBounds(Xs);
    const TBounds YArea = QueryBounds(Ys);
    const TScale XScale = ScaleOf(Xs);
    const TScale YScale = ScaleOf(Ys);
    // Bounds and scale come from the raw positions first, and only then are the points moved into
    // scaled coordinates.
    for (TKnownPoint& P : Points) {
        P.X = XScale(P.X);
        P.Y = YScale(P.Y);
    }

    TSurfaceGrid Grid;
    for (int I = 1; I <= kTableCols; ++I) {
        // Queries run from one step inside the low bound up to the high bound: with bounds
        // 2.8..13.2 and 32 columns, column 0 sits at 3.125 and the last column at 13.2.
        const double Qx = XScale(XArea.Lo + I * (XArea.Hi - XArea.Lo) / kTableCols);
        for (int J = 1; J <= kTableRows; ++J) {
            const double Qy = YScale(YArea.Lo + J * (YArea.Hi - YArea.Lo) / kTableRows);
            Grid.Z[size_t(CellIndex(I - 1, J - 1))] = KnnEstimate(Points, Qx, Qy);
        }
    }
    Grid.Range = SymmetricZRange(Lo, Hi);
    return Grid;
}

TTableValues SurfaceIntoTable(const TSurfaceGrid& ASurface, const TTableValues& ATable) {
    TTableValues Result = ATable;
    for (size_t I = 0; I < Result.size(); ++I) {
        // A non-finite estimate leaves the cell's old value; every other field of each record is
        // kept from ATable.
        if (!std::isfinite(ASurface.Z[I]))
            continue;
        // 86.5 rounds to 86 under the default half-to-even mode, and anything past the limits is
        // cut to kCellMin or kCellMax.
        const double Rounded = std::clamp(std::nearbyint(ASurface.Z[I]), double(kCellMin), double(kCellMax));
        Result[I].DTConf = int32_t(Rounded);
    }
    return Result;
}
