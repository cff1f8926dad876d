/*
 * Helpers for the curve chart that hold no state of their own: hit testing in pixels, the moved
 * point for a drag or an arrow key, the cursor rule, and the texts and tick layout taken from the
 * curve. TfrLimitChart feeds them the stored points and the mouse position, converted to pixels or
 * to axis values. All limits are checked in 64 bits, so loaded 32-bit points of any value cannot
 * overflow.
 */
#include "LimitChartLogic.h"

#include <QCoreApplication>
#include <QLineF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Indexed by TCurveKind; QT_TRANSLATE_NOOP only marks the texts, and CurveXTitle translates them
// when used.
constexpr const char* kXTitles[kCurveCount] = {
    QT_TRANSLATE_NOOP("TfrLimitChart", "Вход, В"),
    QT_TRANSLATE_NOOP("TfrLimitChart", "Желтый, %"),
    QT_TRANSLATE_NOOP("TfrLimitChart", "Обороты"),
};

// Distance from AP to the segment AA..AB.
double SegmentDistance(QPointF AP, QPointF AA, QPointF AB) {
    const QPointF D = AB - AA;
    const double Length2 = QPointF::dotProduct(D, D);
    // A segment of zero length gives T = 0, the distance to AA.
    double T = Length2 > 0 ? QPointF::dotProduct(AP - AA, D) / Length2 : 0;
    T = std::clamp(T, 0.0, 1.0);
    // The projection is clamped to the segment, so beyond an end the distance is measured to that
    // end.
    return QLineF(AP, AA + T * D).length();
}

// Round half to even into 64 bits; the pixel-to-value mapping is finite for any plot size, and
// the clamp keeps the cast defined whatever it returns.
int64_t RoundAxis(double AValue) {
    if (std::isnan(AValue))
        return 0;
    constexpr double Limit = double(std::numeric_limits<int32_t>::max()) * 4;
    // In the default rounding mode nearbyint rounds half to even: 2.5 gives 2 and 3.5 gives 4.
    return int64_t(std::nearbyint(std::clamp(AValue, -Limit, Limit)));
}

} // namespace

// There are two passes: first the symbols whose square of half-size SymbolHalf holds the mouse,
// nearest by squared distance. Only when none matches are the segments tried within LineTolerance.
int CurveHitTest(const TCurvePixels& APixels, QPointF AMouse, const TCurveHitGeometry& AGeometry) {
    int Found = -1;
    double Best = std::numeric_limits<double>::max();
    for (int I = 0; I < kCurvePointCount; ++I) {
        const QPointF D = AMouse - APixels[I];
        if (std::abs(D.x()) > AGeometry.SymbolHalf || std::abs(D.y()) > AGeometry.SymbolHalf)
            continue;
        const double Distance = QPointF::dotProduct(D, D);
        // The strict comparison keeps the lower index on ties.
        if (Distance < Best) {
            Best = Distance;
            Found = I;
        }
    }
    if (Found >= 0)
        return Found;
    for (int I = 0; I + 1 < kCurvePointCount; ++I) {
        const double Distance = SegmentDistance(AMouse, APixels[I], APixels[I + 1]);
        // Best is still at its maximum here, since the first pass found nothing, so plain
        // distances start fresh.
        if (Distance <= AGeometry.LineTolerance && Distance < Best) {
            Best = Distance;
            Found = I;
        }
    }
    return Found;
}

bool CurveHandCursor(const TCurvePoints& APoints, int AHit, double AX, double AY) {
    if (AHit < 0 || AHit >= kCurvePointCount)
        return false;
    // The hit point must also lie within 200 X units and 40 Y units of the mouse position in axis
    // values.
    return std::abs(AX - double(APoints[AHit].X)) <= 200 && std::abs(AY - double(APoints[AHit].Y)) <= 40;
}

TCurvePoint CurveDragPoint(const TCurvePoints& APoints, int AIndex, double AX, double AY, int AXMax) {
    TCurvePoint Point = APoints[AIndex];
    Point.Y = int32_t(std::clamp<int64_t>(RoundAxis(AY), kCurveYMin, kCurveYMax));
    // The X of the first and last points never changes.
    if (AIndex > 0 && AIndex < kCurvePointCount - 1) {
        const int64_t X = std::clamp<int64_t>(RoundAxis(AX), kCurveXMin, AXMax);
        // An X that would come within 1 of a neighbour is dropped, not clamped: with neighbours at
        // 10 and 20, a drag to X 25 keeps the old X.
        if (int64_t(APoints[AIndex - 1].X) + 1 <= X && X <= int64_t(APoints[AIndex + 1].X) - 1)
            Point.X = int32_t(X);
    }
    return Point;
}

