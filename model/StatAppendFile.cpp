#include "StatAppendFile.h"

#include "StatFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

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
    FTarget.clear();
    return OpenFile(APath, AError);
}

bool TStatAppendFile::OpenBeside(const QString& ATarget, QString* AError) {
    Close();
    FTarget.clear();
    const QFileInfo target(ATarget);
    // A free name in the target's folder: the rename onto the target stays on one file system.
    QTemporaryFile side(target.dir().filePath(QStringLiteral(".%1.XXXXXX.part").arg(target.fileName())));
    side.setAutoRemove(false);
    if (!side.open()) {
        if (AError)
            *AError = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(ATarget), side.errorString());
        return false;
    }
    const QString sidePath = side.fileName();
    side.close();
    if (!OpenFile(sidePath, AError)) {
        QFile::remove(sidePath);
        return false;
    }
    FTarget = target.absoluteFilePath();
    return true;
}

bool TStatAppendFile::OpenFile(const QString& APath, QString* AError) {
    FRecords = 0;
    FSyncs = 0;
    FError.clear();
    if (!FClock) {
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        FClock = [clock] { return clock->elapsed(); };
    }
    FFile.setFileName(APath);
    FPath = APath;
    // Unbuffered: every record is handed to the system as one write, whole.
    if (!FFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        if (AError)
            *AError = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(APath), FFile.errorString());
        return false;
    }
    FLastSync = FClock();
    return true;
}

// The open file keeps being written under its new name.
bool TStatAppendFile::PutInPlace() {
    const QString side = FPath;
    bool moved = false;
#ifdef Q_OS_WIN
    QFile::remove(FTarget);
    moved = QFile::rename(side, FTarget);
#else
    moved = std::rename(QFile::encodeName(side).constData(), QFile::encodeName(FTarget).constData()) == 0;
#endif
    if (!moved) {
        FError = QStringLiteral("cannot put the recording in place of %1 (it is in %2)")
                     .arg(QDir::toNativeSeparators(FTarget), QDir::toNativeSeparators(side));
        return false;
    }
    FPath = FTarget;
    FTarget.clear();
    return true;
}

bool TStatAppendFile::Append(const TStatSample& ASample) {
    if (!FFile.isOpen())
        return false;
    const QByteArray record = EncodeStatRecords({ASample});
    const qint64 written = FFile.write(record);
    if (written != record.size()) {
        FError = FFile.errorString();
        // A part of a record would shift every later one: cut back to the last whole record
        // (also after a failure, which may follow a part written) and write on from there.
        const qint64 whole = FRecords * kStatRecordSize;
        FFile.resize(whole);
        FFile.seek(whole);
        return false;
    }
    ++FRecords;
    if (!FTarget.isEmpty() && !PutInPlace())
        return false;
    if (FClock() - FLastSync >= kStatSyncSeconds * 1000)
        Sync();
    return true;
}

void TStatAppendFile::Sync() {
    if (!FFile.isOpen())
        return;
    FFile.flush();
    ++FSyncs;
    if (!SyncHandle(FFile.handle()))
        FError = QStringLiteral("sync failed");
    FLastSync = FClock();
}

void TStatAppendFile::Close() {
    if (!FFile.isOpen())
        return;
    // Nothing recorded: the side file goes and the target stays as it was.
    if (!FTarget.isEmpty()) {
        FFile.close();
        QFile::remove(FPath);
        FPath.clear();
        FTarget.clear();
        return;
    }
    Sync();
    FFile.close();
}

void TStatAppendFile::Remove() {
    Close();
    if (!FPath.isEmpty())
        QFile::remove(FPath);
    FPath.clear();
}

QString RecoveryStatFilePath() {
    const QString folder = EnsureStatFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("recording.sts.part"));
}
