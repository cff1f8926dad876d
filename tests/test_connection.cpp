// The device connection: port search over several pseudo-terminals, the polling loop, the
// one-slot queue, and the loop surviving the device going away and coming back.
#include "ComPing.h"
#include "DeviceConnection.h"
#include "Dictionary.h"
#include "ForbiddenPort.h"
#include "PoisonOnFree.h"
#include "PortList.h"
#include "PtyPair.h"
#include "SimHost.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
// The simulators' registry goes to a folder of this test only.
QTemporaryDir& RuntimeDir() {
    static QTemporaryDir dir;
    return dir;
}

std::unique_ptr<TSimHost> StartedHost() {
    auto host = std::make_unique<TSimHost>();
    if (!host->Start())
        return nullptr;
    return host;
}
} // namespace

class TestConnection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init() { SetCurrentLang(lRus); }
    void answerTest_data();
    void answerTest();
    void proberDropsAStalledFrame();
    void searchFindsTheAnsweringPort_data();
    void searchFindsTheAnsweringPort();
    void searchPicksUpAPortThatAppearsLater();
    void commandRightAfterTheSearchFindsThePortFree();
    void queueKeepsOnlyTheLastCommand();
    void pollingLoopShowsResults();
    void loopSurvivesUnplugAndReplug();
    void portProblemListenerMayRunAnEventLoop();
    void endedProberIsReplacedAtTheNextRescan_data();
    void endedProberIsReplacedAtTheNextRescan();
    void portGoneMidExchangeIsReportedAtOnce();
};

void TestConnection::initTestCase() {
    QVERIFY(RuntimeDir().isValid());
    qputenv("XDG_RUNTIME_DIR", RuntimeDir().path().toLocal8Bit());
}

void TestConnection::answerTest_data() {
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("answer");
    QTest::newRow("full parameters reply") << Hex("D11300200000" + QByteArray(28, '0') + "20") << true;
    QTest::newRow("refused password") << Hex("D10500300000 30") << true;
    QTest::newRow("bad checksum still counts") << Hex("D10500300000 99") << true;
    QTest::newRow("L 0x13 other code") << Hex("D11300230000" + QByteArray(28, '0') + "23") << false;
    QTest::newRow("L 5 other code") << Hex("D10500200000 20") << false;
    QTest::newRow("short frame") << Hex("D10530") << false;
}

void TestConnection::answerTest() {
    QFETCH(QByteArray, frame);
    QFETCH(bool, answer);
    QCOMPARE(TComPing::IsAnswer(reinterpret_cast<const uint8_t*>(frame.constData()), int(frame.size())),
             answer);
    QCOMPARE(TComPing::ProbeFrame(), Hex("D10500200000 20"));
}

void TestConnection::proberDropsAStalledFrame() {
    TPtyPair pty;
    QVERIFY(pty.IsValid());
    TComPing prober(pty.SlavePath());
    QStringList answers;
    prober.SetOnPortAnswer([&](const QString& port) { answers << port; });
    QVERIFY(!pty.Read(7).isEmpty()); // probing has begun
    // A full-length start whose bytes stop coming, then 0x30 answers. Were the stalled frame
    // kept, the first answer would be swallowed as its tail.
    pty.Write(Hex("D11300200000"));
    QTest::qWait(200);
    pty.Write(Hex("D10500300000 30"));
    QTRY_COMPARE(answers.size(), 1);
    QCOMPARE(answers[0], pty.SlavePath());
    prober.Terminate();
    QVERIFY(prober.Finished());
    pty.Write(Hex("D10500300000 30"));
    QTest::qWait(100);
    QCOMPARE(answers.size(), 1); // a stopped prober handles no further bytes
}

void TestConnection::searchFindsTheAnsweringPort_data() {
    QTest::addColumn<int>("device");
    QTest::newRow("device answers its parameters") << 0;
    QTest::newRow("device refuses the empty password") << 1;
    QTest::newRow("device answers with a bad checksum") << 2;
}

