// A device through the network against the same device on its pseudo-terminal: a settings read
// and a 64 KiB program transfer through Debian's ser2net (rfc2217://) on the loopback, and the
// same through the simulator's own TCP port (socket://), each as a ratio to the pseudo-terminal
// directly (goal: at most 1.05). The line runs at 57600 baud, paced as a cable, so wall time is
// what the installer waits. Loopback only.
//
//   tarvel-bench-netport [--quick]
#include "ExchangeBuffer.h"
#include "ProgramTransfer.h"
#include "Scenario.h"
#include "Ser2netRig.h"
#include "SerialPort.h"
#include "SimHost.h"
#include "SimTcp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr int kSettingsLast = 511;

double Median(std::vector<double> AValues) {
    std::sort(AValues.begin(), AValues.end());
    return AValues.empty() ? -1 : AValues[AValues.size() / 2];
}

// One settings read on APort, from the request to the finish; negative on failure. The port
// stays open from read to read, as the window's polling keeps it.
double SettingsRead(TScenario& AScenario, TExchangeBuffer& ABuffer) {
    QEventLoop loop;
    bool ok = false;
    const auto connection =
        QObject::connect(&AScenario, &TScenario::OnFinish, [&](TMyAction, TFinishResult AResult) {
            ok = AResult == frOk;
            loop.quit();
        });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    ABuffer.Prepare(kSettingsLast);
    QElapsedTimer clock;
    clock.start();
    AScenario.Start(aRead);
    loop.exec();
    QObject::disconnect(connection);
    return ok ? clock.nsecsElapsed() / 1e6 : -1;
}

double MedianSettingsRead(const QString& APort, int ARuns) {
    TSerialPort port;
    port.SetPortName(APort);
    TExchangeBuffer buffer;
    TScenario scenario(&port, &buffer);
    scenario.SetTimeout(3);
    SettingsRead(scenario, buffer); // connects and warms up
    std::vector<double> times;
    for (int i = 0; i < ARuns; ++i)
        times.push_back(SettingsRead(scenario, buffer));
    if (std::any_of(times.begin(), times.end(), [](double t) { return t < 0; }))
        return -1;
    return Median(times);
}

// From the loader's answer to the confirmed checksum; negative on failure.
double ProgramTransfer(TSimHost& AHost, const QString& APort, const QByteArray& AProgram) {
    AHost.Model().SetRebootMs(0);
    TProgramTransfer transfer(AProgram, TTransferOptions{{APort}});
    QElapsedTimer clock;
    QEventLoop loop;
    bool ok = false;
    QObject::connect(&transfer, &TProgramTransfer::PortAnswered, [&] { clock.start(); });
    QObject::connect(&transfer, &TProgramTransfer::Finished, [&](TTransferEnd AEnd, const QString&) {
        ok = AEnd == TTransferEnd::Ok;
        loop.quit();
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    transfer.Start();
    loop.exec();
    return ok && clock.isValid() ? clock.nsecsElapsed() / 1e6 : -1;
}

void PrintRatio(const char* AWhat, double APty, double ANet) {
    if (APty <= 0 || ANet <= 0) {
        std::printf("%-56s FAILED (pty %.1f ms, network %.1f ms)\n", AWhat, APty, ANet);
        return;
    }
    const double ratio = ANet / APty;
    std::printf("%-56s pty %9.1f ms  network %9.1f ms  ratio %.3f %s\n", AWhat, APty, ANet, ratio,
                ratio <= 1.05 ? "(goal <= 1.05 met)" : "(goal <= 1.05 MISSED)");
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    const int readRuns = quick ? 5 : 21;
    const int transferRuns = quick ? 1 : 3;
    QTemporaryDir dir;
    TSimHost host;
    if (!dir.isValid() || !host.Start()) {
        std::fprintf(stderr, "tarvel-bench-netport: no simulated device\n");
        return 1;
    }
    // ser2net as installed, and tuned as the README advises (tcp(nodelay), chardelay: false).
    TSer2net ser2net, ser2netTuned;
    if (TSer2net::Program().isEmpty() || !ser2net.Start(host.DevicePath(), dir.path()) ||
        !ser2netTuned.Start(host.DevicePath(), dir.path(), 57600, true)) {
        std::fprintf(stderr, "tarvel-bench-netport: ser2net did not start (apt-get install ser2net)\n");
        return 1;
    }
    TSimTcp bridge(&host);
    if (!bridge.Listen(QHostAddress::LocalHost, 0)) {
        std::fprintf(stderr, "tarvel-bench-netport: %s\n", qPrintable(bridge.ErrorString()));
        return 1;
    }
    std::printf("57600 baud; settings read: median of %d; 64 KiB program: median of %d\n", readRuns,
                transferRuns);

    // Each phase lets the line go before the next opens it (a pseudo-terminal has one opener).
    const auto settle = [] { WaitWithEvents(500); };
    const double readPty = MedianSettingsRead(host.DevicePath(), readRuns);
    settle();
    const double readRfc = MedianSettingsRead(ser2net.Name(), readRuns);
    settle();
    const double readTuned = MedianSettingsRead(ser2netTuned.Name(), readRuns);
    settle();
    const double readRaw = MedianSettingsRead(bridge.PortName(), readRuns);
    settle();
    PrintRatio("settings read, rfc2217 via ser2net / pty", readPty, readRfc);
    PrintRatio("settings read, rfc2217 via ser2net tuned / pty", readPty, readTuned);
    PrintRatio("settings read, socket via sim bridge / pty", readPty, readRaw);

    const QByteArray program(TProgramTransfer::kMaxProgramSize, char(0xFF));
    std::vector<double> pty, rfc, tuned, raw;
    for (int i = 0; i < transferRuns; ++i) {
        pty.push_back(ProgramTransfer(host, host.DevicePath(), program));
        settle();
        rfc.push_back(ProgramTransfer(host, ser2net.Name(), program));
        settle();
        tuned.push_back(ProgramTransfer(host, ser2netTuned.Name(), program));
        settle();
        raw.push_back(ProgramTransfer(host, bridge.PortName(), program));
        settle();
    }
    PrintRatio("64 KiB program (0xFF), rfc2217 via ser2net / pty", Median(pty), Median(rfc));
    PrintRatio("64 KiB program (0xFF), rfc2217 via ser2net tuned / pty", Median(pty), Median(tuned));
    PrintRatio("64 KiB program (0xFF), socket via sim bridge / pty", Median(pty), Median(raw));
    return 0;
}
