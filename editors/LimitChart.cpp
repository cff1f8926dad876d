/*
 * Draws one configuration curve with QCustomPlot and turns mouse and key input on the plot into
 * point edits. TChartPlot hands its events to the frame. The frame hit-tests them against the
 * point pixels and gets the moved point from the logic functions. It then passes that point to
 * TConfiguration::EditCurve with a merge key, so one drag or one held key is one history step. The
 * configuration's CurveChanged signal comes back, and RefreshCurve rebuilds the series and marks
 * from the stored points. Every redraw goes through RequestReplot or PlaceCurrentMarker, which put
 * it off through FDirty while the frame is hidden.
 */
#include "LimitChart.h"

#include "Configuration.h"
#include "LimitChartLogic.h"
#include "ModelResult.h"

#include <QGuiApplication>
#include <QPainter>
#include <QVBoxLayout>

#include "QcpInclude.h"

#include <algorithm>
#include <optional>

namespace {

const QColor kSilver(0xC0, 0xC0, 0xC0);
const QColor kMaroon(0x80, 0x00, 0x00);
const QColor kAqua(0x00, 0xFF, 0xFF);
const QColor kLime(0x00, 0xFF, 0x00);
const QColor kXGrid(64, 128, 128);
const QColor kCurveLine(0xFF, 0x00, 0x00);
const QColor kReplay(0x00, 0x00, 0xFF);

// Alpha 150 makes the bars half transparent, so the grid shows through them.
QColor CoverageBarFill() {
    return QColor(0, 0, 128, 150);
}
constexpr int kLineWidth = 5;
constexpr double kSymbolSize = 8;

// Horizontal labels computed from the value, as the points' X marks are.
class TCurveXTicker : public QCPAxisTickerFixed {
public:
    // Only a reference to the curve is kept, so the curve from FConfiguration must outlive the
    // ticker; ssNone keeps the step as given instead of rescaling it to the axis length.
    explicit TCurveXTicker(const TLimitCurve& ACurve) : FCurve(ACurve) {
        setTickStep(CurveXTickStep(ACurve));
        setScaleStrategy(ssNone);
    }

protected:
    // Labels come from the curve's own XText, so the axis reads in the same units as the point
    // marks.
    QString getTickLabel(double ATick, const QLocale&, QChar, int) override { return FCurve.XText(ATick); }
    int getSubTickCount(double) override { return 3; }

private:
    const TLimitCurve& FCurve;
};

class TCurveYTicker : public QCPAxisTickerFixed {
public:
    TCurveYTicker() {
        setTickStep(10);
        setScaleStrategy(ssNone);
    }

protected:
    QString getTickLabel(double ATick, const QLocale&, QChar, int) override {
        // Ticks fall every 10 units and are shown as whole numbers.
        return QString::number(qint64(std::nearbyint(ATick)));
    }
    int getSubTickCount(double) override { return 5; }
};

// A dot at the upper right corner of a point's symbol, so the symbol keeps its colour.
QCPScatterStyle ChangeMarkStyle() {
    QPainterPath Dot;
    // With a symbol of size 8, an offset of (6, -6) and a radius of 2.5 put the dot just outside
    // the symbol's upper right corner.
    Dot.addEllipse(QPointF(6, -6), 2.5, 2.5);
    return QCPScatterStyle(Dot, QPen(Qt::white, 1), QBrush(Qt::black), 6);
}

QFont Bold(QFont AFont) {
    AFont.setBold(true);
    return AFont;
}

} // namespace

// The plotting widget hands its mouse and keys to the frame and shows when it has the focus.
class TChartPlot : public QCustomPlot {
public:
    TChartPlot(TfrLimitChart* AFrame) : QCustomPlot(AFrame), FFrame(AFrame) {}

