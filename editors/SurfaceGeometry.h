// Geometry and colours of the 3D surface view, free of widgets so that tests call them
// directly: the projection of the bounding box, the painting order of the mesh, the colour
// scale and the tick steps.
#pragma once

#include <QColor>
#include <QPointF>
#include <QSizeF>

#include <array>
#include <vector>

// Proportions of the bounding box along X (engine speed), Y (yellow rows) and Z (height).
constexpr double kBoxScaleX = 3;
constexpr double kBoxScaleY = 2;
constexpr double kBoxScaleZ = 1;
constexpr double kMagnificationMin = 0.01;
constexpr double kMagnificationMax = 1.9;
constexpr double kMagnificationStart = 0.8;

struct TSurfaceView {
    double AngleX = 60; // degrees of tilt: 0 looks straight down, 90 from the side
    double AngleZ = 15; // degrees of turn about the vertical axis
    double Magnification = kMagnificationStart;
    QSizeF Size;
};

struct TProjected {
    QPointF Point;
    double Depth = 0; // grows towards the viewer
};

// Orthographic projection of box coordinates u, v, w (each 0..1 along X, Y, Z) onto the
// widget; the box's centre lands on the widget's centre.
class TSurfaceProjection {
public:
    explicit TSurfaceProjection(const TSurfaceView& AView);

    TProjected Project(double AU, double AV, double AW) const;
    // Depth of an outward face normal (+1 or -1 along one axis; AAxis 0, 1, 2 for X, Y, Z):
    // negative for the faces turned away from the viewer, which are painted as walls.
    double NormalDepth(int AAxis, int ASign) const;
    double PixelsPerUnit() const { return FScale; }

private:
    double FCosX = 0, FSinX = 0, FCosZ = 0, FSinZ = 0;
    double FScale = 1;
    QPointF FCentre;
};

// Lime at 0, yellow at 100, red at 200, linear between; values outside are held at the ends.
QColor SurfaceColour(double AValue);

// Indices (column-major, column * ARows + row) of the mesh quads between the ACols x ARows
// grid points, farthest first; AHeights holds each point's w (0..1) at the same indices.
std::vector<int> QuadPaintOrder(const TSurfaceProjection& AProjection, const std::vector<double>& AHeights,
                                int ACols, int ARows);

// The smallest step of 1, 2 or 5 times a power of ten whose ticks lie at least AMinPixels
// apart on an axis APixels long showing ASpan units, and no finer than ADecimals decimal places
// can tell apart (neighbouring labels would read the same).
double TickStep(double ASpan, double APixels, double AMinPixels, int ADecimals = 15);

// The magnification after a wheel turn of AAngleDelta eighths of a degree (120 = one notch,
// 10 % per notch), kept within 0.01..1.9.
double WheelMagnification(double ACurrent, int AAngleDelta);
double ClampMagnification(double AValue);
