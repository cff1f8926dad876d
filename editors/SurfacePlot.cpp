/*
 * Paints the surface grid as a coloured mesh inside a rotatable box, and turns mouse, wheel and
 * key input into view changes. Each paint builds one TSurfaceProjection from View() and uses it
 * for four steps in a fixed order: the box's back faces, the mesh in farthest-first quad order,
 * the front box edges, then three labelled axes. SetSurface keeps FHeights, the grid values scaled
 * to 0..1 of their range, in step with FGrid. Setters and input handlers only change FView or
 * FRpmHigh and schedule a repaint. ZoomTo, used by wheel and keys, emits the new magnification,
 * while SetMagnification does not.
 */
#include "SurfacePlot.h"

#include <QEvent>

#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kRpmLow = 600;
constexpr double kYellowLow = 100; // the yellow axis starts at 100 % (row 0) ...
constexpr double kYellowHigh = 1;  // ... and ends at 1 %
// Extra pixels between the tick labels and the axis caption.
constexpr double kLabelDistance = 40;
constexpr double kTickLength = 5;
constexpr double kTickLabelGap = 4;

struct TBoxPoint {
    double U = 0, V = 0, W = 0;
};

// One labelled edge of the box: where it runs, what values it spans and how it looks.
struct TAxis {
    TBoxPoint From;
    TBoxPoint To;
    double ValueFrom = 0;
    double ValueTo = 0;
    int Decimals = 0;
    QColor Colour;
    QString Caption;
    // Smallest pixel spacing between ticks; PaintAxis raises it when the labels need more room.
    double MinTickPixels = 10;
    QPointF Outward; // unit direction, on screen, from the edge to its labels
};

// One pixel wide whatever the transformation; also the raster engine's fast line path.
QPen ThinPen(QRgb AColour) {
    QPen Pen(QColor(AColour), 1);
    Pen.setCosmetic(true);
    return Pen;
}

double Length(QPointF APoint) {
    return std::hypot(APoint.x(), APoint.y());
}

QPointF Unit(QPointF APoint) {
    const double L = Length(APoint);
    // A zero-length vector, such as an edge seen end-on, gets a downward direction instead of a
    // division by zero.
    return L > 0 ? APoint / L : QPointF(0, 1);
}

QPointF At(const TSurfaceProjection& AProjection, const TBoxPoint& APoint) {
    return AProjection.Project(APoint.U, APoint.V, APoint.W).Point;
}

double DepthAt(const TSurfaceProjection& AProjection, const TBoxPoint& APoint) {
    return AProjection.Project(APoint.U, APoint.V, APoint.W).Depth;
}

TBoxPoint Lerp(const TBoxPoint& A, const TBoxPoint& B, double AShare) {
    return {A.U + (B.U - A.U) * AShare, A.V + (B.V - A.V) * AShare, A.W + (B.W - A.W) * AShare};
}

