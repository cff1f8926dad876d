// Debian's ser2net for tests and benchmarks: RFC 2217 on the loopback in front of a
// pseudo-terminal, with a configuration written into the caller's temporary folder. Loopback only.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

// A port on the loopback that nothing listens on (just now).
inline quint16 FreeTcpPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

inline void WaitWithEvents(int AMs) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < AMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

// Debian's ser2net with a configuration of the test's own: RFC 2217 on the loopback in front
// of a pseudo-terminal, the old client put off when a new one comes (as the README advises).
class TSer2net {
public:
    ~TSer2net() { Stop(); }

    static QString Program() { return QStandardPaths::findExecutable("ser2net", {"/usr/sbin", "/usr/bin"}); }

    // ATuned: as the README advises, ser2net sends what the line gives at once, neither waiting for
    // the line to pause (chardelay) nor coalescing small writes (tcp(nodelay)).
    bool Start(const QString& ADevicePath, const QString& AFolder, int ALineBaud = 57600,
               bool ATuned = false) {
        FPort = FreeTcpPort();
        const QString config = AFolder + QStringLiteral("/ser2net-%1.yaml").arg(FPort);
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(QStringLiteral("%YAML 1.1\n---\n"
                                  "connection: &tarvel\n"
                                  "  accepter: telnet(rfc2217),%4,127.0.0.1,%1\n"
                                  "  connector: serialdev,%2,%3n81,local\n"
                                  "  options:\n"
                                  "    kickolduser: true\n"
                                  "%5")
                       .arg(FPort)
                       .arg(ADevicePath)
                       .arg(ALineBaud)
                       .arg(ATuned ? QStringLiteral("tcp(nodelay)") : QStringLiteral("tcp"))
                       .arg(ATuned ? QStringLiteral("    chardelay: false\n") : QString())
                       .toUtf8());
        file.close();
        FProcess.setProcessChannelMode(QProcess::MergedChannels);
        FProcess.start(Program(), {"-n", "-u", "-c", config, "-P", config + ".pid"});
        if (!FProcess.waitForStarted(5000))
            return false;
        // Listening once a connection is taken.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 5000) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress(QHostAddress::LocalHost), FPort);
            if (probe.waitForConnected(200)) {
                probe.abort();
                // The probe's session must be over before a test's client comes.
                WaitWithEvents(100);
                return true;
            }
            WaitWithEvents(50);
        }
        return false;
    }
    void Stop() {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(3000);
        }
    }
    quint16 Port() const { return FPort; }
    QString Name() const { return QStringLiteral("rfc2217://127.0.0.1:%1").arg(FPort); }

private:
    QProcess FProcess;
    quint16 FPort = 0;
};
