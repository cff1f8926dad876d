/*
 * Decides where the tool's data files are written and read. The write folder is resolved at most
 * once and cached in a single mutex-guarded state; it is either the override folder or, without
 * one, the program folder unless that fails the write test, in which case the per-user folder is
 * taken if it passes. SetDataDirOverride clears the cache so that the next query resolves again.
 * Reading uses the override, or else looks in the per-user folder before the program folder, so
 * the read and write paths can differ; DataFileInUse joins them into one.
 */
#include "AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <mutex>

namespace {

// Resolved tells whether Dir and Moved are current; Override, set by SetDataDirOverride, takes
// precedence over the folder test.
struct TDataDirState {
    std::mutex Lock;
    QString Override;
    bool Resolved = false;
    QString Dir;
    bool Moved = false;
};

TDataDirState& State() {
    // A function-local static, created on first use.
    static TDataDirState S;
    return S;
}

// Resolves the writable folder once; the caller holds the lock.
void ResolveLocked(TDataDirState& S) {
    if (S.Resolved)
        return;
    if (!S.Override.isEmpty()) {
        // The override folder is created on demand and used without a write test.
        QDir().mkpath(S.Override);
        S.Dir = S.Override;
        S.Moved = false;
    } else {
        // ProgramDir and UserDataDir never touch this state, so they can be called while the lock
        // is held.
        S.Dir = ChooseWritableDir(ProgramDir(), UserDataDir(), &S.Moved);
    }
    S.Resolved = true;
}

} // namespace

QString ProgramDir() {
    if (QCoreApplication::instance() == nullptr)
        return QDir::currentPath();
    return QCoreApplication::applicationDirPath();
}

QString UserDataDir() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

bool TestWritable(const QString& ADir) {
    if (ADir.isEmpty() || !QFileInfo(ADir).isDir())
        return false;
    QTemporaryFile Probe(QDir(ADir).filePath(QStringLiteral(".write-test-XXXXXX")));
    return Probe.open(); // removed again when Probe goes out of scope
}

QString ChooseWritableDir(const QString& AProgramDir, const QString& AUserDir, bool* AMoved) {
    bool Moved = false;
    QString Dir = AProgramDir;
    // The user folder is created only when the program folder fails the test: an unwritable
    // program folder and a writable user folder give the user folder, with Moved set to true.
    if (!TestWritable(AProgramDir) && !AUserDir.isEmpty() && QDir().mkpath(AUserDir) &&
        TestWritable(AUserDir)) {
        Dir = AUserDir;
        Moved = true;
    }
    if (AMoved != nullptr)
        *AMoved = Moved;
    return Dir;
}

QString FindReadableFile(const QString& AName, const QString& AUserDir, const QString& AProgramDir) {
    if (!AUserDir.isEmpty()) {
        const QString InUser = QDir(AUserDir).filePath(AName);
        if (QFileInfo::exists(InUser))
            return InUser;
    }
    return QDir(AProgramDir).filePath(AName);
}

QString WritableDataDir() {
    TDataDirState& S = State();
    std::lock_guard Guard(S.Lock);
    ResolveLocked(S);
    return S.Dir;
}

bool DataDirMoved() {
    TDataDirState& S = State();
    std::lock_guard Guard(S.Lock);
    ResolveLocked(S);
    return S.Moved;
}

QString DataFilePath(const QString& AName) {
    return QDir(WritableDataDir()).filePath(AName);
}

QString ReadableDataFilePath(const QString& AName) {
    // Reading honours the override without resolving the write folder.
    const QString Override = DataDirOverride();
    if (!Override.isEmpty())
        return QDir(Override).filePath(AName);
    return FindReadableFile(AName, UserDataDir(), ProgramDir());
}

QString DataFileInUse(const QString& AName) {
    const QString Readable = ReadableDataFilePath(AName);
    // An existing readable copy wins: a values.dat found only in the user folder is both read and
    // written there, even when the program folder is writable.
    return QFileInfo::exists(Readable) ? Readable : DataFilePath(AName);
}

void SetDataDirOverride(const QString& ADir) {
    TDataDirState& S = State();
    std::lock_guard Guard(S.Lock);
    S.Override = ADir;
    // Clearing Resolved makes the next WritableDataDir or DataDirMoved call choose the folder
    // again.
    S.Resolved = false;
}

QString DataDirOverride() {
    TDataDirState& S = State();
    std::lock_guard Guard(S.Lock);
    return S.Override;
}
