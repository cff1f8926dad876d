// The exchange engine on a pseudo-terminal, with the device played byte by byte by the
// test: request bytes, block walks, repeats, give-ups, refusals, stop, and the log.
#include "Dictionary.h"
#include "Scenario.h"
#include "ScriptedDevice.h"
#include "SerialPort.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
struct TFinish {
    TMyAction action;
    TFinishResult result;
};

// One engine on the slave side of a scripted device, with its events recorded.
struct TRig {
    // Members are built in declaration order and destroyed in reverse, so the device, port and
    // buffer exist before the scenario that takes pointers to the port and buffer, and outlive it.
    TScriptedDevice device;
    TSerialPort port;
    TExchangeBuffer buffer;
    TScenario scenario{&port, &buffer};
    QList<TFinish> finishes;
    QStringList statuses;
    QList<QPair<int, int>> progress;

    TRig() {
        port.SetPortName(device.PortPath());
        // The timing checks below (about a second lost per unanswered request, at least 2900 ms
        // for three losses) rely on this time-out being one second.
        scenario.SetTimeout(1);
        // Each event is appended in the order it arrives, so first() and last() on these lists are
        // the earliest and latest emissions.
        QObject::connect(&scenario, &TScenario::OnFinish, [this](TMyAction a, TFinishResult r) {
            finishes << TFinish{a, r};
        });
        QObject::connect(&scenario, &TScenario::OnStatusMessage, [this](const QString& s) { statuses << s; });
        QObject::connect(&scenario, &TScenario::OnProgress,
                         [this](int m, int p) { progress << qMakePair(m, p); });
    }
};

// Deterministic filler: byte i is (i*31 + seed) & 0xFF, so Pattern(4, 0) is 00 1F 3E 5D. Seeding a
// block with its address makes a block stored at the wrong offset fail the comparison.
QByteArray Pattern(int ASize, int ASeed) {
    QByteArray data(ASize, '\0');
    for (int i = 0; i < ASize; ++i)
        data[i] = char((i * 31 + ASeed) & 0xFF);
    return data;
}

// Answers like a device that knows blocks, labels and program name.
QByteArray ReadResponder(const TPacket& ARequest) {
    // Returning an empty array leaves the request unanswered, and the tests use this to force
    // time-outs.
    switch (ARequest.FCode) {
    case 0x23:
        // Each block is seeded with the address it was asked for and echoes that address, so
        // buffer checks can tell which request filled which bytes.
        return Reply(0x23, ARequest.FAddrTo, Pattern(128, ARequest.FAddrTo));
    case 0x18:
        return Reply(0x18, 0, Pattern(128, 0x18));
    case 0x17:
        return Reply(0x17, 0, QByteArray("Tarvel 3.2 sim          "));
    default:
        return {};
    }
}

// Bare acknowledgement: the request's own code and address, with no data.
QByteArray Ack(const TPacket& ARequest) {
    return Reply(ARequest.FCode, ARequest.FAddrTo);
}

// The data every read request carries when no password is set; settingsReadChain checks each
// request against it.
const QByteArray kPasswordRequestTail = QByteArray(8, ' ');
} // namespace

class TestScenario : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test. startOnMissingPortFails switches to lEng, so this reset keeps the
    // fixed Russian status text it expects, and the Dict texts, in one language whatever test ran
    // before.
    void init() { SetCurrentLang(lRus); }
    void firstRequestBytes_data();
    void firstRequestBytes();
    void settingsReadChain();
    void settingsWriteChain();
    void journalReadAndWriteAddress();
    void scopeFollowsReplyCode();
    void timeoutRepeatsSameBlockThenGivesUp();
    void singleRequestRepeatIsNotForgotten();
    void checksumPhaseGivesUpWithCrcText();
    void lateReplyAcceptedOnceAfterRepeat();
    void lateParamsReplyIsNotTheRepeatsReply();
    void badChecksumDoesNotStopTimeout();
    void refusedPasswordEndsAnyAction_data();
    void refusedPasswordEndsAnyAction();
    void wrongLengthCurrentParamsIsLogged();
    void stopMidTransfer();
    void startOnMissingPortFails();
    void logFormatAndMasking();
};