    // True when some layer's paint buffer is stale; in that case a replot of one layer alone would
    // show an outdated picture.
    bool NeedsFullReplot() { return hasInvalidatedPaintBuffers(); }

protected:
    void mousePressEvent(QMouseEvent* AEvent) override { FFrame->ChartMousePress(AEvent); }
    void mouseMoveEvent(QMouseEvent* AEvent) override { FFrame->ChartMouseMove(AEvent); }
    void mouseReleaseEvent(QMouseEvent* AEvent) override { FFrame->ChartMouseRelease(AEvent); }
    // A double click counts as a press, so the second click of a quick pair still selects a point
    // and starts a drag.
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override { FFrame->ChartMousePress(AEvent); }
    // An ignored wheel event goes on to the parent widget, so the chart neither zooms nor takes
    // the scroll.
    void wheelEvent(QWheelEvent* AEvent) override { AEvent->ignore(); }
    void keyPressEvent(QKeyEvent* AEvent) override {
        // Keys the frame does not handle keep QCustomPlot's own handling.
        if (!FFrame->ChartKeyDown(AEvent))
            QCustomPlot::keyPressEvent(AEvent);
    }
    void focusInEvent(QFocusEvent* AEvent) override {
        QCustomPlot::focusInEvent(AEvent);
        // The repaint is what draws or removes the dotted focus frame from paintEvent.
        update();
    }
    void focusOutEvent(QFocusEvent* AEvent) override {
        QCustomPlot::focusOutEvent(AEvent);
        update();
    }
    void paintEvent(QPaintEvent* AEvent) override {
        QCustomPlot::paintEvent(AEvent);
        if (!hasFocus())
            return;
        // Drawn whatever the style does, which may show focus only after the Tab key: the
        // arrows act on this chart.
        QPainter Painter(this);
        Painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        Painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    TfrLimitChart* FFrame;
};

TfrLimitChart::TfrLimitChart(TConfiguration& AConfiguration, TCurveKind AKind, QWidget* AParent)
    : QWidget(AParent), FConfiguration(AConfiguration), FKind(AKind) {
    // Kinds are numbered from 0 and names from 1, so kind 0 gives "frLimitChart1".
    setObjectName(QStringLiteral("frLimitChart%1").arg(int(AKind) + 1));
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    ChartLimit = new TChartPlot(this);
    ChartLimit->setObjectName(QStringLiteral("ChartLimit"));
    Layout->addWidget(ChartLimit);

    // Drawing order on the main layer follows creation order, so the arrows end up under the
    // series and the text marks over them.
    SetupAxes();
    SetupMarkArrows();
    SetupSeries();
    SetupMarks();
    // Only full replots emit afterReplot; PlaceCurrentMarker emits Replotted itself when it
    // redraws only the operating-point layer.
    connect(ChartLimit, &QCustomPlot::afterReplot, this, &TfrLimitChart::Replotted);
    // The configuration signals changes of every curve; only those of this chart's kind are acted
    // on.
    connect(&FConfiguration, &TConfiguration::CurveChanged, this, [this](int ACurve) {
        if (ACurve == FKind)
            CurveChanged();
    });
    auto MarksChanged = [this] {
        RefreshChangeMarks();
        RequestReplot();
    };
    // A new baseline or the change-mark switch affects only the change-mark series, not the curve.
    connect(&FConfiguration, &TConfiguration::BaselineChanged, this, MarksChanged);
    connect(&FConfiguration, &TConfiguration::ShowChangeMarksChanged, this, MarksChanged);
    // First drawing: the selection marker on point 0 and the operating point at (0, 0).
    RedrawCurve();
}

TfrLimitChart::~TfrLimitChart() = default;

const TLimitCurve& TfrLimitChart::Curve() const {
    // Nothing is cached: each call reads the configuration, so every refresh sees its current
    // points.
    return FConfiguration.Curve(FKind);
}

// ---- look ----------------------------------------------------------------------------------

void TfrLimitChart::SetupAxes() {
    ChartLimit->setBackground(QBrush(kSilver));
    // With no built-in interactions there is no QCustomPlot dragging or zooming; all input goes
    // through the frame's handlers.
    ChartLimit->setInteractions(QCP::Interactions());
    // StrongFocus lets both a click and Tab give the plot the arrow keys.
    ChartLimit->setFocusPolicy(Qt::StrongFocus);
    // Mouse tracking delivers moves with no button pressed, which the hand cursor needs.
    ChartLimit->setMouseTracking(true);

    QCPAxis* X = ChartLimit->xAxis;
    // The range, tick step and label rotation depend on XMax as it is at construction; nothing in
    // this code sets them again.
    X->setRange(kCurveXMin, Curve().XMax());
    X->setTicker(QSharedPointer<TCurveXTicker>::create(Curve()));
    // The same pen goes to the base line, the ticks and the subticks, through pointers to the
    // setters.
    for (auto SetPen : {&QCPAxis::setBasePen, &QCPAxis::setTickPen, &QCPAxis::setSubTickPen})
        (X->*SetPen)(QPen(Qt::blue));
    X->setTickLabelColor(Qt::blue);
    X->setLabelColor(Qt::blue);
    QFont XFont = X->tickLabelFont();
    XFont.setPixelSize(13);
    X->setTickLabelFont(XFont);
    X->setTickLabelRotation(CurveXLabelRotation(Curve()));
    // A pen width of 0 is QPen's cosmetic one-pixel line.
    X->grid()->setPen(QPen(kXGrid, 0, Qt::DotLine));
    X->setLabel(CurveXTitle(FKind));
    X->setPadding(1);

    QCPAxis* Y = ChartLimit->yAxis;
    Y->setRange(kCurveYMin, kCurveYMax);
    Y->setTicker(QSharedPointer<TCurveYTicker>::create());
    for (auto SetPen : {&QCPAxis::setBasePen, &QCPAxis::setTickPen, &QCPAxis::setSubTickPen})
        (Y->*SetPen)(QPen(kMaroon));
    Y->setTickLabelColor(kMaroon);
    Y->setLabelColor(kMaroon);
    Y->grid()->setPen(QPen(Qt::blue, 0, Qt::DotLine));
    Y->setLabel(CurveYTitle());
    Y->setPadding(1);

    // Two pixels above the top label; on the right, room for the last X label and for the
    // marks of the last point, which sit right of it.
    const QFontMetrics YMetrics(Y->tickLabelFont());
    const QFontMetrics XMetrics(XFont);
    const QFontMetrics MarkMetrics(Bold(font()));
    const QString LastLabel = Curve().XText(Curve().XMax());
    // A horizontal label centred on the last tick sticks out by half its width; a label turned by
    // 90 degrees sticks out by half the text height.
    const int LabelRoom =
        CurveXLabelRotation(Curve()) == 0 ? XMetrics.horizontalAdvance(LastLabel) / 2 : XMetrics.height() / 2;
    // A mark is centred on its point, but its left padding shifts the text right, so the room
    // needed is half of the padded text width.
    const int XMarkRoom = (CurveXMarkPadding().left() + MarkMetrics.horizontalAdvance(LastLabel)) / 2;
    // The text "200" stands for the width of a three-digit Y mark.
    const int YMarkRoom =
        (CurveYMarkPadding().left() + MarkMetrics.horizontalAdvance(QStringLiteral("200"))) / 2;
    // The widest of the three overhangs, plus a 4-pixel gap.
    const int RightRoom = std::max({LabelRoom, XMarkRoom, YMarkRoom}) + 4;
    // At the top, half a label height keeps the label on the top tick from being cut, and 2 more
    // pixels are added above it.
    ChartLimit->axisRect()->setMinimumMargins(QMargins(0, 2 + YMetrics.height() / 2, RightRoom, 0));
}

void TfrLimitChart::SetupSeries() {
    QCPAxis* X = ChartLimit->xAxis;
    QCPAxis* Y = ChartLimit->yAxis;
    // Made first, so that the curve is drawn over the bars; on an axis of their own that is
    // never shown.
    FCoverageBars = new QCPBars(X, ChartLimit->yAxis2);
    // A width of 1 in plot coordinates makes each bar span exactly one X unit, matching the
    // integer keys from SetCoverage.
    FCoverageBars->setWidth(1);
    FCoverageBars->setWidthType(QCPBars::wtPlotCoords);
    FCoverageBars->setPen(Qt::NoPen);
    FCoverageBars->setBrush(CoverageBarFill());
    FCoverageBars->setVisible(false);
    // The hidden yAxis2 gets its range in SetCoverage, which scales the bars apart from the
    // curve's Y axis.
    ChartLimit->yAxis2->setVisible(false);
    SeriesLimit = new QCPCurve(X, Y);
    SeriesLimit->setPen(QPen(kCurveLine, kLineWidth));
    SeriesLimit->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(Qt::black), QBrush(Qt::yellow), kSymbolSize));

    // A one-point curve over the main curve that marks the selected point in aqua.
    ChartSelected = new QCPCurve(X, Y);
    ChartSelected->setPen(QPen(kAqua, kLineWidth));
    ChartSelected->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(Qt::black), QBrush(kAqua), kSymbolSize));

    // Only symbols, no line: RefreshChangeMarks fills it with the changed points alone.
    SeriesChangeMarks = new QCPCurve(X, Y);
    SeriesChangeMarks->setLineStyle(QCPCurve::lsNone);
    SeriesChangeMarks->setScatterStyle(ChangeMarkStyle());

    // The operating point moves several times a second: it has a layer of its own, redrawn
    // alone.
    ChartLimit->addLayer(QStringLiteral("current"), ChartLimit->layer(QStringLiteral("main")),
                         QCustomPlot::limAbove);
    FCurrentLayer = ChartLimit->layer(QStringLiteral("current"));
    // A buffered layer has a paint buffer of its own, which lets FCurrentLayer->replot() repaint
    // it without redrawing the rest.
    FCurrentLayer->setMode(QCPLayer::lmBuffered);
    SeriesCurrentPos = new QCPCurve(X, Y);
    SeriesCurrentPos->setLayer(FCurrentLayer);
    SeriesCurrentPos->setPen(QPen(Qt::yellow, kLineWidth));
    SeriesCurrentPos->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssDiamond, QPen(Qt::black), QBrush(kLime), kSymbolSize));
}

