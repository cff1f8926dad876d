// The link against the simulated device on a pseudo-terminal: the real serial port class,
// framer and engine, with the device's own answers and its faults.
#include "Dictionary.h"
#include "PtyPair.h"
#include "ReplyOrder.h"
#include "Scenario.h"
#include "Scramble.h"
#include "SerialPort.h"
#include "SimHost.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// One finished operation as the OnFinish signal reports it. Run also builds one, as {aNone,
// frError}, when no signal arrives in time, so a hung operation fails the result comparison.
struct TFinish {
    TMyAction action;
    TFinishResult result;
};

// The scenario gets pointers to port and buffer. Members are built in the order they are declared,
// so both exist before the scenario and outlive it; keep them above it.
struct TSimRig {
    TSimHost host;
    TSerialPort port;
    TExchangeBuffer buffer;
    TScenario scenario{&port, &buffer};
    // Both lists grow for the whole life of the rig. Tests read last() to get the latest finish or
    // status message, even after several runs.
    QList<TFinish> finishes;
    QStringList statuses;
    // Holds the result of host.Start(). Every test checks it with QVERIFY before using the rig.
    bool started = false;

    TSimRig() {
        started = host.Start();
        // The port is pointed at the path the simulated host reports, so the real serial port
        // class talks to it.
        port.SetPortName(host.DevicePath());
        // A 1 s time-out keeps silent-device cases short. The late-reply cases depend on it:
        // LateMs of 1500 lands after the time-out, just as the repeated request goes out.
        scenario.SetTimeout(1);
        QObject::connect(&scenario, &TScenario::OnFinish, [this](TMyAction a, TFinishResult r) {
            finishes << TFinish{a, r};
        });
        QObject::connect(&scenario, &TScenario::OnStatusMessage, [this](const QString& s) { statuses << s; });
    }

    // Runs one operation to its end and returns how it finished.
    TFinish Run(TMyAction AAction, int ALast, int AWaitMs = 8000) {
        // Counting the finishes first makes the wait look for a new finish, so one rig can run
        // several operations in a row without seeing an earlier result.
        const int before = int(finishes.size());
        buffer.Prepare(ALast);
        scenario.Start(AAction);
        // qWaitFor runs the event loop while it waits, so the port, host and scenario signals are
        // delivered.
        if (!QTest::qWaitFor([&] { return finishes.size() > before; }, AWaitMs))
            return TFinish{aNone, frError};
        return finishes.last();
    }

    // Copies raw bytes from the exchange buffer. Callers keep AOffset + ALength inside the size
    // the last Prepare set.
    QByteArray BufferBytes(int AOffset, int ALength) const {
        return QByteArray(reinterpret_cast<const char*>(buffer.Data()) + AOffset, ALength);
    }
};

// Builds a 512-byte plain image: a settings header at offset 0, 0xFF up to byte 127, then a
// pattern. writeThenReadRoundTrip reads it back with the password "abcd".
QByteArray SampleImage() {
    QByteArray image(512, char(0xFF));
    const QByteArray settings =
        QByteArray::fromHex("00000002 03 01 02 00 3C 07 F1 00 04 61626364 20202020 03 01");
    image.replace(0, settings.size(), settings);
    // i % 201 wraps inside the block: byte 200 is 200, byte 201 is 0 and byte 511 is 109. A
    // shifted or reordered block therefore shows up as a mismatch.
    for (int i = 128; i < 512; ++i)
        image[i] = char(i % 201);
    return image;
}
} // namespace

class TestLinkSim : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test. With Russian set, the Dict texts and the literal Russian status below
    // match what the scenario emits.
    void init() { SetCurrentLang(lRus); }
    void settingsReadMatchesTheDevice();
    void writeThenReadRoundTrip();
    void faultsOnTheLineAreSurvived_data();
    void faultsOnTheLineAreSurvived();
    void lateRepliesConfirmNoOtherWriteStep_data();
    void lateRepliesConfirmNoOtherWriteStep();
    void passwordIsChecked();
    void scopeJournalClockAgainstTheDevice();
    void silentDeviceGivesUp();
    void unplugMidTransfer();
    void deviceAnswersOnlyAtItsSpeed_data();
    void deviceAnswersOnlyAtItsSpeed();
};