void TestScenario::firstRequestBytes_data() {
    QTest::addColumn<int>("action");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("frame");
    // Eight spaces, hex-encoded: the password field for an empty password. The same padding
    // follows "ab" in the next row, and "123456789" keeps only its first eight characters.
    const QByteArray pw = QByteArray(8, ' ').toHex();
    QTest::newRow("params, empty password")
        << int(aReadCurrentParam) << QByteArray() << Hex("D10D00200000" + pw + "20");
    QTest::newRow("params, password ab")
        << int(aReadCurrentParam) << QByteArray("ab") << Hex("D10D00200000 6162202020202020 A3");
    QTest::newRow("password cut to 8")
        << int(aReadCurrentParam) << QByteArray("123456789") << Hex("D10D00200000 3132333435363738 C4");
    QTest::newRow("settings read") << int(aRead) << QByteArray() << Hex("D10D00230000" + pw + "23");
    QTest::newRow("cfg read") << int(aReadCfg) << QByteArray() << Hex("D10D00330000" + pw + "33");
    QTest::newRow("labels") << int(aGetLabels) << QByteArray() << Hex("D10D00180000" + pw + "18");
    QTest::newRow("program name") << int(aProgName) << QByteArray() << Hex("D10D00170000" + pw + "17");
    QTest::newRow("scope 0.25") << int(aXReadSlow) << QByteArray() << Hex("D10D00100000" + pw + "10");
    QTest::newRow("scope 1") << int(aXReadQuick) << QByteArray() << Hex("D10D00110000" + pw + "11");
    QTest::newRow("scope 5") << int(aXReadVeryQuick) << QByteArray() << Hex("D10D00130000" + pw + "13");
    QTest::newRow("journal") << int(aReadError) << QByteArray() << Hex("D10500040002 06");
    QTest::newRow("clear journal") << int(aClearError) << QByteArray() << Hex("D10500030000 03");
    QTest::newRow("write start") << int(aWrite) << QByteArray() << Hex("D10500210000 21");
    QTest::newRow("cfg write start") << int(aWriteCfg) << QByteArray() << Hex("D10500310000 31");
    // Sunday 2026-03-01 13:05:09.
    QTest::newRow("date and time") << int(aSetDateTime) << QByteArray()
                                   << Hex("D10C00120000 09050D0101031A 4C");
}

void TestScenario::firstRequestBytes() {
    QFETCH(int, action);
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, frame);
    TRig rig;
    QVERIFY(rig.device.IsValid());
    rig.scenario.SetPassword(password);
    // Fixes the moment that the date-and-time row encodes, so its frame is the same on every run.
    rig.scenario.SetClock([] { return QDateTime(QDate(2026, 3, 1), QTime(13, 5, 9)); });
    // The journal action gets the larger buffer; every other row uses 511.
    rig.buffer.Prepare(action == aReadError ? 1502 : 511);
    rig.scenario.Start(TMyAction(action));
    QVERIFY(rig.scenario.Transmission());
    // QTRY keeps the event loop running until the device has seen the request.
    QTRY_COMPARE(rig.device.Requests().size(), 1);
    QCOMPARE(rig.device.Requests()[0].toHex(' '), frame.toHex(' '));
    // Stopping here ends the exchange, so no pending time-out outlives the rig.
    rig.scenario.Stop();
}

void TestScenario::settingsReadChain() {
    TRig rig;
    rig.device.SetResponder([](const TPacket& r, int) { return ReadResponder(r); });
    rig.buffer.Prepare(511);
    rig.scenario.Start(aRead);
    QTRY_COMPARE(rig.finishes.size(), 1);
    // The read chain ends with the program-name step, so its single finish is reported under
    // aProgName and not aRead.
    QCOMPARE(rig.finishes[0].action, aProgName);
    QCOMPARE(rig.finishes[0].result, frOk);
    QVERIFY(!rig.scenario.Transmission());

    QList<QPair<int, int>> codeAddr;
    for (const QByteArray& r : rig.device.Requests()) {
        const TPacket p = DataToPacket(r);
        codeAddr << qMakePair(int(p.FCode), int(p.FAddrTo));
        QCOMPARE(p.FData, kPasswordRequestTail);
    }
    // Four 128-byte blocks at 0, 128, 256 and 384, then the labels and the program name.
    const QList<QPair<int, int>> expected{{0x23, 0},   {0x23, 128}, {0x23, 256},
                                          {0x23, 384}, {0x18, 0},   {0x17, 0}};
    QCOMPARE(codeAddr, expected);

    // The layout the chain leaves in the buffer: blocks at 0..511, labels at 512..639 and the
    // 24-byte name at 640..663.
    const uint8_t* b = rig.buffer.Data();
    for (int block = 0; block < 4; ++block)
        QCOMPARE(QByteArray((const char*)b + block * 128, 128), Pattern(128, block * 128));
    QCOMPARE(QByteArray((const char*)b + 512, 128), Pattern(128, 0x18));
    QCOMPARE(QByteArray((const char*)b + 640, 24), QByteArray("Tarvel 3.2 sim          "));
    QCOMPARE(rig.statuses.last(), Dict(dtReadConfigDone));
    QCOMPARE(rig.statuses.first(), Dict(dtReadConfig));
    // Block progress on the transfer's scale; the last steps may pass 100.
    QCOMPARE(rig.progress.first(), qMakePair(511, 25));
    QVERIFY(rig.progress.contains(qMakePair(511, 100)));
    // The maximum grows as steps are appended: 511 for the blocks, 639 = 511 + 128 after the
    // labels, 663 = 639 + 24 after the name.
    QVERIFY(rig.progress.contains(qMakePair(639, 100)));
    QVERIFY(rig.progress.contains(qMakePair(663, 116)));
}

