#include "StatsCommand.h"

#include "CliRunner.h"
#include "DayNumber.h"
#include "FileAccess.h"
#include "StatFile.h"

#include <cmath>

namespace {
QString Fixed(double AValue, int ADecimals) {
    const QString text = QString::number(AValue, 'f', ADecimals);
    // A value that rounds to zero from below (or a stored -0) is zero, not "-0".
    return text.toDouble() == 0 ? QString::number(0.0, 'f', ADecimals) : text;
}

QString Plain(double AValue) {
    return QString::number(AValue == 0 ? 0.0 : AValue, 'g', 15);
}

QString CsvLine(const TStatSample& ASample) {
    const auto& v = ASample.Values;
    const QString time = DayNumberDate(ASample.Time).toString(QStringLiteral("yyyy-MM-dd")) +
                         QLatin1Char('T') +
                         DayNumberTime(ASample.Time).toString(QStringLiteral("HH:mm:ss.zzz"));
    return QStringList{time,
                       Fixed(v[ssIn] / 20, 2),
                       Fixed(v[ssOut] / 20, 2),
                       Fixed(v[ssAdvOut] / 20, 2),
                       Fixed(v[ssYellow], 1),
                       Fixed(std::nearbyint(v[ssRPM] * 70), 0),
                       Plain(v[ssBlue]),
                       Plain(v[ssGray])}
        .join(QLatin1Char(','));
}
} // namespace

QString StatsCsv(const std::vector<TStatSample>& ASamples) {
    QString csv = QStringLiteral("time,input_v,output_v,adv_out_v,yellow_pct,rpm,blue,gray\n");
    csv.reserve(qsizetype(ASamples.size()) * 64 + csv.size());
    for (const TStatSample& sample : ASamples)
        csv += CsvLine(sample) + QLatin1Char('\n');
    return csv;
}

int RunStatsCommand(const QString& AInput, const QString& AOutput, QTextStream& AOut, QTextStream& AErr) {
    std::vector<TStatSample> samples;
    const TStatOpenResult read = ReadStatFile(AInput, &samples);
    if (!read.Ok()) {
        for (const QString& error : read.Errors)
            AErr << error << Qt::endl;
        return exUsage;
    }
    const QString csv = StatsCsv(samples);
    if (AOutput == QLatin1String("-")) {
        AOut << csv;
        AOut.flush();
        return exOk;
    }
    const QString error = WriteReplacing(AOutput, csv.toUtf8());
    if (!error.isEmpty()) {
        AErr << error << Qt::endl;
        return exUsage;
    }
    AOut << QStringLiteral("%1 records written to %2").arg(samples.size()).arg(AOutput) << Qt::endl;
    return exOk;
}
