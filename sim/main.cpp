// tarvel-sim: simulated Tarvel devices on pseudo-terminals, for development, tests and
// installer training without hardware.
#include "DeviceHolding.h"
#include "SimHost.h"
#include "SimOptions.h"
#include "SimTcp.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {
// Both ends of a socket pair: the signal handler writes to end 0 and the notifier watches end 1.
int gSignalPipe[2] = {-1, -1};

// Runs as a signal handler, so it only writes one byte; the event loop then sees end 1 become
// readable and quits. A failed write has nothing useful to report from here, so its result is
// dropped.
void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(gSignalPipe[0], &byte, 1);
}

// SIGINT and SIGTERM end the event loop, so that the ports are unregistered on the way out.
std::unique_ptr<QSocketNotifier> QuitOnSignals() {
    // When the pair cannot be made no handler is installed and the signals keep their default
    // action.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) != 0)
        return nullptr;
    auto notifier = std::make_unique<QSocketNotifier>(gSignalPipe[1], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, qApp, &QCoreApplication::quit);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by the signal resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    return notifier;
}

void PrintLine(FILE* AStream, const QString& AText) {
    QTextStream out(AStream);
    out << AText << Qt::endl; // endl flushes: a script waits for this line
}

void TraceExchanges(TSimHost* AHost, int AIndex) {
    const QString prefix = QStringLiteral("dev%1 ").arg(AIndex);
    // The host is the connection's context, so these lambdas go away with it. Each frame prints as
    // spaced upper-case hex, e.g. a two-byte frame as "dev0 <- 0A 1F".
    QObject::connect(AHost, &TSimHost::RequestReceived, AHost, [prefix](const QByteArray& AFrame) {
        PrintLine(stderr, prefix + QStringLiteral("<- ") + QString::fromLatin1(AFrame.toHex(' ').toUpper()));
    });
    QObject::connect(AHost, &TSimHost::ReplySent, AHost, [prefix](const QByteArray& AFrame) {
        PrintLine(stderr, prefix + QStringLiteral("-> ") + QString::fromLatin1(AFrame.toHex(' ').toUpper()));
    });
}

void ReportPlugging(TSimHost* AHost, int AIndex, int AReplugAfterMs, bool APrintPath) {
    const QString prefix = QStringLiteral("dev%1 ").arg(AIndex);
    // Each unplug starts its own replug timer when AReplugAfterMs is 0 or more; with -1 the device
    // stays unplugged. The timer's context is the host, so it cannot fire after the host is gone.
    QObject::connect(AHost, &TSimHost::Unplugged, AHost, [AHost, prefix, AReplugAfterMs] {
        PrintLine(stderr, prefix + QStringLiteral("unplugged"));
        if (AReplugAfterMs >= 0)
            QTimer::singleShot(AReplugAfterMs, AHost, [AHost] { AHost->Replug(); });
    });
    QObject::connect(AHost, &TSimHost::Replugged, AHost, [prefix, APrintPath](const QString& APath) {
        PrintLine(stderr, prefix + QStringLiteral("plugged in again"));
        // The new path goes to stdout only for a pseudo-terminal device; behind TCP, the port name
        // printed at start still holds.
        if (APrintPath)
            PrintLine(stdout, APath);
    });
}

// Always said, once per speed: a tool at the wrong speed gets no answer and nothing else would
// tell why.
void ReportWrongSpeed(TSimHost* AHost, int AIndex) {
    const QString prefix = QStringLiteral("dev%1 ").arg(AIndex);
    // Shared so every copy of the lambda sees one value. Only the last speed is kept, so noise at
    // 9600, 9600, 19200 and then 9600 again prints three lines.
    auto lastReported = std::make_shared<int>(0);
    QObject::connect(
        AHost, &TSimHost::NoiseReceived, AHost, [AHost, prefix, lastReported](int ALineBaud, int) {
            if (*lastReported == ALineBaud)
                return;
            *lastReported = ALineBaud;
            PrintLine(stderr,
                      prefix + QStringLiteral("line set to %1 baud, device runs at %2: requests ignored")
                                   .arg(ALineBaud)
                                   .arg(AHost->Baud()));
        });
}