void TestScenario::settingsWriteChain() {
    TRig rig;
    rig.device.SetResponder([](const TPacket& r, int) { return Ack(r); });
    rig.buffer.Prepare(511);
    const QByteArray image = Pattern(512, 5);
    // Written straight into FBuffer after Prepare, which must already have made room for all 512
    // bytes.
    std::copy(image.begin(), image.end(), rig.buffer.FBuffer.begin());
    rig.scenario.Start(aWrite);
    QTRY_COMPARE(rig.finishes.size(), 1);
    QCOMPARE(rig.finishes[0].action, aWrite);
    QCOMPARE(rig.finishes[0].result, frOk);
    const auto& req = rig.device.Requests();
    // One start request, four block writes and one checksum request.
    QCOMPARE(req.size(), 6);
    QCOMPARE(req[0].toHex(' '), Hex("D10500210000 21").toHex(' '));
    // A plain byte sum over the image. Only its low 16 bits are sent, low byte first, so a sum of
    // 0x1234 goes out as 34 12.
    unsigned sum = 0;
    for (char c : image)
        sum += uint8_t(c);
    for (int block = 0; block < 4; ++block) {
        const TPacket p = DataToPacket(req[1 + block]);
        QCOMPARE(p.FCode, uint8_t(0x22));
        QCOMPARE(p.FDataSize, uint8_t(133));
        QCOMPARE(int(p.FAddrTo), block * 128);
        QCOMPARE(p.FData, image.mid(block * 128, 128));
    }
    const TPacket cs = DataToPacket(req[5]);
    QCOMPARE(cs.FCode, uint8_t(0x24));
    QCOMPARE(cs.FDataSize, uint8_t(7));
    QByteArray sumBytes(2, '\0');
    sumBytes[0] = char(sum & 0xFF);
    sumBytes[1] = char(sum >> 8);
    QCOMPARE(cs.FData, sumBytes);
    QCOMPARE(rig.statuses.first(), Dict(dtWriteConfig));
    QCOMPARE(rig.statuses.last(), Dict(dtWriteConfigDone));
}

void TestScenario::journalReadAndWriteAddress() {
    TRig rig;
    rig.device.SetResponder([](const TPacket& r, int) -> QByteArray {
        // Only journal reads (0x04) get data, seeded by their address; the write later in this
        // test gets bare acks.
        if (r.FCode == 0x04)
            return Reply(0x04, r.FAddrTo, Pattern(128, r.FAddrTo));
        return Ack(r);
    });
    rig.buffer.Prepare(1502);
    rig.scenario.Start(aReadError);
    QTRY_COMPARE(rig.finishes.size(), 1);
    QCOMPARE(rig.finishes[0].action, aReadError);
    // Twelve 128-byte reads, from address 512 up to 512 + 128*11 = 1920. Each is stored from
    // buffer offset 0, so device address 512 + 128n lands at offset 128n.
    QCOMPARE(rig.device.Requests().size(), 12);
    for (int n = 0; n < 12; ++n) {
        const TPacket p = DataToPacket(rig.device.Requests()[n]);
        QCOMPARE(int(p.FAddrTo), 512 + 128 * n);
        QCOMPARE(QByteArray((const char*)rig.buffer.Data() + 128 * n, 128), Pattern(128, 512 + 128 * n));
    }
    QCOMPARE(rig.statuses.last(), Dict(dtReadJournalDone));

    // A write after a journal read carries address 512 in its start request.
    rig.buffer.Prepare(511);
    rig.scenario.Start(aWrite);
    QTRY_COMPARE(rig.finishes.size(), 2);
    // Index 12 is the first request of the second run, because the journal run made twelve.
    QCOMPARE(rig.device.Requests()[12].toHex(' '), Hex("D10500210002 23").toHex(' '));
}

