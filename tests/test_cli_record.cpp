// tarvel-cli record against the simulated device: a few seconds at a given rate, Ctrl+C and
// SIGTERM ending it with a valid file and its progress line, a device lost mid-way (no
// invented samples, the gap stays), and usage.
#include "AppPaths.h"
#include "CliRun.h"
#include "PtyPair.h"
#include "RecordCommand.h"
#include "DayNumber.h"
#include "SimHost.h"
#include "StatFile.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>

namespace {
std::vector<TStatSample> Records(const QString& APath, qint64* ACut = nullptr) {
    std::vector<TStatSample> samples;
    const TStatOpenResult read = ReadStatFile(APath, &samples);
    if (ACut)
        *ACut = read.CutBytes;
    return read.Ok() ? samples : std::vector<TStatSample>{};
}

double LongestGapSeconds(const std::vector<TStatSample>& ASamples) {
    double gap = 0;
    for (size_t i = 1; i < ASamples.size(); ++i)
        gap = std::max(gap, (ASamples[i].Time - ASamples[i - 1].Time) * kDaySeconds);
    return gap;
}
} // namespace

class TestCliRecord : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void usage_data();
    void usage();
    void recordsForItsDuration();
    void lostDeviceLeavesAGap();
    void signalsEndItWithAValidFile_data();
    void signalsEndItWithAValidFile();
    void earlierFileStaysUntilTheFirstSample_data();
    void earlierFileStaysUntilTheFirstSample();
    void durationsEndOnTime_data();
    void durationsEndOnTime();

private:
    QTemporaryDir FDir;
};

void TestCliRecord::initTestCase() {
    QVERIFY(FDir.isValid());
    qputenv("XDG_RUNTIME_DIR", FDir.path().toLocal8Bit());
    SetDataDirOverride(FDir.filePath("data"));
}

void TestCliRecord::usage_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no output") << QStringList{"record"};
    QTest::newRow("standard output") << QStringList{"record", "-o", "-"};
    QTest::newRow("bad duration") << QStringList{"record", "-o", "x.sts", "--for", "10x"};
    QTest::newRow("zero duration") << QStringList{"record", "-o", "x.sts", "--for", "0s"};
    QTest::newRow("rate 0") << QStringList{"record", "-o", "x.sts", "--rate", "0"};
    QTest::newRow("rate 11") << QStringList{"record", "-o", "x.sts", "--rate", "11"};
    QTest::newRow("input file") << QStringList{"record", "a.sts", "-o", "x.sts"};
}

void TestCliRecord::usage() {
    QFETCH(QStringList, arguments);
    QVERIFY(!ParseCliArguments(arguments).Error.isEmpty());
    QCOMPARE(ParseDuration("30s"), qint64(30));
    QCOMPARE(ParseDuration("10m"), qint64(600));
    QCOMPARE(ParseDuration("8h"), qint64(8 * 3600));
    QCOMPARE(ParseDuration("45"), qint64(45));
}

