// One series of the statistics chart, drawn straight from the recording's samples: the chart
// keeps no copy of its own, so a long drive costs its memory once.
#pragma once

#include "StatRecording.h"

#include "QcpInclude.h"

class TStatSeriesPlot : public QCPAbstractPlottable {
    Q_OBJECT
public:
    // The plot takes the new series over (as every QCustomPlot plottable); ARecording must
    // outlive it.
    TStatSeriesPlot(QCPAxis* AKeyAxis, QCPAxis* AValueAxis, const TStatRecording& ARecording,
                    TStatSeries ASeries);

    int DataCount() const { return int(FRecording.Count()); }

    // The lines drawn for the key range shown, one per run of samples in time order (a clock
    // set back starts a new run, and no line joins two runs): the samples of the run in that
    // range and one either side, and where several fall into one pixel column only their
    // first, lowest, highest and last value. Points are in pixels.
    QList<QPolygonF> VisibleLines() const;

    double selectTest(const QPointF& APos, bool AOnlySelectable, QVariant* ADetails = nullptr) const override;
    QCPRange getKeyRange(bool& AFound, QCP::SignDomain AInSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool& AFound, QCP::SignDomain AInSignDomain = QCP::sdBoth,
                           const QCPRange& AInKeyRange = QCPRange()) const override;

protected:
    void draw(QCPPainter* APainter) override;
    void drawLegendIcon(QCPPainter* APainter, const QRectF& ARect) const override;

private:
    // Index range within [ABegin, AEnd) (samples in time order) that reaches the key range
    // shown, with one sample either side so that the line runs to the edge.
    std::pair<size_t, size_t> VisibleIndexes(size_t ABegin, size_t AEnd) const;
    void AppendColumns(QPolygonF* ALine, size_t ABegin, size_t AEnd) const;
    double Value(const TStatSample& ASample) const { return ASample.Values[size_t(FSeries)]; }

    const TStatRecording& FRecording;
    TStatSeries FSeries;
};
