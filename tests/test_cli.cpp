// tarvel-cli against the simulated device: usage errors, the search, polling formats,
// refusals, missing ports, journal, clock, and project files through the device.
#include "CliOptions.h"
#include "CliRunner.h"
#include "ConfigFiles.h"
#include "Configuration.h"
#include "PtyPair.h"
#include "SimHost.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
struct TCliRun {
    int Exit = -1;
    QString Out;
    QString Err;
};

TCliRun RunCli(const QStringList& AArguments) {
    TCliRun run;
    const TCliParseResult parsed = ParseCliArguments(AArguments);
    if (!parsed.Error.isEmpty()) {
        run.Exit = exUsage;
        run.Err = parsed.Error;
        return run;
    }
    QTextStream out(&run.Out);
    QTextStream err(&run.Err);
    TCliRunner runner(parsed.Options, out, err);
    run.Exit = runner.Run();
    return run;
}

QStringList Lines(const QString& AText) {
    return AText.split('\n', Qt::SkipEmptyParts);
}
} // namespace

class TestCli : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void usageErrors_data();
    void usageErrors();
    void findProbesTheGivenPorts();
    void findGivesUpAfterWithin();
    void paramsAsJsonCsvAndText();
    void paramsGoesOnAfterAPollWithoutAnswer();
    void paramsStopsOnRefusedPassword();
    void missingPortSaysWhy();
    void journalAndClock();
    void projectReadAndWriteThroughTheDevice();
    void invalidProjectSendsNothing();

private:
    QTemporaryDir FDir;
};

void TestCli::initTestCase() {
    QVERIFY(FDir.isValid());
    qputenv("XDG_RUNTIME_DIR", FDir.path().toLocal8Bit());
}

void TestCli::usageErrors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no command") << QStringList{};
    QTest::newRow("unknown command") << QStringList{"fly"};
    QTest::newRow("bad baud") << QStringList{"-b", "12345", "params"};
    QTest::newRow("timeout 0") << QStringList{"-t", "0", "params"};
    QTest::newRow("timeout 99") << QStringList{"--timeout", "99", "params"};
    QTest::newRow("long password") << QStringList{"--password", "123456789", "params"};
    QTest::newRow("bad language") << QStringList{"--lang", "de", "params"};
    QTest::newRow("params count 0") << QStringList{"params", "-n", "0"};
    QTest::newRow("bad format") << QStringList{"params", "--format", "xml"};
    QTest::newRow("read without -o") << QStringList{"read"};
    QTest::newRow("scope without base") << QStringList{"scope", "-o", "x.csv"};
    QTest::newRow("scope bad picture type") << QStringList{"scope", "--base", "1", "-o", "x.gif"};
    QTest::newRow("journal what") << QStringList{"journal", "erase"};
    QTest::newRow("write without file") << QStringList{"write"};
    QTest::newRow("option after the command") << QStringList{"ports", "-p", "x"};
}

void TestCli::usageErrors() {
    QFETCH(QStringList, arguments);
    const TCliParseResult parsed = ParseCliArguments(arguments);
    QVERIFY(!parsed.Error.isEmpty());
}

void TestCli::findProbesTheGivenPorts() {
    TSimHost host;
    QVERIFY(host.Start());
    TPtyPair quiet;
    QVERIFY(quiet.IsValid());
    const TCliRun run =
        RunCli({"find", "--ports", "/dev/tarvel-missing," + quiet.SlavePath() + "," + host.DevicePath()});
    QCOMPARE(run.Exit, int(exOk));
    QCOMPARE(run.Out.trimmed(), host.DevicePath());
}

void TestCli::findGivesUpAfterWithin() {
    TPtyPair quiet;
    QVERIFY(quiet.IsValid());
    QElapsedTimer clock;
    clock.start();
    const TCliRun run = RunCli({"--lang", "en", "find", "--ports", quiet.SlavePath(), "--within", "1"});
    QCOMPARE(run.Exit, int(exDevice));
    QCOMPARE(run.Err.trimmed(), QStringLiteral("No answer"));
    QVERIFY(clock.elapsed() < 3000);
}

void TestCli::paramsAsJsonCsvAndText() {
    TSimHost host;
    QVERIFY(host.Start());
    TEngineState state;
    state.InputVolts = 5.0;
    state.YellowVolts = 2.35;
    state.Rpm = 0;
    state.Blue = 2;
    state.Gray = 1;
    host.Model().HoldEngine(state);

    const TCliRun json = RunCli({"-p", host.DevicePath(), "params", "-n", "3", "--format", "json"});
    QCOMPARE(json.Exit, int(exOk));
    const QStringList lines = Lines(json.Out);
    QCOMPARE(lines.size(), 3);
    const QJsonObject o = QJsonDocument::fromJson(lines[0].toUtf8()).object();
    QCOMPARE(o.keys(), (QStringList{"adv_out_v", "blue", "gray", "input_v", "output_pct", "output_v", "rpm",
                                    "yellow_pct", "yellow_v"}));
    QCOMPARE(o["input_v"].toDouble(), 5.0);
    QCOMPARE(o["yellow_v"].toDouble(), 2.35);
    QCOMPARE(o["rpm"].toInt(), 0);
    QCOMPARE(o["blue"].toInt(), 2);
    QCOMPARE(o["gray"].toInt(), 1);
    QVERIFY(lines[0].contains("\"input_v\": 5.00,"));

    const TCliRun csv = RunCli({"-p", host.DevicePath(), "params", "--format", "csv"});
    QCOMPARE(Lines(csv.Out).first(), TCliRunner::ParamsCsvHeader());
    QVERIFY(Lines(csv.Out).value(1).startsWith("5.00,"));

    const TCliRun text = RunCli({"-p", host.DevicePath(), "params"});
    QVERIFY(text.Out.contains(QString::fromUtf8("Синий: плюс")));
}

