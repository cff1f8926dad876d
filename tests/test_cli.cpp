// tarvel-cli against the simulated device: usage errors, the search, polling formats,
// refusals, missing ports, journal, clock, and project files through the device; and the
// program itself given files that are not regular files.
#include "AppPaths.h"
#include "CliOptions.h"
#include "CliRun.h"
#include "CliRunner.h"
#include "ConfigFiles.h"
#include "Configuration.h"
#include "PtyPair.h"
#include "Scramble.h"
#include "SimHost.h"
#include "StatFile.h"
#include "TableEdits.h"
#include "TableValues.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

namespace {
// A key other than the built-in one, as a [DeviceKey] section and as the key itself.
TScrambleKey OtherKey() {
    // P[i] = (5i + 3) mod 128 sends i=0 to 3 and i=25 to 0. Since 5 and 128 share no factor, P
    // holds each value from 0 to 127 exactly once. Q is 0..7 reversed.
    TScrambleKey key;
    for (int i = 0; i < 128; ++i)
        key.P[size_t(i)] = (5 * i + 3) % 128;
    key.Q = {7, 6, 5, 4, 3, 2, 1, 0};
    key.K = 0x33;
    return key;
}

// Writes P with only APCount entries, so 127 gives a list one short. Q and K are always complete.
// For OtherKey the text begins "[DeviceKey]\nP=3,8,13,…" and ends "K=51\n".
QByteArray KeySection(const TScrambleKey& AKey, int APCount = 128) {
    QStringList p;
    for (int i = 0; i < APCount; ++i)
        p << QString::number(AKey.P[size_t(i)]);
    QStringList q;
    for (int v : AKey.Q)
        q << QString::number(v);
    return QStringLiteral("[DeviceKey]\nP=%1\nQ=%2\nK=%3\n")
        .arg(p.join(','), q.join(','), QString::number(AKey.K))
        .toUtf8();
}

// True only if the file opens and every byte is written. A short write counts as failure.
bool WriteFile(const QString& APath, const QByteArray& AData) {
    QFile file(APath);
    return file.open(QIODevice::WriteOnly) && file.write(AData) == AData.size();
}

// Creates a named pipe readable and writable by the owner only. It fails when the path already
// exists.
bool MakeFifo(const QString& APath) {
    return ::mkfifo(QFile::encodeName(APath).constData(), 0600) == 0;
}

// False for a missing path as well as for any other kind of file. stat follows symbolic links.
bool IsFifo(const QString& APath) {
    struct stat info {};
    return ::stat(QFile::encodeName(APath).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}

// Pulls the cable when the second poll arrives, so the first poll's answer has been read
// (closing the line at once would discard an answer still in it). Polls carry the password
// field (length byte 13); the search's probe does not.
void UnplugAfterFirstPoll(TSimHost& AHost) {
    // The counter must outlive this function, because the lambda runs later. Shared ownership
    // keeps it alive as long as the connection.
    auto polls = std::make_shared<int>(0);
    // The host is the connection's context object, so the connection ends when the host is
    // destroyed.
    QObject::connect(&AHost, &TSimHost::RequestReceived, &AHost, [&AHost, polls](const QByteArray& AFrame) {
        // Counts only frames whose second byte is 13, the polls. On the second poll the unplug is
        // queued, so it runs from the event loop after this signal's handlers return.
        if (AFrame.size() > 1 && uint8_t(AFrame[1]) == 13 && ++*polls == 2)
            QTimer::singleShot(0, &AHost, [&AHost] { AHost.Unplug(); });
    });
}

// What the simulated device received and sent, with its clock, for the message of a failure
// that depends on the machine's load.
class TWireTrace {
public:
    // Each line carries the host's clock, the direction and the frame in spaced hex. Requests read
    // "… ms <- …" and replies "… ms -> …".
    explicit TWireTrace(TSimHost& AHost) {
        QObject::connect(
            &AHost, &TSimHost::RequestReceived, &FContext, [this, &AHost](const QByteArray& AFrame) {
                FLines
                    << QStringLiteral("%1 ms <- %2").arg(QString::number(AHost.NowMs()), AFrame.toHex(' '));
            });
        QObject::connect(&AHost, &TSimHost::ReplySent, &FContext, [this, &AHost](const QByteArray& AFrame) {
            FLines << QStringLiteral("%1 ms -> %2").arg(QString::number(AHost.NowMs()), AFrame.toHex(' '));
        });
    }
    // The trailing newline lets the run's own output, appended to the trace, start on a fresh
    // line.
    QString Text() const { return FLines.join('\n') + '\n'; }

private:
    QObject FContext; // the connections end with the trace
    QStringList FLines;
};

// Ends a command that would otherwise never end, so that the test fails instead of hanging.
class TWatchdog {
public:
    // After AMs the application's event loop is told to exit with 99. The single-shot timer fires
    // at most once and is stopped if the watchdog is destroyed first.
    explicit TWatchdog(int AMs) {
        FTimer.setSingleShot(true);
        QObject::connect(&FTimer, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        FTimer.start(AMs);
    }

private:
    QTimer FTimer;
};

// Empty pieces are dropped, so "a\nb\n" gives two lines and an empty text gives none.
QStringList Lines(const QString& AText) {
    return AText.split('\n', Qt::SkipEmptyParts);
}

// The built program in a process of its own: a read that blocks there is ended from here.
struct TProgramRun {
    // False when the program was still running after 10 s and had to be killed.
    bool Ended = false;
    // -1 when the program did not end or did not exit normally, for example on a crash.
    int Exit = -1;
    QString Err;
};

// Runs the built program, not the runner in this process, so a blocking open there cannot stall
// the test. After 10 s it is killed and waited for, so no process is left behind.
TProgramRun RunProgram(const QStringList& AArguments) {
    TProgramRun run;
    QProcess process;
    process.start(QStringLiteral(TARVEL_CLI_PROGRAM), AArguments);
    run.Ended = process.waitForFinished(10000);
    if (!run.Ended) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.Exit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Err = QString::fromUtf8(process.readAllStandardError());
    return run;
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
    void deviceKeyFromKeyFileAndPreferences();
    void invalidDeviceKeySendsNothing();
    void paramsWithoutPortEndsWhenTheDeviceIsGone();
    void outputsReplaceRegularFilesOnly();
    void fileCommandsTakeRegularFilesOnly_data();
    void fileCommandsTakeRegularFilesOnly();
    void projectToStandardOutput();
    void logThatCannotBeWrittenSendsNothing();
    void writeVerifyAfterALostConfirmation();
    void writeVerifyFindsAnotherImage();
    void helpOfOneCommand_data();
    void helpOfOneCommand();

private:
    QTemporaryDir FDir;
};

void TestCli::initTestCase() {
    QVERIFY(FDir.isValid());
    // XDG_RUNTIME_DIR points into FDir, so runtime files of the commands stay inside this run's
    // folder.
    qputenv("XDG_RUNTIME_DIR", FDir.path().toLocal8Bit());
    // The preferences file that the commands look into lies here, and only when a test puts it.
    SetDataDirOverride(FDir.filePath("data"));
}

// Each row must be refused by the argument parser alone, before any port is opened. Examples are a
// nine-character password, -p given after the command, and --verify or --within on read.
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
    QTest::newRow("key file without name") << QStringList{"--key-file"};
    QTest::newRow("verify for read") << QStringList{"read", "-o", "x.bin", "--verify"};
    QTest::newRow("within for read") << QStringList{"read", "-o", "x.bin", "--within", "2"};
    QTest::newRow("flash with -p and --ports") << QStringList{"-p", "a", "flash", "p.bin", "--ports", "b,c"};
    QTest::newRow("find with -p and --ports") << QStringList{"-p", "a", "find", "--ports", "b,c"};
    QTest::newRow("help of no command") << QStringList{"help", "fly"};
    QTest::newRow("help of two commands") << QStringList{"help", "stats", "record"};
}

// Only the parse result is checked. Any non-empty error passes; its wording is not compared.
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
    // The list holds a missing port, a pty where nothing answers, and the simulated device. Only
    // the answering port is printed.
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
    // With --within 1 the search stops after about a second and reports "No answer" with the
    // device exit code.
    const TCliRun run = RunCli({"--lang", "en", "find", "--ports", quiet.SlavePath(), "--within", "1"});
    QCOMPARE(run.Exit, int(exDevice));
    QCOMPARE(run.Err.trimmed(), QStringLiteral("No answer"));
    // Well before the default of 10 s, with room for a loaded machine.
    QVERIFY(clock.elapsed() < 8000);

    // -p names the one port to probe: a device answering elsewhere is not taken.
    TSimHost host;
    QVERIFY(host.Start());
    // The host is running, but -p limits the search to the quiet pty, so the search fails.
    const TCliRun one = RunCli({"-p", quiet.SlavePath(), "find", "--within", "1"});
    QCOMPARE(one.Exit, int(exDevice));
    const TCliRun found = RunCli({"-p", host.DevicePath(), "find"});
    QCOMPARE(found.Exit, int(exOk));
    QCOMPARE(found.Out.trimmed(), host.DevicePath());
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
    // HoldEngine keeps these values fixed, so every poll reports the same numbers.
    host.Model().HoldEngine(state);

    const TCliRun json = RunCli({"-p", host.DevicePath(), "params", "-n", "3", "--format", "json"});
    QCOMPARE(json.Exit, int(exOk));
    const QStringList lines = Lines(json.Out);
    // -n 3 gives three polls, each printed as one JSON object on its own line.
    QCOMPARE(lines.size(), 3);
    const QJsonObject o = QJsonDocument::fromJson(lines[0].toUtf8()).object();
    // QJsonObject returns its keys sorted, so this checks the exact set of fields, not the order
    // they are written in.
    QCOMPARE(o.keys(), (QStringList{"adv_out_v", "blue", "gray", "input_v", "output_pct", "output_v", "rpm",
                                    "yellow_pct", "yellow_v"}));
    QCOMPARE(o["input_v"].toDouble(), 5.0);
    QCOMPARE(o["yellow_v"].toDouble(), 2.35);
    QCOMPARE(o["rpm"].toInt(), 0);
    QCOMPARE(o["blue"].toInt(), 2);
    QCOMPARE(o["gray"].toInt(), 1);
    // The raw line must show two decimals ("5.00"). Parsing alone would hide how the number is
    // formatted.
    QVERIFY(lines[0].contains("\"input_v\": 5.00,"));

    const TCliRun csv = RunCli({"-p", host.DevicePath(), "params", "--format", "csv"});
    QCOMPARE(Lines(csv.Out).first(), TCliRunner::ParamsCsvHeader());
    // The second line is the first data row, and input volts come first in it.
    QVERIFY(Lines(csv.Out).value(1).startsWith("5.00,"));

    const TCliRun text = RunCli({"-p", host.DevicePath(), "params"});
    // Without --lang the text output is Russian.
    QVERIFY(text.Out.contains(QString::fromUtf8("Синий: плюс")));
}

void TestCli::paramsGoesOnAfterAPollWithoutAnswer() {
    TSimHost host;
    QVERIFY(host.Start());
    TSimFaults faults;
    faults.Silent = true;
    host.SetFaults(faults);
    // The first poll gets no answer (request and repeat), then the device talks again. Counted
    // in requests, not in time: on a loaded machine the first request may come late.
    int silentRequests = 0;
    // Counts every request while the device is silent. After the second one the faults are
    // cleared, and later polls are answered.
    connect(&host, &TSimHost::RequestReceived, &host, [&] {
        if (++silentRequests == 2)
            host.SetFaults({});
    });
    const TWireTrace trace(host);
    const TCliRun run = RunCli({"--lang", "en", "-t", "1", "-p", host.DevicePath(), "params", "-n", "3"});
    // One lost poll ends in the device exit code but does not stop the run. The two later polls
    // still print, so there are two output lines and one error line.
    QVERIFY2(run.Exit == int(exDevice), qPrintable(trace.Text() + run.Out + run.Err));
    QCOMPARE(Lines(run.Err), QStringList{"No answer"});
    QCOMPARE(Lines(run.Out).size(), 2);
}

void TestCli::paramsStopsOnRefusedPassword() {
    TSimHost host;
    QVERIFY(host.Start());
    host.Model().SetPassword("pw");
    // Asks for 50 polls, but the first refusal ends the run: nothing is printed and there is one
    // error line. With the right password the same command succeeds.
    const TCliRun run = RunCli({"-p", host.DevicePath(), "params", "-n", "50"});
    QCOMPARE(run.Exit, int(exDevice));
    QCOMPARE(Lines(run.Err), QStringList{QString::fromUtf8("Не верный пароль")});
    QVERIFY(run.Out.isEmpty());
    QCOMPARE(RunCli({"-p", host.DevicePath(), "--password", "pw", "params"}).Exit, int(exOk));
}

void TestCli::missingPortSaysWhy() {
    const TCliRun run = RunCli({"--lang", "en", "-p", "/dev/tarvel-missing", "-t", "1", "settime"});
    QCOMPARE(run.Exit, int(exDevice));
    // The error must name the port it could not open, so the user can see which path was wrong.
    QVERIFY2(run.Err.startsWith("Error port: Port /dev/tarvel-missing"), qPrintable(run.Err));
}

void TestCli::journalAndClock() {
    TSimHost host;
    QVERIFY(host.Start());
    const QString file = FDir.filePath("journal.bin");
    QCOMPARE(RunCli({"-p", host.DevicePath(), "journal", "read", "-o", file}).Exit, int(exOk));
    QFile journal(file);
    QVERIFY(journal.open(QIODevice::ReadOnly));
    // The saved file must match the device's journal byte for byte.
    QCOMPARE(journal.readAll(), host.Model().Journal());
    QCOMPARE(RunCli({"-p", host.DevicePath(), "journal", "clear"}).Exit, int(exOk));
    // After clear, the journal is 1536 bytes, all 0xFF.
    QCOMPARE(host.Model().Journal(), QByteArray(1536, char(0xFF)));
    const TCliRun set = RunCli({"-p", host.DevicePath(), "settime"});
    QCOMPARE(set.Exit, int(exOk));
    // settime leaves 7 clock bytes in the device.
    QCOMPARE(host.Model().ClockBytes().size(), 7);
}

void TestCli::projectReadAndWriteThroughTheDevice() {
    TSimHost host;
    QVERIFY(host.Start());
    // Kinds 1 and 3 give different images, so a write can be told apart from no write.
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
    // Bytes 229 to 256 of the image (28 bytes) must come back as they were read.
    QCOMPARE(written.mid(229, 28).toHex(), original.mid(229, 28).toHex()); // the 2D yellow points
}

void TestCli::invalidProjectSendsNothing() {
    TSimHost host;
    QVERIFY(host.Start());
    const QString bad = FDir.filePath("bad.bin");
    QFile file(bad);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Eight bytes are far from a project's size, so the file is refused before any port is used.
    file.write(QByteArray::fromHex("01000000 FFFFFF7F"));
    file.close();
    // The device's request list is cleared first, so an empty list afterwards proves that no frame
    // was sent.
    host.Model().ClearRequestCodes();
    const TCliRun run = RunCli({"-p", host.DevicePath(), "write", bad});
    QCOMPARE(run.Exit, int(exUsage));
    QVERIFY(!run.Err.isEmpty());
    QVERIFY(host.Model().RequestCodes().empty());
    QCOMPARE(RunCli({"-p", host.DevicePath(), "write", FDir.filePath("missing.bin")}).Exit, int(exUsage));
    // A FIFO would block the open for ever.
    const QString fifo = FDir.filePath("project-fifo");
    QVERIFY(MakeFifo(fifo));
    // If the open blocked, the watchdog would end the run after 10 s and the test would fail
    // instead of hanging.
    TWatchdog watchdog(10000);
    const TCliRun fromFifo = RunCli({"-p", host.DevicePath(), "write", fifo});
    QCOMPARE(fromFifo.Exit, int(exUsage));
    QVERIFY2(fromFifo.Err.contains("project-fifo"), qPrintable(fromFifo.Err));
    QVERIFY(host.Model().RequestCodes().empty());
}

void TestCli::deviceKeyFromKeyFileAndPreferences() {
    TSimHost host;
    QVERIFY(host.Start());
    host.Model().SetKey(OtherKey());
    host.Model().SetKind(1);
    const QByteArray original = host.Model().Image();
    const QString keyFile = FDir.filePath("device-key.ini");
    QVERIFY(WriteFile(keyFile, KeySection(OtherKey())));

    // Read with the device's key: the settings block of the project is the device's record.
    const QString project = FDir.filePath("keyed.bin");
    QCOMPARE(RunCli({"--key-file", keyFile, "-p", host.DevicePath(), "read", "-o", project}).Exit, int(exOk));
    QFile file(project);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // In the project file, the settings block starts at byte 1548 and must equal the first 23
    // bytes of the device's image. That holds only if both sides use the same key.
    QCOMPARE(file.readAll().mid(1548, 23).toHex(), original.left(23).toHex());
    // The key from the file applies to that run only; afterwards the active key is the default
    // again.
    QCOMPARE(ActiveScrambleKey().K, TScrambleKey::Default().K); // put back after the run

    // Written back with the same key, the device decodes what was sent.
    host.Model().SetKind(3);
    QCOMPARE(RunCli({"--key-file", keyFile, "-p", host.DevicePath(), "write", project}).Exit, int(exOk));
    QByteArray expected = original.left(23);
    expected[12] = 8;
    QCOMPARE(host.Model().Image().left(23).toHex(), expected.toHex());
    QCOMPARE(host.Model().Image().mid(229, 28).toHex(), original.mid(229, 28).toHex());

    // The window's preferences file gives the same key when no file is named.
    const QString prefs = DataFilePath("tarvel.ini");
    // DataFilePath resolves into the data folder set in initTestCase, where commands look for the
    // window's preferences.
    QVERIFY(WriteFile(prefs, "[fmMain]\nTimeout=3\n" + KeySection(OtherKey())));
    host.Model().SetKind(1);
    const QByteArray current = host.Model().Image();
    // The file is closed before the project is removed and read again, so the fresh file is opened
    // from its start.
    file.close();
    QFile::remove(project);
    QCOMPARE(RunCli({"-p", host.DevicePath(), "read", "-o", project}).Exit, int(exOk));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().mid(1548, 23).toHex(), current.left(23).toHex());
    // Removing the preferences file keeps the key out of the tests that follow.
    QVERIFY(QFile::remove(prefs));
}

