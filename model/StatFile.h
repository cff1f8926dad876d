// Statistics files (".sts"): no header, one 64-byte record per sample in recording order,
// eight little-endian IEEE-754 doubles each: the time as a day number, then the seven
// plotted values (input, output and additional-output volts x 20, yellow %, rpm / 70, blue
// and gray as plotted).
#pragma once

#include "ModelResult.h"
#include "StatRecording.h"

#include <QByteArray>
#include <QString>
#include <vector>

constexpr int kStatRecordSize = 64;
// The largest file that is opened: the largest recording the recorder makes.
constexpr qint64 kStatFileMaxBytes = qint64(kStatRecordSize) * qint64(kStatMaxSamples);
// Plotted values of sound files stay far below this (volts x 20 below 12800, rpm / 70 below
// 8600); larger ones can only come from a damaged file.
constexpr double kStatValueLimit = 1e6;

// The whole file in one buffer.
QByteArray EncodeStatRecords(const std::vector<TStatSample>& ASamples);
// Checks every whole record before anything is returned: every time a day number of the years
// 1..9999 and every value finite and below kStatValueLimit. On failure ASamples is left alone
// and the error names the file AName. AFirstRecord: the place of AData's first record in its
// file (a file read piece by piece), for the record numbers of the messages. A length that is
// not a whole number of records (a recording cut short) keeps the whole records: the bytes left
// over go to ACutBytes and a warning (CutTailText) says so.
TModelResult DecodeStatRecords(const QByteArray& AData, const QString& AName,
                               std::vector<TStatSample>* ASamples, qint64 AFirstRecord = 0,
                               qint64* ACutBytes = nullptr);
// What is said of a file AName whose last ACutBytes bytes are no whole record.
QString CutTailText(const QString& AName, qint64 ACutBytes);

// The folder "Stat" of the tool's data folder, created when missing; empty when it cannot be.
QString EnsureStatFolder();
// "yyMMdd_HHmm.sts" of a day number.
QString ProposedStatFileName(double ADays);

// The error of a save of ASize bytes onto a drive with AAvailable bytes free for the user
// (empty when they fit); a negative AAvailable (the query failed) counts as unlimited.
QString FreeSpaceError(qint64 AAvailable, qint64 ASize);
// Free space for the user on the drive of APath's folder; -1 when unknown.
qint64 FreeSpaceFor(const QString& APath);

// Writes the recording, replacing an earlier regular file (never a FIFO or a device). An empty
// recording writes nothing and reports Written false.
struct TStatSaveResult : TModelResult {
    bool Written = false;
};
TStatSaveResult SaveStatFile(const std::vector<TStatSample>& ASamples, const QString& APath);

// Reads and checks a whole regular file of at most kStatFileMaxBytes; ASamples changes only on
// success. An empty file (or one shorter than a record) is no error: ASamples is left alone and
// Loaded stays false. CutBytes: the bytes past the last whole record (reported as a warning).
struct TStatOpenResult : TModelResult {
    bool Loaded = false;
    qint64 CutBytes = 0;
};
TStatOpenResult ReadStatFile(const QString& APath, std::vector<TStatSample>* ASamples);