void TestCli::paramsGoesOnAfterAPollWithoutAnswer() {
    TSimHost host;
    QVERIFY(host.Start());
    TSimFaults faults;
    faults.Silent = true;
    host.SetFaults(faults);
    // The first poll gets no answer (request and repeat), then the device talks again.
    QTimer::singleShot(1500, &host, [&host] { host.SetFaults({}); });
    const TCliRun run = RunCli({"--lang", "en", "-t", "1", "-p", host.DevicePath(), "params", "-n", "3"});
    QCOMPARE(run.Exit, int(exDevice));
    QCOMPARE(Lines(run.Err), QStringList{"No answer"});
    QCOMPARE(Lines(run.Out).size(), 2);
}

void TestCli::paramsStopsOnRefusedPassword() {
    TSimHost host;
    QVERIFY(host.Start());
    host.Model().SetPassword("pw");
    const TCliRun run = RunCli({"-p", host.DevicePath(), "params", "-n", "50"});
    QCOMPARE(run.Exit, int(exDevice));
    QCOMPARE(Lines(run.Err), QStringList{QString::fromUtf8("Не верный пароль")});
    QVERIFY(run.Out.isEmpty());
    QCOMPARE(RunCli({"-p", host.DevicePath(), "--password", "pw", "params"}).Exit, int(exOk));
}

void TestCli::missingPortSaysWhy() {
    const TCliRun run = RunCli({"--lang", "en", "-p", "/dev/tarvel-missing", "-t", "1", "settime"});
    QCOMPARE(run.Exit, int(exDevice));
    QVERIFY2(run.Err.startsWith("Error port: Port /dev/tarvel-missing"), qPrintable(run.Err));
}

void TestCli::journalAndClock() {
    TSimHost host;
    QVERIFY(host.Start());
    const QString file = FDir.filePath("journal.bin");
    QCOMPARE(RunCli({"-p", host.DevicePath(), "journal", "read", "-o", file}).Exit, int(exOk));
    QFile journal(file);
    QVERIFY(journal.open(QIODevice::ReadOnly));
    QCOMPARE(journal.readAll(), host.Model().Journal());
    QCOMPARE(RunCli({"-p", host.DevicePath(), "journal", "clear"}).Exit, int(exOk));
    QCOMPARE(host.Model().Journal(), QByteArray(1536, char(0xFF)));
    const TCliRun set = RunCli({"-p", host.DevicePath(), "settime"});
    QCOMPARE(set.Exit, int(exOk));
    QCOMPARE(host.Model().ClockBytes().size(), 7);
}

void TestCli::projectReadAndWriteThroughTheDevice() {
    TSimHost host;
    QVERIFY(host.Start());
    host.Model().SetKind(1);
    const QByteArray original = host.Model().Image();
    const QString project = FDir.filePath("device.bin");
    const TCliRun read = RunCli({"-p", host.DevicePath(), "read", "-o", project});
    QCOMPARE(read.Exit, int(exOk));
    QCOMPARE(QFileInfo(project).size(), qint64(kProjectFileSize));
    QVERIFY(read.Out.contains("program: Tarvel"));

    // A different device state, then the project goes back: settings and points return.
    host.Model().SetKind(3);
    QVERIFY(host.Model().Image() != original);
    QCOMPARE(RunCli({"-p", host.DevicePath(), "write", project}).Exit, int(exOk));
    const QByteArray written = host.Model().Image();
    // The written password field always says 8 characters, padded with spaces.
    QByteArray expected = original.left(23);
    expected[12] = 8;
    QCOMPARE(written.left(23).toHex(), expected.toHex());
    QCOMPARE(written.mid(229, 28).toHex(), original.mid(229, 28).toHex()); // the 2D yellow points
}

void TestCli::invalidProjectSendsNothing() {
    TSimHost host;
    QVERIFY(host.Start());
    const QString bad = FDir.filePath("bad.bin");
    QFile file(bad);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromHex("01000000 FFFFFF7F"));
    file.close();
    host.Model().ClearRequestCodes();
    const TCliRun run = RunCli({"-p", host.DevicePath(), "write", bad});
    QCOMPARE(run.Exit, int(exUsage));
    QVERIFY(!run.Err.isEmpty());
    QVERIFY(host.Model().RequestCodes().empty());
    QCOMPARE(RunCli({"-p", host.DevicePath(), "write", FDir.filePath("missing.bin")}).Exit, int(exUsage));
}

QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
