/*
 * Holds a seven-point curve and turns it into two encodings of the configuration image: a byte
 * raster with one value per X, from linear interpolation between neighbouring points, and the
 * points themselves as little-endian 16-bit words. Point sets from outside pass through SetMas,
 * which repairs the X order. Raster repairs its own copy, so it never depends on the stored order.
 * Every change to the points emits Changed.
 */
#include "LimitCurve.h"

#include <QCoreApplication>
#include <QLocale>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace {

constexpr TCurvePoints kDefault100 = {
    {{0, 100}, {16, 100}, {34, 100}, {50, 100}, {66, 100}, {84, 100}, {100, 100}}};
constexpr TCurvePoints kDefault128 = {
    {{0, 100}, {16, 100}, {32, 100}, {64, 100}, {80, 100}, {96, 100}, {128, 100}}};

constexpr const char* kPageCaptions[kCurveCount] = {
    QT_TRANSLATE_NOOP("TLimitCurve", "Загружаемый график 1D"),
    QT_TRANSLATE_NOOP("TLimitCurve", "Загружаемый график 2D Желтый"),
    QT_TRANSLATE_NOOP("TLimitCurve", "Загружаемый график 2D Обороты"),
};

// The sum is taken in 64 bits so a position near INT_MAX cannot overflow into a false fit.
bool Fits(size_t ASize, int APosition, int ALength) {
    return APosition >= 0 && int64_t(APosition) + ALength <= int64_t(ASize);
}

// Value of the segment (Xa, Ya)..(Xb, Yb) at X, truncated toward zero; only its low byte is
// stored, so the wide type just keeps extreme Y from overflowing.
int64_t SegmentValue(int AX, const TCurvePoint& AA, const TCurvePoint& AB) {
    // Points (16, 100) and (34, 50) at X = 25 give 9/18 * -50 + 100 = 75. The caller keeps only
    // the low byte, so 300 is stored as 44.
    const double Value =
        double(AX - AA.X) / double(AB.X - AA.X) * (double(AB.Y) - double(AA.Y)) + double(AA.Y);
    return int64_t(std::trunc(Value));
}

} // namespace

bool CurvePointsValid(const TCurvePoints& APoints, int AXMax) {
    // Needs the ends at exactly 0 and AXMax and every X strictly above the previous one. Equal X
    // values are rejected because they would make a segment of zero width.
    if (APoints.front().X != 0 || APoints.back().X != AXMax)
        return false;
    for (int I = 1; I < kCurvePointCount; ++I)
        if (APoints[I].X <= APoints[I - 1].X)
            return false;
    return true;
}

bool RepairCurvePoints(TCurvePoints& APoints, int AXMax) {
    if (CurvePointsValid(APoints, AXMax))
        return false;
    const int Last = kCurvePointCount - 1;
    APoints.front().X = 0;
    APoints.back().X = AXMax;
    for (int I = 1; I < Last; ++I) {
        // Room for the points still to come keeps every later step possible.
        const int Low = APoints[I - 1].X + 1;
        const int High = AXMax - (Last - I);
        APoints[I].X = std::clamp(APoints[I].X, Low, High);
    }
    return true;
}

// The engine-speed kind gets 128. The other two get 100, so FXMax is never anything else.
TLimitCurve::TLimitCurve(TCurveKind AKind, QObject* AParent)
    : QObject(AParent), FKind(AKind), FXMax(AKind == ck2DRound ? 128 : 100) {}

bool TLimitCurve::SetMas(const TCurvePoints& APoints) {
    FMas = APoints;
    // The repair works on the stored copy. Changed is emitted whether or not anything moved.
    const bool Repaired = RepairCurvePoints(FMas, FXMax);
    Q_EMIT Changed();
    return Repaired;
}

void TLimitCurve::SetPoint(int AIndex, const TCurvePoint& APoint) {
    if (AIndex < 0 || AIndex >= kCurvePointCount)
        return;
    FMas[AIndex] = APoint;
    Q_EMIT Changed();
}

