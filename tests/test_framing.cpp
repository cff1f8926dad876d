// Frames: building, decoding, checksums, and cutting a received stream into frames, both
// in memory and through the serial port on a pseudo-terminal.
#include "FrameAssembler.h"
#include "Packet.h"
#include "PtyPair.h"
#include "RSPackNew.h"
#include "SerialPort.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// Feeds the chunks in order to one assembler and collects every frame its callback hands over, so
// a frame split across chunks comes out whole only if the assembler keeps its partial state
// between Feed calls.
QList<QByteArray> FeedChunks(TFrameAssembler& AAssembler, const QList<QByteArray>& AChunks) {
    QList<QByteArray> frames;
    for (const QByteArray& chunk : AChunks)
        AAssembler.Feed(chunk, [&](const uint8_t* f, int n) {
            frames << QByteArray(reinterpret_cast<const char*>(f), n);
        });
    return frames;
}

// Builds a 135-byte frame: 128 data bytes plus 7 bytes of framing, the same total as an empty
// frame plus its data. Data byte i is i * 7 + 0xD1 cut to a byte, so byte 0 already equals the
// start byte 0xD1 inside the data.
QByteArray Frame135() {
    QByteArray data(128, '\0');
    for (int i = 0; i < 128; ++i)
        data[i] = char(i * 7 + 0xD1); // plenty of 0xD1 inside the data
    return PacketToData(MakePacket(0x23, 0x0180, data));
}
} // namespace

class TestFraming : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buildsFrames_data();
    void buildsFrames();
    void decodesFrames();
    void checksPacketSums();
    void cutsFrameSplitAtEveryBoundary();
    void cutsStreamsWithNoiseAndSeveralFrames();
    void shortLengthBytes_data();
    void shortLengthBytes();
    void framerDeliversOverThePort();
    void framerDropsPartialFrame500msAfterSend();
};

void TestFraming::buildsFrames_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("addr");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("clear journal") << 0x03 << 0 << QByteArray() << Hex("D105000300 0003");
    QTest::newRow("probe") << 0x20 << 0 << QByteArray() << Hex("D10500200000 20");
    QTest::newRow("params, empty password")
        << 0x20 << 0 << QByteArray(8, ' ') << Hex("D10D00200000 2020202020202020 20");
    // The address 0x0280 goes out low byte first as 80 02, and the sum 0x04 + 0x80 + 0x02 gives
    // 0x86.
    QTest::newRow("journal block address LE") << 0x04 << 0x0280 << QByteArray() << Hex("D10500048002 86");
    // 0x24 + 0xFF + 0xFF = 0x222, and only the low byte 0x22 is kept.
    QTest::newRow("checksum wraps") << 0x24 << 0 << Hex("FFFF") << Hex("D10700240000FFFF 22");
}

void TestFraming::buildsFrames() {
    QFETCH(int, code);
    QFETCH(int, addr);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, frame);
    // Compares hex strings with spaces so that a failure prints both frames byte by byte.
    QCOMPARE(PacketToData(MakePacket(uint8_t(code), uint16_t(addr), data)).toHex(' '), frame.toHex(' '));
}

void TestFraming::decodesFrames() {
    const TPacket small = DataToPacket(Hex("D10500030000 03"));
    QCOMPARE(small.FDataSize, uint8_t(5));
    QCOMPARE(small.FCode, uint8_t(0x03));
    QVERIFY(small.FData.isEmpty());

    const QByteArray big = Frame135();
    QCOMPARE(big.size(), 135);
    const TPacket packet = DataToPacket(big);
    QCOMPARE(packet.FDataSize, uint8_t(133));
    QCOMPARE(packet.FAddrTo, uint16_t(0x0180));
    QCOMPARE(packet.FData.size(), 128);
    QCOMPARE(packet.FData, big.mid(6, 128));

    // A frame cut short never makes the decoder read past it.
    QCOMPARE(DataToPacket(big.left(20)).FData.size(), 14);
}