void TestScenario::scopeFollowsReplyCode() {
    TRig rig;
    // Started at 0.25 ms, the device answers with the 1 ms code: the engine follows it.
    rig.device.SetResponder(
        [](const TPacket& r, int) { return Reply(0x11, r.FAddrTo, Pattern(128, r.FAddrTo)); });
    // 383 bytes take three blocks, at 0, 128 and 256.
    rig.buffer.Prepare(383);
    rig.scenario.Start(aXReadSlow);
    QTRY_COMPARE(rig.finishes.size(), 1);
    QCOMPARE(rig.finishes[0].action, aXReadSlow);
    QCOMPARE(rig.finishes[0].result, frOk);
    const auto& req = rig.device.Requests();
    // Every reply carries 0x11, so from the second request on the engine asks with 0x11 and not
    // the 0x10 it started with.
    QCOMPARE(req.size(), 3);
    QCOMPARE(int(DataToPacket(req[0]).FCode), 0x10);
    QCOMPARE(int(DataToPacket(req[1]).FCode), 0x11);
    QCOMPARE(int(DataToPacket(req[2]).FAddrTo), 256);
    QCOMPARE(QByteArray((const char*)rig.buffer.Data() + 256, 128), Pattern(128, 256));
    QCOMPARE(rig.statuses.last(), Dict(dtReadScopeDone));
}

void TestScenario::timeoutRepeatsSameBlockThenGivesUp() {
    TRig rig;
    // The block at 256 is answered only on its repeat; the one at 384 never.
    int seen256 = 0;
    rig.device.SetResponder([&](const TPacket& r, int) -> QByteArray {
        // The post-increment leaves only the first request for 256 unanswered.
        if (r.FAddrTo == 256 && seen256++ == 0)
            return {};
        if (r.FAddrTo == 384)
            return {};
        return ReadResponder(r);
    });
    rig.buffer.Prepare(511);
    QElapsedTimer clock;
    clock.start();
    rig.scenario.Start(aRead);
    // Longer than QTRY's default wait, because three one-second time-outs must pass.
    QTRY_COMPARE_WITH_TIMEOUT(rig.finishes.size(), 1, 6000);
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(rig.finishes[0].result, frError);
    QCOMPARE(rig.finishes[0].action, aRead);
    QCOMPARE(rig.statuses.last(), Dict(dtNoAnswer));
    QList<int> addresses;
    for (const QByteArray& r : rig.device.Requests())
        addresses << DataToPacket(r).FAddrTo;
    // 256 is asked twice and answered the second time. 384 is asked twice and never answered, so
    // the engine spends one repeat per block before it gives up.
    QCOMPARE(addresses, (QList<int>{0, 128, 256, 256, 384, 384}));
    // One second lost on 256, two on 384.
    QVERIFY2(elapsed >= 2900, qPrintable(QString::number(elapsed)));
    // After giving up, the repeat counter is back at zero and progress is reset to (0, 0).
    QCOMPARE(rig.scenario.RepeatSendData(), 0);
    QCOMPARE(rig.progress.last(), qMakePair(0, 0));
}

