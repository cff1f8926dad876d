/*
 * Turns recorded samples into operating points and adds up how long the drive stood in each table
 * cell and at each X of each curve. RecordedMarker is the shared mapping, and the cell, curve and
 * ratio helpers all build on it. Compute clears the sums and then calls Update. Update adds only
 * the samples past FCounted, so it can be called again as a recording grows. Add spreads one
 * sample's seconds over the grid, every curve and the maxima. The remaining functions format the
 * sums for CSV export and for the editors' figures and bars.
 */
#include "DriveCoverage.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {
// Sample times are in days: a time difference times this gives seconds.
constexpr double kSecondsPerDay = 86400;

int CurveXMax(TCurveKind AKind) {
    // The engine-speed curve has X 0..128, the others 0..100; Clear sizes each curve's bins as
    // this plus one.
    return AKind == ck2DRound ? 128 : 100;
}

// Non-finite values give 0, and the clamp keeps the int conversion in range. nearbyint uses the
// current rounding mode, so with the default mode 2.5 gives 2.
int Whole(double AValue) {
    if (!std::isfinite(AValue))
        return 0;
    return int(std::nearbyint(std::clamp(AValue, -1e9, 1e9)));
}
} // namespace

double RecordedRatio(const TStatSample& ASample) {
    // Below half a step of the device's input converter the input is 0 V: no ratio. A file may
    // hold any number; a ratio that is not finite or beyond any the device makes is none either.
    constexpr double kHalfInputStep = 0.5 / 102.4 * 20;
    constexpr double kLargestRatio = 1e6;
    const double in = ASample.Values[ssIn];
    const double out = ASample.Values[ssOut];
    // The negated comparisons also reject NaN. For example, in 5 and out 4 pass and give 80 %,
    // while out -1 or a NaN input gives -1.
    if (!(in >= kHalfInputStep) || !std::isfinite(in) || !(out >= 0))
        return -1;
    const double ratio = out / in * 100;
    return std::isfinite(ratio) && ratio <= kLargestRatio ? ratio : -1;
}

TMarkerRecord RecordedMarker(const TStatSample& ASample) {
    TMarkerRecord marker;
    marker.InputSteps = Whole(ASample.Values[ssIn]);
    marker.YellowPercent = Whole(ASample.Values[ssYellow]);
    marker.Speed = Whole(ASample.Values[ssRPM] * 70);
    const double ratio = RecordedRatio(ASample);
    // A sample without a ratio is placed at 0 % output, not at a negative value.
    marker.OutputPercent = ratio < 0 ? 0 : Whole(ratio);
    return marker;
}

TTablePoint RecordedCell(const TStatSample& ASample, int AAxisType) {
    const TMarkerRecord marker = RecordedMarker(ASample);
    return {TableColumn(marker.Speed, AAxisType), TableRow(marker.YellowPercent)};
}

namespace {
// Curve 1D takes the input steps, the yellow curve the yellow percent, and every other kind the
// speed through SpeedCurveX. The clamp keeps X a valid bin index for Add, so input steps of 150 on
// ck1D land in bin 100.
int CurveXOf(const TMarkerRecord& marker, TCurveKind AKind) {
    int x = 0;
    switch (AKind) {
    case ck1D:
        x = marker.InputSteps;
        break;
    case ck2DYelow:
        x = marker.YellowPercent;
        break;
    default:
        x = SpeedCurveX(marker.Speed);
        break;
    }
    return std::clamp(x, 0, CurveXMax(AKind));
}

// One decimal, halves to even.
QString Tenths(double AValue, QChar ADecimal) {
    QString text = QString::number(std::nearbyint(AValue * 10) / 10, 'f', 1);
    if (ADecimal != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), ADecimal);
    return text;
}
} // namespace

int RecordedCurveX(const TStatSample& ASample, TCurveKind AKind) {
    return CurveXOf(RecordedMarker(ASample), AKind);
}

void TDriveCoverage::Clear() {
    FCounted = 0;
    FGrid = {};
    FMaxCellSeconds = 0;
    FTotalSeconds = 0;
    for (int k = 0; k < kCurveCount; ++k)
        FCurve[size_t(k)].assign(size_t(CurveXMax(TCurveKind(k)) + 1), 0.0);
    FMaxCurve = {};
}

void TDriveCoverage::Compute(const std::vector<TStatSample>& ASamples, int AAxisType) {
    FAxisType = AAxisType;
    Clear();
    Update(ASamples, AAxisType);
}

