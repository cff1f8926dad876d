// A recorded drive on the characteristic, on an 8-hour recording (144,000 samples at five a
// second): the coverage of every table cell and curve unit computed from it (goal < 20 ms),
// and the replay moving the operating point through the real window (table frame, three
// curve markers, live panel) one sample at a time, as 60 updates a second would (goal < 1 ms
// each).
//
//   tarvel-bench-drive [--quick]      (offscreen unless QT_QPA_PLATFORM says otherwise)
#include "AppPaths.h"
#include "BenchTiming.h"
#include "DayNumber.h"
#include "DriveCoverage.h"
#include "FrameGrid.h"
#include "FrameStat.h"
#include "MainWindow.h"
#include "StatFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {
constexpr double kStart = 45366.25;   // 06:00
constexpr double kStep = 0.2 / 86400; // five samples a second

// A drive that wanders over the whole table: speed and yellow level on slow waves.
std::vector<TStatSample> Drive(int ACount) {
    auto samples = std::vector<TStatSample>(static_cast<size_t>(ACount));
    for (int i = 0; i < ACount; ++i) {
        TStatSample& s = samples[size_t(i)];
        s.Time = kStart + i * kStep;
        const double in = 2.5 + 2 * std::sin(i * 0.003);
        s.Values = {in * 20,
                    in * 20 * (0.8 + 0.3 * std::cos(i * 0.011)),
                    30,
                    std::fmod(i * 0.07, 100.0),
                    (600 + std::fmod(i * 1.3, 2000.0)) / 70,
                    50,
                    100};
    }
    return samples;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool quick = app.arguments().contains("--quick");
    const int count = quick ? 20000 : 144000;
    const std::vector<TStatSample> samples = Drive(count);
    std::printf("recording of %d samples (%.1f h at 5 per second); CPU time of the thread\n", count,
                count / 5.0 / 3600);

    std::vector<double> computes;
    TDriveCoverage coverage;
    for (int round = 0; round < 11; ++round) {
        const double cpu = ThreadCpuMs();
        coverage.Compute(samples, round % 3);
        computes.push_back(ThreadCpuMs() - cpu);
    }
    const TStats compute = Summarize(computes);
    std::printf("coverage of every cell and curve unit: median %.2f ms, max %.2f ms (goal < 20 ms); "
                "%.0f s counted\n",
                compute.Median, compute.Max, coverage.TotalSeconds());
    std::vector<double> appends;
    TDriveCoverage growing;
    std::vector<TStatSample> part(samples.begin(), samples.end() - 200);
    growing.Compute(part, 0);
    for (int i = 0; i < 200; ++i) {
        part.push_back(samples[part.size()]);
        const double cpu = ThreadCpuMs();
        growing.Update(part, 0);
        appends.push_back(ThreadCpuMs() - cpu);
    }
    std::printf("coverage taken up by one more sample: median %.4f ms\n", Summarize(appends).Median);

    // ---- the replay through the window
    QTemporaryDir data;
    SetDataDirOverride(data.path());
    const QString file = data.filePath("drive.sts");
    SaveStatFile(samples, file);
    TMainWindowOptions options;
    options.PortScope = TPortScope::SimulatorsOnly;
    options.PreferencesFile = data.filePath("bench.ini");
    TfmMain window(options);
    window.resize(1200, 800);
    window.show();
    TfrStat* stat = window.StatFrame();
    stat->OpenFile(file);
    // The loadable table in front, as the installer watches it.
    window.Pages()->setCurrentWidget(window.LoadableGrid()->parentWidget());
    QApplication::processEvents();
    stat->acReplay->trigger();
    QApplication::processEvents();
    std::vector<double> moves;
    const int timed = quick ? 300 : 1200;
    for (int i = 0; i < timed; ++i) {
        const double cpu = ThreadCpuMs();
        stat->Replay()->Step(1);
        QApplication::processEvents(); // the repaints it asked for
        moves.push_back(ThreadCpuMs() - cpu);
    }
    const TStats move = Summarize(moves);
    std::printf("replay step, table page shown (frames, curve markers, live panel, repaint): median %.3f ms, "
                "p95 %.3f ms, max %.3f ms (goal < 1 ms)\n",
                move.Median, move.P95, move.Max);
    // The recorder page in front: its cursor moves on a layer of its own.
    window.Pages()->setCurrentWidget(stat->parentWidget());
    QApplication::processEvents();
    moves.clear();
    for (int i = 0; i < timed; ++i) {
        const double cpu = ThreadCpuMs();
        stat->Replay()->Step(1);
        QApplication::processEvents();
        moves.push_back(ThreadCpuMs() - cpu);
    }
    const TStats cursor = Summarize(moves);
    std::printf(
        "replay step, recorder page shown (cursor layer): median %.3f ms, p95 %.3f ms (goal < 1 ms)\n",
        cursor.Median, cursor.P95);
    stat->acReplay->trigger();
    window.close();
    return 0;
}