void TestScenario::singleRequestRepeatIsNotForgotten() {
    TRig rig;
    int polls = 0;
    rig.device.SetResponder([&](const TPacket&, int) -> QByteArray {
        ++polls;
        // Only the second poll is answered, and that poll is the repeat within the first start.
        return polls == 2 ? Reply(0x20, 0, Pattern(14, 1)) : QByteArray();
    });
    rig.buffer.Prepare(14);
    rig.scenario.Start(aReadCurrentParam);
    QTRY_COMPARE_WITH_TIMEOUT(rig.finishes.size(), 1, 3000);
    QCOMPARE(rig.finishes[0].result, frOk);
    // One repeat was needed, and the counter still shows it after the success.
    QCOMPARE(rig.scenario.RepeatSendData(), 1);

    // The count survives the answered repeat, so the next unanswered poll gives up at once.
    QElapsedTimer clock;
    clock.start();
    rig.scenario.Start(aReadCurrentParam);
    QTRY_COMPARE_WITH_TIMEOUT(rig.finishes.size(), 2, 3000);
    QCOMPARE(rig.finishes[1].result, frError);
    // Under 1900 ms means one time-out of about a second and no repeat; polls equal to 3 confirms
    // the second run sent just one request.
    QVERIFY2(clock.elapsed() < 1900, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(polls, 3);
}

void TestScenario::checksumPhaseGivesUpWithCrcText() {
    TRig rig;
    // Everything is acknowledged except the checksum request, which is never answered.
    rig.device.SetResponder([](const TPacket& r, int) { return r.FCode == 0x24 ? QByteArray() : Ack(r); });
    rig.buffer.Prepare(511);
    rig.scenario.Start(aWrite);
    QTRY_COMPARE_WITH_TIMEOUT(rig.finishes.size(), 1, 4000);
    QCOMPARE(rig.finishes[0].result, frError);
    QCOMPARE(rig.statuses.last(), Dict(dtNoCrcAnswer));
    const auto& req = rig.device.Requests();
    // The start request, four blocks, the checksum request and its one repeat.
    QCOMPARE(req.size(), 7);
    QCOMPARE(req[5], req[6]); // the same checksum request again
}

void TestScenario::lateReplyAcceptedOnceAfterRepeat() {
    TRig rig;
    // The first request for block 128 is answered late (after the repeat went out), twice.
    QList<QByteArray> held;
    rig.device.SetResponder([&](const TPacket& r, int index) -> QByteArray {
        // Index 1 is the first request for 128, after index 0 asked for 0; its answer is held
        // back.
        if (r.FAddrTo == 128 && index == 1) {
            held << ReadResponder(r);
            return {};
        }
        if (r.FAddrTo == 128 && index == 2)
            return held[0] + held[0]; // the late reply and a copy of it
        return ReadResponder(r);
    });
    rig.buffer.Prepare(511);
    rig.scenario.Start(aRead);
    QTRY_COMPARE_WITH_TIMEOUT(rig.finishes.size(), 1, 4000);
    QCOMPARE(rig.finishes[0].result, frOk);
    QList<int> addresses;
    for (const QByteArray& r : rig.device.Requests())
        addresses << DataToPacket(r).FAddrTo;
    // The copy did not count for block 256: each block was asked once, 128 twice.
    QCOMPARE(addresses, (QList<int>{0, 128, 128, 256, 384, 0, 0}));
}

// The current-parameters request is answered only after its time-out, right before the answer
// to the repeat: the values of the repeat's answer are the ones read, and a request that got
// its one answer to the repeat alone still reads it.
void TestScenario::lateParamsReplyIsNotTheRepeatsReply() {
    TRig rig;
    const QByteArray stale = Pattern(14, 1);
    const QByteArray fresh = Pattern(14, 2);
    // Index 0 gets no answer. With the repeat (index 1), the stale reply and then the fresh one
    // come in a single write.
    rig.device.SetResponder([&](const TPacket&, int index) -> QByteArray {
        return index == 1 ? Reply(0x20, 0, stale) + Reply(0x20, 0, fresh) : QByteArray();
    });
    rig.buffer.Prepare(14);
    rig.scenario.Start(aReadCurrentParam);
    QTRY_COMPARE_WITH_TIMEOUT(rig.finishes.size(), 1, 3000);
    QCOMPARE(rig.finishes[0].result, frOk);
    // The buffer holds the fresh values, not the stale reply that arrived first.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(rig.buffer.Data()), 14), fresh);
    // The short wait gives the second reply a chance to cause an extra finish; none may appear.
    QTest::qWait(100);
    QCOMPARE(rig.finishes.size(), 1);

    TRig lost;
    lost.device.SetResponder([&](const TPacket&, int index) -> QByteArray {
        // Here only the fresh reply comes, sent with the repeat.
        return index == 1 ? Reply(0x20, 0, fresh) : QByteArray();
    });
    lost.buffer.Prepare(14);
    QElapsedTimer clock;
    clock.start();
    lost.scenario.Start(aReadCurrentParam);
    QTRY_COMPARE_WITH_TIMEOUT(lost.finishes.size(), 1, 3500);
    // After the first time-out and a short wait for a second reply, not a second time-out.
    QVERIFY2(clock.elapsed() < 1800, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(lost.finishes[0].result, frOk);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(lost.buffer.Data()), 14), fresh);
}