void TestFraming::checksPacketSums() {
    const QByteArray good = Hex("D10500030000 03");
    // The sum starts at 0xAA so the check proves CheckPacketSum writes the sum it computed. With a
    // zero address and no data, that sum is just the code 0x03.
    uint8_t sum = 0xAA;
    QVERIFY(CheckPacketSum(good, &sum));
    QCOMPARE(sum, uint8_t(0x03));
    // Flipping bit 4 of any of bytes 2 to 5 must break the sum.
    for (int i = 2; i <= 5; ++i) {
        QByteArray bad = good;
        bad[i] = char(bad[i] ^ 0x10);
        QVERIFY2(!CheckPacketSum(bad), qPrintable(QString::number(i)));
    }
    // Start and length bytes are outside the sum.
    QByteArray other = good;
    // The length byte changes from 5 to 9 and the sum still holds.
    other[1] = 0x09;
    QVERIFY(CheckPacketSum(other));
    // Below 4 bytes the sum is 0.
    QVERIFY(CheckPacketSum(Hex("D1 00 00"), &sum));
    QCOMPARE(sum, uint8_t(0));
}

void TestFraming::cutsFrameSplitAtEveryBoundary() {
    const QByteArray frame = Frame135();
    for (int cut = 1; cut < frame.size(); ++cut) {
        // Each split gets a new assembler so that no partial frame carries over from the previous
        // cut.
        TFrameAssembler assembler;
        const auto frames = FeedChunks(assembler, {frame.left(cut), frame.mid(cut)});
        QVERIFY2(frames.size() == 1 && frames[0] == frame, qPrintable(QStringLiteral("cut at %1").arg(cut)));
    }
    // Three-way splits around the length byte, including a chunk that is only the start byte.
    for (int a = 1; a <= 3; ++a)
        for (int b = a + 1; b <= 4; ++b) {
            TFrameAssembler assembler;
            const auto frames = FeedChunks(assembler, {frame.left(a), frame.mid(a, b - a), frame.mid(b)});
            QCOMPARE(frames.size(), 1);
            QCOMPARE(frames[0], frame);
        }
    // A chunk ending with the start byte begins a frame of provisional length 7 that grows.
    TFrameAssembler assembler;
    FeedChunks(assembler, {QByteArray(1, char(0xD1))});
    QVERIFY(assembler.Assembling());
    // A lone start byte gives 7, the size of a frame with no data. Once the length byte 133
    // arrives, the expected length grows to 133 + 2 = 135.
    QCOMPARE(assembler.ExpectedLength(), 7);
    FeedChunks(assembler, {frame.mid(1, 1)});
    QCOMPARE(assembler.ExpectedLength(), 135);
}

void TestFraming::cutsStreamsWithNoiseAndSeveralFrames() {
    const QByteArray a = Hex("D10500030000 03");
    const QByteArray b = Frame135();
    TFrameAssembler assembler;
    // The noise before the first start byte and the 0x55 between the frames are skipped. The
    // 3-byte tail a.left(3) leaves a frame still being assembled.
    const auto frames = FeedChunks(assembler, {Hex("00 13 FF 7E") + a + Hex("55") + b + a.left(3)});
    QCOMPARE(frames.size(), 2);
    QCOMPARE(frames[0], a);
    QCOMPARE(frames[1], b); // the 0xD1 bytes inside b did not start new frames
    QVERIFY(assembler.Assembling());
    assembler.Drop();
    QVERIFY(!assembler.Assembling());
    // After a drop, bytes up to the next start byte are discarded.
    const auto next = FeedChunks(assembler, {a.mid(3) + a});
    QCOMPARE(next.size(), 1);
    QCOMPARE(next[0], a);
}

void TestFraming::shortLengthBytes_data() {
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<int>("length");
    // In each row the frame length is the length byte plus 2, so L=2 cuts D1 02 AA BB and the
    // remaining byte is left over.
    QTest::newRow("L=2 with the start byte") << QList<QByteArray>{Hex("D102AABBCC")} << 4;
    QTest::newRow("L=0 with the start byte") << QList<QByteArray>{Hex("D100AABB")} << 2;
    // When the length byte 2 arrives in a later chunk, the frame keeps the provisional length of 7
    // set by the lone start byte.
    QTest::newRow("L=2 in the next chunk") << QList<QByteArray>{Hex("D1"), Hex("02AABBCCDDEE")} << 7;
}

