// One characteristic curve of seven points (output % against one variable) as data: its
// points, its raster and point encodings for the configuration image, and its defaults.
#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

struct TCurvePoint {
    int32_t X = 0;
    int32_t Y = 0;

    bool operator==(const TCurvePoint&) const = default;
};

constexpr int kCurvePointCount = 7;
using TCurvePoints = std::array<TCurvePoint, kCurvePointCount>;

// The three curves, in the order of their pages and of the file blocks.
enum TCurveKind { ck1D = 0, ck2DYelow = 1, ck2DRound = 2 };
constexpr int kCurveCount = 3;

// Order every raster relies on: X of point 0 is 0, X of point 6 is AXMax, X strictly increases.
bool CurvePointsValid(const TCurvePoints& APoints, int AXMax);
// Brings points that break that order back into it with the fewest moves: the end points go
// to 0 and AXMax, every inner X is pulled into the room its neighbours leave. Points that keep
// the order are not touched. Y is never changed. Returns true when something moved.
bool RepairCurvePoints(TCurvePoints& APoints, int AXMax);

class TLimitCurve : public QObject {
    Q_OBJECT
public:
    // Bytes of the seven points in the image: X and Y as 16-bit words each.
    static constexpr int kPointsSize = kCurvePointCount * 4;

    explicit TLimitCurve(TCurveKind AKind, QObject* AParent = nullptr);

    TCurveKind Kind() const { return FKind; }
    // The maximum of the horizontal axis: 100, or 128 on the engine-speed curve.
    int XMax() const { return FXMax; }
    // The 1D curve counts X in steps of 0.05 V.
    bool IsVoltage() const { return FKind == ck1D; }
    const TCurvePoints& Mas() const { return FMas; }

    // Points from the device or a file. Points that break the order are repaired before they
    // are kept; returns true in that case.
    bool SetMas(const TCurvePoints& APoints);
    // A point moved by the editor, which keeps the order itself.
    void SetPoint(int AIndex, const TCurvePoint& APoint);

    // The default points: Y 100 everywhere, X 0,16,34,50,66,84,100 (XMax 100) or
    // 0,16,32,64,80,96,128 (XMax 128).
    void Init();

    // Encodings at APosition of the image; each returns the position after what it covers, or
    // -1 (touching nothing) when ABuffer is too short for it.
    int WriteLimits(std::span<uint8_t> ABuffer, int APosition) const;
    int WritePoints(std::span<uint8_t> ABuffer, int APosition) const;
    // The raster is not decoded: a curve comes back from its points alone.
    int ReadLimits(std::span<const uint8_t> ABuffer, int APosition) const;
    // Each word zero-extended; *ARepaired tells whether the points had to be repaired.
    int ReadPoints(std::span<const uint8_t> ABuffer, int APosition, bool* ARepaired = nullptr);

    // The raster value at every X = 0..XMax.
    std::vector<uint8_t> Raster() const;

    // An X value as the axis and the point marks show it: volts with two decimals in the
    // user's locale (1D), rpm (engine speed), or the plain number.
    QString XText(double AValue) const;
    // The page that shows this curve, e.g. "Загружаемый график 1D".
    QString PageCaption() const;

Q_SIGNALS:
    // The points were replaced or moved: the chart redraws.
    void Changed();

private:
    TCurveKind FKind;
    int FXMax;
    TCurvePoints FMas{};
};