void TestConnection::searchFindsTheAnsweringPort() {
    QFETCH(int, device);
    TPtyPair quiet1, quiet2;
    auto host = StartedHost();
    QVERIFY(host && quiet1.IsValid() && quiet2.IsValid());
    TSimFaults faults;
    if (device == 1)
        host->Model().SetPassword("secret");
    if (device == 2)
        ParseCodeFault("0x20", &faults.BadSum);
    host->SetFaults(faults);

    TDeviceConnection connection;
    // A missing port and a silent one come first; neither may hold the search up.
    connection.SetSearchPorts(
        {"/dev/tarvel-missing", quiet1.SlavePath(), host->DevicePath(), quiet2.SlavePath()});
    QSignalSpy found(&connection, &TDeviceConnection::PortFound);
    QSignalSpy status(&connection, &TDeviceConnection::StatusMessage);
    connection.StartPortSearch();
    QCOMPARE(status.first().first().toString(), Dict(dtNoAnswer));
    QVERIFY(connection.Searching());
    QCOMPARE(connection.SearchWorkerCount(), 4);
    QVERIFY(found.wait(3000));
    QCOMPARE(found.first().first().toString(), host->DevicePath());
    QVERIFY(connection.IsFoundDevice());
    QCOMPARE(connection.Port().PortName(), host->DevicePath());
    QVERIFY(connection.Scenario().Log().Lines().contains("Port answer: " + host->DevicePath()));
    // The silent ports were probed every 100 ms, side by side.
    QVERIFY(quiet1.TakeAll().startsWith(TComPing::ProbeFrame()));
    // The probers are released at the next tick, before the regular exchange.
    QVERIFY(connection.PollTimer().isActive());
    QTRY_VERIFY(!connection.Searching());
    connection.Shutdown();
}

void TestConnection::searchPicksUpAPortThatAppearsLater() {
    TDeviceConnection connection;
    connection.SetPortScope(TPortScope::SimulatorsOnly);
    QSignalSpy found(&connection, &TDeviceConnection::PortFound);
    TPtyPair quiet;
    QVERIFY(quiet.IsValid());
    const QString quietReg = RegisterSimulatorPort(quiet.SlavePath());
    connection.Begin();
    QVERIFY(connection.Searching());
    auto host = StartedHost();
    QVERIFY(host && host->Register());
    QVERIFY(found.wait(5000));
    QCOMPARE(found.first().first().toString(), host->DevicePath());
    UnregisterSimulatorPort(quietReg);
    connection.Shutdown();
}

void TestConnection::commandRightAfterTheSearchFindsThePortFree() {
    auto host = StartedHost();
    QVERIFY(host);
    TDeviceConnection connection;
    connection.SetSearchPorts({host->DevicePath()});
    QSignalSpy found(&connection, &TDeviceConnection::PortFound);
    QSignalSpy finished(&connection, &TDeviceConnection::Finished);
    connection.StartPortSearch();
    QVERIFY(found.wait(3000));
    // Before the tick that releases the probers.
    QVERIFY(connection.Searching());
    connection.StartReadSettings();
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 5000);
    QCOMPARE(finished.first().at(0).value<TMyAction>(), aProgName);
    QCOMPARE(finished.first().at(1).value<TFinishResult>(), frOk);
    connection.Shutdown();
}