void TestCli::invalidDeviceKeySendsNothing() {
    TSimHost host;
    QVERIFY(host.Start());
    const QString shortP = FDir.filePath("short-p.ini");
    // A P list one entry short.
    QVERIFY(WriteFile(shortP, KeySection(OtherKey(), 127)));
    TScrambleKey twice = OtherKey();
    // Copying P[6] into P[5] leaves one value twice and another missing, so P is no longer a
    // permutation.
    twice.P[5] = twice.P[6];
    const QString notPermutation = FDir.filePath("twice.ini");
    QVERIFY(WriteFile(notPermutation, KeySection(twice)));
    const QString noSection = FDir.filePath("no-section.ini");
    QVERIFY(WriteFile(noSection, "[fmMain]\nTimeout=3\n"));
    const QString fifo = FDir.filePath("key-fifo");
    QVERIFY(MakeFifo(fifo));
    // Covers the FIFO in the list below, whose open could block.
    TWatchdog watchdog(20000);
    // Each bad key source must end in a usage error that names the file, with no frame sent.
    for (const QString& file : {shortP, notPermutation, noSection, FDir.filePath("missing.ini"), fifo}) {
        host.Model().ClearRequestCodes();
        const TCliRun run = RunCli({"--key-file", file, "-p", host.DevicePath(), "settime"});
        QCOMPARE(run.Exit, int(exUsage));
        QVERIFY2(run.Err.contains(file), qPrintable(run.Err));
        QVERIFY(host.Model().RequestCodes().empty());
    }
    // The same check for the preferences file.
    QVERIFY(WriteFile(DataFilePath("tarvel.ini"), KeySection(twice)));
    const TCliRun fromPrefs = RunCli({"-p", host.DevicePath(), "settime"});
    // Removed before the checks, because a failing QCOMPARE returns at once and would leave the
    // bad key behind for later tests.
    QVERIFY(QFile::remove(DataFilePath("tarvel.ini")));
    QCOMPARE(fromPrefs.Exit, int(exUsage));
    QVERIFY2(fromPrefs.Err.contains("DeviceKey"), qPrintable(fromPrefs.Err));
    QVERIFY(host.Model().RequestCodes().empty());
}