void TfrLimitChart::SetupMarkArrows() {
    // Made before the curve, so that the curve and its symbols cover the arrows' feet.
    for (QCPItemLine*& Arrow : FXMarkArrows) {
        Arrow = new QCPItemLine(ChartLimit);
        Arrow->setClipToAxisRect(false);
        Arrow->setPen(QPen(Qt::blue));
        // The end is tied to the start with a pixel offset, so each arrow stays kMarkArrowLength
        // pixels long and points up whatever the axis scale is; negative pixel Y is up.
        Arrow->end->setParentAnchor(Arrow->start);
        Arrow->end->setType(QCPItemPosition::ptAbsolute);
        Arrow->end->setCoords(0, -kMarkArrowLength);
    }
}

void TfrLimitChart::SetupMarks() {
    const QFont Font = Bold(font());
    for (int I = 0; I < kCurvePointCount; ++I) {
        auto* XMark = new QCPItemText(ChartLimit);
        auto* YMark = new QCPItemText(ChartLimit);
        for (QCPItemText* Mark : {XMark, YMark}) {
            Mark->setClipToAxisRect(false);
            // Anchored bottom-centre at the point; the bottom padding set below lifts the text
            // clear of the arrow.
            Mark->setPositionAlignment(Qt::AlignHCenter | Qt::AlignBottom);
            Mark->setFont(Font);
            Mark->setPen(Qt::NoPen);
            Mark->setBrush(Qt::NoBrush);
        }
        XMark->setPadding(CurveXMarkPadding());
        XMark->setColor(Qt::blue);
        YMark->setPadding(CurveYMarkPadding());
        YMark->setColor(kMaroon);

        FXMarks[size_t(I)] = XMark;
        // SeriesLabelIN holds the Y marks, beside FXMarks holding the X marks.
        SeriesLabelIN[size_t(I)] = YMark;
    }
}