void TestConnection::queueKeepsOnlyTheLastCommand() {
    auto host = StartedHost();
    QVERIFY(host);
    host->SetLatencyMs(150);
    TDeviceConnection connection;
    connection.SetAutoDetect(false);
    connection.SetTimeoutSeconds(1);
    connection.ApplyPortSettings(host->DevicePath(), 57600);
    connection.AssumeDeviceFound();
    QList<TMyAction> finished;
    connect(&connection, &TDeviceConnection::Finished, [&](TMyAction a, TFinishResult r) {
        if (r == frOk)
            finished << a;
    });
    connection.Begin();
    QTRY_VERIFY(connection.Scenario().Transmission());
    QCOMPARE(connection.Scenario().MyAction(), aReadCurrentParam);
    // Two commands while the poll runs: the second replaces the first.
    connection.StartReadSettings();
    connection.ReadErrorJournal();
    QCOMPARE(connection.NextCommand(), aReadError);
    QTRY_VERIFY_WITH_TIMEOUT(finished.contains(aReadError), 8000);
    QCOMPARE(connection.NextCommand(), aNone);
    QVERIFY(!finished.contains(aProgName));
    std::vector<uint8_t> codes = host->Model().RequestCodes();
    QVERIFY(std::find(codes.begin(), codes.end(), 0x04) != codes.end());
    QVERIFY(std::find(codes.begin(), codes.end(), 0x23) == codes.end());
    // Polling resumes after the queued operation.
    const int polls = int(finished.count(aReadCurrentParam));
    QTRY_VERIFY(finished.count(aReadCurrentParam) > polls);
    connection.Shutdown();
}

void TestConnection::pollingLoopShowsResults() {
    auto host = StartedHost();
    QVERIFY(host);
    TDeviceConnection connection;
    connection.SetAutoDetect(false);
    connection.SetReadsPerSecond(3);
    QCOMPARE(connection.PollInterval(), 333);
    connection.SetReadsPerSecond(0); // clamped, never a division by zero
    QCOMPARE(connection.PollInterval(), 1000);
    connection.SetReadsPerSecond(10);
    connection.ApplyPortSettings(host->DevicePath(), 57600);
    QSignalSpy records(&connection, &TDeviceConnection::CurrentParamsRead);
    connection.Begin();
    QTRY_VERIFY(records.count() >= 3);
    QCOMPARE(records.last().first().toByteArray().size(), 14);
    QVERIFY(connection.IsFoundDevice());
    QVERIFY(!connection.StatusIsError());

    // A refused password is red but keeps the found flag; polling goes on.
    host->Model().SetPassword("x");
    QSignalSpy finishes(&connection, &TDeviceConnection::Finished);
    QTRY_VERIFY(finishes.count() >= 2);
    QCOMPARE(finishes.last().at(1).value<TFinishResult>(), frBadPassword);
    QVERIFY(connection.IsFoundDevice());
    QVERIFY(connection.StatusIsError());
    connection.Shutdown();
}

void TestConnection::loopSurvivesUnplugAndReplug() {
    auto host = StartedHost();
    QVERIFY(host && host->Register());
    TDeviceConnection connection;
    connection.SetPortScope(TPortScope::SimulatorsOnly);
    connection.SetTimeoutSeconds(1);
    QSignalSpy records(&connection, &TDeviceConnection::CurrentParamsRead);
    QSignalSpy status(&connection, &TDeviceConnection::StatusMessage);
    connection.Begin();
    QTRY_VERIFY(records.count() >= 2);

    host->Unplug();
    QTRY_VERIFY_WITH_TIMEOUT(!connection.IsFoundDevice(), 4000);
    QVERIFY(connection.StatusIsError());
    status.clear();
    QTest::qWait(2000);
    // While the device is away the loop searches quietly: no storm of messages.
    QVERIFY2(status.count() < 25, qPrintable(QString::number(status.count())));

    QVERIFY(host->Replug());
    const int before = int(records.count());
    QTRY_VERIFY_WITH_TIMEOUT(records.count() > before + 1, 6000);
    QVERIFY(connection.IsFoundDevice());
    QCOMPARE(connection.Port().PortName(), host->DevicePath());
    connection.Shutdown();
}

