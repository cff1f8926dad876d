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

    TStatSeries Series() const { return FSeries; }
    int DataCount() const { return int(FRecording.Count()); }

    // The polyline drawn for the key range shown: every sample in it, in recording order,
    // and where several fall into one pixel column only their first, lowest, highest and
    // last value. Points are in pixels.
    QVector<QPointF> VisibleLine() const;

    double selectTest(const QPointF& APos, bool AOnlySelectable, QVariant* ADetails = nullptr) const override;
    QCPRange getKeyRange(bool& AFound, QCP::SignDomain AInSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool& AFound, QCP::SignDomain AInSignDomain = QCP::sdBoth,
                           const QCPRange& AInKeyRange = QCPRange()) const override;

protected:
    void draw(QCPPainter* APainter) override;
    void drawLegendIcon(QCPPainter* APainter, const QRectF& ARect) const override;

private:
    // Index range of the samples that can reach the key range shown (one either side, so
    // the line runs to the edge).
    std::pair<size_t, size_t> VisibleIndexes() const;
    double Value(const TStatSample& ASample) const { return ASample.Values[size_t(FSeries)]; }

    const TStatRecording& FRecording;
    TStatSeries FSeries;
};
