// A port that this process may not open, as a serial device is for a user outside the
// dialout group: a file without any permission. Run as root, the process gives up its
// power to override file permissions while the object lives (the ports are opened on the
// calling thread, which is the one that gives it up).
#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class TForbiddenPort {
public:
    TForbiddenPort() {
        if (!FDir.isValid())
            return;
        FPath = FDir.filePath(QStringLiteral("ttyForbidden0"));
        QFile file(FPath);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.close();
        QFile::setPermissions(FPath, {});
        if (::geteuid() == 0)
            DropOverride();
        // Usable only when opening it really is refused for lack of permission.
        const int fd = ::open(FPath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        if (fd >= 0)
            ::close(fd);
        else
            FValid = errno == EACCES;
    }
    ~TForbiddenPort() {
        if (FDropped)
            ::syscall(SYS_capset, &FHeader, FSaved);
    }
    TForbiddenPort(const TForbiddenPort&) = delete;
    TForbiddenPort& operator=(const TForbiddenPort&) = delete;

    bool IsValid() const { return FValid; }
    QString Path() const { return FPath; }

private:
    void DropOverride() {
        FHeader.version = _LINUX_CAPABILITY_VERSION_3;
        FHeader.pid = 0;
        if (::syscall(SYS_capget, &FHeader, FSaved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {FSaved[0], FSaved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        FDropped = ::syscall(SYS_capset, &FHeader, lowered) == 0;
    }

    QTemporaryDir FDir;
    QString FPath;
    bool FValid = false;
    bool FDropped = false;
    __user_cap_header_struct FHeader{};
    __user_cap_data_struct FSaved[2]{};
};
