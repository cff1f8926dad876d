// Program transfer against the simulated device paced at 57600 baud: the time from the
// loader's answer to the confirmed checksum against the pure wire time of the frames, and
// several devices programmed side by side against one alone.
//
//   tarvel-bench-loader [--quick]
#include "ProgramTransfer.h"
#include "SimHost.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <vector>

namespace {
constexpr int kBaud = 57600;
constexpr int kReplyBytes = 7;

double WireMs(qint64 ABytes) {
    return ABytes * 10.0 * 1000.0 / kBaud;
}

// Blocks of 135 bytes and the 9-byte checksum frame, each with its 7-byte reply.
qint64 TransferWireBytes(int AProgramSize) {
    const int Blocks = (AProgramSize + TProgramTransfer::kBlockSize - 1) / TProgramTransfer::kBlockSize;
    return qint64(Blocks) * (135 + kReplyBytes) + 9 + kReplyBytes;
}

// Programs ADevices simulated devices at once; returns the milliseconds from the first
// loader answer to the last confirmed checksum (negative on failure).
double FlashDevices(int ADevices, const QByteArray& AProgram) {
    std::vector<std::unique_ptr<TSimHost>> Hosts;
    std::vector<std::unique_ptr<TProgramTransfer>> Transfers;
    int Done = 0;
    bool Failed = false;
    QElapsedTimer Clock;
    QEventLoop Loop;
    for (int I = 0; I < ADevices; ++I) {
        auto Host = std::make_unique<TSimHost>();
        if (!Host->Start())
            return -1;
        Host->SetBaud(kBaud);
        Host->Model().SetRebootMs(0);
        auto Transfer = std::make_unique<TProgramTransfer>(AProgram, TTransferOptions{{Host->DevicePath()}});
        QObject::connect(Transfer.get(), &TProgramTransfer::PortAnswered, [&] {
            if (!Clock.isValid())
                Clock.start();
        });
        QObject::connect(Transfer.get(), &TProgramTransfer::Finished, [&](TTransferEnd AEnd, const QString&) {
            Failed = Failed || AEnd != TTransferEnd::Ok;
            if (++Done == ADevices)
                Loop.quit();
        });
        Hosts.push_back(std::move(Host));
        Transfers.push_back(std::move(Transfer));
    }
    for (auto& Transfer : Transfers)
        Transfer->Start();
    QTimer::singleShot(120000, &Loop, &QEventLoop::quit);
    Loop.exec();
    if (Failed || Done != ADevices)
        return -1;
    return double(Clock.nsecsElapsed()) / 1e6;
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication App(argc, argv);
    const bool Quick = App.arguments().contains("--quick");
    const int Size = Quick ? 8192 : 65535;
    QByteArray Program(Size, '\0');
    for (int I = 0; I < Size; ++I)
        Program[I] = char(I * 7);

    const double Wire = WireMs(TransferWireBytes(Size));
    const double One = FlashDevices(1, Program);
    std::printf("flash %d bytes: %.0f ms, pure wire time %.0f ms, ratio %.3f (goal <= 1.05)\n", Size, One,
                Wire, One / Wire);
    const double Four = FlashDevices(4, Program);
    std::printf("four devices side by side: %.0f ms, one alone %.0f ms, ratio %.3f (goal <= 1.10)\n", Four,
                One, Four / One);
    return One > 0 && Four > 0 ? 0 : 1;
}
