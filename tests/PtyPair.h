// A bare pseudo-terminal for tests that play the device byte by byte: the test writes to
// and reads from the master, the code under test opens the slave path as its serial port.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QTest>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

class TPtyPair {
public:
    TPtyPair() {
        FMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (FMaster < 0 || ::grantpt(FMaster) != 0 || ::unlockpt(FMaster) != 0)
            return;
        FSlavePath = QString::fromLocal8Bit(::ptsname(FMaster));
        // Keep the slave open ourselves, raw, so the master never sees a hang-up between
        // the opens and closes of the code under test.
        FSlave = ::open(FSlavePath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        termios tio{};
        ::tcgetattr(FSlave, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(FSlave, TCSANOW, &tio);
    }
    ~TPtyPair() {
        if (FSlave >= 0)
            ::close(FSlave);
        if (FMaster >= 0)
            ::close(FMaster);
    }
    TPtyPair(const TPtyPair&) = delete;
    TPtyPair& operator=(const TPtyPair&) = delete;

    bool IsValid() const { return FMaster >= 0 && FSlave >= 0; }
    QString SlavePath() const { return FSlavePath; }

    void Write(const QByteArray& ABytes) {
        qsizetype done = 0;
        while (done < ABytes.size()) {
            const ssize_t n = ::write(FMaster, ABytes.constData() + done, size_t(ABytes.size() - done));
            if (n > 0)
                done += n;
            else
                QTest::qWait(1);
        }
    }

    // Collects what the code under test wrote, while the event loop runs, until at least
    // ACount bytes arrived or AWaitMs passed.
    QByteArray Read(int ACount, int AWaitMs = 2000) {
        QElapsedTimer clock;
        clock.start();
        while (FReceived.size() < ACount && clock.elapsed() < AWaitMs) {
            Drain();
            if (FReceived.size() < ACount)
                QTest::qWait(2);
        }
        const QByteArray out = FReceived.left(ACount);
        FReceived.remove(0, out.size());
        return out;
    }

    // Everything received so far.
    QByteArray TakeAll() {
        Drain();
        QByteArray out;
        out.swap(FReceived);
        return out;
    }

    // Closes the master: the code under test sees its device vanish.
    void Hangup() {
        if (FSlave >= 0)
            ::close(FSlave);
        if (FMaster >= 0)
            ::close(FMaster);
        FSlave = FMaster = -1;
    }

private:
    void Drain() {
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(FMaster, buf, sizeof buf);
            if (n <= 0)
                break;
            FReceived.append(buf, n);
        }
    }

    int FMaster = -1;
    int FSlave = -1;
    QString FSlavePath;
    QByteArray FReceived;
};

inline QByteArray Hex(const char* AText) {
    return QByteArray::fromHex(AText);
}
