// Every outcome held against the device: the operations that change a device, run by
// tarvel-cli under random fault schedules, and what the tool reported compared with what the
// simulated devices hold afterwards (FaultHarness.h has the rules). A failing schedule prints
// its seed; "test_fault_schedules --seed N" runs it again alone and prints it in full.
#include "CliRun.h"
#include "DeviceHolding.h"
#include "FaultHarness.h"
#include "SimHost.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// CI runs this many schedules from a fixed first seed; the bench runs ten thousand and more.
constexpr int kSchedules = 240;
constexpr uint64_t kFirstSeed = 1;
constexpr int kWorkers = 12;

QByteArray Frame(uint8_t ACode, const QByteArray& AData = {}) {
    return PacketToData(MakePacket(ACode, 0, AData));
}
} // namespace

class TestFaultSchedules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void planTellsALostRequestFromALostReply();
    void planShapesTheReplies();
    void dumpFileFollowsTheDevice();
    void outcomeOfALostConfirmation_data();
    void outcomeOfALostConfirmation();
    void cliChangesNoDeviceWhenSeveralAnswer_data();
    void cliChangesNoDeviceWhenSeveralAnswer();
    void randomSchedules();
};

// A request lost on the way is never acted on; a reply lost after the device acted leaves the
// change in place. The difference is what the tool's words must respect.
void TestFaultSchedules::planTellsALostRequestFromALostReply() {
    TDeviceModel model;
    TFaultPlan plan;
    plan.Add(0, {TPlannedFault::LoseRequest, 0});
    plan.Add(1, {TPlannedFault::DropReply, 0});
    model.SetFaultPlan(&plan);
    const QByteArray journal = model.Journal();
    QVERIFY(model.Process(Frame(0x03), 0).empty()); // lost: not taken at all
    QCOMPARE(model.Journal(), journal);
    const std::vector<TExchange> taken = model.Process(Frame(0x03), 10);
    QCOMPARE(taken.size(), size_t(1));
    QCOMPARE(model.Journal(), QByteArray(TDeviceModel::kJournalSize, char(0xFF)));
    QVERIFY(!plan.ReplyFate(taken[0].Reply).Send); // acted on, its reply dropped
    QCOMPARE(plan.RequestsSeen(), 2);
}

void TestFaultSchedules::planShapesTheReplies() {
    const std::optional<TFaultPlan> parsed =
        TFaultPlan::Parse(QStringLiteral("0:late=1500,0:garbage=4,1:damage=2,2:power=300,3:unplug"));
    QVERIFY(parsed);
    TFaultPlan plan = *parsed;
    QCOMPARE(plan.ToText(), QStringLiteral("0:late=1500,0:garbage=4,1:damage=2,2:power=300,3:unplug"));
    const QByteArray reply = Frame(0x12);
    for (int i = 0; i < 4; ++i)
        QVERIFY(plan.TakeRequest());
    const TReplyFate late = plan.ReplyFate(reply);
    QVERIFY(late.Send);
    QCOMPARE(late.DelayMs, 1500);
    QCOMPARE(late.Before.size(), 4);
    QVERIFY(late.Before.contains(char(0xD1))); // noise that opens a frame which never ends
    QCOMPARE(plan.ReplyFate(reply).DamageAt, 1);
    QCOMPARE(plan.ReplyFate(reply).PowerOffMs, 300);
    QVERIFY(plan.ReplyFate(reply).Unplug);
    QVERIFY(!TFaultPlan::Parse(QStringLiteral("1:late")));
    QVERIFY(!TFaultPlan::Parse(QStringLiteral("x:drop")));
    QVERIFY(!TFaultPlan::Parse(QStringLiteral("2:explode")));
}

