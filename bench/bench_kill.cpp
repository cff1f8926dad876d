// Kill trial of the recordings that survive: `tarvel-cli record` and the window's recorder are
// killed with SIGKILL at random moments while they record from a simulated device, and every
// file they leave must open: whole 64-byte records only (no cut tail), every record sound, the
// times in order.
//
//   tarvel-bench-kill [--runs N] [--window-runs M] [--seed S]     (defaults 100, 100, time)
//
// The window runs are this program started again as a child that builds the real main window
// (offscreen), waits for the device and starts recording; the child says "recording" and the
// parent kills it 0.3..3 s later, then reads the recovery file it left in its data folder.
#include "AppPaths.h"
#include "FrameStat.h"
#include "MainWindow.h"
#include "StatAppendFile.h"
#include "StatFile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <cstdio>

namespace {
// main looks for this switch in argv. RunParent passes it with the child's data folder as the next
// argument, so the same program runs again as the recording window.
constexpr const char* kChildSwitch = "--window-child";

// Flushed after every line because the parent reads the child's stdout through a pipe and waits
// for the "recording" line, which would otherwise sit in the buffer.
void Say(const QString& ALine) {
    std::printf("%s\n", qPrintable(ALine));
    std::fflush(stdout);
}

// Returns the argument after AName, or ADefault when the name is absent or is the last argument;
// text that is not a number gives 0.
int IntOption(const QStringList& AArgs, const QString& AName, int ADefault) {
    const qsizetype at = AArgs.indexOf(AName);
    return at >= 0 && at + 1 < AArgs.size() ? AArgs[at + 1].toInt() : ADefault;
}

// The window: finds the simulated device, records, and says so.
int RunChild(int AArgc, char* AArgv[], const QString& AData) {
    // Each branch of main builds its own application object, so this one is made here rather than
    // in main.
    QApplication app(AArgc, AArgv);
    // Set before the window is built, so the window's files go into AData, where the parent looks
    // for the recovery file.
    SetDataDirOverride(AData);
    TMainWindowOptions options;
    options.PortScope = TPortScope::SimulatorsOnly;
    options.PreferencesFile = QDir(AData).filePath(QStringLiteral("kill.ini"));
    TfmMain window(options);
    window.show();
    QTimer wait;
    // Checked every 50 ms. Once the device is found, the timer stops so play is triggered only
    // once, and "recording" is said only after the trigger, so the parent's kill delay starts with
    // the recording under way.
    QObject::connect(&wait, &QTimer::timeout, &app, [&] {
        if (!window.Connection().IsFoundDevice())
            return;
        wait.stop();
        window.StatFrame()->acPlay->trigger();
        Say(QStringLiteral("recording"));
    });
    wait.start(50);
    return app.exec();
}

// Tallies for one recorder. Files counts every kill checked. Empty counts both a missing file and
// a file read without a record; neither is a failure.
struct TCheck {
    int Files = 0;
    qint64 Records = 0;
    int CutTails = 0;
    int Unreadable = 0;
    int OutOfOrder = 0;
    int Empty = 0;
};

void CheckFile(const QString& APath, TCheck& ACheck) {
    ++ACheck.Files;
    if (!QFileInfo::exists(APath)) {
        ++ACheck.Empty;
        return;
    }
    // A missing file counts as empty. An unreadable file is reported with its errors. A readable
    // file is checked for a cut tail and for times in order, and its records are added up.
    std::vector<TStatSample> samples;
    const TStatOpenResult read = ReadStatFile(APath, &samples);
    if (!read.Ok()) {
        ++ACheck.Unreadable;
        Say(QStringLiteral("unreadable %1: %2").arg(APath, read.Errors.join(' ')));
        return;
    }
    // CutBytes is the tail left after the last whole record; any non-zero value counts against the
    // final verdict.
    if (read.CutBytes != 0) {
        ++ACheck.CutTails;
        Say(QStringLiteral("cut tail of %1 bytes in %2").arg(read.CutBytes).arg(APath));
    }
    if (!read.Loaded)
        ++ACheck.Empty;
    // Stops at the first pair that goes backwards, so OutOfOrder counts files rather than pairs.
    for (size_t i = 1; i < samples.size(); ++i)
        if (samples[i].Time < samples[i - 1].Time) {
            ++ACheck.OutOfOrder;
            break;
        }
    ACheck.Records += qint64(samples.size());
}

void Report(const char* AWhat, const TCheck& ACheck) {
    Say(QStringLiteral("%1: %2 kills, %3 records in all (%4 files without a record), %5 cut tails, "
                       "%6 unreadable, %7 out of order")
            .arg(QLatin1String(AWhat))
            .arg(ACheck.Files)
            .arg(ACheck.Records)
            .arg(ACheck.Empty)
            .arg(ACheck.CutTails)
            .arg(ACheck.Unreadable)
            .arg(ACheck.OutOfOrder));
}

void KillAfter(QProcess& AChild, int AMs) {
    QElapsedTimer timer;
    timer.start();
    // Waits in waitForFinished slices, so a child that exits on its own ends the wait early and is
    // not killed. The slice is at least 1 ms.
    while (timer.elapsed() < AMs && AChild.state() == QProcess::Running)
        AChild.waitForFinished(std::max<qint64>(1, AMs - timer.elapsed()));
    if (AChild.state() == QProcess::Running)
        ::kill(pid_t(AChild.processId()), SIGKILL);
    // Reaps the killed child before its file is read.
    AChild.waitForFinished(5000);
}

int RunParent(int AArgc, char* AArgv[]) {
    QCoreApplication app(AArgc, AArgv);
    const QStringList args = app.arguments();
    const int runs = IntOption(args, QStringLiteral("--runs"), 100);
    const int windowRuns = IntOption(args, QStringLiteral("--window-runs"), 100);
    const quint32 seed =
        quint32(IntOption(args, QStringLiteral("--seed"), int(QDateTime::currentSecsSinceEpoch())));
    QRandomGenerator random(seed);
    Say(QStringLiteral("seed %1").arg(seed));

    QTemporaryDir work;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The simulator and every child get this environment: the temporary folder as runtime
    // directory and offscreen windows.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), work.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess sim;
    sim.setProcessEnvironment(env);
    sim.start(QStringLiteral(TARVEL_SIM_PROGRAM), QStringList{});
    // The simulator prints its port name as its first line; waits up to 10 s for it.
    if (!sim.waitForReadyRead(10000)) {
        Say(QStringLiteral("tarvel-sim did not start"));
        return 1;
    }
    const QString port = QString::fromUtf8(sim.readLine()).trimmed();

    TCheck cli;
    for (int run = 0; run < runs; ++run) {
        const QString file = work.filePath(QStringLiteral("cli%1.sts").arg(run));
        QProcess child;
        child.setProcessEnvironment(env);
        // The CLI's output goes straight to this console, since the parent reads nothing from it.
        child.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        child.start(QStringLiteral(TARVEL_CLI_PROGRAM),
                    {QStringLiteral("-p"), port, QStringLiteral("record"), QStringLiteral("-o"), file,
                     QStringLiteral("--rate"), QStringLiteral("10")});
        child.waitForStarted();
        // Kill delay of 300..2999 ms, since bounded(2700) yields 0..2699.
        KillAfter(child, 300 + int(random.bounded(2700)));
        CheckFile(file, cli);
    }
    Report("tarvel-cli record", cli);

    TCheck window;
    for (int run = 0; run < windowRuns; ++run) {
        const QString data = work.filePath(QStringLiteral("window%1").arg(run));
        QDir().mkpath(data);
        QProcess child;
        child.setProcessEnvironment(env);
        // Only stderr is forwarded; stdout stays readable here for the "recording" line.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(app.applicationFilePath(), {QString::fromLatin1(kChildSwitch), data});
        bool recording = false;
        // Ends on the line "recording" or after 20 s without output.
        while (!recording && child.waitForReadyRead(20000))
            while (child.canReadLine())
                recording |= child.readLine().trimmed() == "recording";
        // A child that never reported recording is killed and skipped; it does not enter the
        // tally.
        if (!recording) {
            Say(QStringLiteral("window run %1: never recorded").arg(run));
            child.kill();
            child.waitForFinished();
            continue;
        }
        KillAfter(child, 300 + int(random.bounded(2700)));
        CheckFile(QDir(data).filePath(QStringLiteral("Stat/recording.sts.part")), window);
    }
    Report("window recorder", window);
    sim.terminate();
    sim.waitForFinished(3000);
    // Only cut tails, unreadable files and disorder fail the trial; empty or missing files do not.
    const bool sound = cli.CutTails + cli.Unreadable + cli.OutOfOrder + window.CutTails + window.Unreadable +
                           window.OutOfOrder ==
                       0;
    Say(sound ? QStringLiteral("every file opened whole") : QStringLiteral("FAILED"));
    return sound ? 0 : 1;
}
} // namespace

int main(int argc, char* argv[]) {
    // The switch counts only when an argument follows it, that argument being the data folder.
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], kChildSwitch) == 0)
            return RunChild(argc, argv, QString::fromLocal8Bit(argv[i + 1]));
    return RunParent(argc, argv);
}