void TestFraming::shortLengthBytes() {
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(int, length);
    TFrameAssembler assembler;
    const auto frames = FeedChunks(assembler, chunks);
    // The frame count is checked first so that a missing frame fails the test instead of indexing
    // an empty list.
    QVERIFY(!frames.isEmpty());
    QCOMPARE(frames[0].size(), length);
}

void TestFraming::framerDeliversOverThePort() {
    TPtyPair pty;
    QVERIFY(pty.IsValid());
    TSerialPort port;
    // The port opens the slave side of the pseudo-terminal, and the test reads and writes on the
    // other side.
    port.SetPortName(pty.SlavePath());
    QVERIFY2(port.Open(), qPrintable(port.ErrorText()));
    TRSPack framer(&port);
    QList<QByteArray> received, sent;
    framer.SetOnReceiveData([&](const uint8_t* f, uint32_t n) { received << QByteArray((const char*)f, n); });
    framer.SetOnSendData([&](const uint8_t* f, uint32_t n) { sent << QByteArray((const char*)f, n); });

    QVERIFY(framer.SendPacket(MakePacket(0x03, 0)));
    QCOMPARE(pty.Read(7).toHex(' '), Hex("D10500030000 03").toHex(' '));
    QCOMPARE(sent.size(), 1);

    const QByteArray frame = Frame135();
    // The frame is written in pieces 30 ms apart so they arrive as separate reads, starting with
    // noise and then the start byte alone. The last write joins the tail to a second whole frame.
    pty.Write(Hex("AA BB") + frame.left(1));
    QTest::qWait(30);
    pty.Write(frame.mid(1, 60));
    QTest::qWait(30);
    pty.Write(frame.mid(61) + frame);
    QTRY_COMPARE(received.size(), 2);
    QCOMPARE(received[0], frame);
    QCOMPARE(received[1], frame);
}

void TestFraming::framerDropsPartialFrame500msAfterSend() {
    TPtyPair pty;
    QVERIFY(pty.IsValid());
    TSerialPort port;
    port.SetPortName(pty.SlavePath());
    QVERIFY(port.Open());
    TRSPack framer(&port);
    QList<QByteArray> received;
    framer.SetOnReceiveData([&](const uint8_t* f, uint32_t n) { received << QByteArray((const char*)f, n); });

    // The send arms the time-out; later chunks do not restart it.
    QElapsedTimer clock;
    // The clock starts just before the send, since the time-out is measured from the send and not
    // from the received chunks.
    clock.start();
    QVERIFY(framer.SendPacket(MakePacket(0x20, 0, QByteArray(8, ' '))));
    const QByteArray reply = PacketToData(MakePacket(0x20, 0, QByteArray(14, '\x11')));
    QTest::qWait(250);
    pty.Write(reply.left(10));
    QTRY_VERIFY(framer.Assembling());
    // Waits until about 450 ms after the send. The max with 0 covers the case where that time has
    // already passed.
    QTest::qWait(int(std::max<qint64>(0, 450 - clock.elapsed())));
    pty.Write(reply.mid(10, 5));
    QTRY_VERIFY_WITH_TIMEOUT(!framer.Assembling(), 1500);
    // Counted from the last chunk it would be 950 ms or more.
    const qint64 dropped = clock.elapsed();
    // A drop at 480 ms up to 900 ms matches about 500 ms after the send, and excludes a time-out
    // restarted by the chunk at 450 ms.
    QVERIFY2(dropped >= 480 && dropped < 900, qPrintable(QString::number(dropped)));
    // The rest of the old frame is noise now; a fresh frame is cut cleanly.
    pty.Write(reply.mid(15) + reply);
    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(received[0], reply);
}

QTEST_GUILESS_MAIN(TestFraming)
#include "test_framing.moc"
