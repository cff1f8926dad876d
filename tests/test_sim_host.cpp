// The simulator behind a pseudo-terminal, driven through the slave with plain POSIX calls the
// way a serial port would be. The host runs on this thread's event loop, so every wait here
// keeps the loop turning.
#include "PortList.h"
#include "SimHost.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {
const QByteArray kParamsRequest = QByteArray::fromHex("D10D00200000"
                                                      "2020202020202020"
                                                      "20");

// Maps a baud number to its termios speed constant; any rate not listed falls back to B57600, so
// 4800 would open the slave at 57600.
speed_t SpeedCode(int ABaud) {
    switch (ABaud) {
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 115200:
        return B115200;
    default:
        return B57600;
    }
}

// A serial-port-like end of the line: raw, non-blocking, at the device's speed unless told.
class TSlave {
public:
    // The slave is opened without becoming the controlling terminal and without blocking, so a
    // silent line can never stall a test. If tcgetattr fails, the line keeps its old settings, and
    // IsOpen still reports only whether the open worked.
    explicit TSlave(const QString& APath, int ABaud = TSimHost::kDefaultBaud) {
        FFd = ::open(APath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios tio{};
        if (FFd >= 0 && tcgetattr(FFd, &tio) == 0) {
            // Raw mode turns off echo, line editing and byte translation, so frame bytes such as
            // 0x0D pass through unchanged in both directions.
            cfmakeraw(&tio);
            cfsetispeed(&tio, SpeedCode(ABaud));
            cfsetospeed(&tio, SpeedCode(ABaud));
            tcsetattr(FFd, TCSANOW, &tio);
        }
    }
    ~TSlave() { Close(); }
    TSlave(const TSlave&) = delete;
    TSlave& operator=(const TSlave&) = delete;

    bool IsOpen() const { return FFd >= 0; }
    // Resetting FFd to -1 lets the destructor run harmlessly after an explicit Close.
    void Close() {
        if (FFd >= 0)
            ::close(FFd);
        FFd = -1;
    }
    // This is a single non-blocking write. A partial write or -1 counts as failure, so success
    // means the whole frame went in one call.
    bool Write(const QByteArray& ABytes) {
        return ::write(FFd, ABytes.constData(), size_t(ABytes.size())) == ABytes.size();
    }

    // Reads until ACount bytes are in, the line is gone or ATimeoutMs have passed.
    QByteArray Read(int ACount, int ATimeoutMs) {
        QByteArray bytes;
        QElapsedTimer clock;
        clock.start();
        // Reads and LineGone describe only this call, so both start fresh.
        Reads = 0;
        LineGone = false;
        while (bytes.size() < ACount && clock.elapsed() < ATimeoutMs && !LineGone) {
            // The host runs on this thread's loop. Without this call the simulator would never see
            // the request or send its reply.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            pollfd p{FFd, POLLIN, 0};
            ::poll(&p, 1, 1);
            char buffer[512];
            const ssize_t n = ::read(FFd, buffer, sizeof(buffer));
            if (n > 0) {
                bytes.append(buffer, int(n));
                ++Reads;
            } else if ((n < 0 && errno == EIO) || (p.revents & POLLHUP)) {
                LineGone = true;
            }
        }
        return bytes;
    }

    int Reads = 0;         // reads that brought bytes, in the last Read
    bool LineGone = false; // the last Read saw the master go away

private:
    int FFd = -1;
};

// Keeps the event loop turning for AMs milliseconds, so the host can work while the test itself
// does nothing.
void Pump(int AMs) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < AMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}
} // namespace

class TestSimHost : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void currentParamsOverPty();
    void pacing_data();
    void pacing();
    void garbageAndSplitReply();
    void unplugAfterReplyAndReplug();
    void unplugMidReply();
    void reopenedPortGetsNoStaleReply();
    void registration();

private:
    QTemporaryDir FRuntimeDir; // keeps test registrations out of the user's real list
};

// XDG_RUNTIME_DIR is pointed at the temporary folder before any host starts. The check confirms
// that SimulatorRegistryDir follows it, so registration() cannot touch a real list.
void TestSimHost::initTestCase() {
    QVERIFY(FRuntimeDir.isValid());
    qputenv("XDG_RUNTIME_DIR", FRuntimeDir.path().toLocal8Bit());
    QVERIFY(SimulatorRegistryDir().startsWith(FRuntimeDir.path()));
}

