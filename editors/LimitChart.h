// The curve chart editor: one of the three seven-point curves of the configuration as a chart
// whose points the installer drags with the mouse or moves with the arrow keys, with the X and
// Y value of each point beside it and the device's operating point as a marker. Every edit goes
// through the configuration's undo history.
#pragma once

#include "CurrentParams.h"
#include "LimitCurve.h"

#include <QRect>
#include <QStringList>
#include <QWidget>

#include <array>
#include <optional>
#include <vector>

class QCustomPlot;
class QCPBars;
class QCPCurve;
class QCPItemLine;
class QCPItemText;
class QCPLayer;
class QKeyEvent;
class QMouseEvent;
class TChartPlot;
class TConfiguration;

// Interaction state of the editor.
struct TGlobalParams {
    bool MouseDown = false; // a drag of the selected point is in progress
    int PointIndex = 0;     // the selected point, 0..6
};

class TfrLimitChart : public QWidget {
    Q_OBJECT
public:
    TfrLimitChart(TConfiguration& AConfiguration, TCurveKind AKind, QWidget* AParent = nullptr);
    ~TfrLimitChart() override;

    TCurveKind Kind() const { return FKind; }
    const TLimitCurve& Curve() const;

    // Rebuilds the chart from the points after they were replaced from outside (a read, a file,
    // undo): the selection marker goes to point 0, the operating point to (0, 0); the selected
    // point stays selected.
    void RedrawCurve();
    // The operating point from the live parameters, in this curve's units.
    void ShowCurrentPosition(const TMarkerRecord& AMarker);
    void SetCurrentPosition(const TCurvePoint& APoint);

    // The operating point of a replayed moment, drawn in blue in place of the live one until
    // the replay ends (the live point is still followed underneath).
    void ShowReplayPosition(const TMarkerRecord& AMarker);
    void SetReplayPosition(const TCurvePoint& APoint);
    void ClearReplayPosition();
    std::optional<TCurvePoint> ReplayPosition() const { return FReplayPos; }

    // Where a recorded drive spent its time along X: seconds per X unit as bars under the
    // curve, the busiest unit a quarter of the chart high.
    void SetCoverage(const std::vector<double>& ASeconds);
    void ClearCoverage();
    bool CoverageShown() const { return FCoverageShown; }

    const TGlobalParams& GlobalParams() const { return FGlobalParams; }
    // Where the selection marker and the operating-point marker stand, in axis units.
    TCurvePoint SelectedMarker() const;
    TCurvePoint CurrentMarker() const { return FCurrentPos; }

    // The plotting widget, which takes the focus, the mouse and the keys.
    QWidget* Chart() const;
    // The plotting rectangle in Chart() coordinates, and the mapping between its pixels and
    // axis values.
    QRect PlotRect() const;
    QPointF ValueToPixel(double AX, double AY) const;
    QPointF PixelToValue(QPointF APixel) const;

    // What the chart shows: the texts of the point marks and of the horizontal axis labels,
    // and whether point AIndex carries a change mark.
    QString XMarkText(int AIndex) const;
    QString YMarkText(int AIndex) const;
    QStringList XAxisLabels() const;
    bool ChangeMarkShown(int AIndex) const;

    // The curve of a file drawn beside this one (dashed, magenta) until nullopt ends the
    // comparison.
    void SetComparison(const std::optional<TCurvePoints>& APoints);
    bool InComparison() const;

Q_SIGNALS:
    // The chart was drawn again (all of it, or the operating-point marker alone).
    void Replotted();

protected:
    void showEvent(QShowEvent* AEvent) override;
    // Axis titles and marks follow a new language or locale.
    void changeEvent(QEvent* AEvent) override;

private:
    friend class TChartPlot;

    void SetupAxes();
    void SetupSeries();
    void SetupMarkArrows();
    void SetupMarks();
    void CurveChanged();
    // Series, marks and change marks from the points; the selection marker on FMarkerIndex.
    void RefreshCurve();
    void RefreshChangeMarks();
    // A full redraw now when the chart is visible, else when it is shown next.
    void RequestReplot();
    // The operating-point marker at APoint, in the replay's colours or the live ones.
    void PlaceCurrentMarker(const TCurvePoint& APoint, bool AReplay);

    int HitTest(QPointF APixel) const;
    void SeriesLimitClick(int AIndex);
    void EditPoint(int AIndex, const TCurvePoint& APoint, int AMergeKey);
    int KeyMergeKey(const QKeyEvent* AEvent);

    void ChartMousePress(QMouseEvent* AEvent);
    void ChartMouseMove(QMouseEvent* AEvent);
    void ChartMouseRelease(QMouseEvent* AEvent);
    bool ChartKeyDown(QKeyEvent* AEvent);

    TConfiguration& FConfiguration;
    TCurveKind FKind;
    TGlobalParams FGlobalParams;
    // The point the selection marker stands on: PointIndex, or 0 after a redraw.
    int FMarkerIndex = 0;
    TCurvePoint FCurrentPos;
    std::optional<TCurvePoint> FReplayPos;
    bool FCoverageShown = false;
    bool FSelfEdit = false;
    bool FDirty = false;
    int FDragMergeKey = 0;
    int FKeyMergeKey = 0;
    int FLastKey = 0;
    Qt::MouseButtons FButtons;

    TChartPlot* ChartLimit = nullptr;
    QCPCurve* SeriesLimit = nullptr;
    QCPCurve* ChartSelected = nullptr;
    QCPCurve* SeriesChangeMarks = nullptr;
    QCPCurve* SeriesCurrentPos = nullptr;
    QCPCurve* SeriesCompared = nullptr;
    QCPBars* FCoverageBars = nullptr;
    QCPLayer* FCurrentLayer = nullptr;
    // The marks of SeriesLimit (X above each point, with its arrow) and of its invisible twin
    // SeriesLabelIN (Y beside each point).
    std::array<QCPItemText*, kCurvePointCount> FXMarks{};
    std::array<QCPItemLine*, kCurvePointCount> FXMarkArrows{};
    std::array<QCPItemText*, kCurvePointCount> SeriesLabelIN{};
};