void TestCli::paramsWithoutPortEndsWhenTheDeviceIsGone() {
    TSimHost host;
    QVERIFY(host.Start());
    // The device goes away right after answering its first poll, and stays away.
    UnplugAfterFirstPoll(host);
    TWatchdog watchdog(60000);
    QElapsedTimer clock;
    clock.start();
    // Without -p the command searches. The callback limits the search to the host's pty before the
    // run starts.
    const TCliRun run = RunCli({"--lang", "en", "-t", "1", "params", "-n", "3"}, [&host](TCliRunner& runner) {
        runner.Connection().SetSearchPorts({host.DevicePath()});
    });
    QCOMPARE(run.Exit, int(exDevice));
    // Only the first poll is answered before the unplug, so exactly one line is printed.
    QVERIFY2(Lines(run.Out).size() == 1, qPrintable(run.Out + run.Err));
    // The failed poll, then the search that did not find the device within the reply time-out.
    QCOMPARE(Lines(run.Err).size(), 2);
    QCOMPARE(Lines(run.Err).last(), QStringLiteral("No answer"));
    // Well under the watchdog: the run must end by itself once the device cannot be found.
    QVERIFY(clock.elapsed() < 30000);

    // --within gives the bound; -n 1 ends with the first failure as before.
    TSimHost other;
    QVERIFY(other.Start());
    const QString path = other.DevicePath();
    UnplugAfterFirstPoll(other);
    const TCliRun within =
        RunCli({"--lang", "en", "-t", "1", "params", "-n", "2", "--within", "2"},
               [&path](TCliRunner& runner) { runner.Connection().SetSearchPorts({path}); });
    QCOMPARE(within.Exit, int(exDevice));
    QCOMPARE(Lines(within.Out).size(), 1);
    QCOMPARE(Lines(within.Err).size(), 1);
}

