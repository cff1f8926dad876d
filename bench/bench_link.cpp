// Link benchmarks: how fast the framer cuts frames out of a noisy stream, and how much the
// engine adds to the pure wire time of real exchanges with the simulated device.
//
//   tarvel-bench [--quick]
#include "DeviceConnection.h"
#include "FrameAssembler.h"
#include "Packet.h"
#include "Scenario.h"
#include "SerialPort.h"
#include "SimHost.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// Line rate used both to pace the simulated device and to work out wire time.
constexpr int kBaud = 57600;

double WireMs(qint64 ABytes) {
    // 10 bits per byte on the line, so 576 bytes take 576 × 10 × 1000 / 57600 = 100 ms.
    return ABytes * 10.0 * 1000.0 / kBaud;
}

// Runs the event loop until APredicate holds or AMs pass, checking every millisecond.
// (QTest::qWaitFor naps 10 ms between checks, which would be measured as link latency.)
template <typename F> bool RunUntil(F APredicate, int AMs) {
    QEventLoop loop;
    QTimer poll, limit;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (APredicate())
            loop.quit();
    });
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(1);
    limit.start(AMs);
    loop.exec();
    // Checked once more after the loop, so the caller learns whether the condition held or the
    // time ran out.
    return APredicate();
}

// Takes a copy and sorts it; with an even count this picks the upper of the two middle values.
double Median(std::vector<double> AValues) {
    std::sort(AValues.begin(), AValues.end());
    return AValues[AValues.size() / 2];
}

void FramerThroughput(bool AQuick) {
    QRandomGenerator rng(7);
    QByteArray stream;
    int framesIn = 0;
    // Builds about 4 MiB of frames with payloads of 0, 14 or 128 random bytes, with 0..3 noise
    // bytes after each.
    while (stream.size() < 4 * 1024 * 1024) {
        const int kind = rng.bounded(3);
        QByteArray data(kind == 0 ? 0 : kind == 1 ? 14 : 128, '\0');
        for (auto& c : data)
            c = char(rng.bounded(256));
        stream += PacketToData(MakePacket(0x23, uint16_t(rng.bounded(4) * 128), data));
        ++framesIn;
        const int noise = rng.bounded(4);
        for (int i = 0; i < noise; ++i)
            stream += char(rng.bounded(0xD0)); // noise below the start byte
    }
    std::vector<int> cuts;
    // The chunk sizes are drawn once, so every round feeds the same chunking and no random drawing
    // is timed. The last chunk may run past the end and is clamped below.
    for (int pos = 0; pos < stream.size();) {
        const int len = 1 + rng.bounded(64);
        cuts.push_back(len);
        pos += len;
    }
    const int rounds = AQuick ? 3 : 15;
    std::vector<double> rates;
    qint64 framesOut = 0;
    for (int r = 0; r < rounds; ++r) {
        // A fresh assembler for each round, so no partial frame carries over between rounds.
        TFrameAssembler assembler;
        framesOut = 0;
        QElapsedTimer clock;
        clock.start();
        const auto* p = reinterpret_cast<const uint8_t*>(stream.constData());
        int pos = 0;
        for (int len : cuts) {
            len = std::min<int>(len, int(stream.size()) - pos);
            assembler.Feed(p + pos, len, [&](const uint8_t*, int) { ++framesOut; });
            pos += len;
        }
        rates.push_back(framesOut / (clock.nsecsElapsed() / 1e9));
    }
    const double rate = Median(rates);
    std::printf("framer: %lld of %d frames cut from %.1f MiB in chunks of 1..64 bytes: %.2f M frames/s, "
                "%.0f MiB/s\n",
                framesOut, framesIn, stream.size() / 1048576.0, rate / 1e6,
                rate * stream.size() / framesIn / 1048576.0);
    std::printf("        line at 57600 baud carries at most %.0f frames/s: framer headroom x%.0f\n",
                kBaud / 10.0 / 7, rate / (kBaud / 10.0 / 7));
}

