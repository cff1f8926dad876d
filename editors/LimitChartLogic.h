// The rules of the curve chart editor that need no widget: hit test, drag and key moves,
// label texts, mark placement and the operating point of each curve. The chart frame calls
// these; tests call them directly.
#pragma once

#include "CurrentParams.h"
#include "LimitCurve.h"

#include <QMargins>
#include <QPointF>
#include <QString>

#include <array>
#include <cstdint>

// The vertical axis of every curve: output in percent of the input.
constexpr int kCurveYMin = 0;
constexpr int kCurveYMax = 200;
constexpr int kCurveXMin = 0;

// Pixel positions of the seven points, in point order.
using TCurvePixels = std::array<QPointF, kCurvePointCount>;

struct TCurveHitGeometry {
    double SymbolHalf = 4;    // the point symbols are 8 x 8
    double LineTolerance = 3; // the line is 5 wide
};

// The point under AMouse: the point whose symbol holds it (the nearest one when symbols
// overlap) or, on the line between two points, the first point of that segment; -1 for none.
int CurveHitTest(const TCurvePixels& APixels, QPointF AMouse, const TCurveHitGeometry& AGeometry = {});

// The hand cursor shows over point AHit while the mouse's axis position lies within 200 X units
// and 40 Y units of it (bounds included).
bool CurveHandCursor(const TCurvePoints& APoints, int AHit, double AX, double AY);

// Point AIndex dragged to the axis position (AX, AY), both rounded half to even. Y is kept within
// 0..200; X changes only on an inner point and only to a value inside the axis range that keeps
// one unit from both neighbours, otherwise it keeps its value.
TCurvePoint CurveDragPoint(const TCurvePoints& APoints, int AIndex, double AX, double AY, int AXMax);

enum class TCurveKey { Left, Right, Up, Down };

struct TCurveKeyResult {
    int PointIndex = 0;
    TCurvePoint Point;    // the point at PointIndex after the key
    bool Changed = false; // Point differs from what it was
};

// An arrow key on the selected point AIndex. With Ctrl alone Left and Right select the
// previous / next point (wrapping round), Up and Down do nothing; otherwise the arrows move
// the point one unit within the rules of the editor.
TCurveKeyResult CurveKeyMove(const TCurvePoints& APoints, int AIndex, TCurveKey AKey, bool ACtrlAlone,
                             int AXMax);

// Ctrl and nothing else: no Shift, no Alt, no mouse button (the keypad flag of arrow keys on
// some systems does not count).
bool CtrlAlone(Qt::KeyboardModifiers AModifiers, Qt::MouseButtons AButtons);

// Texts of the point marks: X in the form of the axis labels, Y as an integer.
QString CurveXMarkText(const TLimitCurve& ACurve, int32_t AX);
QString CurveYMarkText(int32_t AY);

// Spacing of the horizontal labels: 10 units, 4 on the engine-speed curve (labels upright
// there, reading downwards).
double CurveXTickStep(const TLimitCurve& ACurve);
double CurveXLabelRotation(const TLimitCurve& ACurve);

// Where a mark sits relative to its point, in pixels, as the padding of a text box whose
// bottom centre is the point: the X mark above the point (after its arrow), the Y mark beside.
constexpr int kMarkArrowLength = 8;
QMargins CurveXMarkPadding();
QMargins CurveYMarkPadding();

// Title of the horizontal axis: "Вход, В", "Желтый, %" or "Обороты".
QString CurveXTitle(TCurveKind AKind);
QString CurveYTitle();

// The device's operating point on curve AKind, in the curve's units.
TCurvePoint CurrentPointOf(TCurveKind AKind, const TMarkerRecord& AMarker);
