// The statistics recording: one index-aligned array of samples (time and the seven plotted
// values) that the chart, the range summary and the file writer all read, the running sums
// behind the averages, and the plain rules of the recorder's time window and axis labels.
#pragma once

#include "CurrentParams.h"

#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

enum TStatStatus { stStop, stPlay, stPause };

// The seven data series, in file and panel order.
enum TStatSeries { ssIn, ssOut, ssAdvOut, ssYellow, ssRPM, ssBlue, ssGray, kStatSeriesCount };

// One sample as plotted: every quantity on the common 0..100 scale (volts x 20, yellow %,
// rpm / 70, wire states 50 / 0 / 100). Its layout is that of a file record.
struct TStatSample {
    double Time = 0; // day number (local wall clock)
    std::array<double, kStatSeriesCount> Values{};
};

struct TAvarageParams {
    uint32_t AvarageCount = 0;
    double _In = 0;
    double _Out = 0;
    double _AdvOut = 0;
    double _Yellow = 0;
    double _RPM = 0;
    uint8_t _Blue = 0;
    uint8_t _Gray = 0;
};

// Plotted value of a wire state: 50 not connected, 0 minus, 100 plus; -1 for other states.
double WireStatePlot(uint8_t AState);

// The most samples a recording holds, and so the most records a file holds: the recorder stops
// here, and the reader opens every file it can write. 128 MB of records, about 111 hours at
// five samples a second.
constexpr size_t kStatMaxSamples = 2000000;
// The sample of a record at ATime. A wire state other than 0, 1 and 2 repeats the value
// plotted last for that wire (*ALastBlue, *ALastGray, updated), so the series stay aligned.
TStatSample PlottedSample(const TCurrentParams& ARecord, double ATime, double* ALastBlue, double* ALastGray);

class TStatRecording {
public:
    static constexpr double kNoWireValue = 50;

    // Adds the record to the sums and appends its sample at ATime. A wire state other than
    // 0, 1 and 2 repeats the value plotted last for that wire (50 when there is none), so
    // the series stay index-aligned.
    const TStatSample& AddRecord(const TCurrentParams& ARecord, double ATime);
    // Empties the samples and the sums.
    void Reset();
    // Replaces the samples (the sums are emptied, as after a reset).
    void Replace(std::vector<TStatSample>&& ASamples);

    const std::vector<TStatSample>& Samples() const { return FSamples; }
    size_t Count() const { return FSamples.size(); }
    bool Empty() const { return FSamples.empty(); }
    // No room for another sample: the recorder stops.
    bool Full() const { return FSamples.size() >= FMaxSamples; }
    // A smaller limit than a file's (tests reach it without filling 128 MB).
    void SetMaxSamples(size_t AMax) { FMaxSamples = std::min(AMax, kStatMaxSamples); }
    const TAvarageParams& Sums() const { return FSums; }
    // Earliest and latest time; kept as samples arrive, so a clock that steps back is
    // handled and nothing is scanned per sample. Meaningless when empty.
    double MinTime() const { return FMinTime; }
    double MaxTime() const { return FMaxTime; }
    // True while every time is at least the one before it.
    bool Sorted() const { return FStepsBack.empty(); }
    // Indexes of the samples earlier than the one before them (the clock was set back), in
    // order: they split the samples into runs that are each in time order.
    const std::vector<size_t>& StepsBack() const { return FStepsBack; }

private:
    void Extend(double ATime);

    std::vector<TStatSample> FSamples;
    size_t FMaxSamples = kStatMaxSamples;
    TAvarageParams FSums;
    double FMinTime = std::numeric_limits<double>::infinity();
    double FMaxTime = -std::numeric_limits<double>::infinity();
    std::vector<size_t> FStepsBack;
    double FLastBlue = kNoWireValue;
    double FLastGray = kNoWireValue;
};

// ---- texts of the value fields

struct TStatTexts {
    QString In, Out, AdvOut, Yellow, RPM, Blue, Gray;
};
// The running averages of the sums ("0.00"-style fields, yellow rounded, speed "%.4d").
TStatTexts AverageTexts(const TAvarageParams& ASums);
// What the fields show after a reset.
TStatTexts ResetTexts();

// ---- range between the markers

struct TRangeSummary {
    int Count = 0;
    // Sums, minimums and maximums of the plotted values of the first five series.
    std::array<double, ssBlue> Sum{};
    std::array<double, ssBlue> Min{};
    std::array<double, ssBlue> Max{};
    // Plotted wire values of the last sample counted.
    double Blue = 0;
    double Gray = 0;
};

// Walks the samples in index order: a sample with AFrom <= time <= ATo counts, the walk
// stops at the first sample later than ATo.
TRangeSummary SummarizeRange(const std::vector<TStatSample>& ASamples, double AFrom, double ATo);
// Average texts of a summary with Count > 0; Blue and Gray decode the plotted wire value
// (0 -> "1", 50 -> "0", 100 -> "2"; any other value: null string, the field keeps its text).
TStatTexts RangeAverageTexts(const TRangeSummary& ASummary);
// Minimum and maximum of each averaged series in the same formats ("min … max").
TStatTexts RangeExtremeTexts(const TRangeSummary& ASummary);
// Decoded wire state of a plotted value; null string for other values.
QString PlottedWireText(double AValue);

// ---- time window and scroll bar

struct TTimeWindow {
    double Min = 0;
    double Max = 0;
};
// The window that follows the data: maximum one second past ALatest, one minute wide.
TTimeWindow FollowWindow(double ALatest);
// Scroll position 0..100 of a window over the data [ADataMin, ADataMax]; -1 when the bar
// is disabled (the data start after the window's minimum).
int ScrollPosition(double ADataMin, double ADataMax, const TTimeWindow& AWindow);
// The window after the installer moved the bar to APosition.
TTimeWindow WindowFromScroll(int APosition, double ADataMin, double ADataMax);

// ---- axis labels

// Left axis: "50 / 3500"; "0, % / RPM" for values <= 0.
QString LeftAxisLabel(double AValue);
// Right axis: volts "%.2f" in the user's locale; "0, В" for values <= 0.
QString RightAxisLabel(double AValue);
// Time axis: "HH:mm:ss" of a day number.
QString TimeAxisLabel(double ADays);
// Step of the time labels (days) so that labels stand at least AMinPixels apart on an axis
// APixels wide showing ARangeDays.
double TimeTickStep(double ARangeDays, double APixels, double AMinPixels = 70);