void TDriveCoverage::Update(const std::vector<TStatSample>& ASamples, int AAxisType) {
    // Starts over on a scale change, on fewer samples than already counted, or when never cleared.
    // A same-length or longer replacement is not detected here.
    if (AAxisType != FAxisType || ASamples.size() < FCounted || FCurve[0].empty()) {
        FAxisType = AAxisType;
        Clear();
    }
    // Sample i is counted once sample i + 1 tells how long it lasted.
    for (size_t i = FCounted; i + 1 < ASamples.size(); ++i) {
        // For example, 5 samples with FCounted 0 add samples 0..3 and set FCounted to 4. A later
        // call with 7 samples adds samples 4 and 5 and sets FCounted to 6.
        const double step = (ASamples[i + 1].Time - ASamples[i].Time) * kSecondsPerDay;
        // A clock set back gives a negative step: that sample adds nothing.
        Add(ASamples[i], std::clamp(step, 0.0, kCoverageMaxStepSeconds));
    }
    // With a single sample nothing was counted, so FCounted stays where it was.
    if (ASamples.size() > FCounted + 1)
        FCounted = ASamples.size() - 1;
}

void TDriveCoverage::Add(const TStatSample& ASample, double ASeconds) {
    // Also drops NaN seconds, so sums and maxima never take a non-positive or undefined step.
    if (!(ASeconds > 0))
        return;
    const TMarkerRecord marker = RecordedMarker(ASample);
    const int col = TableColumn(marker.Speed, FAxisType);
    const int row = TableRow(marker.YellowPercent);
    TCoverageCell& target = FGrid[size_t(CellIndex(col, row))];
    target.Seconds += ASeconds;
    const double ratio = RecordedRatio(ASample);
    // The ratio is time-weighted: MeanRatio divides RatioSum by the seconds that had a ratio, not
    // by all seconds of the cell.
    if (ratio >= 0) {
        target.RatioSeconds += ASeconds;
        target.RatioSum += ratio * ASeconds;
    }
    FMaxCellSeconds = std::max(FMaxCellSeconds, target.Seconds);
    FTotalSeconds += ASeconds;
    for (int k = 0; k < kCurveCount; ++k) {
        double& bin = FCurve[size_t(k)][size_t(CurveXOf(marker, TCurveKind(k)))];
        bin += ASeconds;
        FMaxCurve[size_t(k)] = std::max(FMaxCurve[size_t(k)], bin);
    }
}

QString CoverageCsv(const TDriveCoverage& ACoverage, bool ARatio, QChar ASeparator) {
    // Only ';' gets a comma decimal; any other separator gets a point.
    const QChar decimal = ASeparator == QLatin1Char(';') ? QLatin1Char(',') : QLatin1Char('.');
    QString text;
    // Rows form the outer loop, so each output line is one table row, columns left to right.
    for (int row = 0; row < kTableRows; ++row) {
        QStringList fields;
        for (int col = 0; col < kTableCols; ++col) {
            const TCoverageCell& cell = ACoverage.Cell(col, row);
            if (ARatio)
                fields << (cell.HasRatio() ? Tenths(cell.MeanRatio(), decimal) : QString());
            else
                fields << Tenths(cell.Seconds, decimal);
        }
        text += fields.join(ASeparator) + QLatin1Char('\n');
    }
    return text;
}

QString CoverageFigure(double ASeconds) {
    // 9.95 is the first value that would round to "10.0", so from there whole seconds are shown.
    // Likewise 9999.5 would round to 10000, so it moves to "10k"; 12345 gives "12k".
    if (ASeconds < 9.95)
        return QLocale().toString(std::nearbyint(ASeconds * 10) / 10, 'f', 1);
    if (ASeconds < 9999.5)
        return QString::number(qint64(std::nearbyint(ASeconds)));
    return QString::number(qint64(std::nearbyint(ASeconds / 1000))) + QLatin1Char('k');
}

int CoverageBarLength(double ASeconds, double AMaxSeconds, int AWidth) {
    if (!(ASeconds > 0) || !(AMaxSeconds > 0) || AWidth <= 0)
        return 0;
    // For example, 25 s of 100 s over 40 px gives share 0.5 and 20 px. 0.01 s would round to 0 px
    // and is raised to 1 px.
    const double share = std::sqrt(std::min(1.0, ASeconds / AMaxSeconds));
    return std::clamp(int(std::nearbyint(share * AWidth)), 1, AWidth);
}