// ---- contents ----------------------------------------------------------------------------------

void TfrLimitChart::RedrawCurve() {
    // Only the marker index is reset; FGlobalParams.PointIndex is kept. The live point is cleared
    // to (0, 0).
    FMarkerIndex = 0;
    FCurrentPos = {};
    // While a replay runs, the marker keeps the replay position and the cleared live point waits
    // underneath.
    const TCurvePoint Shown = FReplayPos.value_or(FCurrentPos);
    // Set directly, not through PlaceCurrentMarker, so the colours stay as they are and the single
    // redraw comes from RequestReplot.
    SeriesCurrentPos->data()->set({QCPCurveData(0, Shown.X, Shown.Y)});
    RefreshCurve();
    RequestReplot();
}

void TfrLimitChart::CurveChanged() {
    // An edit of this chart, or an undo or redo of one: the selection and the operating point
    // stay where they are. A load starts over.
    if (FSelfEdit || FConfiguration.ApplyingHistory()) {
        RefreshCurve();
        RequestReplot();
    } else {
        RedrawCurve();
    }
}

void TfrLimitChart::RefreshCurve() {
    const TCurvePoints& Mas = Curve().Mas();
    QVector<QCPCurveData> Data;
    Data.reserve(kCurvePointCount);
    for (int I = 0; I < kCurvePointCount; ++I) {
        const TCurvePoint& P = Mas[size_t(I)];
        Data.append(QCPCurveData(I, P.X, P.Y));
        FXMarks[size_t(I)]->position->setCoords(P.X, P.Y);
        FXMarks[size_t(I)]->setText(CurveXMarkText(Curve(), P.X));
        FXMarkArrows[size_t(I)]->start->setCoords(P.X, P.Y);
        SeriesLabelIN[size_t(I)]->position->setCoords(P.X, P.Y);
        SeriesLabelIN[size_t(I)]->setText(CurveYMarkText(P.Y));
    }
    // True means the data is already sorted by t, so QCustomPlot skips sorting it.
    SeriesLimit->data()->set(Data, true);
    // FMarkerIndex must lie in 0..kCurvePointCount-1; it only takes 0 or an index from a hit test
    // or from the key logic.
    const TCurvePoint& Selected = Mas[size_t(FMarkerIndex)];
    ChartSelected->data()->set({QCPCurveData(0, Selected.X, Selected.Y)});
    RefreshChangeMarks();
}