void TLimitCurve::Init() {
    if (FXMax == 128)
        FMas = kDefault128;
    else if (FXMax == 100)
        FMas = kDefault100;
    for (TCurvePoint& Point : FMas)
        Point.Y = 100;
    Q_EMIT Changed();
}

std::vector<uint8_t> TLimitCurve::Raster() const {
    // The editor keeps the order; a copy in order guards against points set any other way.
    TCurvePoints Points = FMas;
    RepairCurvePoints(Points, FXMax);

    // XMax + 1 values, one for each X from 0 through XMax inclusive.
    std::vector<uint8_t> Values(size_t(FXMax) + 1);
    int K = 0;
    for (int X = 0; X <= FXMax; ++X) {
        // One step of K per X is enough because repaired X values rise by at least 1. At a point's
        // own X the left segment still applies, which gives the same value. K stops at 5, so the
        // last segment reaches XMax.
        if (X > Points[K + 1].X && K < kCurvePointCount - 2)
            ++K;
        Values[X] = uint8_t(SegmentValue(X, Points[K], Points[K + 1]) & 0xFF);
    }
    return Values;
}

int TLimitCurve::WriteLimits(std::span<uint8_t> ABuffer, int APosition) const {
    // The length is checked before anything is written, so a failure leaves the buffer untouched.
    if (!Fits(ABuffer.size(), APosition, FXMax + 1))
        return -1;
    const std::vector<uint8_t> Values = Raster();
    std::copy(Values.begin(), Values.end(), ABuffer.begin() + APosition);
    return APosition + FXMax + 1;
}

int TLimitCurve::WritePoints(std::span<uint8_t> ABuffer, int APosition) const {
    if (!Fits(ABuffer.size(), APosition, kPointsSize))
        return -1;
    uint8_t* Out = ABuffer.data() + APosition;
    for (const TCurvePoint& Point : FMas) {
        // Four bytes per point, 28 in all. X and Y are cut to their low 16 bits.
        qToLittleEndian<uint16_t>(uint16_t(Point.X), Out);
        qToLittleEndian<uint16_t>(uint16_t(Point.Y), Out + 2);
        Out += 4;
    }
    return APosition + kPointsSize;
}

int TLimitCurve::ReadLimits(std::span<const uint8_t> ABuffer, int APosition) const {
    if (!Fits(ABuffer.size(), APosition, FXMax + 1))
        return -1;
    // Only checks the length and steps past the raster.
    return APosition + FXMax + 1;
}

int TLimitCurve::ReadPoints(std::span<const uint8_t> ABuffer, int APosition, bool* ARepaired) {
    if (!Fits(ABuffer.size(), APosition, kPointsSize))
        return -1;
    TCurvePoints Points;
    const uint8_t* In = ABuffer.data() + APosition;
    for (TCurvePoint& Point : Points) {
        // Values arrive as 0..65535. An X beyond the axis is then pulled back by the repair inside
        // SetMas.
        Point.X = qFromLittleEndian<uint16_t>(In);
        Point.Y = qFromLittleEndian<uint16_t>(In + 2);
        In += 4;
    }
    const bool Repaired = SetMas(Points);
    if (ARepaired)
        *ARepaired = Repaired;
    return APosition + kPointsSize;
}

QString TLimitCurve::XText(double AValue) const {
    if (IsVoltage())
        return QLocale().toString(AValue / 20, 'f', 2);
    if (FXMax == 128)
        return QString::number(qint64(std::nearbyint(AValue * 50 + 600)));
    // A whole number is written out in full: a loaded X may be far beyond the axis.
    if (AValue == std::trunc(AValue) && std::abs(AValue) < 1e15)
        return QString::number(qint64(AValue));
    return QLocale().toString(AValue);
}

QString TLimitCurve::PageCaption() const {
    // FKind indexes the three captions, which are translated at each call.
    return QCoreApplication::translate("TLimitCurve", kPageCaptions[FKind]);
}