void TestScenario::badChecksumDoesNotStopTimeout() {
    QTemporaryDir dir;
    TRig rig;
    rig.scenario.SetDebug(true);
    rig.scenario.Log().SetFilePath(dir.filePath("out.txt"));
    // First answer with a wrong checksum (computed sum 0x3F), the repeat correctly.
    rig.device.SetResponder([](const TPacket&, int index) -> QByteArray {
        // Thirteen zero bytes and 0x1F make the 14-byte payload. On the first request the reply's
        // last byte is overwritten with 0x00, so its checksum fails.
        QByteArray reply = Reply(0x20, 0, QByteArray(13, '\0') + char(0x1F));
        if (index == 0)
            reply[reply.size() - 1] = char(0x00);
        return reply;
    });
    rig.buffer.Prepare(14);
    QElapsedTimer clock;
    clock.start();
    rig.scenario.Start(aReadCurrentParam);
    QTRY_COMPARE_WITH_TIMEOUT(rig.finishes.size(), 1, 3000);
    QCOMPARE(rig.finishes[0].result, frOk);
    QVERIFY(clock.elapsed() >= 950); // only the repeat, a second later, was taken
    QFile file(dir.filePath("out.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    int errorLine = -1;
    // The last matching line wins, though one bad frame should produce only one such line.
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i] == "Error CS! mast by = 3F\r")
            errorLine = i;
    QVERIFY2(errorLine > 0, lines.join('\n').constData());
    // The log shows the bad frame just before the error line and the repeat request just after it.
    QVERIFY(lines[errorLine - 1].contains("<- D1 13 00 20"));
    QVERIFY(lines[errorLine + 1].contains("-> D1 0D 00 20"));
}

void TestScenario::refusedPasswordEndsAnyAction_data() {
    QTest::addColumn<int>("action");
    // Each row is named by the action's numeric value.
    for (int a : {int(aRead), int(aWrite), int(aReadError), int(aXReadQuick), int(aClearError)})
        QTest::newRow(qPrintable(QString::number(a))) << a;
}

void TestScenario::refusedPasswordEndsAnyAction() {
    QFETCH(int, action);
    TRig rig;
    rig.device.SetResponder([](const TPacket&, int) { return Reply(0x30, 0); });
    rig.buffer.Prepare(action == aReadError ? 1502 : 511);
    rig.scenario.Start(TMyAction(action));
    QTRY_COMPARE(rig.finishes.size(), 1);
    // Whatever action was started, the refusal is reported under aReadCurrentParam with
    // frBadPassword.
    QCOMPARE(rig.finishes[0].action, aReadCurrentParam);
    QCOMPARE(rig.finishes[0].result, frBadPassword);
    QCOMPARE(rig.statuses.last(), Dict(dtBadPassword));
    QVERIFY(!rig.scenario.Transmission());
    // Unlike Stop, a refusal leaves the port open.
    QVERIFY(rig.port.IsOpen());
}

void TestScenario::wrongLengthCurrentParamsIsLogged() {
    TRig rig;
    // One byte short of the 14 the buffer was prepared for.
    rig.device.SetResponder([](const TPacket&, int) { return Reply(0x20, 0, QByteArray(13, '\0')); });
    rig.buffer.Prepare(14);
    rig.scenario.Start(aReadCurrentParam);
    QTRY_VERIFY(rig.scenario.Log().Lines().contains("Length of data not correct"));
    // The short reply is logged but does not end the exchange; only the later time-out does, with
    // frError.
    QVERIFY(rig.scenario.Transmission());
    QTRY_COMPARE_WITH_TIMEOUT(rig.finishes.size(), 1, 3000);
    QCOMPARE(rig.finishes[0].result, frError);
}

