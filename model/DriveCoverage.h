// Where a drive spent its time on the characteristic: for each cell of the 3D table the
// seconds the operating point stood there and the mean output / input ratio it met there, and
// for each curve the seconds at each X unit.
//
// It reads the recorder's own samples and keeps only the sums, so a long drive is never held
// twice; a recording that grows is taken up from where the last update stopped.
#pragma once

#include "CurrentParams.h"
#include "GridGeometry.h"
#include "LimitCurve.h"
#include "StatRecording.h"
#include "TableValues.h"

#include <QString>
#include <array>
#include <vector>

// A sample stands for the time until the next one, but never more than this: a pause of the
// recorder or a lost device adds nothing beyond it.
constexpr double kCoverageMaxStepSeconds = 1.0;

// The operating point of a recorded sample as the live view would have placed it: input in
// 0.05 V steps, yellow %, engine speed rounded to whole rpm, and the output as a percentage
// of the input (the device's own output level is not recorded; 0 without input).
TMarkerRecord RecordedMarker(const TStatSample& ASample);
// Output / input in percent of a sample; negative when there is no input to divide by (below
// half a converter step) or the quotient is not finite or beyond 10^6 %.
double RecordedRatio(const TStatSample& ASample);
// The table cell of a sample under the engine-speed scale AAxisType (the live marker's rule).
TTablePoint RecordedCell(const TStatSample& ASample, int AAxisType);
// X of a sample on curve AKind, limited to the curve's axis.
int RecordedCurveX(const TStatSample& ASample, TCurveKind AKind);

struct TCoverageCell {
    double Seconds = 0;
    // Ratio sums over the seconds that had an input voltage to divide by.
    double RatioSeconds = 0;
    double RatioSum = 0;

    bool Visited() const { return Seconds > 0; }
    bool HasRatio() const { return RatioSeconds > 0; }
    double MeanRatio() const { return HasRatio() ? RatioSum / RatioSeconds : 0; }
};

using TCoverageGrid = std::array<TCoverageCell, kTableCells>; // indexed as the table (CellIndex)

class TDriveCoverage {
public:
    // Starts over on the samples under scale AAxisType.
    void Compute(const std::vector<TStatSample>& ASamples, int AAxisType);
    // Takes up the samples appended since the last update; starts over when the scale
    // changed or the samples are fewer than already counted (a new recording). A recording
    // replaced by another of at least the same length must be passed to Compute instead.
    void Update(const std::vector<TStatSample>& ASamples, int AAxisType);
    void Clear();

    int AxisType() const { return FAxisType; }
    const TCoverageGrid& Grid() const { return FGrid; }
    const TCoverageCell& Cell(int ACol, int ARow) const { return FGrid[size_t(CellIndex(ACol, ARow))]; }
    double MaxCellSeconds() const { return FMaxCellSeconds; }
    double TotalSeconds() const { return FTotalSeconds; }
    // Seconds at each X unit of curve AKind (0..100, or 0..128 for the engine-speed curve).
    const std::vector<double>& CurveSeconds(TCurveKind AKind) const { return FCurve[size_t(AKind)]; }
    double MaxCurveSeconds(TCurveKind AKind) const { return FMaxCurve[size_t(AKind)]; }
    // Samples whose time is counted (all but the last one).
    size_t CountedSamples() const { return FCounted; }

private:
    void Add(const TStatSample& ASample, double ASeconds);

    int FAxisType = 0;
    size_t FCounted = 0;
    TCoverageGrid FGrid{};
    double FMaxCellSeconds = 0;
    double FTotalSeconds = 0;
    std::array<std::vector<double>, kCurveCount> FCurve;
    std::array<double, kCurveCount> FMaxCurve{};
};

// The cells as 12 lines of 32 fields separated by ASeparator, row 0 first (the layout of a
// table export): seconds with one decimal ("0.0" where never visited), or with ARatio the mean
// ratio in % with one decimal (an empty field where no ratio was met). The decimal is a point
// with ',' and a tab, a comma with ';', whatever the locale.
QString CoverageCsv(const TDriveCoverage& ACoverage, bool ARatio, QChar ASeparator = QLatin1Char(','));

// ---- how the editors draw it

// The seconds of a cell as a small figure: one decimal below 10 s (the locale's separator),
// whole seconds up to 9999, then thousands with "k" ("12k").
QString CoverageFigure(double ASeconds);
// Length in pixels of the bar of a cell with ASeconds out of AMaxSeconds over AWidth pixels:
// the square root of the share, so that short visits still show; at least 1 for a visit.
int CoverageBarLength(double ASeconds, double AMaxSeconds, int AWidth);