void TfrLimitChart::RefreshChangeMarks() {
    QVector<QCPCurveData> Data;
    // With marks switched off, the series stays but is set empty.
    if (FConfiguration.ShowChangeMarks()) {
        const TCurvePoints& Mas = Curve().Mas();
        for (int I = 0; I < kCurvePointCount; ++I)
            if (FConfiguration.PointChangedSinceBaseline(FKind, I))
                Data.append(QCPCurveData(I, Mas[size_t(I)].X, Mas[size_t(I)].Y));
    }
    SeriesChangeMarks->data()->set(Data, true);
}

void TfrLimitChart::SetComparison(const std::optional<TCurvePoints>& APoints) {
    // Created on the first call, even for nullopt, in which case it stays hidden and empty; being
    // made last, it is drawn over the other series.
    if (!SeriesCompared) {
        // Dashed, so that the edited curve shows through where the two meet.
        SeriesCompared = new QCPCurve(ChartLimit->xAxis, ChartLimit->yAxis);
        SeriesCompared->setPen(QPen(QColor(200, 0, 200), kLineWidth, Qt::DashLine));
        SeriesCompared->setScatterStyle(
            QCPScatterStyle(QCPScatterStyle::ssSquare, QPen(QColor(200, 0, 200)), QBrush(Qt::white), 6));
    }
    QVector<QCPCurveData> Data;
    // APoints must hold kCurvePointCount points, since every index up to that count is read.
    if (APoints)
        for (int I = 0; I < kCurvePointCount; ++I)
            Data.append(QCPCurveData(I, (*APoints)[size_t(I)].X, (*APoints)[size_t(I)].Y));
    SeriesCompared->data()->set(Data, true);
    SeriesCompared->setVisible(APoints.has_value());
    RequestReplot();
}

bool TfrLimitChart::InComparison() const {
    return SeriesCompared && SeriesCompared->visible();
}

void TfrLimitChart::RequestReplot() {
    // While hidden only the flag is set, and showEvent does one replot later.
    if (!isVisible()) {
        FDirty = true;
        return;
    }
    FDirty = false;
    // A queued replot is done once at the next event loop pass, so a burst of edits or signals
    // draws once.
    ChartLimit->replot(QCustomPlot::rpQueuedReplot);
}

