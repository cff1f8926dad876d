#include "FileAccess.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
QString NativePath(const QString& APath) {
    return QDir::toNativeSeparators(APath);
}

QString OpenErrorText(const QString& APath, const QString& AReason) {
    return LocalText("Не удалось открыть файл «%1»: %2", "Cannot open the file \"%1\": %2")
        .arg(NativePath(APath), AReason);
}
} // namespace

QString NotRegularFileText(const QString& APath) {
    return LocalText("«%1» не является обычным файлом", "\"%1\" is not a regular file")
        .arg(NativePath(APath));
}

QString FileTooLargeText(const QString& APath, qint64 AMaxSize) {
    return LocalText("Файл «%1» слишком велик (больше %2 байт)",
                     "The file \"%1\" is too large (over %2 bytes)")
        .arg(NativePath(APath), QString::number(AMaxSize));
}

bool OpenRegularFile(QFile& AFile, const QString& APath, qint64 AMaxSize, TModelResult& AResult) {
    // Opened without blocking and checked on the open descriptor, so that nothing can swap
    // the file for a FIFO between the check and the read.
    const QByteArray native = QFile::encodeName(APath);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        AResult.Errors << OpenErrorText(APath, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        AResult.Errors << NotRegularFileText(APath);
        return false;
    }
    if (info.st_size > AMaxSize) {
        ::close(fd);
        AResult.Errors << FileTooLargeText(APath, AMaxSize);
        return false;
    }
    // A regular file never blocks; the flag is dropped so reads behave as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!AFile.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        AResult.Errors << OpenErrorText(APath, AFile.errorString());
        return false;
    }
    return true;
}

QString OutputTargetProblem(const QString& APath) {
    const QFileInfo info(APath);
    // A dangling link or a missing file is created; anything else must be a regular file.
    if (!info.exists() && !info.isSymLink())
        return {};
    if (info.isFile())
        return {};
    return NotRegularFileText(APath);
}