void TestLinkSim::settingsReadMatchesTheDevice() {
    TSimRig rig;
    QVERIFY(rig.started);
    const TFinish f = rig.Run(aRead, 511);
    QCOMPARE(f.result, frOk);
    // A full read finishes on the program-name step, so that action is the one reported.
    QCOMPARE(f.action, aProgName);
    QByteArray image = rig.BufferBytes(0, 512);
    // The image arrives scrambled in the buffer and the model holds it plain, so it is descrambled
    // before comparing. Labels sit at 512..636 and the program name at 640..663.
    DescrambleBuffer(reinterpret_cast<uint8_t*>(image.data()), 512);
    QCOMPARE(image.toHex(), rig.host.Model().Image().toHex());
    QCOMPARE(rig.BufferBytes(512, 125), rig.host.Model().LabelsData().left(125));
    QCOMPARE(rig.BufferBytes(640, 24), rig.host.Model().ProgramNameData());
    QCOMPARE(rig.statuses.last(), Dict(dtReadConfigDone));
}

void TestLinkSim::writeThenReadRoundTrip() {
    TSimRig rig;
    QVERIFY(rig.started);
    const QByteArray plain = SampleImage();
    rig.buffer.Prepare(511);
    // The plain image is copied in, then scrambled in place, because the write sends the buffer as
    // it stands. The model must end up holding the plain bytes.
    std::copy(plain.begin(), plain.end(), rig.buffer.FBuffer.begin());
    ScrambleBuffer(rig.buffer.Data(), 512);
    rig.scenario.Start(aWrite);
    QTRY_COMPARE_WITH_TIMEOUT(rig.finishes.size(), 1, 5000);
    QCOMPARE(rig.finishes[0].result, frOk);
    QCOMPARE(rig.finishes[0].action, aWrite);
    QCOMPARE(rig.host.Model().Image().toHex(), plain.toHex());

    // The device now wants the password of the written settings.
    rig.scenario.SetPassword("abcd");
    const TFinish f = rig.Run(aRead, 511);
    QCOMPARE(f.result, frOk);
    QByteArray image = rig.BufferBytes(0, 512);
    DescrambleBuffer(reinterpret_cast<uint8_t*>(image.data()), 512);
    QCOMPARE(image.toHex(), plain.toHex());
}

void TestLinkSim::faultsOnTheLineAreSurvived_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("reply split in three writes") << 0;
    QTest::newRow("garbage before every reply") << 1;
    QTest::newRow("0xD1 inside the data") << 2;
    QTest::newRow("one block reply dropped") << 3;
    QTest::newRow("one block reply with a bad checksum") << 4;
    QTest::newRow("labels reply dropped once") << 5;
    QTest::newRow("slow device, 300 ms latency") << 6;
}

// Each row sets a single fault. A full read and then a current-parameter poll must both still
// succeed and return the model's data.
void TestLinkSim::faultsOnTheLineAreSurvived() {
    QFETCH(int, kind);
    TSimRig rig;
    QVERIFY(rig.started);
    TSimFaults faults;
    switch (kind) {
    case 0:
        faults.SplitParts = 3;
        break;
    case 1:
        faults.GarbageBytes = 9;
        break;
    case 2:
        faults.D1InData = true;
        break;
    case 3:
        // The rule text names a reply code and "once". Row names give 0x23 as a block reply and
        // 0x18 as the labels reply.
        ParseCodeFault("0x23:once", &faults.Drop);
        break;
    case 4:
        ParseCodeFault("0x23:once", &faults.BadSum);
        break;
    case 5:
        ParseCodeFault("0x18:once", &faults.Drop);
        break;
    case 6:
        // 300 ms stays under the 1 s time-out, so replies are slow but never late.
        rig.host.SetLatencyMs(300);
        break;
    }
    rig.host.SetFaults(faults);

    const TFinish read = rig.Run(aRead, 511);
    QCOMPARE(read.result, frOk);
    QByteArray image = rig.BufferBytes(0, 512);
    DescrambleBuffer(reinterpret_cast<uint8_t*>(image.data()), 512);
    QCOMPARE(image, rig.host.Model().Image());
    QCOMPARE(rig.BufferBytes(512, 125), rig.host.Model().LabelsData().left(125));
    QCOMPARE(rig.BufferBytes(640, 24), rig.host.Model().ProgramNameData());

    const TFinish poll = rig.Run(aReadCurrentParam, 14);
    QCOMPARE(poll.result, frOk);
    // Only for the 0xD1 row: the byte must appear in the poll data or the label area, or the row
    // would not test escaping at all.
    if (kind == 2)
        QVERIFY(rig.BufferBytes(0, 14).contains(char(0xD1)) ||
                rig.BufferBytes(512, 128).contains(char(0xD1)));
}

