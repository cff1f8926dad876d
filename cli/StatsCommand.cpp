#include "StatsCommand.h"

#include "CliRunner.h"
#include "DayNumber.h"
#include "StatFile.h"

#include <QSaveFile>
#include <cmath>

namespace {
QString Fixed(double AValue, int ADecimals) {
    return QString::number(AValue, 'f', ADecimals);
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
                       QString::number(v[ssBlue], 'g', 15),
                       QString::number(v[ssGray], 'g', 15)}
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
    const QByteArray csv = StatsCsv(samples).toUtf8();
    QSaveFile file(AOutput);
    if (!(file.open(QIODevice::WriteOnly) && file.write(csv) == csv.size() && file.commit())) {
        AErr << QStringLiteral("cannot write %1: %2").arg(AOutput, file.errorString()) << Qt::endl;
        return exUsage;
    }
    AOut << QStringLiteral("%1 records written to %2").arg(samples.size()).arg(AOutput) << Qt::endl;
    return exOk;
}