void TfrLimitChart::showEvent(QShowEvent* AEvent) {
    QWidget::showEvent(AEvent);
    if (FDirty) {
        FDirty = false;
        // The scene is replotted now, and only the repaint of the widget is queued.
        ChartLimit->replot(QCustomPlot::rpQueuedRefresh);
    }
}

void TfrLimitChart::changeEvent(QEvent* AEvent) {
    QWidget::changeEvent(AEvent);
    // Only a change of language or locale affects the titles and mark texts.
    if (AEvent->type() != QEvent::LanguageChange && AEvent->type() != QEvent::LocaleChange)
        return;
    ChartLimit->xAxis->setLabel(CurveXTitle(FKind));
    ChartLimit->yAxis->setLabel(CurveYTitle());
    // The mark texts are rebuilt because they come from the curve's text functions.
    RefreshCurve();
    RequestReplot();
}

void TfrLimitChart::ShowCurrentPosition(const TMarkerRecord& AMarker) {
    SetCurrentPosition(CurrentPointOf(FKind, AMarker));
}

void TfrLimitChart::SetCurrentPosition(const TCurvePoint& APoint) {
    // A sample equal to the last one costs no redraw, even when samples arrive several times a
    // second.
    if (APoint == FCurrentPos)
        return;
    FCurrentPos = APoint;
    // During a replay the live point is only stored; ClearReplayPosition draws it later.
    if (!FReplayPos)
        PlaceCurrentMarker(APoint, false);
}

void TfrLimitChart::ShowReplayPosition(const TMarkerRecord& AMarker) {
    SetReplayPosition(CurrentPointOf(FKind, AMarker));
}

void TfrLimitChart::SetReplayPosition(const TCurvePoint& APoint) {
    // An optional equals a value only when it holds one and that value is equal, so the first
    // replay point always gets drawn.
    if (FReplayPos == APoint)
        return;
    FReplayPos = APoint;
    PlaceCurrentMarker(APoint, true);
}

void TfrLimitChart::ClearReplayPosition() {
    if (!FReplayPos)
        return;
    FReplayPos.reset();
    // The marker goes back to the live point, in the live colours.
    PlaceCurrentMarker(FCurrentPos, false);
}

void TfrLimitChart::PlaceCurrentMarker(const TCurvePoint& APoint, bool AReplay) {
    const QColor Line = AReplay ? kReplay : QColor(Qt::yellow);
    // Pen and symbol are replaced only when switching between replay and live colours, not for
    // every move.
    if (SeriesCurrentPos->pen().color() != Line) {
        SeriesCurrentPos->setPen(QPen(Line, kLineWidth));
        SeriesCurrentPos->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDiamond, QPen(Qt::black),
                                                          QBrush(AReplay ? kReplay : kLime), kSymbolSize));
    }
    SeriesCurrentPos->data()->set({QCPCurveData(0, APoint.X, APoint.Y)});
    // Hidden: the redraw is put off. A pending full redraw or a stale buffer: full replot.
    // Otherwise only the operating-point layer is repainted, and Replotted is emitted here so
    // listeners still hear of the redraw.
    if (!isVisible()) {
        FDirty = true;
    } else if (FDirty || ChartLimit->NeedsFullReplot()) {
        FDirty = false;
        ChartLimit->replot(QCustomPlot::rpQueuedRefresh);
    } else {
        FCurrentLayer->replot();
        Q_EMIT Replotted();
    }
}

void TfrLimitChart::SetCoverage(const std::vector<double>& ASeconds) {
    QVector<double> Keys;
    QVector<double> Values;
    double Max = 0;
    // The index into ASeconds is the X unit; entries of zero or less make no bar.
    for (size_t X = 0; X < ASeconds.size(); ++X) {
        if (ASeconds[X] <= 0)
            continue;
        Keys << double(X);
        Values << ASeconds[X];
        Max = std::max(Max, ASeconds[X]);
    }
    FCoverageBars->setData(Keys, Values, true);
    // The axis reaches 4 times the busiest value, so that bar fills a quarter of the height: a Max
    // of 30 s gives a range of 0..120. With no positive entry, the range 0..1 avoids an empty
    // range.
    ChartLimit->yAxis2->setRange(0, Max > 0 ? Max * 4 : 1);
    // Coverage counts as shown even when no bar was made.
    FCoverageBars->setVisible(true);
    FCoverageShown = true;
    RequestReplot();
}