// A reply after its time-out meets the repeat of its request; the write takes its next step
// only on the reply to the request just sent, so a late start or block reply never confirms
// the next block or the checksum.
void TestLinkSim::lateRepliesConfirmNoOtherWriteStep_data() {
    QTest::addColumn<QString>("late");
    QTest::addColumn<bool>("checkSumAnswered");
    QTest::newRow("late start reply") << "0x21:once" << true;
    QTest::newRow("late block replies") << "0x22" << true;
    QTest::newRow("late block replies, checksum unanswered") << "0x22" << false;
}

void TestLinkSim::lateRepliesConfirmNoOtherWriteStep() {
    QFETCH(QString, late);
    QFETCH(bool, checkSumAnswered);
    TSimRig rig;
    QVERIFY(rig.started);
    // Debug mode is on for this test, whose final checks read the frames from the scenario log.
    rig.scenario.SetDebug(true);
    TSimFaults faults;
    QVERIFY(ParseCodeFault(late, &faults.Late));
    faults.LateMs = 1500; // the time-out is 1 s: the reply meets the repeat
    if (!checkSumAnswered)
        QVERIFY(ParseCodeFault("0x24", &faults.Drop));
    rig.host.SetFaults(faults);
    const QByteArray plain = SampleImage();
    rig.buffer.Prepare(511);
    std::copy(plain.begin(), plain.end(), rig.buffer.FBuffer.begin());
    ScrambleBuffer(rig.buffer.Data(), 512);
    rig.scenario.Start(aWrite);
    QTRY_COMPARE_WITH_TIMEOUT(rig.finishes.size(), 1, 20000);
    QCOMPARE(rig.finishes[0].result, checkSumAnswered ? frOk : frError);
    if (!checkSumAnswered)
        QCOMPARE(rig.statuses.last(), QStringLiteral("Нет подтверждения контрольной суммы"));
    const TStepOrder order = CheckStepOrder(LoggedFrames(rig.scenario.Log().Lines()));
    // An empty TakenUnconfirmed means no step went ahead on anything but the reply to the request
    // just sent.
    QCOMPARE(order.TakenUnconfirmed, QString());
    // LastConfirmed is true only when the checksum reply actually came back.
    QCOMPARE(order.LastConfirmed, checkSumAnswered);
    // The simulated device takes the image with the checksum even when its reply is lost.
    QCOMPARE(rig.host.Model().Image().toHex(), plain.toHex());
}

void TestLinkSim::passwordIsChecked() {
    TSimRig rig;
    QVERIFY(rig.started);
    rig.host.Model().SetPassword("k7");
    // With a model password set and none in the scenario, both a poll and a full read are refused
    // as frBadPassword.
    QCOMPARE(rig.Run(aReadCurrentParam, 14).result, frBadPassword);
    QCOMPARE(rig.statuses.last(), Dict(dtBadPassword));
    QCOMPARE(rig.finishes.last().action, aReadCurrentParam);
    QCOMPARE(rig.Run(aRead, 511).result, frBadPassword);
    rig.scenario.SetPassword("k7");
    // Once the scenario's password matches the model's, the same poll succeeds.
    QCOMPARE(rig.Run(aReadCurrentParam, 14).result, frOk);

    TSimFaults refuse;
    // RefusePassword makes the host reject even the correct password, so the quick read fails too.
    refuse.RefusePassword = true;
    rig.host.SetFaults(refuse);
    QCOMPARE(rig.Run(aXReadQuick, 383).result, frBadPassword);
}

void TestLinkSim::scopeJournalClockAgainstTheDevice() {
    TSimRig rig;
    QVERIFY(rig.started);
    QCOMPARE(rig.Run(aXReadVeryQuick, 383).result, frOk);
    QByteArray capture = rig.BufferBytes(0, 384);
    // The scope capture comes back scrambled like the image. The journal read below is compared
    // raw.
    DescrambleBuffer(reinterpret_cast<uint8_t*>(capture.data()), 384);
    QCOMPARE(capture, rig.host.Model().ScopeCapture());
    QCOMPARE(rig.statuses.last(), Dict(dtReadScopeDone));

    QCOMPARE(rig.Run(aReadError, 1502).result, frOk);
    QCOMPARE(rig.BufferBytes(0, 1536), rig.host.Model().Journal());
    QCOMPARE(rig.Run(aClearError, 0).result, frOk);
    // After clearing, the model's 1536-byte journal is all 0xFF.
    QCOMPARE(rig.host.Model().Journal(), QByteArray(1536, char(0xFF)));

    const QDateTime when(QDate(2026, 3, 1), QTime(13, 5, 9));
    // A fixed clock keeps the bytes sent predictable.
    rig.scenario.SetClock([when] { return when; });
    QCOMPARE(rig.Run(aSetDateTime, 0).result, frOk);
    // The bytes run from seconds upward: 9 s gives 09, 5 min gives 05 and hour 13 gives 0D.
    QCOMPARE(rig.host.Model().ClockBytes(), Hex("09050D0101031A"));
    QCOMPARE(rig.statuses.last(), Dict(dtTimeSet));
}

