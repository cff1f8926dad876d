/*
 * Builds the in-memory recording, and the texts and view rules the statistics display reads from
 * it. Each device record becomes a plotted sample on the common 0..100 scale and is appended,
 * while raw running sums feed the live averages. The earliest and latest times and the places
 * where the clock stepped back are updated per sample, so no scan is needed. The range functions
 * summarize the samples between two times and turn plotted values back into volts, percent and
 * rpm. The window, scroll and tick functions map data times onto the chart's view.
 */
#include "StatRecording.h"

#include "DayNumber.h"

#include <QCoreApplication>
#include <QLocale>
#include <algorithm>
#include <cmath>

// -1 marks an unknown state; PlottedSample then keeps that wire's last value.
double WireStatePlot(uint8_t AState) {
    switch (AState) {
    case 0:
        return 50;
    case 1:
        return 0;
    case 2:
        return 100;
    default:
        return -1;
    }
}

// ---- recording

void TStatRecording::Extend(double ATime) {
    // Runs before the push, so FSamples.size() is the index the new sample will take.
    if (!FSamples.empty() && ATime < FSamples.back().Time)
        FStepsBack.push_back(FSamples.size());
    FMinTime = std::min(FMinTime, ATime);
    FMaxTime = std::max(FMaxTime, ATime);
}

TStatSample PlottedSample(const TCurrentParams& ARecord, double ATime, double* ALastBlue, double* ALastGray) {
    const double blue = WireStatePlot(ARecord.BlueState);
    const double gray = WireStatePlot(ARecord.GrayState);
    if (blue >= 0)
        *ALastBlue = blue;
    if (gray >= 0)
        *ALastGray = gray;
    // Periods 0 and 0xFFFF mean no speed and plot as 0. Otherwise a period of 200 gives 600000 /
    // 200 = 3000 rpm, plotted as 3000 / 70 ≈ 42.86.
    const bool hasSpeed = ARecord.RpmPeriod != 0 && ARecord.RpmPeriod != 0xFFFF;
    const double rpm = hasSpeed ? 600000.0 / ARecord.RpmPeriod : 0.0;
    TStatSample sample;
    sample.Time = ATime;
    sample.Values = {RawToVolts(ARecord.InputRaw) * 20,
                     RawToVolts(ARecord.OutputRaw) * 20,
                     RawToVolts(ARecord.AdvOutRaw) * 20,
                     double(ARecord.YellowPercent),
                     rpm / 70,
                     *ALastBlue,
                     *ALastGray};
    return sample;
}

const TStatSample& TStatRecording::AddRecord(const TCurrentParams& ARecord, double ATime) {
    const bool hasSpeed = ARecord.RpmPeriod != 0 && ARecord.RpmPeriod != 0xFFFF;
    // The sums hold unscaled volts and rpm; Blue and Gray keep only the latest raw state, not a
    // sum.
    ++FSums.AvarageCount;
    FSums._In += RawToVolts(ARecord.InputRaw);
    FSums._Out += RawToVolts(ARecord.OutputRaw);
    FSums._AdvOut += RawToVolts(ARecord.AdvOutRaw);
    FSums._Yellow += ARecord.YellowPercent;
    FSums._RPM += hasSpeed ? 600000.0 / ARecord.RpmPeriod : 0.0;
    FSums._Blue = ARecord.BlueState;
    FSums._Gray = ARecord.GrayState;

    Extend(ATime);
    FSamples.push_back(PlottedSample(ARecord, ATime, &FLastBlue, &FLastGray));
    // The reference points into FSamples and is valid only until the next sample is added or the
    // recording is reset.
    return FSamples.back();
}

void TStatRecording::Reset() {
    FSamples.clear();
    // Releases the memory of a large recording, up to 128 MB, not only its size.
    FSamples.shrink_to_fit();
    FSums = {};
    FMinTime = std::numeric_limits<double>::infinity();
    FMaxTime = -std::numeric_limits<double>::infinity();
    FStepsBack.clear();
    FLastBlue = kNoWireValue;
    FLastGray = kNoWireValue;
}