void TfrLimitChart::ClearCoverage() {
    // A second clear in a row does nothing.
    if (!FCoverageShown)
        return;
    FCoverageShown = false;
    FCoverageBars->setVisible(false);
    FCoverageBars->data()->clear();
    RequestReplot();
}

// ---- what the chart shows ---------------------------------------------------------------------

TCurvePoint TfrLimitChart::SelectedMarker() const {
    // ChartSelected holds exactly one point from the constructor's first RefreshCurve on, so
    // dereferencing its first element is valid; the values are truncated back to int32.
    const auto It = ChartSelected->data()->constBegin();
    return {int32_t(It->key), int32_t(It->value)};
}

QWidget* TfrLimitChart::Chart() const {
    return ChartLimit;
}

QRect TfrLimitChart::PlotRect() const {
    // In ChartLimit's widget coordinates, the same ones as the mouse events.
    return ChartLimit->axisRect()->rect();
}

QPointF TfrLimitChart::ValueToPixel(double AX, double AY) const {
    return {ChartLimit->xAxis->coordToPixel(AX), ChartLimit->yAxis->coordToPixel(AY)};
}

QPointF TfrLimitChart::PixelToValue(QPointF APixel) const {
    return {ChartLimit->xAxis->pixelToCoord(APixel.x()), ChartLimit->yAxis->pixelToCoord(APixel.y())};
}

QString TfrLimitChart::XMarkText(int AIndex) const {
    return FXMarks.at(size_t(AIndex))->text();
}

QString TfrLimitChart::YMarkText(int AIndex) const {
    return SeriesLabelIN.at(size_t(AIndex))->text();
}

QStringList TfrLimitChart::XAxisLabels() const {
    QVector<double> Ticks;
    QVector<QString> Labels;
    // Running the axis's own ticker over the current range gives the labels as drawn; the locale
    // and format arguments go unused, since TCurveXTicker makes its labels from XText.
    ChartLimit->xAxis->ticker()->generate(ChartLimit->xAxis->range(), QLocale(), 'g', 6, Ticks, nullptr,
                                          &Labels);
    return QStringList(Labels.begin(), Labels.end());
}

bool TfrLimitChart::ChangeMarkShown(int AIndex) const {
    // A linear scan of at most kCurvePointCount entries, matched on t, which holds the point
    // index.
    for (auto It = SeriesChangeMarks->data()->constBegin(); It != SeriesChangeMarks->data()->constEnd(); ++It)
        if (int(It->t) == AIndex)
            return true;
    return false;
}

// ---- editing ------------------------------------------------------------------------------------

int TfrLimitChart::HitTest(QPointF APixel) const {
    // Pixel positions are worked out from the current axes on every call, so hit tests follow
    // resizes.
    TCurvePixels Pixels;
    const TCurvePoints& Mas = Curve().Mas();
    for (int I = 0; I < kCurvePointCount; ++I)
        Pixels[size_t(I)] = ValueToPixel(Mas[size_t(I)].X, Mas[size_t(I)].Y);
    // Returns -1 when nothing is near; a hit on a segment gives the index of its left point.
    return CurveHitTest(Pixels, APixel);
}

void TfrLimitChart::SeriesLimitClick(int AIndex) {
    FMarkerIndex = AIndex;
    // From here each mouse move edits this point until the release clears MouseDown.
    FGlobalParams.MouseDown = true;
    FGlobalParams.PointIndex = AIndex;
    // One drag, one step of the undo history.
    FDragMergeKey = FConfiguration.NewMergeKey();
    RefreshCurve();
    RequestReplot();
}

void TfrLimitChart::EditPoint(int AIndex, const TCurvePoint& APoint, int AMergeKey) {
    // Setting the same point again makes no history step.
    if (Curve().Mas()[size_t(AIndex)] == APoint)
        return;
    const QString Text = LocalText("Правка графика «%1»", "Edit of \"%1\"").arg(Curve().PageCaption());
    // EditPoint sets the flag around the call, so CurveChanged keeps the selection instead of
    // starting over.
    FSelfEdit = true;
    FConfiguration.EditCurve(
        FKind, Text, [&](TLimitCurve& ACurve) { ACurve.SetPoint(AIndex, APoint); }, AMergeKey);
    FSelfEdit = false;
}