void TestLinkSim::silentDeviceGivesUp() {
    TSimRig rig;
    QVERIFY(rig.started);
    TSimFaults silent;
    silent.Silent = true;
    rig.host.SetFaults(silent);
    const TFinish f = rig.Run(aReadCurrentParam, 14);
    QCOMPARE(f.result, frError);
    QCOMPARE(rig.statuses.last(), Dict(dtNoAnswer));
    // Silence is a missing answer, not a port fault, so the port stays open; compare
    // unplugMidTransfer.
    QVERIFY(rig.port.IsOpen());
}

void TestLinkSim::unplugMidTransfer() {
    TSimRig rig;
    QVERIFY(rig.started);
    QSignalSpy lost(&rig.port, &TSerialPort::Lost);
    TSimFaults faults;
    // The host vanishes after its second reply, partway through the read.
    faults.UnplugAfterReplies = 2;
    rig.host.SetFaults(faults);
    const TFinish f = rig.Run(aRead, 511);
    QCOMPARE(f.result, frError);
    QCOMPARE(f.action, aRead);
    // Said as it is, at once, not as a device that stopped answering.
    QCOMPARE(rig.statuses.last(), Dict(dtPortLost).arg(rig.port.PortName()));
    // Lost fires exactly once, and the failure is reported as a lost port rather than as no
    // answer.
    QCOMPARE(lost.count(), 1);
    QVERIFY(!rig.port.IsOpen());
    // Nothing is left running: a later start on the vanished port fails cleanly.
    QCOMPARE(rig.Run(aReadCurrentParam, 14).result, frError);
    QCOMPARE(rig.statuses.last(), Dict(dtErrorPort));
}

void TestLinkSim::deviceAnswersOnlyAtItsSpeed_data() {
    QTest::addColumn<int>("toolBaud");
    QTest::addColumn<int>("deviceBaud");
    QTest::addColumn<bool>("answers");
    QTest::newRow("tool 19200, device 57600") << 19200 << 57600 << false;
    QTest::newRow("tool 57600, device 19200") << 57600 << 19200 << false;
    QTest::newRow("both 57600") << 57600 << 57600 << true;
    QTest::newRow("both 19200") << 19200 << 19200 << true;
    // A rate without a B constant reaches the line too.
    QTest::newRow("both 14400") << 14400 << 14400 << true;
}

// The speed the port sets is the speed on the line: a tool at the wrong speed hears nothing.
void TestLinkSim::deviceAnswersOnlyAtItsSpeed() {
    QFETCH(int, toolBaud);
    QFETCH(int, deviceBaud);
    QFETCH(bool, answers);
    TSimRig rig;
    QVERIFY(rig.started);
    rig.host.SetBaud(deviceBaud);
    rig.port.SetBaudRate(toolBaud);
    // On a speed mismatch the host emits NoiseReceived, with the tool's baud rate as its first
    // argument.
    QSignalSpy noise(&rig.host, &TSimHost::NoiseReceived);

    const TFinish f = rig.Run(aReadCurrentParam, 14);
    // The line runs at the tool's speed whatever the device is set to, which shows that the port's
    // setting reached it.
    QCOMPARE(rig.host.LineBaud(), toolBaud);
    QCOMPARE(f.result, answers ? frOk : frError);
    QCOMPARE(noise.isEmpty(), answers);
    if (!answers) {
        QCOMPARE(rig.statuses.last(), Dict(dtNoAnswer));
        QCOMPARE(noise.last().at(0).toInt(), toolBaud);
    }
}

// Runs under a core application with no GUI, with the event loop the waits above depend on.
QTEST_GUILESS_MAIN(TestLinkSim)
#include "test_link_sim.moc"