void TStatRecording::Replace(std::vector<TStatSample>&& ASamples) {
    Reset();
    FSamples = std::move(ASamples);
    for (size_t i = 0; i < FSamples.size(); ++i) {
        const double time = FSamples[i].Time;
        if (i > 0 && time < FSamples[i - 1].Time)
            FStepsBack.push_back(i);
        FMinTime = std::min(FMinTime, time);
        FMaxTime = std::max(FMaxTime, time);
    }
    // The last plotted wire values carry on, so later records with an unknown state repeat them.
    if (!FSamples.empty()) {
        FLastBlue = FSamples.back().Values[ssBlue];
        FLastGray = FSamples.back().Values[ssGray];
    }
}

// ---- value texts

namespace {
QString Volts(double AVolts) {
    return QLocale().toString(AVolts, 'f', 2);
}

QString Whole(double AValue) {
    return QString::number(qint64(std::nearbyint(AValue)));
}

QString Speed(double ARpm) {
    return FormatSpeed(int(std::clamp(std::nearbyint(ARpm), -1e9, 1e9)));
}
} // namespace

TStatTexts AverageTexts(const TAvarageParams& ASums) {
    // No records yet gives the reset texts, which also avoids dividing by zero.
    if (ASums.AvarageCount == 0)
        return ResetTexts();
    const double n = ASums.AvarageCount;
    return {Volts(ASums._In / n),        Volts(ASums._Out / n), Volts(ASums._AdvOut / n),
            Whole(ASums._Yellow / n),    Speed(ASums._RPM / n), QString::number(ASums._Blue),
            QString::number(ASums._Gray)};
}

TStatTexts ResetTexts() {
    // The separator the averages will use: the texts never switch between "0.00" and "2,62".
    const QString Zero = Volts(0);
    return {Zero, Zero, Zero, "0", "0000", "0", "0"};
}

// ---- range summary

TRangeSummary SummarizeRange(const std::vector<TStatSample>& ASamples, double AFrom, double ATo) {
    TRangeSummary summary;
    for (const TStatSample& sample : ASamples) {
        // The walk relies on time order: samples after the first one past ATo are not visited,
        // even where a step back brings them into the range.
        if (sample.Time > ATo)
            break;
        if (sample.Time < AFrom)
            continue;
        for (int s = 0; s < ssBlue; ++s) {
            const double v = sample.Values[size_t(s)];
            summary.Sum[size_t(s)] += v;
            // The first counted sample sets the minimum and maximum; later samples compare against
            // them.
            summary.Min[size_t(s)] = summary.Count == 0 ? v : std::min(summary.Min[size_t(s)], v);
            summary.Max[size_t(s)] = summary.Count == 0 ? v : std::max(summary.Max[size_t(s)], v);
        }
        summary.Blue = sample.Values[ssBlue];
        summary.Gray = sample.Values[ssGray];
        ++summary.Count;
    }
    return summary;
}

QString PlottedWireText(double AValue) {
    // Exact comparisons hold because WireStatePlot only ever stores exactly 0, 50 or 100.
    if (AValue == 0)
        return QStringLiteral("1");
    if (AValue == 50)
        return QStringLiteral("0");
    if (AValue == 100)
        return QStringLiteral("2");
    return {};
}

namespace {
// Texts of one plotted value per series, in the averages' formats.
TStatTexts PlottedTexts(const std::array<double, ssBlue>& AValues) {
    // Undoes the plotting scale: a plotted 50 shows as 2.50 volts, and a plotted 42.86 as 3000
    // rpm.
    return {Volts(AValues[ssIn] / 20),
            Volts(AValues[ssOut] / 20),
            Volts(AValues[ssAdvOut] / 20),
            Whole(AValues[ssYellow]),
            Speed(AValues[ssRPM] * 70),
            {},
            {}};
}
} // namespace