void TestScenario::stopMidTransfer() {
    TRig rig;
    QByteArray pending;
    rig.device.SetResponder([&](const TPacket& r, int) -> QByteArray {
        if (r.FAddrTo == 256) {
            pending = ReadResponder(r);
            return {};
        }
        return ReadResponder(r);
    });
    rig.buffer.Prepare(511);
    rig.scenario.Start(aRead);
    // Requests for 0, 128 and 256 have gone out, and the reply to 256 is held back.
    QTRY_COMPARE(rig.device.Requests().size(), 3);
    const int progressBefore = int(rig.progress.size());
    rig.scenario.Stop();
    QVERIFY(!rig.port.IsOpen());
    QVERIFY(!rig.scenario.Transmission());
    // Stop emits exactly one progress event, the reset to (0, 0).
    QCOMPARE(rig.progress.size(), progressBefore + 1);
    QCOMPARE(rig.progress.last(), qMakePair(0, 0));
    // The held reply reaches the port after Stop. Within 1.5 s it produces no finish and no
    // further request.
    rig.device.Pty().Write(pending);
    QTest::qWait(1500);
    QVERIFY(rig.finishes.isEmpty());
    QCOMPARE(rig.device.Requests().size(), 3);
}

void TestScenario::startOnMissingPortFails() {
    TSerialPort port;
    port.SetPortName("/dev/tarvel-no-such-port");
    TExchangeBuffer buffer;
    TScenario scenario(&port, &buffer);
    QList<TFinish> finishes;
    QStringList statuses;
    connect(&scenario, &TScenario::OnFinish, [&](TMyAction a, TFinishResult r) {
        finishes << TFinish{a, r};
    });
    connect(&scenario, &TScenario::OnStatusMessage, [&](const QString& s) { statuses << s; });
    scenario.Start(aRead);
    // No QTRY here: when the port fails to open, the action finishes before Start returns.
    QCOMPARE(finishes.size(), 1);
    QCOMPARE(finishes[0].action, aRead);
    QCOMPARE(finishes[0].result, frError);
    QCOMPARE(statuses.last(), QString::fromUtf8("Ошибка открытия порта"));
    QVERIFY(!scenario.Transmission());
    // The same failure under English gives the English status, and the port keeps a non-empty
    // error text.
    SetCurrentLang(lEng);
    scenario.Start(aReadCurrentParam);
    QCOMPARE(statuses.last(), QStringLiteral("Error port"));
    QVERIFY(!port.ErrorText().isEmpty());
}

void TestScenario::logFormatAndMasking() {
    QTemporaryDir dir;
    TRig rig;
    rig.scenario.SetDebug(true);
    rig.scenario.SetPassword("secret");
    rig.scenario.Log().SetFilePath(dir.filePath("out.txt"));
    rig.device.SetResponder([](const TPacket& r, int) -> QByteArray {
        return r.FCode == 0x20 ? Reply(0x20, 0, Pattern(14, 3)) : Ack(r);
    });
    rig.buffer.Prepare(14);
    rig.scenario.Start(aReadCurrentParam);
    QTRY_COMPARE(rig.finishes.size(), 1);
    // The second action appends to the same log file.
    rig.scenario.Start(aClearError);
    QTRY_COMPARE(rig.finishes.size(), 2);

    QFile file(dir.filePath("out.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(!text.contains("73 65 63")); // "sec" never in the clear
    QVERIFY(text.endsWith("\r\n"));
    const QList<QByteArray> lines = text.trimmed().split('\n');
    // Four lines: the parameters request and its reply, then the clear-journal request and its
    // reply.
    QCOMPARE(lines.size(), 4);
    // Each line is an hh:mm:ss.zzz stamp, a direction arrow, then space-separated hex bytes or **
    // masks.
    const QRegularExpression shape("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(->|<-)( [0-9A-F]{2}| \\*\\*)+\\r?$");
    for (const QByteArray& line : lines)
        QVERIFY2(shape.match(QString::fromLatin1(line)).hasMatch(), line.constData());
    // mid(12) skips the 12-character stamp. After the first six bytes, all nine remaining bytes of
    // the 15-byte request are masked: the eight password bytes and the final byte.
    QVERIFY(lines[0].mid(12).startsWith("-> D1 0D 00 20 00 00 ** ** ** ** ** ** ** ** **"));
    QVERIFY(lines[1].mid(12).startsWith("<- D1 13 00 20 00 00"));
    // The clear-journal request carries no password, so it is logged in full.
    QCOMPARE(lines[2].mid(12).trimmed(), QByteArray("-> D1 05 00 03 00 00 03"));
}

QTEST_GUILESS_MAIN(TestScenario)
#include "test_scenario.moc"