void TestCliRecord::recordsForItsDuration() {
    TSimHost host;
    QVERIFY(host.Start());
    const QString file = FDir.filePath("three.sts");
    QElapsedTimer clock;
    clock.start();
    const TCliRun run = RunCli({"-p", host.DevicePath(), "record", "-o", file, "--for", "3s", "--rate", "4"});
    QCOMPARE(run.Exit, int(exOk));
    QVERIFY2(clock.elapsed() >= 2990 && clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
    qint64 cut = -1;
    const std::vector<TStatSample> samples = Records(file, &cut);
    QCOMPARE(cut, qint64(0));
    // 4 reads a second for 3 s: about 12, each read waiting for the one before.
    QVERIFY2(samples.size() >= 8 && samples.size() <= 13, qPrintable(QString::number(samples.size())));
    QVERIFY(LongestGapSeconds(samples) < 0.6);
    for (size_t i = 1; i < samples.size(); ++i)
        QVERIFY(samples[i].Time >= samples[i - 1].Time);
    // The device's own values: the simulated input is never 0 V and the wire states are plotted.
    QVERIFY(samples.front().Values[ssIn] > 0);
    QVERIFY(samples.front().Values[ssBlue] == 0 || samples.front().Values[ssBlue] == 50 ||
            samples.front().Values[ssBlue] == 100);
    QVERIFY2(run.Err.contains(QStringLiteral("%1 samples written").arg(samples.size())), qPrintable(run.Err));
}

// The cable pulled after a second: the file keeps what came before and nothing after, the loss
// is said once, polling goes on to the end.
void TestCliRecord::lostDeviceLeavesAGap() {
    TSimHost host;
    QVERIFY(host.Start());
    const QString file = FDir.filePath("lost.sts");
    QTimer::singleShot(1200, &host, [&host] { host.Unplug(); });
    const TCliRun run =
        RunCli({"--lang", "en", "-p", host.DevicePath(), "record", "-o", file, "--for", "3s", "--rate", "5"});
    QCOMPARE(run.Exit, int(exOk));
    const std::vector<TStatSample> samples = Records(file);
    QVERIFY2(samples.size() >= 3 && samples.size() <= 8, qPrintable(QString::number(samples.size())));
    // Nothing after the cable went: the last sample is no later than 1.5 s after the first.
    QVERIFY((samples.back().Time - samples.front().Time) * kDaySeconds < 1.5);
    QVERIFY2(run.Err.contains("failed reads"), qPrintable(run.Err));
    QVERIFY2(!run.Err.contains(" 0 failed reads"), qPrintable(run.Err));
}

void TestCliRecord::signalsEndItWithAValidFile_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("afterMs");
    // Past 10 s: the progress line has been written once.
    QTest::newRow("Ctrl+C") << int(SIGINT) << 10800;
    QTest::newRow("SIGTERM") << int(SIGTERM) << 1500;
}

void TestCliRecord::signalsEndItWithAValidFile() {
    QFETCH(int, signal);
    QFETCH(int, afterMs);
    TSimHost host;
    QVERIFY(host.Start());
    const QString file = FDir.filePath(QStringLiteral("signal%1.sts").arg(signal));
    QProcess process;
    process.start(QStringLiteral(TARVEL_CLI_PROGRAM),
                  {"--lang", "en", "-p", host.DevicePath(), "record", "-o", file, "--rate", "5"});
    QVERIFY(process.waitForStarted());
    // The simulated device answers from this process's event loop.
    QTest::qWait(afterMs);
    QVERIFY(process.state() == QProcess::Running);
    ::kill(pid_t(process.processId()), signal);
    QVERIFY(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 5000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    qint64 cut = -1;
    const std::vector<TStatSample> samples = Records(file, &cut);
    QCOMPARE(cut, qint64(0));
    QVERIFY2(samples.size() >= size_t(afterMs / 1000 * 3), qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral("%1 samples written").arg(samples.size())), qPrintable(err));
    QCOMPARE(err.count(QStringLiteral("record: 10 s")), afterMs > 10000 ? 1 : 0);
}

// A recording of that name from before stays as it was until this run has recorded a sample:
// a missing port, no device found, Ctrl+C during the search and a device that never answers
// each end with exit 1, say so and leave the old file and no side file; a device that answers
// replaces it.
void TestCliRecord::earlierFileStaysUntilTheFirstSample_data() {
    QTest::addColumn<QString>("device"); // "missing", "search", "silent", "sim"
    QTest::addColumn<int>("interruptMs");
    QTest::addColumn<int>("exit");
    QTest::newRow("port missing") << "missing" << 0 << int(exDevice);
    QTest::newRow("no device found") << "search" << 0 << int(exDevice);
    QTest::newRow("Ctrl+C during the search") << "search" << 800 << int(exDevice);
    QTest::newRow("device never answers") << "silent" << 0 << int(exDevice);
    QTest::newRow("device answers") << "sim" << 0 << int(exOk);
}