int TfrLimitChart::KeyMergeKey(const QKeyEvent* AEvent) {
    // The repeats of one held key are one step; a fresh press starts another.
    if (!AEvent->isAutoRepeat() || AEvent->key() != FLastKey || FKeyMergeKey == 0)
        FKeyMergeKey = FConfiguration.NewMergeKey();
    FLastKey = AEvent->key();
    return FKeyMergeKey;
}

void TfrLimitChart::ChartMousePress(QMouseEvent* AEvent) {
    // The buttons are remembered for CtrlAlone, which also looks at the global button state.
    FButtons = AEvent->buttons();
    // A press away from the curve neither changes the selection nor starts a drag.
    const int Hit = HitTest(AEvent->position());
    if (Hit >= 0)
        SeriesLimitClick(Hit);
}

void TfrLimitChart::ChartMouseMove(QMouseEvent* AEvent) {
    FButtons = AEvent->buttons();
    // Any move over the plot takes the focus, so the arrow keys act on the chart under the mouse.
    ChartLimit->setFocus(Qt::MouseFocusReason);
    const QPointF Pixel = AEvent->position();
    // Outside the plotting rectangle nothing happens, even during a drag; the drag goes on once
    // the pointer comes back.
    if (!PlotRect().contains(Pixel.toPoint()))
        return;
    const QPointF Value = PixelToValue(Pixel);
    const TCurvePoints& Mas = Curve().Mas();
    const bool Hand = CurveHandCursor(Mas, HitTest(Pixel), Value.x(), Value.y());
    ChartLimit->setCursor(Hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (!FGlobalParams.MouseDown)
        return;
    const int I = FGlobalParams.PointIndex;
    FMarkerIndex = I;
    // Y is clamped for any point; X moves only for inner points and only when it stays strictly
    // between the neighbours.
    const TCurvePoint Moved = CurveDragPoint(Mas, I, Value.x(), Value.y(), Curve().XMax());
    EditPoint(I, Moved, FDragMergeKey);
    // The chart is refreshed even when EditPoint made no edit, so the selection marker still
    // follows the dragged point.
    RefreshCurve();
    RequestReplot();
}

void TfrLimitChart::ChartMouseRelease(QMouseEvent* AEvent) {
    FButtons = AEvent->buttons();
    // Releasing any button ends the drag.
    FGlobalParams.MouseDown = false;
}

bool TfrLimitChart::ChartKeyDown(QKeyEvent* AEvent) {
    std::optional<TCurveKey> Key;
    switch (AEvent->key()) {
    case Qt::Key_Left:
        Key = TCurveKey::Left;
        break;
    case Qt::Key_Right:
        Key = TCurveKey::Right;
        break;
    case Qt::Key_Up:
        Key = TCurveKey::Up;
        break;
    case Qt::Key_Down:
        Key = TCurveKey::Down;
        break;
    default:
        break;
    }
    if (Key) {
        // Ctrl with no other modifier and no mouse button switches the selected point instead of
        // moving it.
        const bool Ctrl = CtrlAlone(AEvent->modifiers(), QGuiApplication::mouseButtons() | FButtons);
        const TCurveKeyResult Result =
            CurveKeyMove(Curve().Mas(), FGlobalParams.PointIndex, *Key, Ctrl, Curve().XMax());
        // The new index is kept even when nothing was edited; with Ctrl, Left on point 0 wraps
        // round to the last point.
        FGlobalParams.PointIndex = Result.PointIndex;
        if (Result.Changed)
            EditPoint(Result.PointIndex, Result.Point, KeyMergeKey(AEvent));
    }
    // Every key brings the selection marker back to the selected point.
    FMarkerIndex = FGlobalParams.PointIndex;
    RefreshCurve();
    RequestReplot();
    // Only the arrow keys are accepted; the rest go on to QCustomPlot.
    if (Key)
        AEvent->accept();
    return Key.has_value();
}