void TestSimHost::currentParamsOverPty() {
    TSimHost host;
    QVERIFY2(host.Start(), qPrintable(host.ErrorString()));
    // Start opens the line without registering it; only Register puts it on the list.
    QVERIFY(!host.IsRegistered());
    QSignalSpy requests(&host, &TSimHost::RequestReceived);
    QSignalSpy replies(&host, &TSimHost::ReplySent);

    TSlave slave(host.DevicePath());
    QVERIFY(slave.IsOpen());
    QVERIFY(slave.Write(kParamsRequest));
    const QByteArray reply = slave.Read(21, 3000);
    QCOMPARE(reply.size(), 21);
    QCOMPARE(reply.left(6), QByteArray::fromHex("D11300200000"));
    QVERIFY(CheckPacketSum(reply));
    QVERIFY(slave.Read(1, 100).isEmpty()); // nothing after the frame

    // The spies count on the host's side: one request in and one reply out. The reply signal must
    // carry exactly the bytes the slave read.
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0][0].toByteArray(), kParamsRequest);
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replies[0][0].toByteArray(), reply);
}

void TestSimHost::pacing_data() {
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("latencyMs");
    QTest::addColumn<int>("minMs"); // well under the wire time of request and reply

    // A 15-byte request and a 135-byte reply: 156 ms of wire at 9600 baud, 26 ms at 57600.
    QTest::newRow("9600") << 9600 << 0 << 120;
    // The 200 ms latency comes on top of 26 ms of wire. A floor of 190 ms proves the latency is
    // applied, and the 3000 ms ceiling in pacing catches a stall.
    QTest::newRow("57600 with latency") << 57600 << 200 << 190;
}

void TestSimHost::pacing() {
    QFETCH(int, baud);
    QFETCH(int, latencyMs);
    QFETCH(int, minMs);

    TSimHost host;
    QVERIFY(host.Start());
    // Baud and latency are set after Start but before the slave opens. The slave is given the same
    // baud, so both ends agree on speed.
    host.SetBaud(baud);
    host.SetLatencyMs(latencyMs);
    TSlave slave(host.DevicePath(), baud);

    QElapsedTimer clock;
    clock.start();
    // A 15-byte request whose reply is expected to be 135 bytes.
    QVERIFY(slave.Write(QByteArray::fromHex("D10D00230000"
                                            "2020202020202020"
                                            "23")));
    const QByteArray reply = slave.Read(135, 5000);
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(reply.size(), 135);
    QVERIFY(CheckPacketSum(reply));
    // At 9600 baud, 156 ms of wire against a floor of 120 ms still leaves room for timer jitter.
    // The elapsed value is printed if the check fails.
    QVERIFY2(elapsed >= minMs && elapsed < 3000, qPrintable(QString::number(elapsed)));
    // At 9600 baud the 135 bytes take about 140 ms, so the 2 ms steps of Read should see them in
    // several pieces.
    if (baud == 9600)
        QVERIFY2(slave.Reads >= 3, qPrintable(QString::number(slave.Reads))); // arrives bit by bit
}

void TestSimHost::garbageAndSplitReply() {
    TSimHost host;
    QVERIFY(host.Start());
    TSimFaults faults;
    faults.GarbageBytes = 5;
    faults.SplitParts = 3;
    faults.SplitGapMs = 60;
    host.SetFaults(faults);
    TSlave slave(host.DevicePath());

    QElapsedTimer clock;
    clock.start();
    QVERIFY(slave.Write(kParamsRequest));
    // 26 bytes are expected: 5 garbage bytes followed by the 21-byte reply.
    const QByteArray bytes = slave.Read(26, 3000);
    QCOMPARE(bytes.size(), 26);
    // The garbage must not contain 0xD1, the first byte of the frame, so the frame is found
    // starting at offset 5.
    QVERIFY(!bytes.left(5).contains(char(0xD1)));
    QCOMPARE(bytes.mid(5, 6), QByteArray::fromHex("D11300200000"));
    QVERIFY(CheckPacketSum(bytes.mid(5)));
    // Three split parts mean at least three reads that bring bytes. Two 60 ms gaps give 120 ms, so
    // the 100 ms floor leaves some slack.
    QVERIFY(slave.Reads >= 3);
    QVERIFY2(clock.elapsed() >= 100, qPrintable(QString::number(clock.elapsed()))); // two gaps
}

