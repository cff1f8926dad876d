// Window benchmark: time from starting the program to its first painted window, and the
// resident memory and processor time of the window while it polls a simulated device.
//
//   tarvel-bench-window [--runs N] [--seconds S]
//
// The parent starts tarvel-sim, then starts itself N times as a child that builds the real
// main window; the time runs from the parent's start of the child (so that loading the
// program and its libraries counts) to the child's report that the window has painted. The
// last child stays, finds the device, polls it for S seconds at 5 per second and reports its
// own memory and processor time. Runs offscreen unless DISPLAY is set.
#include "AppPaths.h"
#include "Dictionary.h"
#include "MainWindow.h"
#include "StatusText.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {
constexpr const char* kChildSwitch = "--window-child";

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// "VmRSS" or "VmHWM" of this process in MiB.
double MemoryMiB(const char* AField) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(AField))
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

void Say(const QString& ALine) {
    std::printf("%s\n", qPrintable(ALine));
    std::fflush(stdout);
}

// Reports the first paint, then (when APollSeconds > 0) polls and reports memory and time.
class TPaintWatch : public QObject {
public:
    explicit TPaintWatch(QWidget* AWindow) : FWindow(AWindow) {}

protected:
    bool eventFilter(QObject* AObject, QEvent* AEvent) override {
        if (!FSeen && AEvent->type() == QEvent::Paint && AObject->isWidgetType() &&
            static_cast<QWidget*>(AObject)->window() == FWindow) {
            FSeen = true;
            // Reported once the event that paints has been handled and the frame flushed.
            QTimer::singleShot(0, this, [] { Say(QStringLiteral("painted")); });
        }
        return false;
    }

private:
    QWidget* FWindow;
    bool FSeen = false;
};

int RunChild(int AArgc, char* AArgv[], int APollSeconds) {
    QApplication app(AArgc, AArgv);
    QTemporaryDir data;
    SetDataDirOverride(data.path());
    TMainWindowOptions options;
    options.PortScope = TPortScope::SimulatorsOnly;
    options.PreferencesFile = data.filePath(QStringLiteral("bench.ini"));
    TfmMain window(options);
    TPaintWatch watch(&window);
    app.installEventFilter(&watch);
    window.show();
    if (APollSeconds <= 0) {
        QTimer::singleShot(300, &app, &QApplication::quit);
        return app.exec();
    }
    // Waits for polling to run, then measures.
    QElapsedTimer waited;
    waited.start();
    QTimer check;
    double cpuStart = 0;
    qint64 measureStart = -1;
    QObject::connect(&check, &QTimer::timeout, &app, [&] {
        if (measureStart < 0) {
            if (window.StatusText()->Text() == Dict(dtReadCurrentParamDone)) {
                measureStart = waited.elapsed();
                cpuStart = CpuSeconds();
            } else if (waited.elapsed() > 15000) {
                Say(QStringLiteral("error the window did not find the simulated device"));
                app.quit();
            }
            return;
        }
        const qint64 ms = waited.elapsed() - measureStart;
        if (ms < APollSeconds * 1000)
            return;
        Say(QStringLiteral("cpu %1").arg(100.0 * (CpuSeconds() - cpuStart) / (ms / 1000.0), 0, 'f', 2));
        Say(QStringLiteral("rss %1").arg(MemoryMiB("VmRSS:"), 0, 'f', 1));
        Say(QStringLiteral("hwm %1").arg(MemoryMiB("VmHWM:"), 0, 'f', 1));
        app.quit();
    });
    check.start(250);
    return app.exec();
}

void IntOption(const QStringList& AArgs, const QString& AName, int* AValue) {
    const qsizetype at = AArgs.indexOf(AName);
    if (at >= 0 && at + 1 < AArgs.size())
        *AValue = std::max(1, AArgs[at + 1].toInt());
}

int RunParent(int AArgc, char* AArgv[]) {
    QCoreApplication app(AArgc, AArgv);
    const QStringList args = app.arguments();
    int runs = 5, seconds = 20;
    IntOption(args, QStringLiteral("--runs"), &runs);
    IntOption(args, QStringLiteral("--seconds"), &seconds);

    QTemporaryDir runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    if (!env.contains(QStringLiteral("DISPLAY")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess sim;
    sim.setProcessEnvironment(env);
    sim.start(QStringLiteral(TARVEL_SIM_PROGRAM), QStringList{});
    if (!sim.waitForReadyRead(10000)) {
        Say(QStringLiteral("tarvel-sim did not start"));
        return 1;
    }
    std::vector<double> startMs;
    QString cpu, rss, hwm;
    for (int run = 0; run < runs; ++run) {
        const bool last = run == runs - 1;
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer timer;
        timer.start();
        child.start(app.applicationFilePath(),
                    {QString::fromLatin1(kChildSwitch), QString::number(last ? seconds : 0)});
        bool painted = false;
        while (child.state() != QProcess::NotRunning || child.canReadLine()) {
            if (!child.canReadLine() && !child.waitForReadyRead(60000))
                break;
            while (child.canReadLine()) {
                const QString line = QString::fromUtf8(child.readLine()).trimmed();
                if (line == QLatin1String("painted") && !painted) {
                    painted = true;
                    startMs.push_back(timer.nsecsElapsed() / 1e6);
                } else if (line.startsWith(QLatin1String("cpu "))) {
                    cpu = line.mid(4);
                } else if (line.startsWith(QLatin1String("rss "))) {
                    rss = line.mid(4);
                } else if (line.startsWith(QLatin1String("hwm "))) {
                    hwm = line.mid(4);
                } else if (line.startsWith(QLatin1String("error"))) {
                    Say(line);
                }
            }
        }
        child.waitForFinished(5000);
    }
    sim.terminate();
    sim.waitForFinished(3000);
    if (startMs.empty()) {
        Say(QStringLiteral("the window never painted"));
        return 1;
    }
    std::sort(startMs.begin(), startMs.end());
    Say(QStringLiteral("start to first painted window: median %1 ms, best %2 ms, worst %3 ms over %4 runs "
                       "(goal < 500 ms)")
            .arg(startMs[startMs.size() / 2], 0, 'f', 0)
            .arg(startMs.front(), 0, 'f', 0)
            .arg(startMs.back(), 0, 'f', 0)
            .arg(startMs.size()));
    Say(QStringLiteral("resident memory while polling: %1 MiB (peak %2 MiB; goal < 80 MB)").arg(rss, hwm));
    Say(QStringLiteral("processor time while polling at 5/s for %1 s: %2 % of one core (goal < 1 %)")
            .arg(seconds)
            .arg(cpu));
    return 0;
}
} // namespace

int main(int argc, char* argv[]) {
    if (argc >= 3 && qstrcmp(argv[1], kChildSwitch) == 0)
        return RunChild(argc, argv, atoi(argv[2]));
    return RunParent(argc, argv);
}
