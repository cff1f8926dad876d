/*
 * Holds the widget-free geometry behind the surface view. A TSurfaceProjection is built once per
 * view from its angles, magnification and size, and then maps box coordinates to screen points and
 * depths. QuadPaintOrder sorts mesh quads by depth through that projection. The rest are a colour
 * ramp, a tick-step chooser and the clamping of magnification for wheel and key zoom.
 */
#include "SurfaceGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// At magnification 1 the box in its starting view about fills the widget.
constexpr double kFitWidth = 4.0;
constexpr double kFitHeight = 2.6;
// Angle delta of one wheel notch; smaller deltas from fine-grained wheels give fractional powers
// of kZoomPerNotch.
constexpr double kNotch = 120;
constexpr double kZoomPerNotch = 1.1;

double Radians(double ADegrees) {
    return ADegrees * std::numbers::pi / 180;
}

int Blend(int AFrom, int ATo, double AShare) {
    // Rounds to nearest with ties to even under the default rounding mode, so a share of 0.5 from
    // 0 to 255 gives 128.
    return int(std::nearbyint(AFrom + (ATo - AFrom) * AShare));
}
} // namespace

// Example: a 640 x 420 widget gives min(160, 161.5) = 160 pixels per unit at magnification 1, and
// 128 at the start value 0.8.
TSurfaceProjection::TSurfaceProjection(const TSurfaceView& AView)
    : FCosX(std::cos(Radians(AView.AngleX))), FSinX(std::sin(Radians(AView.AngleX))),
      FCosZ(std::cos(Radians(AView.AngleZ))), FSinZ(std::sin(Radians(AView.AngleZ))),
      FScale(AView.Magnification *
             std::min(AView.Size.width() / kFitWidth, AView.Size.height() / kFitHeight)),
      FCentre(AView.Size.width() / 2, AView.Size.height() / 2) {}

TProjected TSurfaceProjection::Project(double AU, double AV, double AW) const {
    const double X = (AU - 0.5) * kBoxScaleX;
    const double Y = (AV - 0.5) * kBoxScaleY;
    const double Z = (AW - 0.5) * kBoxScaleZ;
    // Turn about the vertical axis, then tilt about the screen's horizontal axis.
    const double Xt = X * FCosZ - Y * FSinZ;
    const double Yt = X * FSinZ + Y * FCosZ;
    const double Up = Yt * FCosX + Z * FSinX;
    const double Depth = -Yt * FSinX + Z * FCosX;
    // Screen y grows downward, so the height is subtracted from the centre.
    return {QPointF(FCentre.x() + FScale * Xt, FCentre.y() - FScale * Up), Depth};
}

double TSurfaceProjection::NormalDepth(int AAxis, int ASign) const {
    switch (AAxis) {
    case 0:
        // Each case is Project's depth formula applied to a unit normal: for X, Yt = sin Z and Z =
        // 0, giving -sin Z sin X.
        return -ASign * FSinZ * FSinX;
    case 1:
        return -ASign * FCosZ * FSinX;
    default:
        return ASign * FCosX;
    }
}

QColor SurfaceColour(double AValue) {
    const double V = std::clamp(AValue, 0.0, 200.0);
    if (V <= 100)
        return QColor(Blend(0, 255, V / 100), 255, 0);
    return QColor(255, Blend(255, 0, (V - 100) / 100), 0);
}

std::vector<int> QuadPaintOrder(const TSurfaceProjection& AProjection, const std::vector<double>& AHeights,
                                int ACols, int ARows) {
    std::vector<std::pair<double, int>> Quads;
    Quads.reserve(size_t(std::max(0, (ACols - 1) * (ARows - 1))));
    // With fewer than two columns or rows there are no quads, and the loops below never run.
    const double Du = ACols > 1 ? 1.0 / (ACols - 1) : 0;
    const double Dv = ARows > 1 ? 1.0 / (ARows - 1) : 0;
    for (int C = 0; C + 1 < ACols; ++C)
        for (int R = 0; R + 1 < ARows; ++R) {
            auto H = [&](int ACol, int ARow) { return AHeights[size_t(ACol * ARows + ARow)]; };
            const double W = (H(C, R) + H(C + 1, R) + H(C, R + 1) + H(C + 1, R + 1)) / 4;
            const double Depth = AProjection.Project((C + 0.5) * Du, (R + 0.5) * Dv, W).Depth;
            Quads.emplace_back(Depth, C * ARows + R);
        }
    // Depth grows towards the viewer, so ascending order paints farthest first; the stable sort
    // keeps equal depths in index order.
    std::stable_sort(Quads.begin(), Quads.end(),
                     [](const auto& A, const auto& B) { return A.first < B.first; });
    std::vector<int> Order;
    Order.reserve(Quads.size());
    for (const auto& Q : Quads)
        Order.push_back(Q.second);
    return Order;
}

double TickStep(double ASpan, double APixels, double AMinPixels, int ADecimals) {
    // A zero, negative or NaN span or pixel length returns the span itself if positive, otherwise
    // 1.
    if (!(ASpan > 0) || !(APixels > 0))
        return ASpan > 0 ? ASpan : 1;
    const double Resolution = std::pow(10.0, -std::clamp(ADecimals, 0, 15));
    // Example: 1600 units over 400 pixels at 20 pixels minimum wants 80 per tick; 10, 20 and 50
    // fall short, so 100 is returned.
    const double Wanted = std::max(ASpan * std::max(AMinPixels, 1.0) / APixels, Resolution);
    double Power = std::pow(10.0, std::floor(std::log10(Wanted)));
    for (;;) {
        for (double Mantissa : {1.0, 2.0, 5.0})
            if (Mantissa * Power >= Wanted * (1 - 1e-9))
                return Mantissa * Power;
        Power *= 10;
    }
}

double ClampMagnification(double AValue) {
    if (!std::isfinite(AValue))
        return kMagnificationStart;
    return std::clamp(AValue, kMagnificationMin, kMagnificationMax);
}

double WheelMagnification(double ACurrent, int AAngleDelta) {
    // A delta of +120 multiplies by 1.1 and -120 divides by 1.1; a non-finite product falls back
    // to the start value.
    return ClampMagnification(ACurrent * std::pow(kZoomPerNotch, AAngleDelta / kNotch));
}