// The four corners of the box face across AAxis at ASide (0 or 1), in drawing order.
std::array<TBoxPoint, 4> FaceCorners(int AAxis, double ASide) {
    // The unit square walked around its rim, so consecutive corners share an edge and the polygon
    // never crosses itself.
    std::array<std::array<double, 2>, 4> Square{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
    std::array<TBoxPoint, 4> Corners;
    for (size_t I = 0; I < 4; ++I) {
        const double P = Square[I][0];
        const double Q = Square[I][1];
        Corners[I] = AAxis == 0   ? TBoxPoint{ASide, P, Q}
                     : AAxis == 1 ? TBoxPoint{P, ASide, Q}
                                  : TBoxPoint{P, Q, ASide};
    }
    return Corners;
}

void DrawCentredText(QPainter& APainter, QPointF ACentre, const QString& AText) {
    const QFontMetrics Metrics = APainter.fontMetrics();
    // The box is sized to the text and then shifted so that its centre lies on ACentre.
    const QRectF Box(0, 0, Metrics.horizontalAdvance(AText) + 2, Metrics.height());
    APainter.drawText(Box.translated(ACentre - Box.center()), Qt::AlignCenter, AText);
}

void PaintAxis(QPainter& APainter, const TSurfaceProjection& AProjection, const TAxis& AAxis) {
    const QPointF From = At(AProjection, AAxis.From);
    const QPointF To = At(AProjection, AAxis.To);
    const double Pixels = Length(To - From);
    const double Span = std::abs(AAxis.ValueTo - AAxis.ValueFrom);
    // An axis with no span, or an infinite or NaN span, draws nothing, and TickStep is never
    // called.
    if (Span <= 0 || !std::isfinite(Span))
        return;
    QLocale Locale;
    Locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const QFontMetrics Metrics = APainter.fontMetrics();
    const double Widest =
        std::max(Metrics.horizontalAdvance(Locale.toString(AAxis.ValueFrom, 'f', AAxis.Decimals)),
                 Metrics.horizontalAdvance(Locale.toString(AAxis.ValueTo, 'f', AAxis.Decimals)));
    // Neighbouring labels must not touch: what a label takes up along the axis as drawn.
    const QPointF Along = Unit(To - From);
    // The label box projected onto the axis direction, plus 6 pixels of gap: a horizontal axis
    // needs the label's width, a vertical one its height.
    const double LabelRoom = std::abs(Along.x()) * Widest + std::abs(Along.y()) * Metrics.height() + 6;
    const double Step = TickStep(Span, Pixels, std::max(AAxis.MinTickPixels, LabelRoom), AAxis.Decimals);
    const QPointF Middle = At(AProjection, Lerp(AAxis.From, AAxis.To, 0.5));
    const QPointF Outward = AAxis.Outward;

    APainter.setPen(AAxis.Colour);
    const double Low = std::min(AAxis.ValueFrom, AAxis.ValueTo);
    const double High = std::max(AAxis.ValueFrom, AAxis.ValueTo);
    const QString Sample = Locale.toString(High, 'f', AAxis.Decimals);
    // Labels sit past the tick by half their extent in the outward direction, measured on High's
    // text, so they clear the edge whichever side they stand on.
    const double LabelOffset = kTickLength + kTickLabelGap +
                               std::abs(Outward.x()) * (Metrics.horizontalAdvance(Sample) / 2.0) +
                               std::abs(Outward.y()) * (Metrics.height() / 2.0);
    // Starts at the first multiple of Step at or above Low; the tolerances keep ends lying exactly
    // on a multiple from being lost to rounding. Example: RPM 600..2200 with Step 200 gives 600,
    // 800, ..., 2200.
    for (double Value = std::ceil(Low / Step - 1e-9) * Step; Value <= High + Step * 1e-9; Value += Step) {
        // Share is measured from ValueFrom, so a reversed axis such as yellow 100 to 1 places 100
        // at From.
        const double Share = (Value - AAxis.ValueFrom) / (AAxis.ValueTo - AAxis.ValueFrom);
        const QPointF Tick = At(AProjection, Lerp(AAxis.From, AAxis.To, Share));
        APainter.drawLine(Tick, Tick + Outward * kTickLength);
        // -0 must not show a sign.
        const double Shown = std::abs(Value) < Step * 1e-9 ? 0.0 : Value;
        DrawCentredText(APainter, Tick + Outward * LabelOffset, Locale.toString(Shown, 'f', AAxis.Decimals));
    }
    QFont Bold = APainter.font();
    Bold.setBold(true);
    // save and restore keep the bold font from carrying over to the next axis.
    APainter.save();
    APainter.setFont(Bold);
    DrawCentredText(APainter, Middle + Outward * (kLabelDistance + LabelOffset), AAxis.Caption);
    APainter.restore();
}
} // namespace

TSurfacePlot::TSurfacePlot(QWidget* AParent) : QWidget(AParent) {
    setObjectName("Plot3D1");
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(160, 120);
    // Every cell of a zero-initialised table gets DTConf 100, so the plot has a surface before any
    // outside SetSurface.
    TTableValues Flat{};
    for (TValueRecord& Cell : Flat)
        Cell.DTConf = 100;
    SetSurface(PlainSurface(Flat));
}