// The dump file follows the device: written at the start and after every request that changed
// what the device holds, so a script reads it as soon as the tool has ended.
void KeepHoldingFile(TSimHost* AHost, const QString& APath) {
    // The holding last written. Comparing against it keeps requests and polls that changed nothing
    // from rewriting the file.
    auto written = std::make_shared<TDeviceHolding>(HoldingOf(AHost->Model(), AHost->NowMs()));
    auto write = [AHost, APath, written](bool AForce) {
        const TDeviceHolding now = HoldingOf(AHost->Model(), AHost->NowMs());
        if (!AForce && now == *written)
            return;
        *written = now;
        const QString error = WriteHoldingFile(APath, now);
        if (!error.isEmpty())
            PrintLine(stderr, QStringLiteral("tarvel-sim: --dump %1: %2").arg(APath, error));
    };
    // The first write is forced so that the file exists even when nothing ever changes.
    write(true);
    QObject::connect(AHost, &TSimHost::RequestReceived, AHost, [write] { write(false); });
    // A reboot into the loader ends without a request.
    auto* poll = new QTimer(AHost);
    QObject::connect(poll, &QTimer::timeout, AHost, [write] { write(false); });
    // Polled every 100 ms; the comparison makes most polls write nothing.
    poll->start(100);
}

std::unique_ptr<TSimHost> StartDevice(const TSimOptions& AOptions, int AIndex) {
    auto host = std::make_unique<TSimHost>();
    QString error;
    // The message from ApplySimOptions comes first. When only Start failed, error is empty and the
    // host's own error string is shown instead. Null makes main exit with status 1.
    if (!ApplySimOptions(AOptions, host.get(), &error) || !host->Start()) {
        PrintLine(stderr,
                  QStringLiteral("tarvel-sim: %1").arg(error.isEmpty() ? host->ErrorString() : error));
        return nullptr;
    }
    // A failed registration is only reported; the device still runs.
    if (AOptions.Register && !host->Register())
        PrintLine(stderr, QStringLiteral("tarvel-sim: could not register %1").arg(host->DevicePath()));
    if (AOptions.Verbose)
        TraceExchanges(host.get(), AIndex);
    const bool tcp = AOptions.TcpPort >= 0;
    ReportPlugging(host.get(), AIndex, AOptions.ReplugAfterMs, !tcp);
    ReportWrongSpeed(host.get(), AIndex);
    if (!AOptions.DumpFile.isEmpty())
        KeepHoldingFile(host.get(), AIndex == 0 ? AOptions.DumpFile
                                                : QStringLiteral("%1.%2").arg(AOptions.DumpFile).arg(AIndex));
    if (!tcp) {
        PrintLine(stdout, host->DevicePath());
        return host;
    }
    // The bridge is the host's child: it goes with it.
    auto* bridge = new TSimTcp(host.get(), host.get());
    // With port 0 each device asks for any free port. Otherwise devices take consecutive ports,
    // e.g. TcpPort 4000 with three devices gives 4000, 4001 and 4002.
    const quint16 port = AOptions.TcpPort == 0 ? 0 : quint16(AOptions.TcpPort + AIndex);
    if (!bridge->Listen(QHostAddress(AOptions.TcpAddress), port)) {
        PrintLine(stderr, QStringLiteral("tarvel-sim: %1").arg(bridge->ErrorString()));
        return nullptr;
    }
    // Stdout gets only the name a tool should open, one line per device, so a script can read it
    // line by line.
    PrintLine(stdout, bridge->PortName());
    return host;
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvel-sim"));

    TSimOptions options;
    QString text;
    switch (ParseSimOptions(QCoreApplication::arguments(), &options, &text)) {
    case TParseResult::Help:
        PrintLine(stdout, text);
        return 0;
    case TParseResult::Error:
        PrintLine(stderr, QStringLiteral("tarvel-sim: %1 (see --help)").arg(text));
        // Status 2 marks a usage error; a device that fails to start gives 1.
        return 2;
    case TParseResult::Run:
        break;
    }

    // Installed before any device starts, and kept in scope until exec returns.
    const std::unique_ptr<QSocketNotifier> signalNotifier = QuitOnSignals();
    std::vector<std::unique_ptr<TSimHost>> hosts;
    // Devices start in index order. The first that fails ends the program with status 1, and the
    // hosts already made are destroyed on the way out.
    for (int i = 0; i < options.Devices; ++i) {
        hosts.push_back(StartDevice(options, i));
        if (!hosts.back())
            return 1;
    }
    return app.exec();
}
