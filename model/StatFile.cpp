/*
 * Converts recordings to and from the flat record format of statistics files, and reads and writes
 * whole files. Encoding lays each sample out as eight little-endian doubles in one buffer.
 * Decoding splits a buffer into whole records, checks each one and reports a trailing partial
 * record as a warning. SaveStatFile checks free space on the target drive before passing the
 * encoded bytes to WriteReplacing. ReadStatFile reads a size-limited regular file whole and
 * decodes it, filling the caller's vector only when every record passed.
 */
#include "StatFile.h"

#include "AppPaths.h"
#include "DayNumber.h"
#include "FileAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace {
// Eight doubles per 64-byte record: the time and the seven series.
constexpr int kDoublesPerRecord = kStatRecordSize / 8;
static_assert(sizeof(TStatSample) == kStatRecordSize, "a sample is laid out as a file record");

// The bit pattern of the double is copied whole and stored low byte first, so the file holds the
// same bytes on any host; memcpy avoids reading a double through an integer type.
void PutDouble(char* ATarget, double AValue) {
    quint64 bits = 0;
    std::memcpy(&bits, &AValue, sizeof bits);
    qToLittleEndian(bits, ATarget);
}

double GetDouble(const char* ASource) {
    const quint64 bits = qFromLittleEndian<quint64>(ASource);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

QString Native(const QString& APath) {
    return QDir::toNativeSeparators(APath);
}

QString BadFile(const QString& AName, const QString& AWhy) {
    return LocalText("Файл статистики «%1» не загружен: %2", "The statistics file \"%1\" was not loaded: %2")
        .arg(Native(AName), AWhy);
}
} // namespace

QByteArray EncodeStatRecords(const std::vector<TStatSample>& ASamples) {
    // The uninitialized buffer is overwritten completely: each sample writes the time and all
    // seven values, 64 bytes, which is exactly the room reserved for it.
    QByteArray data(qsizetype(ASamples.size()) * kStatRecordSize, Qt::Uninitialized);
    char* at = data.data();
    for (const TStatSample& sample : ASamples) {
        PutDouble(at, sample.Time);
        at += 8;
        for (double value : sample.Values) {
            PutDouble(at, value);
            at += 8;
        }
    }
    return data;
}

QString CutTailText(const QString& AName, qint64 ACutBytes) {
    return LocalText(
               "Файл статистики «%1»: последняя запись неполная, %2 байт в конце не прочитаны",
               "The statistics file \"%1\": the last record is incomplete, %2 bytes at its end were not "
               "read")
        .arg(Native(AName))
        .arg(ACutBytes);
}

TModelResult DecodeStatRecords(const QByteArray& AData, const QString& AName,
                               std::vector<TStatSample>* ASamples, qint64 AFirstRecord, qint64* ACutBytes) {
    TModelResult result;
    // A recording cut short (a power loss while it was written) keeps its whole records.
    const qint64 cut = AData.size() % kStatRecordSize;
    if (ACutBytes)
        *ACutBytes = cut;
    // Example: 200 bytes give 3 records and 8 cut bytes. ACutBytes is set before any check, so it
    // holds the remainder even when a record then fails.
    const qsizetype count = AData.size() / kStatRecordSize;
    std::vector<TStatSample> samples(static_cast<size_t>(count));
    const char* at = AData.constData();
    for (qsizetype i = 0; i < count; ++i) {
        TStatSample& sample = samples[size_t(i)];
        sample.Time = GetDouble(at);
        for (int v = 0; v < kStatSeriesCount; ++v)
            sample.Values[size_t(v)] = GetDouble(at + 8 * (v + 1));
        at += kDoublesPerRecord * 8;
        // The first bad record ends the decode with one error and leaves ASamples untouched.
        // Record numbers count from 1 and are offset by AFirstRecord, so record 0 of a piece
        // starting at 1000 is reported as record 1001.
        if (!IsValidDayNumber(sample.Time)) {
            result.Errors << BadFile(
                AName, LocalText("запись %1: недопустимое время", "record %1 has an impossible time")
                           .arg(AFirstRecord + i + 1));
            return result;
        }
        for (double value : sample.Values) {
            if (!std::isfinite(value) || std::fabs(value) > kStatValueLimit) {
                result.Errors << BadFile(
                    AName, LocalText("запись %1: недопустимое значение", "record %1 has an impossible value")
                               .arg(AFirstRecord + i + 1));
                return result;
            }
        }
    }
    *ASamples = std::move(samples);
    // The warning comes only after a successful decode; an error return above drops it.
    if (cut != 0)
        result.Warnings << CutTailText(AName, cut);
    return result;
}

QString EnsureStatFolder() {
    const QString folder = DataFilePath(QStringLiteral("Stat"));
    return QDir().mkpath(folder) ? folder : QString();
}

QString ProposedStatFileName(double ADays) {
    return DayNumberDate(ADays).toString(QStringLiteral("yyMMdd")) + QLatin1Char('_') +
           DayNumberTime(ADays).toString(QStringLiteral("HHmm")) + QStringLiteral(".sts");
}

QString FreeSpaceError(qint64 AAvailable, qint64 ASize) {
    // Example: 5000 bytes free for a 6400-byte save gives the error; the -1 of a failed query
    // passes.
    if (AAvailable < 0 || ASize <= AAvailable)
        return {};
    return QStringLiteral("Can't enought free space disk");
}

qint64 FreeSpaceFor(const QString& APath) {
    const QStorageInfo storage(QFileInfo(APath).absolutePath());
    if (!storage.isValid() || !storage.isReady())
        return -1;
    return storage.bytesAvailable();
}

TStatSaveResult SaveStatFile(const std::vector<TStatSample>& ASamples, const QString& APath) {
    TStatSaveResult result;
    const QByteArray data = EncodeStatRecords(ASamples);
    // An empty recording returns with Written false and no error, before any file is touched.
    if (data.isEmpty())
        return result;
    const QString noSpace = FreeSpaceError(FreeSpaceFor(APath), data.size());
    if (!noSpace.isEmpty()) {
        result.Errors << noSpace;
        return result;
    }
    const QString error = WriteReplacing(APath, data);
    if (error.isEmpty())
        result.Written = true;
    else
        result.Errors << error;
    return result;
}

TStatOpenResult ReadStatFile(const QString& APath, std::vector<TStatSample>* ASamples) {
    TStatOpenResult result;
    QFile file;
    if (!OpenRegularFile(file, APath, kStatFileMaxBytes, result))
        return result;
    const qint64 size = file.size();
    // An empty file returns with Loaded false and no message.
    if (size == 0)
        return result;
    const QByteArray data = file.read(size);
    if (data.size() != size) {
        result.Errors << LocalText("Не удалось прочитать файл «%1»: %2", "Cannot read the file \"%1\": %2")
                             .arg(Native(APath), file.errorString());
        return result;
    }
    std::vector<TStatSample> samples;
    const TModelResult decoded = DecodeStatRecords(data, APath, &samples, 0, &result.CutBytes);
    result.Errors = decoded.Errors;
    result.Warnings = decoded.Warnings;
    // A file shorter than one record decodes to no samples: its cut-tail warning is kept, but
    // Loaded stays false and ASamples is left alone.
    if (!decoded.Ok() || samples.empty())
        return result;
    *ASamples = std::move(samples);
    result.Loaded = true;
    return result;
}