void TestCli::outputsReplaceRegularFilesOnly() {
    TSimHost host;
    QVERIFY(host.Start());
    const QString fifo = FDir.filePath("out-fifo");
    QVERIFY(MakeFifo(fifo));
    host.Model().ClearRequestCodes();
    // The .png name passes the picture-type check, so being a FIFO is the only reason left to
    // refuse it.
    const QString picture = FDir.filePath("out-fifo.png");
    QVERIFY(MakeFifo(picture));
    for (const QStringList& command :
         {QStringList{"read", "-o", fifo}, QStringList{"journal", "read", "-o", fifo},
          QStringList{"scope", "--base", "1", "-o", picture}}) {
        const TCliRun run = RunCli(QStringList{"--lang", "en", "-p", host.DevicePath()} + command);
        QCOMPARE(run.Exit, int(exUsage));
        QVERIFY2(run.Err.contains("not a regular file"), qPrintable(run.Err));
    }
    // Neither pipe was replaced by a file.
    QVERIFY(IsFifo(fifo) && IsFifo(picture));
    QVERIFY(host.Model().RequestCodes().empty());
}

// The commands without a device, run as the program: a FIFO given as input would block a
// plain open for ever, and one given as output would be replaced by a file.
void TestCli::fileCommandsTakeRegularFilesOnly_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("command");
    // Paths in files/, which the test deletes and rebuilds for every row. fifo.bin checks that a
    // .bin name does not get past the FIFO check on export.
    const QString fifo = FDir.filePath("files/fifo");
    const QString fifoBin = FDir.filePath("files/fifo.bin");
    const QString none = FDir.filePath("files/none");
    QTest::newRow("stats from a FIFO") << fifo << none << QStringList{"stats", fifo, "-o", none};
    QTest::newRow("table import from a FIFO")
        << fifo << none << QStringList{"table", "import", fifo, "-o", none};
    QTest::newRow("table export from a FIFO")
        << fifo << none << QStringList{"table", "export", fifo, "-o", none};
    QTest::newRow("table export from a FIFO .bin")
        << fifoBin << none << QStringList{"table", "export", fifoBin, "-o", none};
    const QString sts = FDir.filePath("files/good.sts");
    const QString val = FDir.filePath("files/good.val");
    const QString csv = FDir.filePath("files/good.csv");
    QTest::newRow("stats to a FIFO") << sts << fifo << QStringList{"stats", sts, "-o", fifo};
    QTest::newRow("table export to a FIFO") << val << fifo << QStringList{"table", "export", val, "-o", fifo};
    QTest::newRow("table import to a FIFO") << csv << fifo << QStringList{"table", "import", csv, "-o", fifo};
}

