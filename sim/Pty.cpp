/*
 * Opens a pseudo-terminal pair whose master is non-blocking. It then opens the slave itself and
 * puts it in raw mode so bytes pass unchanged; that held slave descriptor also serves the
 * pending-byte count, the flush and the speed query.
 */
#include "Pty.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {
QString LastError(const char* AWhat) {
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(AWhat), QString::fromLocal8Bit(strerror(errno)));
}

bool MakeRaw(int AFd) {
    termios tio{};
    if (tcgetattr(AFd, &tio) != 0)
        return false;
    cfmakeraw(&tio);
    // With VMIN 1 and VTIME 0, a blocking read returns as soon as one byte is there, with no
    // timer.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    return tcsetattr(AFd, TCSANOW, &tio) == 0;
}
} // namespace

bool TPty::Open(QString* AError) {
    // Closing first keeps a second Open from leaking the earlier descriptors.
    Close();
    QString error;
    FMaster = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // Each step runs only if the previous one succeeded, so the message names the first failing
    // call along with its errno.
    if (FMaster < 0)
        error = LastError("posix_openpt");
    else if (grantpt(FMaster) != 0 || unlockpt(FMaster) != 0)
        error = LastError("grantpt/unlockpt");
    else if (const char* name = ptsname(FMaster))
        FSlavePath = QString::fromLocal8Bit(name);
    else
        error = LastError("ptsname");
    if (error.isEmpty()) {
        FSlaveHold = ::open(FSlavePath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (FSlaveHold < 0 || !MakeRaw(FSlaveHold))
            error = LastError("slave");
    }
    if (error.isEmpty())
        return true;
    // Any failure closes whatever was opened, leaving IsOpen false and the path empty.
    Close();
    if (AError)
        *AError = error;
    return false;
}

void TPty::Close() {
    if (FSlaveHold >= 0)
        ::close(FSlaveHold);
    if (FMaster >= 0)
        ::close(FMaster);
    FSlaveHold = FMaster = -1;
    FSlavePath.clear();
}

int TPty::PendingForSlave() const {
    int count = 0;
    // Counts the slave's input queue, that is, bytes the master wrote; 0 when closed or when the
    // ioctl fails.
    if (FSlaveHold < 0 || ioctl(FSlaveHold, FIONREAD, &count) != 0)
        return 0;
    return count;
}

void TPty::DiscardPendingForSlave() {
    if (FSlaveHold >= 0)
        tcflush(FSlaveHold, TCIFLUSH);
}