void TestSimHost::unplugAfterReplyAndReplug() {
    TSimHost host;
    QVERIFY(host.Start());
    TSimFaults faults;
    // The host unplugs itself after its second reply, so after the first reply it must still be
    // plugged.
    faults.UnplugAfterReplies = 2;
    host.SetFaults(faults);
    QSignalSpy unplugged(&host, &TSimHost::Unplugged);
    QSignalSpy replugged(&host, &TSimHost::Replugged);
    TSlave slave(host.DevicePath());

    QVERIFY(slave.Write(kParamsRequest));
    QCOMPARE(slave.Read(21, 3000).size(), 21);
    QVERIFY(host.IsPlugged());
    QVERIFY(slave.Write(kParamsRequest));
    QCOMPARE(slave.Read(21, 3000).size(), 21);
    // No bytes are expected here; this read runs only until it sees the line go away, with a 1 s
    // limit.
    slave.Read(1, 1000);
    QVERIFY(slave.LineGone);
    QCOMPARE(unplugged.size(), 1);
    QVERIFY(!host.IsPlugged());

    // Replug must emit Replugged once with the device path, and a new slave opened on that path
    // works again.
    QVERIFY(host.Replug());
    QCOMPARE(replugged.size(), 1);
    QCOMPARE(replugged[0][0].toString(), host.DevicePath());
    TSlave again(host.DevicePath());
    for (int i = 0; i < 3; ++i) { // the fault was one-shot
        QVERIFY(again.Write(kParamsRequest));
        QCOMPARE(again.Read(21, 3000).size(), 21);
    }
    QVERIFY(host.IsPlugged());
}

void TestSimHost::unplugMidReply() {
    TSimHost host;
    QVERIFY(host.Start());
    TSimFaults faults;
    // The 40 bytes are counted across replies. The first reply takes 21, so only 19 bytes of the
    // 135-byte block reply arrive before the line goes away.
    faults.UnplugAfterBytes = 40;
    host.SetFaults(faults);
    TSlave slave(host.DevicePath());

    QVERIFY(slave.Write(kParamsRequest));
    QCOMPARE(slave.Read(21, 3000).size(), 21);
    QVERIFY(slave.Write(QByteArray::fromHex("D10D00230000"
                                            "2020202020202020"
                                            "23")));
    const QByteArray part = slave.Read(135, 3000);
    QCOMPARE(part.size(), 40 - 21); // the block reply broke off
    QVERIFY(slave.LineGone);
    QVERIFY(!host.IsPlugged());
}

// A reply that went to a closed port must not greet the tool when it opens the port again.
void TestSimHost::reopenedPortGetsNoStaleReply() {
    TSimHost host;
    QVERIFY(host.Start());
    const QString path = host.DevicePath();
    {
        TSlave slave(path);
        QVERIFY(slave.Write(kParamsRequest));
        Pump(50); // the reply goes out; nobody reads it
    }
    // Gives the host 700 ms of loop time after the first slave closed, before the same path is
    // opened again.
    Pump(700);
    TSlave slave(path);
    QVERIFY(slave.IsOpen());
    QVERIFY(host.IsPlugged());
    // A 7-byte frame that the host is expected to echo back exactly. No trailing bytes may follow,
    // least of all the 21-byte reply nobody read.
    QVERIFY(slave.Write(QByteArray::fromHex("D10500030000"
                                            "03")));
    QCOMPARE(slave.Read(7, 3000), QByteArray::fromHex("D10500030000"
                                                      "03"));
    QVERIFY(slave.Read(1, 100).isEmpty());
}

void TestSimHost::registration() {
    TSimHost host;
    QVERIFY(host.Start());
    // Registration follows the plug state: Unplug takes the port off SimulatorPorts, Replug puts
    // it back, and Unregister removes it. The isEmpty checks rely on the temporary runtime folder
    // holding no other simulator.
    QVERIFY(!SimulatorPorts().contains(host.DevicePath()));
    QVERIFY(host.Register());
    QVERIFY(SimulatorPorts().contains(host.DevicePath()));

    host.Unplug();
    QVERIFY(SimulatorPorts().isEmpty());
    QVERIFY(host.Replug());
    QVERIFY(SimulatorPorts().contains(host.DevicePath()));

    host.Unregister();
    QVERIFY(SimulatorPorts().isEmpty());
}

QTEST_GUILESS_MAIN(TestSimHost)
#include "test_sim_host.moc"
