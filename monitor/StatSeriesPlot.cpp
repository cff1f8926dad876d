/*
 * Draws one series of a recording as a QCustomPlot plottable, reading the samples where they lie.
 * A replot goes through draw, which asks VisibleLines for polylines in pixels. The recording's
 * StepsBack indexes split the samples into runs. VisibleIndexes binary-searches each run for the
 * samples inside the key range plus one on either side, and AppendColumns reduces those to at most
 * four points per pixel column. getKeyRange and getValueRange serve axis rescaling and scan the
 * samples directly.
 */
#include "StatSeriesPlot.h"

#include <algorithm>
#include <cmath>

TStatSeriesPlot::TStatSeriesPlot(QCPAxis* AKeyAxis, QCPAxis* AValueAxis, const TStatRecording& ARecording,
                                 TStatSeries ASeries)
    : QCPAbstractPlottable(AKeyAxis, AValueAxis), FRecording(ARecording), FSeries(ASeries) {
    setSelectable(QCP::stNone);
}

// Needs the samples of [ABegin, AEnd) ordered by Time. Example: with times 1 to 5 at indexes 0 to
// 4 and a range of 2.5 to 3.5, the searches give 2 and 3, which are widened to 1 and 4, so times
// 2, 3 and 4 are drawn. A range of 2.2 to 2.8 gives begin = end = 2, widened to 1 and 3: the two
// samples around the gap.
std::pair<size_t, size_t> TStatSeriesPlot::VisibleIndexes(size_t ABegin, size_t AEnd) const {
    const std::vector<TStatSample>& samples = FRecording.Samples();
    const QCPRange range = mKeyAxis->range();
    const auto first = samples.begin() + qsizetype(ABegin);
    const auto last = samples.begin() + qsizetype(AEnd);
    auto before = [](const TStatSample& ASample, double ATime) { return ASample.Time < ATime; };
    auto after = [](double ATime, const TStatSample& ASample) { return ATime < ASample.Time; };
    size_t begin = size_t(std::lower_bound(first, last, range.lower, before) - samples.begin());
    size_t end = size_t(std::upper_bound(first, last, range.upper, after) - samples.begin());
    if (begin > ABegin)
        --begin;
    if (end < AEnd)
        ++end;
    return {begin, end};
}

void TStatSeriesPlot::AppendColumns(QPolygonF* ALine, size_t ABegin, size_t AEnd) const {
    const std::vector<TStatSample>& samples = FRecording.Samples();
    // One pixel column at a time: a replot stays cheap however dense the samples are.
    bool open = false;
    // Pixel values of the open column: the x of its first sample and the y of its first, lowest,
    // highest and last samples.
    double columnX = 0, first = 0, minY = 0, maxY = 0, last = 0;
    long column = 0;
    auto closeColumn = [&] {
        // Emits one to four points and skips repeats of first or last: y values 10, 4, 12, 7 give
        // all four, while 5, 5, 5 gives only 5. The lowest is written before the highest, whatever
        // their order in time.
        ALine->append({columnX, first});
        if (minY != first && minY != last)
            ALine->append({columnX, minY});
        if (maxY != first && maxY != last)
            ALine->append({columnX, maxY});
        if (last != first)
            ALine->append({columnX, last});
    };
    for (size_t i = ABegin; i < AEnd; ++i) {
        const double x = mKeyAxis->coordToPixel(samples[i].Time);
        const double y = mValueAxis->coordToPixel(Value(samples[i]));
        // Samples whose x floors to the same whole pixel share a column, so x 20.3 and x 20.9 both
        // fall in column 20.
        const long thisColumn = std::lround(std::floor(x));
        if (open && thisColumn == column) {
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
            last = y;
            continue;
        }
        // A sample in a new column first flushes the previous column, so the points keep the time
        // order of the columns.
        if (open)
            closeColumn();
        open = true;
        column = thisColumn;
        columnX = x;
        first = minY = maxY = last = y;
    }
    if (open)
        closeColumn();
}

QList<QPolygonF> TStatSeriesPlot::VisibleLines() const {
    QList<QPolygonF> lines;
    if (!mKeyAxis || !mValueAxis)
        return lines;
    const std::vector<TStatSample>& samples = FRecording.Samples();
    const QCPRange range = mKeyAxis->range();
    auto addRun = [&](size_t ARunBegin, size_t ARunEnd) {
        const auto [begin, end] = VisibleIndexes(ARunBegin, ARunEnd);
        // A run wholly before or after the range shown leaves only its edge sample.
        if (end - begin == 1 && !range.contains(samples[begin].Time))
            return;
        QPolygonF line;
        AppendColumns(&line, begin, end);
        lines.append(line);
    };
    size_t runBegin = 0;
    // Each StepsBack entry is taken as the index where a new run begins, in rising order. The run
    // [runBegin, stepBack) ends just before that index, so no segment crosses a step back.
    for (size_t stepBack : FRecording.StepsBack()) {
        addRun(runBegin, stepBack);
        runBegin = stepBack;
    }
    // The samples after the last step back form the final run, or all samples when there is no
    // step back.
    if (runBegin < samples.size())
        addRun(runBegin, samples.size());
    return lines;
}

void TStatSeriesPlot::draw(QCPPainter* APainter) {
    const QList<QPolygonF> lines = VisibleLines();
    if (lines.isEmpty())
        return;
    applyDefaultAntialiasingHint(APainter);
    APainter->setPen(mPen);
    APainter->setBrush(Qt::NoBrush);
    // Separate segments: a thick polyline's joins cost more than they show at this width.
    QVector<QLineF> segments;
    // Segments pair neighbours within one line only, so the runs stay apart even though they all
    // go into one drawLines call.
    for (const QPolygonF& line : lines) {
        // A line of one point has no segment and would vanish, so it is drawn as a dot.
        if (line.size() == 1)
            APainter->drawPoint(line.first());
        for (qsizetype i = 1; i < line.size(); ++i)
            segments.append(QLineF(line[i - 1], line[i]));
    }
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
    // The declared default QCPRange() means that every sample counts, whatever its time.
    const bool anyKey = AInKeyRange == QCPRange();
    QCPRange range;
    AFound = false;
    for (const TStatSample& sample : FRecording.Samples()) {
        const double value = Value(sample);
        if (!anyKey && !AInKeyRange.contains(sample.Time))
            continue;
        // A one-sided sign domain drops zero and every value of the other sign.
        if ((AInSignDomain == QCP::sdPositive && value <= 0) ||
            (AInSignDomain == QCP::sdNegative && value >= 0))
            continue;
        // The first value kept seeds the range. If no value is kept, AFound stays false and the
        // default range is returned.
        if (!AFound) {
            range = QCPRange(value, value);
            AFound = true;
        } else {
            range.expand(value);
        }
    }
    return range;
}
