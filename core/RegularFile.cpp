#include "RegularFile.h"

#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

TRegularOpen OpenRegularForReading(QFile& AFile, const QString& APath, qint64 AMaxSize, QString* AReason) {
    // Opened without blocking and checked on the open descriptor, so that nothing can swap
    // the file for a FIFO between the check and the read.
    const QByteArray native = QFile::encodeName(APath);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (AReason)
            *AReason = QString::fromLocal8Bit(std::strerror(errno));
        return TRegularOpen::CannotOpen;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return TRegularOpen::NotRegular;
    }
    if (info.st_size > AMaxSize) {
        ::close(fd);
        return TRegularOpen::TooLarge;
    }
    // A regular file never blocks; the flag is dropped so reads behave as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!AFile.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (AReason)
            *AReason = AFile.errorString();
        return TRegularOpen::CannotOpen;
    }
    return TRegularOpen::Ok;
}

bool MayWriteFileAt(const QString& APath) {
    const QFileInfo info(APath);
    return (!info.exists() && !info.isSymLink()) || info.isFile();
}