void TSurfacePlot::SetSurface(const TSurfaceGrid& AGrid) {
    FGrid = AGrid;
    // FHeights must stay as long as FGrid.Z, because painting indexes both with the same cell
    // indices.
    FHeights.resize(FGrid.Z.size());
    for (size_t I = 0; I < FGrid.Z.size(); ++I)
        FHeights[I] = HeightOf(FGrid.Z[I]);
    update();
}

void TSurfacePlot::SetRpmHigh(int ARpmHigh) {
    // A top at or below 600 would leave the RPM axis without a positive span, so it is ignored; an
    // unchanged value skips the repaint.
    if (ARpmHigh == FRpmHigh || ARpmHigh <= kRpmLow)
        return;
    FRpmHigh = ARpmHigh;
    update();
}

void TSurfacePlot::SetMagnification(double AValue) {
    const double Value = ClampMagnification(AValue);
    if (Value == FView.Magnification)
        return;
    FView.Magnification = Value;
    update();
}

void TSurfacePlot::SetAngles(double AAngleX, double AAngleZ) {
    // Tilt outside 0..90 is held at the nearer end.
    FView.AngleX = std::clamp(AAngleX, 0.0, 90.0);
    // Keep the turn within -180..180 so that it never grows without bound.
    FView.AngleZ = std::remainder(AAngleZ, 360.0);
    update();
}

TSurfaceView TSurfacePlot::View() const {
    TSurfaceView View = FView;
    // The size is never stored; the current widget size is filled in on each call, so a resize
    // needs no bookkeeping.
    View.Size = QSizeF(size());
    return View;
}

double TSurfacePlot::HeightOf(double AValue) const {
    const double Width = FGrid.Range.Hi - FGrid.Range.Lo;
    // Example: range 0..200 maps 50 to 0.25; a range of zero or negative width puts every point at
    // mid-height 0.5.
    return Width > 0 ? (AValue - FGrid.Range.Lo) / Width : 0.5;
}

void TSurfacePlot::ZoomTo(double AValue) {
    const double Value = ClampMagnification(AValue);
    if (Value == FView.Magnification)
        return;
    FView.Magnification = Value;
    update();
    // Emitted only when the clamped value actually changed.
    Q_EMIT MagnificationZoomed(Value);
}

// ---- painting -----------------------------------------------------------------------------

void TSurfacePlot::changeEvent(QEvent* AEvent) {
    if (AEvent->type() == QEvent::LanguageChange)
        update();
    QWidget::changeEvent(AEvent);
}

void TSurfacePlot::paintEvent(QPaintEvent*) {
    QPainter Painter(this);
    Painter.fillRect(rect(), QColor(kBackground));
    Painter.setRenderHint(QPainter::Antialiasing, true);
    const TSurfaceProjection Projection(View());
    // Painter's algorithm: back faces first, the mesh over them, then light front edges over the
    // mesh, and the axes last so that their labels stay on top.
    PaintBox(Painter, Projection, true);
    PaintMesh(Painter, Projection);
    PaintBox(Painter, Projection, false);
    PaintAxes(Painter, Projection);
}

// Back faces: the walls and floor behind the surface, filled and framed. Front edges: the
// edges of the box that lie before the surface, drawn light so that they never hide it.
void TSurfacePlot::PaintBox(QPainter& APainter, const TSurfaceProjection& AProjection,
                            bool ABackFaces) const {
    auto IsBack = [&](int AAxis, double ASide) {
        // A face counts as back when its outward normal points away from the viewer; ASide 0 is
        // the face on the negative side.
        return AProjection.NormalDepth(AAxis, ASide > 0 ? 1 : -1) < 0;
    };
    if (ABackFaces) {
        for (int Axis = 0; Axis < 3; ++Axis)
            for (double Side : {0.0, 1.0}) {
                if (!IsBack(Axis, Side))
                    continue;
                QPolygonF Face;
                for (const TBoxPoint& Corner : FaceCorners(Axis, Side))
                    Face << At(AProjection, Corner);
                // Only the bottom face gets the darker fill, which is the same colour as the
                // background.
                const bool Floor = Axis == 2 && Side == 0;
                APainter.setPen(ThinPen(kFrame));
                APainter.setBrush(QColor(Floor ? kLowFace : kHighFace));
                APainter.drawPolygon(Face);
            }
        return;
    }
    APainter.setPen(ThinPen(kHiddenLine));
    for (int Axis = 0; Axis < 3; ++Axis) {
        // B and C are the two other axes. An edge along Axis at (Sb, Sc) borders B's face at Sb
        // and C's face at Sc. It is drawn only when neither face is a back face, which leaves the
        // edges nearest the viewer.
        const int B = (Axis + 1) % 3;
        const int C = (Axis + 2) % 3;
        for (double Sb : {0.0, 1.0})
            for (double Sc : {0.0, 1.0}) {
                if (IsBack(B, Sb) || IsBack(C, Sc))
                    continue;
                std::array<double, 3> From{}, To{};
                From[size_t(B)] = To[size_t(B)] = Sb;
                From[size_t(C)] = To[size_t(C)] = Sc;
                // From stays at 0 along Axis, so each edge spans the whole box.
                To[size_t(Axis)] = 1;
                APainter.drawLine(At(AProjection, {From[0], From[1], From[2]}),
                                  At(AProjection, {To[0], To[1], To[2]}));
            }
    }
}

