// Comparison benchmark: the comparison of two configurations and of two draft tables with
// their texts (goal: well under 1 ms each, since the window compares after every edit for its
// title and status), and the processor time of the window sitting idle with a comparison with
// a file shown on the loadable table and on a curve (goal: under 0.5 % of one core).
//
//   tarvel-bench-compare [--seconds S]      (offscreen unless DISPLAY is set)
#include "AppPaths.h"
#include "ConfigDiff.h"
#include "ConfigFiles.h"
#include "Configuration.h"
#include "MainWindow.h"
#include "UiServices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

// User plus system time of the whole process, so work on every thread of the window counts.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Each call is timed on its own in wall time; for 2000 runs the median is sorted index 1000 and
// the p99 index is 1999 × 0.99 truncated, 1979.
template <typename F> void Measure(const char* AName, int ACount, F AStep) {
    std::vector<double> times;
    QElapsedTimer timer;
    for (int i = 0; i < ACount; ++i) {
        timer.start();
        AStep();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("  %-52s %7.3f ms median %7.3f ms p99 (goal < 1 ms)\n", AName, times[times.size() / 2],
                times[size_t(double(times.size() - 1) * 0.99)]);
}

// Every cell, every point and most settings differ: the most a comparison has to say.
void Differ(TConfiguration& AConfig) {
    // Loadable values (col*7+row*3)%201 and draft values (col+row)%201 stay within 0..200; col 2,
    // row 5 gives 29 and 7.
    for (int col = 0; col < kTableCols; ++col)
        for (int row = 0; row < kTableRows; ++row) {
            AConfig.Loadable().CommitValue(col, row, (col * 7 + row * 3) % 201);
            AConfig.Draft().CommitValue(col, row, (col + row) % 201);
        }
    for (TCurveKind kind : {ck1D, ck2DYelow, ck2DRound})
        for (int i = 0; i < kCurvePointCount; ++i)
            AConfig.Curve(kind).SetPoint(i, {AConfig.Curve(kind).Mas()[size_t(i)].X, 20 + 10 * i});
    // Items 10, 14 and 18 are set to true and the other five to 3, eight items in all.
    for (int item : {7, 8, 10, 14, 18, 21, 22, 23})
        AConfig.ConfigDataSource().SetItemValue(item, item == 10 || item == 14 || item == 18 ? QVariant(true)
                                                                                             : QVariant(3));
}

// Shows nothing and never blocks: each confirmation is accepted, each open dialog returns
// FileName, each save dialog an empty name.
class TQuietUi : public TUiServices {
public:
    QString FileName;
    void Information(QWidget*, const QString&, const QString&) override {}
    void Critical(QWidget*, const QString&, const QString&) override {}
    bool Confirm(QWidget*, const QString&, const QString&, QMessageBox::Icon) override { return true; }
    QString OpenFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return FileName;
    }
    QString SaveFileName(QWidget*, const QString&, const QString&, const QString&, const QString&) override {
        return {};
    }
};

// Runs the event loop for ASeconds and divides CPU seconds used by wall seconds passed: 0.05 s of
// CPU over 10 s reads 0.5 %.
double IdleCpuPercent(int ASeconds) {
    const double start = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(ASeconds * 1000, qApp, &QCoreApplication::quit);
    QApplication::exec();
    return 100.0 * (CpuSeconds() - start) / (double(wall.elapsed()) / 1000.0);
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int index = int(args.indexOf(QStringLiteral("--seconds")));
    // The number after --seconds, at least 1 (a missing or non-numeric value gives 1); without the
    // flag, 10 s.
    const int seconds = index > 0 ? std::max(1, args.value(index + 1).toInt()) : 10;

    TConfiguration mine;
    TConfiguration other;
    Differ(other);
    // Content is taken once, so the first measures time only the comparison; the third also takes
    // content from both models on every call.
    const TConfigContent a = ProjectContent(mine);
    const TConfigContent b = ProjectContent(other);
    std::printf("Comparison (384 cells, 21 points and 8 settings differ):\n");
    Measure("two configurations, compared and their lines folded", 2000,
            [&] { (void)CompareConfigs(a, b).Lines(); });
    Measure("two configurations, a line per cell", 2000, [&] { (void)CompareConfigs(a, b).Lines(false); });
    Measure("two configurations from the model, counts only", 2000,
            [&] { (void)CompareConfigs(ProjectContent(mine), ProjectContent(other)).CountsText(); });
    const TTableValues& draftA = mine.Draft().TableValues();
    const TTableValues& draftB = other.Draft().TableValues();
    Measure("two draft tables, folded line", 2000,
            [&] { (void)CompareTables(draftA, draftB, true).FoldedText(); });
    // A content compared with itself is the case with no differences.
    Measure("two equal configurations", 2000, [&] { (void)CompareConfigs(a, a).Empty(); });

    QTemporaryDir dir;
    // Runtime and data locations point into the temporary directory, which is removed when dir
    // goes out of scope at the end of main.
    qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit());
    SetDataDirOverride(dir.filePath(QStringLiteral("data")));
    const QString project = dir.filePath(QStringLiteral("other.bin"));
    if (!SaveProjectFile(other, project).Ok())
        return 1;
    TQuietUi ui;
    // The quiet UI's open dialog answers with this project file.
    ui.FileName = project;
    TMainWindowOptions options;
    options.PortScope = TPortScope::SimulatorsOnly;
    options.PreferencesFile = dir.filePath(QStringLiteral("prefs.ini"));
    options.Ui = &ui;
    TfmMain window(options);
    window.show();
    // No device: the window sits still, as while the installer reads the comparison.
    QTimer::singleShot(0, &window, [&] { window.Connection().Shutdown(); });
    std::printf("Idle window, %d s each (goal < 0.5 %% of one core):\n", seconds);
    std::printf("  %-52s %7.2f %%\n", "no comparison", IdleCpuPercent(seconds));
    window.CompareWithProjectCommand();
    window.Pages()->setCurrentWidget(window.KindPage(kpConfig));
    std::printf("  %-52s %7.2f %%\n", "comparison shown on the loadable table", IdleCpuPercent(seconds));
    // The same window serves each measurement; only the chart kind and the page in front change
    // between them.
    window.Configuration().SetChartKind(kd1D);
    window.Pages()->setCurrentWidget(window.KindPage(kpSaveChart1D));
    std::printf("  %-52s %7.2f %%\n", "comparison shown on the 1D curve", IdleCpuPercent(seconds));
    return 0;
}
