// tarvel-cli record against the simulated device: a few seconds at a given rate, Ctrl+C and
// SIGTERM ending it with a valid file and its progress line, a device lost mid-way (no
// invented samples, the gap stays), and usage.
#include "AppPaths.h"
#include "CliRun.h"
#include "DayNumber.h"
#include "SimHost.h"
#include "StatFile.h"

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

QTEST_MAIN(TestCliRecord)
#include "test_cli_record.moc"