void SettingsReadRatio(bool AQuick) {
    TSimHost host;
    if (!host.Start()) {
        std::printf("settings read: no pseudo-terminal (%s)\n", qPrintable(host.ErrorString()));
        return;
    }
    host.SetBaud(kBaud);
    qint64 wireBytes = 0;
    // Request and reply bytes are both counted, so wire time covers the whole exchange in both
    // directions.
    QObject::connect(&host, &TSimHost::RequestReceived, [&](const QByteArray& f) { wireBytes += f.size(); });
    QObject::connect(&host, &TSimHost::ReplySent, [&](const QByteArray& f) { wireBytes += f.size(); });
    TSerialPort port;
    port.SetPortName(host.DevicePath());
    port.SetBaudRate(kBaud);
    TExchangeBuffer buffer;
    TScenario scenario(&port, &buffer);
    scenario.SetTimeout(3);
    bool done = false;
    TFinishResult result = frOk;
    QEventLoop loop;
    // Connected once and reused. Each finish records the result and ends the round's loop.
    QObject::connect(&scenario, &TScenario::OnFinish, [&](TMyAction, TFinishResult r) {
        done = true;
        result = r;
        loop.quit();
    });
    std::vector<double> ratios, times, wires;
    const int rounds = AQuick ? 3 : 11;
    for (int r = 0; r < rounds; ++r) {
        // Counters and buffer are reset per round, so each ratio covers one read alone.
        wireBytes = 0;
        done = false;
        buffer.Prepare(511);
        QElapsedTimer clock;
        clock.start();
        scenario.Start(aRead);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        const double ms = clock.nsecsElapsed() / 1e6;
        // One failed read ends the measurement without printing any figures.
        if (result != frOk) {
            std::printf("settings read failed\n");
            return;
        }
        const double wire = WireMs(wireBytes);
        times.push_back(ms);
        wires.push_back(wire);
        ratios.push_back(ms / wire);
    }
    std::printf("settings read (4 blocks, labels, name) at 57600 baud, median of %d: %.1f ms for %.1f ms "
                "of wire time: ratio %.3f (goal <= 1.10)\n",
                rounds, Median(times), Median(wires), Median(ratios));
}

void PollRate(bool AQuick) {
    TSimHost host;
    if (!host.Start())
        return;
    TDeviceConnection connection;
    // Auto-detect is off and the port is applied directly, so every counted read is a poll of the
    // simulated device.
    connection.SetAutoDetect(false);
    connection.SetReadsPerSecond(10);
    connection.ApplyPortSettings(host.DevicePath(), kBaud);
    int polls = 0;
    QObject::connect(&connection, &TDeviceConnection::CurrentParamsRead, [&] { ++polls; });
    connection.Begin();
    // Waits for two polls, up to 3 s, so start-up is not counted. The predicate below never holds,
    // so that wait runs its full length.
    RunUntil([&] { return polls >= 2; }, 3000);
    polls = 0;
    const int seconds = AQuick ? 3 : 10;
    QElapsedTimer clock;
    clock.start();
    RunUntil([] { return false; }, seconds * 1000);
    const double achieved = polls / (clock.nsecsElapsed() / 1e9);
    // One poll every 100 ms plus the wire time of 15 + 21 bytes (6.25 ms) gives 1000 / 106.25,
    // about 9.41 polls/s.
    const double ideal = 1000.0 / (100.0 + WireMs(15 + 21));
    connection.Shutdown();
    std::printf("polling at 10 reads per second: %.2f polls/s, ideal %.2f: ratio %.3f (goal >= 0.97)\n",
                achieved, ideal, achieved / ideal);
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const bool quick = app.arguments().contains("--quick");
    FramerThroughput(quick);
    SettingsReadRatio(quick);
    PollRate(quick);
    return 0;
}