void TestCliRecord::earlierFileStaysUntilTheFirstSample() {
    QFETCH(QString, device);
    QFETCH(int, interruptMs);
    QFETCH(int, exit);
    QTemporaryDir dir;
    const QString file = dir.filePath("drive.sts");
    const QByteArray before = EncodeStatRecords({TStatSample{}, TStatSample{}});
    {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(before);
    }
    TSimHost host;
    TPtyPair silent;
    QVERIFY(silent.IsValid());
    QStringList arguments{"--lang", "en", "-t", "1"};
    if (device == "missing")
        arguments << "-p" << dir.filePath("no-such-port");
    else if (device == "silent")
        arguments << "-p" << silent.SlavePath();
    else if (device == "sim") {
        QVERIFY(host.Start());
        arguments << "-p" << host.DevicePath();
    }
    arguments << "record" << "-o" << file << "--for" << "2s";
    if (device == "search")
        arguments << "--within" << (interruptMs > 0 ? "30" : "2");
    if (interruptMs > 0)
        QTimer::singleShot(interruptMs, [] { std::raise(SIGINT); });
    QElapsedTimer clock;
    clock.start();
    const TCliRun run = RunCli(arguments, [&silent](TCliRunner& runner) {
        runner.Connection().SetSearchPorts({silent.SlavePath()});
    });
    QCOMPARE(run.Exit, exit);
    QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"drive.sts"});
    QFile after(file);
    QVERIFY(after.open(QIODevice::ReadOnly));
    if (exit == int(exOk)) {
        QVERIFY(after.size() >= 2 * kStatRecordSize && after.size() % kStatRecordSize == 0);
        QVERIFY(after.readAll() != before);
        return;
    }
    QCOMPARE(after.readAll(), before);
    QVERIFY2(run.Err.contains(QStringLiteral("no sample was recorded")), qPrintable(run.Err));
    QVERIFY2(run.Err.contains(QStringLiteral("was left as it was")), qPrintable(run.Err));
}

// Every duration --for takes ends at its time: the end timer is armed in spans that add up to
// it exactly, none beyond what a timer holds; a count that would overflow is refused.
void TestCliRecord::durationsEndOnTime_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("seconds");
    QTest::newRow("3s") << "3s" << qint64(3);
    QTest::newRow("600h") << "600h" << qint64(600 * 3600);
    QTest::newRow("1200h") << "1200h" << qint64(1200 * 3600);
    QTest::newRow("366 days in hours") << "8784h" << qint64(8784 * 3600);
    QTest::newRow("366 days in seconds") << "31622400" << qint64(31622400);
    QTest::newRow("a second more") << "31622401" << qint64(-1);
    QTest::newRow("8785h") << "8785h" << qint64(-1);
    QTest::newRow("overflowing hours") << "5124095576030432h" << qint64(-1);
    QTest::newRow("overflowing minutes") << "153722867280912931m" << qint64(-1);
}

void TestCliRecord::durationsEndOnTime() {
    QFETCH(QString, text);
    QFETCH(qint64, seconds);
    QCOMPARE(ParseDuration(text), seconds);
    if (seconds < 0) {
        QVERIFY(!ParseCliArguments({"record", "-o", "x.sts", "--for", text}).Error.isEmpty());
        return;
    }
    qint64 elapsed = 0;
    for (qint64 span = RecordEndSpanMs(seconds, elapsed); span > 0; span = RecordEndSpanMs(seconds, elapsed)) {
        QVERIFY(span <= std::numeric_limits<int>::max());
        // Timers fire a little late: the next span is measured from the start.
        elapsed += span + 7;
    }
    QVERIFY(elapsed >= seconds * 1000);
    QVERIFY(elapsed < seconds * 1000 + 3600 * 1000);
    QCOMPARE(RecordEndSpanMs(seconds, seconds * 1000 - 1), qint64(1));
}

QTEST_MAIN(TestCliRecord)
#include "test_cli_record.moc"