void TSurfacePlot::PaintMesh(QPainter& APainter, const TSurfaceProjection& AProjection) const {
    constexpr int Cols = kTableCols;
    constexpr int Rows = kTableRows;
    // Each grid point is projected once here and reused by every quad that shares it.
    std::array<QPointF, kTableCells> Points;
    for (int C = 0; C < Cols; ++C)
        for (int R = 0; R < Rows; ++R) {
            const size_t I = size_t(CellIndex(C, R));
            Points[I] =
                AProjection.Project(double(C) / (Cols - 1), double(R) / (Rows - 1), FHeights[I]).Point;
        }
    APainter.setPen(ThinPen(kMesh));
    for (int Quad : QuadPaintOrder(AProjection, FHeights, Cols, Rows)) {
        // Quad indices are column * Rows + row as QuadPaintOrder builds them; C and R name the
        // quad's first corner.
        const int C = Quad / Rows;
        const int R = Quad % Rows;
        const std::array<size_t, 4> Corners{size_t(CellIndex(C, R)), size_t(CellIndex(C + 1, R)),
                                            size_t(CellIndex(C + 1, R + 1)), size_t(CellIndex(C, R + 1))};
        // The fill uses the mean raw value of the four corners, not the normalised heights, so
        // colours follow the fixed 0..200 scale whatever the grid's range.
        double Sum = 0;
        for (size_t I : Corners)
            Sum += FGrid.Z[I];
        APainter.setBrush(SurfaceColour(Sum / 4));
        const QPointF Polygon[4] = {Points[Corners[0]], Points[Corners[1]], Points[Corners[2]],
                                    Points[Corners[3]]};
        APainter.drawPolygon(Polygon, 4);
    }
}

