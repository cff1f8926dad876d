#include "StatSeriesPlot.h"

#include <algorithm>
#include <cmath>

TStatSeriesPlot::TStatSeriesPlot(QCPAxis* AKeyAxis, QCPAxis* AValueAxis, const TStatRecording& ARecording,
                                 TStatSeries ASeries)
    : QCPAbstractPlottable(AKeyAxis, AValueAxis), FRecording(ARecording), FSeries(ASeries) {
    setSelectable(QCP::stNone);
}

std::pair<size_t, size_t> TStatSeriesPlot::VisibleIndexes() const {
    const std::vector<TStatSample>& samples = FRecording.Samples();
    if (!FRecording.Sorted())
        return {0, samples.size()}; // the clock stepped back: every sample may be on screen
    const QCPRange range = mKeyAxis->range();
    auto before = [](const TStatSample& ASample, double ATime) { return ASample.Time < ATime; };
    auto after = [](double ATime, const TStatSample& ASample) { return ATime < ASample.Time; };
    size_t begin =
        size_t(std::lower_bound(samples.begin(), samples.end(), range.lower, before) - samples.begin());
    size_t end =
        size_t(std::upper_bound(samples.begin(), samples.end(), range.upper, after) - samples.begin());
    if (begin > 0)
        --begin;
    if (end < samples.size())
        ++end;
    return {begin, end};
}

QVector<QPointF> TStatSeriesPlot::VisibleLine() const {
    QVector<QPointF> line;
    if (!mKeyAxis || !mValueAxis || FRecording.Empty())
        return line;
    const std::vector<TStatSample>& samples = FRecording.Samples();
    const auto [begin, end] = VisibleIndexes();
    line.reserve(qsizetype(std::min<size_t>(end - begin, 4 * size_t(mKeyAxis->axisRect()->width()) + 8)));
    // One pixel column at a time: a replot stays cheap however dense the samples are.
    bool open = false;
    double columnX = 0, first = 0, minY = 0, maxY = 0, last = 0;
    long column = 0;
    auto closeColumn = [&] {
        line.append({columnX, first});
        if (minY != first && minY != last)
            line.append({columnX, minY});
        if (maxY != first && maxY != last)
            line.append({columnX, maxY});
        if (last != first)
            line.append({columnX, last});
    };
    for (size_t i = begin; i < end; ++i) {
        const double x = mKeyAxis->coordToPixel(samples[i].Time);
        const double y = mValueAxis->coordToPixel(Value(samples[i]));
        const long thisColumn = std::lround(std::floor(x));
        if (open && thisColumn == column) {
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
            last = y;
            continue;
        }
        if (open)
            closeColumn();
        open = true;
        column = thisColumn;
        columnX = x;
        first = minY = maxY = last = y;
    }
    if (open)
        closeColumn();
    return line;
}

void TStatSeriesPlot::draw(QCPPainter* APainter) {
    const QVector<QPointF> line = VisibleLine();
    if (line.size() < 1)
        return;
    applyDefaultAntialiasingHint(APainter);
    APainter->setPen(mPen);
    APainter->setBrush(Qt::NoBrush);
    if (line.size() == 1) {
        APainter->drawPoint(line.first());
        return;
    }
    // Separate segments: a thick polyline's joins cost more than they show at this width.
    QVector<QLineF> segments;
    segments.reserve(line.size() - 1);
    for (qsizetype i = 1; i < line.size(); ++i)
        segments.append(QLineF(line[i - 1], line[i]));
    APainter->drawLines(segments);
}

void TStatSeriesPlot::drawLegendIcon(QCPPainter* APainter, const QRectF& ARect) const {
    applyDefaultAntialiasingHint(APainter);
    APainter->setPen(mPen);
    const double y = ARect.center().y();
    APainter->drawLine(QLineF(ARect.left(), y, ARect.right(), y));
}

double TStatSeriesPlot::selectTest(const QPointF&, bool, QVariant*) const {
    return -1; // the series are not selectable
}

QCPRange TStatSeriesPlot::getKeyRange(bool& AFound, QCP::SignDomain AInSignDomain) const {
    // Times are day numbers, always positive.
    AFound = !FRecording.Empty() && AInSignDomain != QCP::sdNegative;
    return AFound ? QCPRange(FRecording.MinTime(), FRecording.MaxTime()) : QCPRange();
}

QCPRange TStatSeriesPlot::getValueRange(bool& AFound, QCP::SignDomain AInSignDomain,
                                        const QCPRange& AInKeyRange) const {
    const bool anyKey = AInKeyRange == QCPRange();
    QCPRange range;
    AFound = false;
    for (const TStatSample& sample : FRecording.Samples()) {
        const double value = Value(sample);
        if (!anyKey && !AInKeyRange.contains(sample.Time))
            continue;
        if ((AInSignDomain == QCP::sdPositive && value <= 0) ||
            (AInSignDomain == QCP::sdNegative && value >= 0))
            continue;
        if (!AFound) {
            range = QCPRange(value, value);
            AFound = true;
        } else {
            range.expand(value);
        }
    }
    return range;
}
