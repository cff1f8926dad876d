// A statistics file written while the recording goes on: each sample goes to the file as one
// whole 64-byte record the moment it is taken, so a killed program leaves every record it
// took; the file is forced to the disk at least every kStatSyncSeconds, so a power loss costs
// at most those last seconds. Used by the window's recovery file and by `tarvel-cli record`.
#pragma once

#include "StatRecording.h"

#include <QFile>
#include <QString>
#include <functional>

constexpr int kStatSyncSeconds = 5;

class TStatAppendFile {
public:
    TStatAppendFile() = default;
    TStatAppendFile(const TStatAppendFile&) = delete;
    TStatAppendFile& operator=(const TStatAppendFile&) = delete;
    // Forces what was written to the disk and closes.
    ~TStatAppendFile();

    // Creates the file, or empties an earlier one; false with the reason in AError.
    bool Open(const QString& APath, QString* AError);
    // Writes into a new file beside ATarget and puts it in place of ATarget with the first
    // record, so that an earlier file of that name stays as it was until something was
    // recorded; a close before the first record removes the side file.
    bool OpenBeside(const QString& ATarget, QString* AError);
    bool IsOpen() const { return FFile.isOpen(); }
    // The file written now (the side file until the first record).
    QString Path() const { return FPath; }
    qint64 Records() const { return FRecords; }
    // How many times what was written was forced to the disk.
    int Syncs() const { return FSyncs; }
    // The monotonic clock in milliseconds that spaces the forced writes (tests turn their own).
    void SetClock(std::function<qint64()> AClock) { FClock = std::move(AClock); }
    // The last write error; empty while every record went in.
    QString Error() const { return FError; }

    // Writes the record at once; forces the file to the disk when the last time is
    // kStatSyncSeconds old. False when the record could not be written, or the first one could
    // not be put in place of the target (the error stays in Error(); later records are still
    // tried).
    bool Append(const TStatSample& ASample);
    // Forces what was written to the disk now.
    void Sync();
    void Close();
    // Closes and deletes the file.
    void Remove();

private:
    bool OpenFile(const QString& APath, QString* AError);
    bool PutInPlace();

    QFile FFile;
    std::function<qint64()> FClock;
    qint64 FLastSync = 0;
    int FSyncs = 0;
    qint64 FRecords = 0;
    QString FError;
    QString FPath;
    QString FTarget; // the name the side file takes with its first record
};

// The recovery file of the window's recorder: in the "Stat" folder, outside the .sts filter of
// the dialogs. Empty when the folder cannot be made.
QString RecoveryStatFilePath();