TCurveKeyResult CurveKeyMove(const TCurvePoints& APoints, int AIndex, TCurveKey AKey, bool ACtrlAlone,
                             int AXMax) {
    TCurveKeyResult Result;
    Result.PointIndex = AIndex;
    // Ctrl alone changes only the selection, wrapping at both ends, and returns the point
    // untouched.
    if (ACtrlAlone) {
        if (AKey == TCurveKey::Left)
            Result.PointIndex = AIndex == 0 ? kCurvePointCount - 1 : AIndex - 1;
        else if (AKey == TCurveKey::Right)
            Result.PointIndex = AIndex == kCurvePointCount - 1 ? 0 : AIndex + 1;
        Result.Point = APoints[Result.PointIndex];
        return Result;
    }
    // Loaded points may hold any 32-bit value: every comparison is made in 64 bits.
    const int64_t X = APoints[AIndex].X;
    const int64_t Y = APoints[AIndex].Y;
    const bool Inner = AIndex > 0 && AIndex < kCurvePointCount - 1;
    TCurvePoint Point = APoints[AIndex];
    switch (AKey) {
    case TCurveKey::Left:
        // Only inner points move left, and only while above kCurveXMin and more than 1 past the
        // left neighbour.
        if (Inner && X > kCurveXMin && X > int64_t(APoints[AIndex - 1].X) + 1)
            Point.X -= 1;
        break;
    case TCurveKey::Right:
        if (Inner && X < AXMax && X < int64_t(APoints[AIndex + 1].X) - 1)
            Point.X += 1;
        break;
    case TCurveKey::Up:
        if (Y < kCurveYMax)
            Point.Y += 1;
        break;
    case TCurveKey::Down:
        if (Y > kCurveYMin)
            Point.Y -= 1;
        break;
    }
    Result.Point = Point;
    // At a limit the point is unchanged, and Changed is false, so no edit is made.
    Result.Changed = Point != APoints[AIndex];
    return Result;
}

bool CtrlAlone(Qt::KeyboardModifiers AModifiers, Qt::MouseButtons AButtons) {
    // The keypad modifier is ignored, so arrows on the keypad count the same.
    return (AModifiers & ~Qt::KeypadModifier) == Qt::ControlModifier && AButtons == Qt::NoButton;
}

QString CurveXMarkText(const TLimitCurve& ACurve, int32_t AX) {
    return ACurve.XText(double(AX));
}

QString CurveYMarkText(int32_t AY) {
    return QString::number(AY);
}

double CurveXTickStep(const TLimitCurve& ACurve) {
    // A curve with XMax 128 gets a tick every 4 units, 32 intervals, with labels turned by 90
    // degrees in CurveXLabelRotation.
    return ACurve.XMax() == 128 ? 4 : 10;
}

double CurveXLabelRotation(const TLimitCurve& ACurve) {
    return ACurve.XMax() == 128 ? 90 : 0;
}

QMargins CurveXMarkPadding() {
    // The bottom padding lifts the text by the arrow's length; the left padding shifts it right.
    return QMargins(21, 0, 0, kMarkArrowLength);
}

QMargins CurveYMarkPadding() {
    // 14 pixels lower than the X mark: beside the point rather than above it.
    return QMargins(58, 0, 0, kMarkArrowLength - 14);
}

QString CurveXTitle(TCurveKind AKind) {
    // AKind is used as an index and must lie in 0..kCurveCount-1.
    return QCoreApplication::translate("TfrLimitChart", kXTitles[AKind]);
}

QString CurveYTitle() {
    return QCoreApplication::translate("TfrLimitChart", "Выход, % от входа");
}

TCurvePoint CurrentPointOf(TCurveKind AKind, const TMarkerRecord& AMarker) {
    switch (AKind) {
    case ck1D:
        return {AMarker.InputSteps, AMarker.OutputPercent};
    case ck2DYelow:
        return {AMarker.YellowPercent, AMarker.OutputPercent};
    default:
        // Any kind other than ck1D and ck2DYelow takes its X from the speed.
        return {SpeedCurveX(AMarker.Speed), AMarker.OutputPercent};
    }
}