// tarvel-sim --dump keeps what the device holds in a file: after "journal clear" through
// tarvel-cli the file says the journal is empty, the image and program as they were.
void TestFaultSchedules::dumpFileFollowsTheDevice() {
    QTemporaryDir dir;
    const QString dump = dir.filePath("device.txt");
    QProcess sim;
    sim.start(TARVEL_SIM_PROGRAM, {"--no-register", "--dump", dump});
    QVERIFY(sim.waitForReadyRead(5000));
    const QString port = QString::fromUtf8(sim.readLine()).trimmed();
    QTRY_VERIFY(QFile::exists(dump));
    auto field = [&dump](const char* AKey) {
        QFile file(dump);
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        for (const QByteArray& line : file.readAll().split('\n'))
            if (line.startsWith(QByteArray(AKey) + ": "))
                return line.mid(int(qstrlen(AKey)) + 2);
        return QByteArray();
    };
    const QByteArray image = field("image");
    QVERIFY(field("journal").startsWith("5618050e073a0cff")); // code 0x56 on 2024-05-14 07:58:12
    QCOMPARE(field("clock"), QByteArray());
    QCOMPARE(RunCli({"-p", port, "journal", "clear"}).Exit, int(exOk));
    QCOMPARE(RunCli({"-p", port, "settime"}).Exit, int(exOk));
    QTRY_COMPARE(field("journal"), QByteArray(TDeviceModel::kJournalSize * 2, 'f'));
    QTRY_COMPARE(field("clock").size(), 14);
    QCOMPARE(field("image"), image);
    QCOMPARE(field("mode"), QByteArray("program"));
    QCOMPARE(field("program-name"), QByteArray("Tarvel 3.2 sim"));
    sim.terminate();
    QVERIFY(sim.waitForFinished(5000));
}

// A request that went out and whose confirmation never came may have been carried out: the
// tool says "unknown", never that nothing was done; a write that failed before its checksum
// left the device as it was and says so plainly.
void TestFaultSchedules::outcomeOfALostConfirmation_data() {
    QTest::addColumn<int>("driver");
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("plan");
    QTest::addColumn<int>("reported");
    TFaultDriver driver = TFaultDriver::Cli;
    const auto row = [&driver](const char* AName, TFaultOperation AOperation, const char* APlan,
                               TReported AReported) {
        const QString name =
            (driver == TFaultDriver::Cli ? QStringLiteral("cli: ") : QStringLiteral("window: ")) +
            QLatin1String(AName);
        QTest::newRow(qPrintable(name))
            << int(driver) << int(AOperation) << QString::fromLatin1(APlan) << int(AReported);
    };
    row("journal cleared, both replies lost", TFaultOperation::ClearJournal, "0:drop,1:drop",
        TReported::Unknown);
    row("journal clear never arrived", TFaultOperation::ClearJournal, "0:lose,1:lose", TReported::Unknown);
    row("journal cleared, device off", TFaultOperation::ClearJournal, "0:power=2500", TReported::Unknown);
    row("clock set, both replies lost", TFaultOperation::SetClock, "0:drop,1:drop", TReported::Unknown);
    row("write taken, checksum reply lost", TFaultOperation::Write, "5:drop,6:drop", TReported::Unknown);
    row("write lost before its checksum", TFaultOperation::Write, "1:lose,2:lose", TReported::NotWritten);
    row("write confirmed, check read cut", TFaultOperation::WriteVerify, "6:unplug", TReported::Unknown);
    row("write confirmed, check read lost", TFaultOperation::WriteVerify, "7:drop,8:drop",
        TReported::Unknown);
    row("write lost, check read shows it", TFaultOperation::WriteVerify, "1:lose,2:lose",
        TReported::NotWritten);
    row("checksum reply lost, read shows it", TFaultOperation::WriteVerify, "5:drop,6:drop",
        TReported::Written);
    row("program taken, line pulled after its checksum", TFaultOperation::Flash, "3:unplug",
        TReported::Unknown);
    // The window polls between its commands: its plans are counted from the command's start,
    // and the poll in flight may take the first request.
    driver = TFaultDriver::Window;
    row("journal cleared, replies lost", TFaultOperation::ClearJournal, "0:drop,1:drop,2:drop",
        TReported::Unknown);
    row("journal cleared, device off", TFaultOperation::ClearJournal, "0:power=2500,1:power=2500",
        TReported::Unknown);
    row("write lost before its checksum", TFaultOperation::Write, "0:lose,1:lose,2:lose,3:lose",
        TReported::NotWritten);
}