// A listener of PortProblem that runs an event loop (as a modal box does) while a device
// answers and the search is taken down: the search must not read probers that are gone.
void TestConnection::portProblemListenerMayRunAnEventLoop() {
    TForbiddenPort forbidden;
    if (!forbidden.IsValid())
        QSKIP("this process cannot be refused a port");
    auto host = StartedHost();
    QVERIFY(host);
    host->SetLatencyMs(1500);
    TDeviceConnection connection;
    // The forbidden port comes first, so that the walk has more to read after it.
    connection.SetSearchPorts({forbidden.Path(), host->DevicePath()});
    QStringList problems;
    QSignalSpy found(&connection, &TDeviceConnection::PortFound);
    connect(&connection, &TDeviceConnection::PortProblem, [&](const QString& text) {
        problems << text;
        QTest::qWait(1000);
    });
    QSignalSpy records(&connection, &TDeviceConnection::CurrentParamsRead);
    connection.StartPortSearch();
    QTRY_VERIFY_WITH_TIMEOUT(!found.isEmpty(), 6000);
    QCOMPARE(found.first().first().toString(), host->DevicePath());
    QTRY_VERIFY_WITH_TIMEOUT(records.count() >= 1, 8000);
    QCOMPARE(problems, QStringList{Dict(dtPortPermission).arg(forbidden.Path())});
    connection.Shutdown();
}

// A port whose prober has ended (the device was silent, then unplugged, or the port was not
// there yet) is probed again when a device appears under the same name.
void TestConnection::endedProberIsReplacedAtTheNextRescan_data() {
    QTest::addColumn<bool>("silentFirst");
    QTest::newRow("silent device unplugged, then a device under the same name") << true;
    QTest::newRow("port missing at first, then there") << false;
}

void TestConnection::endedProberIsReplacedAtTheNextRescan() {
    QFETCH(bool, silentFirst);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A stable name like /dev/ttyUSB0, which a replugged adapter gets again.
    const QString name = dir.filePath("ttyUSB0");
    TPtyPair silent;
    QVERIFY(silent.IsValid());
    if (silentFirst)
        QVERIFY(QFile::link(silent.SlavePath(), name));
    auto host = StartedHost();
    QVERIFY(host);
    TDeviceConnection connection;
    connection.SetSearchPorts({name});
    QSignalSpy found(&connection, &TDeviceConnection::PortFound);
    connection.StartPortSearch();
    if (silentFirst) {
        QVERIFY(!silent.Read(7).isEmpty()); // probed, never answered
        silent.Hangup();
        // Unplugged: the name goes too. (Left in place, it would name whatever pseudo-terminal
        // another process opens next under the freed number.)
        QFile::remove(name);
    }
    QTest::qWait(1300); // the prober has ended and a rescan has passed
    QVERIFY(found.isEmpty());
    QVERIFY(QFile::link(host->DevicePath(), name));
    QVERIFY(found.wait(4000));
    QCOMPARE(found.first().first().toString(), name);
    connection.Shutdown();
}

void TestConnection::portGoneMidExchangeIsReportedAtOnce() {
    auto host = StartedHost();
    QVERIFY(host);
    host->SetLatencyMs(1000);
    const QString path = host->DevicePath();
    TDeviceConnection connection;
    connection.SetAutoDetect(false);
    connection.SetTimeoutSeconds(3);
    connection.ApplyPortSettings(path, 57600);
    QSignalSpy finished(&connection, &TDeviceConnection::Finished);
    QSignalSpy status(&connection, &TDeviceConnection::StatusMessage);
    connection.Begin();
    QTRY_VERIFY(connection.Scenario().Transmission());
    QTest::qWait(200); // the request is on the line, its reply far off
    // Only what follows the unplug counts, and an exchange must be under way when it comes.
    QTRY_VERIFY(connection.Scenario().Transmission());
    status.clear();
    finished.clear();
    QElapsedTimer clock;
    clock.start();
    host->Unplug();
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 8000);
    // Two reply time-outs would be 6 s.
    QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(finished.first().at(1).value<TFinishResult>(), frError);
    QVERIFY(!status.isEmpty());
    QCOMPARE(status.first().first().toString(), Dict(dtPortLost).arg(path));
    QVERIFY(!connection.IsFoundDevice());
    connection.Shutdown();
}

QTEST_GUILESS_MAIN(TestConnection)
#include "test_connection.moc"
