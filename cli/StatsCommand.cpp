/*
 * Converts statistics recordings to CSV, either as one formatted line per record or as a coverage
 * grid of the table cells. RunStatsCommand walks the file twice through ForEachPiece. The first
 * pass only checks each piece. The second writes the header and then each piece's lines, so a bad
 * file produces no output and memory stays bounded by kPieceRecords. File output goes through
 * QSaveFile and is committed only after every piece is written, while standard output receives the
 * text as it is made. RunStatsCellsCommand instead reads the whole file at once and counts it into
 * a TDriveCoverage.
 */
#include "StatsCommand.h"

#include "CliCommand.h"
#include "DayNumber.h"
#include "DriveCoverage.h"
#include "FileAccess.h"
#include "StatFile.h"

#include <QDir>
#include <QSaveFile>

#include <cmath>
#include <functional>

namespace {
// Example: -0.004 with 2 decimals gives "-0.00", whose value is zero, so "0.00" is returned
// instead.
QString Fixed(double AValue, int ADecimals) {
    const QString text = QString::number(AValue, 'f', ADecimals);
    // A value that rounds to zero from below (or a stored -0) is zero, not "-0".
    return text.toDouble() == 0 ? QString::number(0.0, 'f', ADecimals) : text;
}

// Gives up to 15 significant digits in the shortest form; -0 compares equal to 0 and so is written
// as "0".
QString Plain(double AValue) {
    return QString::number(AValue == 0 ? 0.0 : AValue, 'g', 15);
}

QString CsvLine(const TStatSample& ASample) {
    const auto& v = ASample.Values;
    // Date and time of day are taken from the day number separately and joined with 'T'; an
    // invalid day number gives an invalid QDate and QTime, which format as empty text.
    const QString time = DayNumberDate(ASample.Time).toString(QStringLiteral("yyyy-MM-dd")) +
                         QLatin1Char('T') +
                         DayNumberTime(ASample.Time).toString(QStringLiteral("HH:mm:ss.zzz"));
    // Voltages are divided by 20 and rpm multiplied by 70: a stored input of 250 becomes "12.50",
    // and a stored rpm of 10 becomes "700".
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

namespace {
// The header carries its own newline, so the first record line can follow it directly.
const QString kCsvHeader = QStringLiteral("time,input_v,output_v,adv_out_v,yellow_pct,rpm,blue,gray\n");
// Records go through a piece at a time: the memory used is the same whatever the file's size.
constexpr qint64 kPieceRecords = 4096;

QString CannotReadText(const QString& AName, const QString& AReason) {
    return LocalText("Не удалось прочитать файл «%1»: %2", "Cannot read the file \"%1\": %2")
        .arg(QDir::toNativeSeparators(AName), AReason);
}

QString CsvLines(const std::vector<TStatSample>& ASamples) {
    QString csv;
    // Room for about 64 characters per line is reserved up front, so appending does not keep
    // regrowing the string.
    csv.reserve(qsizetype(ASamples.size()) * 64);
    for (const TStatSample& sample : ASamples)
        csv += CsvLine(sample) + QLatin1Char('\n');
    return csv;
}

// Reads AFile from its start piece by piece, each checked and decoded, and hands the samples
// to AEach. Stops at the first fault (its message in AResult) or when AEach returns false.
bool ForEachPiece(QFile& AFile, const QString& AName, TModelResult& AResult,
                  const std::function<bool(const std::vector<TStatSample>&)>& AEach) {
    // Rewinding lets the same open file be walked twice, once to check it and once to write it.
    if (!AFile.seek(0)) {
        AResult.Errors << CannotReadText(AName, AFile.errorString());
        return false;
    }
    std::vector<TStatSample> samples;
    // first advances by kPieceRecords each round, so it holds the number of records before this
    // piece and is handed to DecodeStatRecords with it.
    for (qint64 first = 0; !AFile.atEnd(); first += kPieceRecords) {
        const QByteArray piece = AFile.read(kPieceRecords * kStatRecordSize);
        // An empty read before atEnd is a read failure rather than the end of the file; treating
        // it as one also keeps the loop from spinning.
        if (piece.isEmpty()) {
            AResult.Errors << CannotReadText(AName, AFile.errorString());
            return false;
        }
        const TModelResult decoded = DecodeStatRecords(piece, AName, &samples, first);
        if (!decoded.Ok()) {
            AResult.Errors << decoded.Errors;
            return false;
        }
        if (!AEach(samples))
            return false;
    }
    return true;
}
} // namespace

QString StatsCsv(const std::vector<TStatSample>& ASamples) {
    return kCsvHeader + CsvLines(ASamples);
}

// Every failure, whether of input or output, returns the usage status; the failed lambda prints
// each collected error and then returns that status.
int RunStatsCommand(const QString& AInput, const QString& AOutput, QTextStream& AOut, QTextStream& AErr) {
    QFile file;
    TModelResult result;
    const auto failed = [&AErr](const TModelResult& AResult) {
        for (const QString& error : AResult.Errors)
            AErr << error << Qt::endl;
        return exUsage;
    };
    if (!OpenRegularFile(file, AInput, kStatFileMaxBytes, result))
        return failed(result);
    // Every record is checked before the first line is written: a bad file writes nothing.
    if (!ForEachPiece(file, AInput, result, [](const std::vector<TStatSample>&) { return true; }))
        return failed(result);
    // A recording cut by a power loss: its whole records are converted, the cut is said.
    if (const qint64 cut = file.size() % kStatRecordSize; cut != 0)
        AErr << CutTailText(AInput, cut) << Qt::endl;
    // "-" names standard output: the QSaveFile is then never opened or committed.
    const bool toStandardOutput = AOutput == QLatin1String("-");
    QSaveFile target(AOutput);
    if (!toStandardOutput) {
        const QString problem = OutputTargetProblem(AOutput);
        // A problem found by OutputTargetProblem is reported in preference to the open error.
        if (!problem.isEmpty() || !target.open(QIODevice::WriteOnly)) {
            AErr << CannotWriteText(AOutput, problem.isEmpty() ? target.errorString() : problem) << Qt::endl;
            return exUsage;
        }
    }
    size_t records = 0;
    // Reports whether all of AText went out: the stream status for standard output, or a write of
    // the full length for the file.
    const auto write = [&](const QString& AText) {
        if (toStandardOutput) {
            AOut << AText;
            return AOut.status() == QTextStream::Ok;
        }
        const QByteArray bytes = AText.toUtf8();
        return target.write(bytes) == bytes.size();
    };
    // The header is written first; if that write fails, the second pass never runs.
    bool written =
        write(kCsvHeader) && ForEachPiece(file, AInput, result, [&](const std::vector<TStatSample>& AS) {
            records += AS.size();
            return write(CsvLines(AS));
        });
    if (toStandardOutput) {
        AOut.flush();
        // Text already sent to standard output stays there even when a later piece fails.
        return written ? exOk : failed(result);
    }
    // Nothing reaches the target path until commit; an uncommitted QSaveFile is discarded when it
    // goes out of scope.
    written = written && target.commit();
    if (!written) {
        // A failed write adds no message through ForEachPiece, so the save file's error is added
        // here; a decode error already in the list is kept as it stands.
        if (result.Errors.isEmpty())
            result.Errors << CannotWriteText(AOutput, target.errorString());
        return failed(result);
    }
    AOut << QStringLiteral("%1 records written to %2").arg(records).arg(AOutput) << Qt::endl;
    return exOk;
}

int RunStatsCellsCommand(const QString& AInput, const QString& AOutput, int AScale, bool ARatio,
                         QChar ASeparator, QTextStream& AOut, QTextStream& AErr) {
    std::vector<TStatSample> samples;
    const TStatOpenResult read = ReadStatFile(AInput, &samples);
    // Warnings are printed even on success; only the read errors decide the status.
    for (const QString& line : read.Errors + read.Warnings)
        AErr << line << Qt::endl;
    if (!read.Ok())
        return exUsage;
    TDriveCoverage coverage;
    coverage.Compute(samples, AScale);
    const QString csv = CoverageCsv(coverage, ARatio, ASeparator);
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
    // Example: "1200 records over 60.0 s counted into out.csv", with the covered time shown to one
    // decimal.
    AOut << QStringLiteral("%1 records over %2 s counted into %3")
                .arg(samples.size())
                .arg(QString::number(coverage.TotalSeconds(), 'f', 1), AOutput)
         << Qt::endl;
    return exOk;
}