void TestFaultSchedules::outcomeOfALostConfirmation() {
    QFETCH(int, driver);
    QFETCH(int, operation);
    QFETCH(QString, plan);
    QFETCH(int, reported);
    TFaultSchedule schedule;
    schedule.Driver = TFaultDriver(driver);
    schedule.Seed = 7;
    schedule.TableSeed = 11;
    schedule.ProgramSize = 128; // the loader entry (two requests), one block, the checksum
    schedule.Operation = TFaultOperation(operation);
    schedule.Plan = *TFaultPlan::Parse(plan);
    QTemporaryDir dir;
    const TFaultOutcome outcome = RunFaultSchedule(schedule, dir.path());
    QVERIFY2(outcome.Passed(), qPrintable(outcome.Problems.join('\n') + '\n' + outcome.ToolOutput));
    QCOMPARE(ReportedName(outcome.Reported), ReportedName(TReported(reported)));
}

// Without a port named, a change goes to the one device that answers; with two answering the
// command refuses (exit 2) before anything is sent to either.
void TestFaultSchedules::cliChangesNoDeviceWhenSeveralAnswer_data() {
    QTest::addColumn<int>("operation");
    QTest::newRow("write") << int(TFaultOperation::Write);
    QTest::newRow("write --verify") << int(TFaultOperation::WriteVerify);
    QTest::newRow("journal clear") << int(TFaultOperation::ClearJournal);
    QTest::newRow("settime") << int(TFaultOperation::SetClock);
    QTest::newRow("flash") << int(TFaultOperation::Flash);
}

void TestFaultSchedules::cliChangesNoDeviceWhenSeveralAnswer() {
    QFETCH(int, operation);
    TFaultSchedule schedule;
    schedule.Seed = 5;
    schedule.TableSeed = 3;
    schedule.ProgramSize = 300;
    schedule.Operation = TFaultOperation(operation);
    schedule.OtherDevice = true;
    schedule.PortNamed = false;
    QTemporaryDir dir;
    const TFaultOutcome outcome = RunFaultSchedule(schedule, dir.path());
    QVERIFY2(outcome.Passed(), qPrintable(outcome.Problems.join('\n') + '\n' + outcome.ToolOutput));
    QCOMPARE(ReportedName(outcome.Reported), ReportedName(TReported::Refused));
    QVERIFY2(outcome.ToolOutput.contains("several devices answer"), qPrintable(outcome.ToolOutput));
}

// Random schedules of every operation, by tarvel-cli and by the window's command layer: each
// outcome the tool reported holds against what the devices hold afterwards.
void TestFaultSchedules::randomSchedules() {
    const TFaultTally tally =
        RunFaultWorkers(QCoreApplication::applicationFilePath(), kFirstSeed, kSchedules, kWorkers);
    qInfo().noquote() << tally.Summary();
    for (const QString& line : tally.FailedLines)
        qWarning().noquote() << line;
    if (!tally.FailedLines.isEmpty())
        qWarning().noquote() << "run one again alone:" << QCoreApplication::applicationFilePath()
                             << "--seed SEED";
    QCOMPARE(tally.Schedules, kSchedules);
    QVERIFY(tally.FailedLines.isEmpty());
}

int main(int argc, char** argv) {
    const int worker = HandleFaultWorkerArguments(argc, argv);
    if (worker >= 0)
        return worker;
    QCoreApplication app(argc, argv);
    TestFaultSchedules test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_fault_schedules.moc"