void TSurfacePlot::PaintAxes(QPainter& APainter, const TSurfaceProjection& AProjection) const {
    // Each axis runs along the bottom edge nearer the viewer (Z: the leftmost upright edge).
    auto Nearer = [&](const TBoxPoint& A, const TBoxPoint& B) {
        // Greater depth is nearer the viewer; on a tie the first point wins.
        return DepthAt(AProjection, A) >= DepthAt(AProjection, B) ? A : B;
    };
    const TBoxPoint XMid = Nearer({0.5, 0, 0}, {0.5, 1, 0});
    const TBoxPoint YMid = Nearer({0, 0.5, 0}, {1, 0.5, 0});
    TBoxPoint ZFoot{0, 0, 0};
    // Picks, among the four bottom corners, the one projected furthest left; on a tie the earlier
    // corner is kept.
    for (const TBoxPoint& Foot : {TBoxPoint{1, 0, 0}, TBoxPoint{0, 1, 0}, TBoxPoint{1, 1, 0}})
        if (At(AProjection, Foot).x() < At(AProjection, ZFoot).x())
            ZFoot = Foot;

    // Bottom axes point their labels away from the floor's centre; the Z labels stand beside
    // their edge, away from the box.
    const QPointF Floor = At(AProjection, {0.5, 0.5, 0});
    auto AwayFromFloor = [&](const TBoxPoint& AMid) { return Unit(At(AProjection, AMid) - Floor); };
    // The sign of the Z edge's screen offset from the box centre at half height decides whether
    // the Z labels go right or left.
    const double ZSide = At(AProjection, {ZFoot.U, ZFoot.V, 0.5}).x() - At(AProjection, {0.5, 0.5, 0.5}).x();
    // XMid.V fixes which long bottom edge carries RPM, and YMid.U which short one carries yellow.
    const TAxis Axes[3] = {
        {{0, XMid.V, 0},
         {1, XMid.V, 0},
         kRpmLow,
         double(FRpmHigh),
         0,
         Qt::red,
         QStringLiteral("RPM"),
         20,
         AwayFromFloor(XMid)},
        {{YMid.U, 0, 0},
         {YMid.U, 1, 0},
         kYellowLow,
         kYellowHigh,
         0,
         Qt::blue,
         YellowAxisTitle(),
         18,
         AwayFromFloor(YMid)},
        {{ZFoot.U, ZFoot.V, 0},
         {ZFoot.U, ZFoot.V, 1},
         FGrid.Range.Lo,
         FGrid.Range.Hi,
         FGrid.Range.Decimals,
         Qt::black,
         QStringLiteral("Z"),
         10,
         QPointF(ZSide > 0 ? 1 : -1, 0)},
    };
    for (const TAxis& Axis : Axes)
        PaintAxis(APainter, AProjection, Axis);
}

// ---- mouse and keys -----------------------------------------------------------------------

void TSurfacePlot::mousePressEvent(QMouseEvent* AEvent) {
    if (AEvent->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(AEvent);
    // Only the left button starts a drag; taking focus lets the arrow and zoom keys reach
    // keyPressEvent.
    FDragging = true;
    FDragFrom = AEvent->position().toPoint();
    setFocus(Qt::MouseFocusReason);
}

void TSurfacePlot::mouseMoveEvent(QMouseEvent* AEvent) {
    if (!FDragging)
        return QWidget::mouseMoveEvent(AEvent);
    const QPoint Now = AEvent->position().toPoint();
    const QPoint Moved = Now - FDragFrom;
    // FDragFrom moves with each event, so each move turns the view only by the pixels since the
    // previous one: 10 pixels right adds 5 degrees of turn.
    FDragFrom = Now;
    // Dragging down pulls the near edge down: the view turns towards looking from above.
    SetAngles(FView.AngleX - Moved.y() * kDragDegrees, FView.AngleZ + Moved.x() * kDragDegrees);
}

void TSurfacePlot::mouseReleaseEvent(QMouseEvent* AEvent) {
    // Releasing another button leaves the drag going.
    if (AEvent->button() == Qt::LeftButton)
        FDragging = false;
    QWidget::mouseReleaseEvent(AEvent);
}

void TSurfacePlot::wheelEvent(QWheelEvent* AEvent) {
    const int Delta = AEvent->angleDelta().y();
    // Purely horizontal scrolling has no y delta and goes to the base class.
    if (Delta == 0)
        return QWidget::wheelEvent(AEvent);
    ZoomTo(WheelMagnification(FView.Magnification, Delta));
    AEvent->accept();
}

void TSurfacePlot::keyPressEvent(QKeyEvent* AEvent) {
    switch (AEvent->key()) {
    case Qt::Key_Left:
        return SetAngles(FView.AngleX, FView.AngleZ - kKeyDegrees);
    case Qt::Key_Right:
        return SetAngles(FView.AngleX, FView.AngleZ + kKeyDegrees);
    case Qt::Key_Up:
        return SetAngles(FView.AngleX - kKeyDegrees, FView.AngleZ);
    case Qt::Key_Down:
        return SetAngles(FView.AngleX + kKeyDegrees, FView.AngleZ);
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        // Plus and minus act as one wheel notch each, a factor of 1.1 either way.
        return ZoomTo(WheelMagnification(FView.Magnification, 120));
    case Qt::Key_Minus:
        return ZoomTo(WheelMagnification(FView.Magnification, -120));
    default:
        QWidget::keyPressEvent(AEvent);
    }
}