void TestCli::fileCommandsTakeRegularFilesOnly() {
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(QStringList, command);
    QDir files(FDir.filePath("files"));
    // A fresh folder per row keeps leftovers from one row out of the entry list compared in the
    // next.
    QVERIFY(files.removeRecursively() && QDir().mkpath(files.path()));
    QVERIFY(MakeFifo(files.filePath("fifo")) && MakeFifo(files.filePath("fifo.bin")));
    TStatSample sample;
    sample.Time = 45366.5;
    // A stats file with a single record, used as regular input.
    QVERIFY(WriteFile(files.filePath("good.sts"), EncodeStatRecords({sample})));
    TTable table;
    QVERIFY(SaveTableFile(table, files.filePath("good.val")).Ok());
    QVERIFY(WriteFile(files.filePath("good.csv"), TableToCsv(TTableValues{}).toUtf8()));
    // The folder's entries before the run. They must be the same afterwards: no file made or
    // removed.
    const QStringList before = files.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    // Runs as a separate process, so a blocked open is ended by the kill in RunProgram rather than
    // stalling the test.
    const TProgramRun run = RunProgram(QStringList{"--lang", "en"} + command);
    QVERIFY2(run.Ended, "the program did not end");
    QCOMPARE(run.Exit, int(exUsage));
    // The error must name the FIFO: the input when that is the pipe, otherwise the output.
    const QString named = IsFifo(input) ? input : output;
    QVERIFY2(run.Err.contains(named) && run.Err.contains("is not a regular file"), qPrintable(run.Err));
    QCOMPARE(files.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QVERIFY(IsFifo(files.filePath("fifo")) && IsFifo(files.filePath("fifo.bin")));
}

void TestCli::projectToStandardOutput() {
    TSimHost host;
    QVERIFY(host.Start());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    // "-o -" sends the project to standard output. The buffer stands in for it through
    // SetBinaryOutput.
    const TCliRun run = RunCli({"-p", host.DevicePath(), "read", "-o", "-"},
                               [&buffer](TCliRunner& runner) { runner.SetBinaryOutput(&buffer); });
    QCOMPARE(run.Exit, int(exOk));
    // The whole project goes to the buffer, with the device's settings block at offset 1548.
    QCOMPARE(bytes.size(), kProjectFileSize);
    QCOMPARE(bytes.mid(1548, 23).toHex(), host.Model().Image().left(23).toHex());
    // Standard output carries the file alone; the rest goes to standard error.
    QVERIFY(run.Out.isEmpty());
    QVERIFY(run.Err.contains("program: Tarvel"));
    // "-" is never taken as a file name in the working folder.
    QVERIFY(!QFileInfo::exists("-"));
}

void TestCli::logThatCannotBeWrittenSendsNothing() {
    TSimHost host;
    QVERIFY(host.Start());
    const QString fifo = FDir.filePath("log-fifo");
    QVERIFY(MakeFifo(fifo));
    TWatchdog watchdog(20000);
    // A missing folder, a FIFO and a directory: none of them can be opened as a log file.
    for (const QString& log : {FDir.filePath("no-folder/out.txt"), fifo, FDir.path()}) {
        host.Model().ClearRequestCodes();
        const TCliRun run = RunCli({"--log", log, "-p", host.DevicePath(), "settime"});
        QCOMPARE(run.Exit, int(exUsage));
        QVERIFY2(run.Err.contains(log), qPrintable(run.Err));
        QVERIFY(host.Model().RequestCodes().empty());
    }
    const QString good = FDir.filePath("out.txt");
    QCOMPARE(RunCli({"--log", good, "-p", host.DevicePath(), "settime"}).Exit, int(exOk));
    // A log that can be written gets something written to it.
    QVERIFY(QFileInfo(good).size() > 0);
}

void TestCli::writeVerifyAfterALostConfirmation() {
    TSimHost host;
    QVERIFY(host.Start());
    const QString project = FDir.filePath("verify.bin");
    host.Model().SetKind(1);
    QCOMPARE(RunCli({"-p", host.DevicePath(), "read", "-o", project}).Exit, int(exOk));
    const QByteArray original = host.Model().Image();
    host.Model().SetKind(3);
    // The device stores the image but its confirmation of the checksum never arrives.
    TSimFaults faults;
    // Replies with code 0x24 are dropped, while the device still applies the image.
    QVERIFY(ParseCodeFault("0x24", &faults.Drop));
    host.SetFaults(faults);
    const TCliRun plain = RunCli({"--lang", "en", "-t", "1", "-p", host.DevicePath(), "write", project});
    QCOMPARE(plain.Exit, int(exDevice));
    // The device took the image: without its confirmation the outcome is unknown, not a failure.
    QCOMPARE(plain.Err.trimmed(),
             QStringLiteral(
                 "unknown: the device may hold the configuration written; read it to check (No CRC answer)"));
    // The first 12 bytes (24 hex characters) match the original, so the device did store the
    // image.
    QCOMPARE(host.Model().Image().left(23).toHex().mid(0, 24), original.left(23).toHex().mid(0, 24));

    // The other image is put back, so the second write has something to change.
    host.Model().SetKind(3);
    // The fault is still active. --verify reads the image back and reports success, noting the
    // lost answer on standard output.
    const TCliRun verified =
        RunCli({"--lang", "en", "-t", "1", "-p", host.DevicePath(), "write", project, "--verify"});
    QCOMPARE(verified.Exit, int(exOk));
    QVERIFY2(verified.Out.contains("No CRC answer"), qPrintable(verified.Out));
    QVERIFY2(verified.Out.contains("verify: the device holds the configuration written"),
             qPrintable(verified.Out));
}

void TestCli::writeVerifyFindsAnotherImage() {
    TSimHost host;
    QVERIFY(host.Start());
    const QString project = FDir.filePath("verify-other.bin");
    host.Model().SetKind(1);
    QCOMPARE(RunCli({"-p", host.DevicePath(), "read", "-o", project}).Exit, int(exOk));
    host.Model().SetKind(3);
    const QByteArray before = host.Model().Image();
    // The start of the write is never acknowledged: the device keeps its image.
    TSimFaults faults;
    // Dropping 0x21 stops the write at its first step, so the device keeps its image.
    QVERIFY(ParseCodeFault("0x21", &faults.Drop));
    host.SetFaults(faults);
    const TCliRun run =
        RunCli({"--lang", "en", "-t", "1", "-p", host.DevicePath(), "write", project, "--verify"});
    QCOMPARE(run.Exit, int(exDevice));
    QVERIFY2(run.Err.contains("verify: the device holds another configuration"), qPrintable(run.Err));
    // The device's image is exactly what it held before the write.
    QCOMPARE(host.Model().Image(), before);
    // A write that went through verifies.
    host.SetFaults({});
    QCOMPARE(RunCli({"-p", host.DevicePath(), "write", project, "--verify"}).Exit, int(exOk));
}

// help COMMAND prints that command's part of the manual, every form of it and nothing of the
// others; help alone the whole manual; an unknown name is a usage error that names it.
void TestCli::helpOfOneCommand_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    // Each row lists texts that must appear in the help and texts that must not. The last row,
    // with no command, asks for the whole manual.
    QTest::newRow("stats") << "stats" << QStringList{"stats FILE.sts -o OUT.csv", "--cells", "--ratio"}
                           << QStringList{"flash FILE", "record -o"};
    QTest::newRow("journal") << "journal"
                             << QStringList{"tarvel-cli [global options] journal read -o FILE",
                                            "tarvel-cli [global options] journal clear"}
                             << QStringList{"settime"};
    QTest::newRow("record") << "record" << QStringList{"--for DURATION", "tarvel-cli --help"}
                            << QStringList{"EXAMPLES"};
    QTest::newRow("history")
        << "history"
        << QStringList{"tarvel-cli [global options] history [list [--format text|csv|json] | show N]"}
        << QStringList{"record -o"};
    QTest::newRow("the whole manual")
        << "" << QStringList{"COMMANDS", "EXIT STATUS", "flash FILE"} << QStringList{};
}

void TestCli::helpOfOneCommand() {
    QFETCH(QString, command);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    QProcess process;
    process.start(QStringLiteral(TARVEL_CLI_PROGRAM),
                  command.isEmpty() ? QStringList{"help"} : QStringList{"help", command});
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitCode(), 0);
    // simplified() joins lines and collapses runs of spaces, so a form wrapped across lines still
    // matches as one string.
    const QString out = QString::fromUtf8(process.readAllStandardOutput()).simplified();
    for (const QString& text : present)
        QVERIFY2(out.contains(text), qPrintable(text + "\n" + out));
    for (const QString& text : absent)
        QVERIFY2(!out.contains(text), qPrintable(text));
    // Every row also checks that an unknown name is a usage error that names it.
    const TProgramRun unknown = RunProgram({"help", "fly"});
    QCOMPARE(unknown.Exit, int(exUsage));
    QVERIFY2(unknown.Err.contains("help: unknown command fly"), qPrintable(unknown.Err));
}

// Creates only a core application, since these tests make no widgets.
QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
