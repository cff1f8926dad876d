#include "StatAppendFile.h"

#include "StatFile.h"

#include <QDir>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {
bool SyncHandle(int AHandle) {
#ifdef Q_OS_WIN
    return ::_commit(AHandle) == 0;
#elif defined(Q_OS_MACOS)
    return ::fsync(AHandle) == 0;
#else
    return ::fdatasync(AHandle) == 0;
#endif
}
} // namespace

TStatAppendFile::~TStatAppendFile() {
    Close();
}

bool TStatAppendFile::Open(const QString& APath, QString* AError) {
    Close();
    FRecords = 0;
    FError.clear();
    FFile.setFileName(APath);
    // Unbuffered: every record is handed to the system as one write, whole.
    if (!FFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        if (AError)
            *AError = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(APath), FFile.errorString());
        return false;
    }
    FSinceSync.start();
    return true;
}

bool TStatAppendFile::Append(const TStatSample& ASample) {
    if (!FFile.isOpen())
        return false;
    const QByteArray record = EncodeStatRecords({ASample});
    const qint64 written = FFile.write(record);
    if (written != record.size()) {
        FError = FFile.errorString();
        // A part of a record would shift every later one: cut back to the last whole record.
        if (written > 0)
            FFile.resize(FRecords * kStatRecordSize), FFile.seek(FRecords * kStatRecordSize);
        return false;
    }
    ++FRecords;
    if (FSinceSync.elapsed() >= kStatSyncSeconds * 1000)
        Sync();
    return true;
}

void TStatAppendFile::Sync() {
    if (!FFile.isOpen())
        return;
    FFile.flush();
    if (!SyncHandle(FFile.handle()))
        FError = QStringLiteral("sync failed");
    FSinceSync.start();
}

void TStatAppendFile::Close() {
    if (!FFile.isOpen())
        return;
    Sync();
    FFile.close();
}

void TStatAppendFile::Remove() {
    Close();
    if (!FFile.fileName().isEmpty())
        FFile.remove();
}

QString RecoveryStatFilePath() {
    const QString folder = EnsureStatFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("recording.sts.part"));
}
