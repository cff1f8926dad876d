// A statistics file written while the recording goes on: each sample goes to the file as one
// whole 64-byte record the moment it is taken, so a killed program leaves every record it
// took; the file is forced to the disk at least every kStatSyncSeconds, so a power loss costs
// at most those last seconds. Used by the window's recovery file and by `tarvel-cli record`.
#pragma once

#include "StatRecording.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>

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
    bool IsOpen() const { return FFile.isOpen(); }
    QString Path() const { return FFile.fileName(); }
    qint64 Records() const { return FRecords; }
    // The last write error; empty while every record went in.
    QString Error() const { return FError; }

    // Writes the record at once; forces the file to the disk when the last time is
    // kStatSyncSeconds old. False when the record could not be written (the error stays in
    // Error(); later records are still tried).
    bool Append(const TStatSample& ASample);
    // Forces what was written to the disk now.
    void Sync();
    void Close();
    // Closes and deletes the file.
    void Remove();

private:
    QFile FFile;
    QElapsedTimer FSinceSync;
    qint64 FRecords = 0;
    QString FError;
};

// The recovery file of the window's recorder: in the "Stat" folder, outside the .sts filter of
// the dialogs. Empty when the folder cannot be made.
QString RecoveryStatFilePath();