TStatTexts RangeAverageTexts(const TRangeSummary& ASummary) {
    // An empty range gives all null strings.
    if (ASummary.Count <= 0)
        return {};
    std::array<double, ssBlue> averages{};
    for (size_t s = 0; s < averages.size(); ++s)
        averages[s] = ASummary.Sum[s] / ASummary.Count;
    TStatTexts texts = PlottedTexts(averages);
    texts.Blue = PlottedWireText(ASummary.Blue);
    texts.Gray = PlottedWireText(ASummary.Gray);
    return texts;
}

TStatTexts RangeExtremeTexts(const TRangeSummary& ASummary) {
    if (ASummary.Count <= 0)
        return {};
    const TStatTexts low = PlottedTexts(ASummary.Min);
    const TStatTexts high = PlottedTexts(ASummary.Max);
    const auto join = [](const QString& a, const QString& b) { return a + QString::fromUtf8(" … ") + b; };
    return {join(low.In, high.In),
            join(low.Out, high.Out),
            join(low.AdvOut, high.AdvOut),
            join(low.Yellow, high.Yellow),
            join(low.RPM, high.RPM),
            {},
            {}};
}

// ---- time window

TTimeWindow FollowWindow(double ALatest) {
    TTimeWindow window;
    window.Max = ALatest + kOneSecondDays;
    window.Min = window.Max - kOneMinuteDays;
    return window;
}

int ScrollPosition(double ADataMin, double ADataMax, const TTimeWindow& AWindow) {
    if (ADataMin > AWindow.Min)
        return -1;
    // Also catches a zero span and NaN bounds, which give position 0.
    if (!(ADataMax - ADataMin > 0))
        return 0;
    // Example: with data over ten minutes and the window starting five minutes in, the position is
    // 50.
    const double position = std::nearbyint((AWindow.Min - ADataMin) * 100 / (ADataMax - ADataMin));
    return int(std::clamp(position, 0.0, 100.0));
}

TTimeWindow WindowFromScroll(int APosition, double ADataMin, double ADataMax) {
    TTimeWindow window;
    // Inverse of ScrollPosition: position 50 puts the window's start at the middle of the data.
    // The window stays one minute wide whatever the data span.
    window.Min = ADataMin + APosition * (ADataMax - ADataMin) / 100;
    window.Max = window.Min + kOneMinuteDays;
    return window;
}

// ---- axis labels

QString LeftAxisLabel(double AValue) {
    if (AValue <= 0)
        return QStringLiteral("0, % / RPM");
    // Example: 50 gives "50 / 3500", the percent value followed by the rpm it stands for.
    return QLocale().toString(AValue, 'g', 6) + QStringLiteral(" / ") + Whole(AValue * 70);
}

QString RightAxisLabel(double AValue) {
    if (AValue <= 0)
        return QCoreApplication::translate("TfrStat", "0, В");
    return Volts(AValue / 20);
}

QString TimeAxisLabel(double ADays) {
    return DayNumberTime(ADays).toString(QStringLiteral("HH:mm:ss"));
}

double TimeTickStep(double ARangeDays, double APixels, double AMinPixels) {
    static const double kSteps[] = {1,   2,   5,    10,   15,   20,   30,    60,    120,   300,
                                    600, 900, 1200, 1800, 3600, 7200, 10800, 21600, 43200, 86400};
    // A zero, negative or NaN range or width falls back to one second.
    if (!(ARangeDays > 0) || !(APixels > 0))
        return kSteps[0] * kOneSecondDays;
    for (double seconds : kSteps) {
        const double step = seconds * kOneSecondDays;
        // Takes the first step whose labels land AMinPixels apart. For 60 seconds on 700 pixels
        // with a 70-pixel minimum, 5 s gives about 58 pixels and 10 s about 117, so 10 s is
        // chosen.
        if (step / ARangeDays * APixels >= AMinPixels)
            return step;
    }
    // Longer ranges: whole days.
    return std::ceil(AMinPixels / APixels * ARangeDays);
}
