// Logbook and report benchmark (goals: an entry added in under 5 ms, the history page opened
// with 10,000 entries in under 200 ms, the installation report of a 3D project in under 300 ms).
// Wall-clock times: adding an entry is file work (a file written and forced to the disk, a
// link, an append), and the page's opening is what the installer waits for.
//
//   tarvel-bench-logbook      (offscreen unless DISPLAY is set)
#include "BenchTiming.h"
#include "Configuration.h"
#include "InstallReport.h"
#include "Logbook.h"
#include "LogbookPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {
template <typename F> void Measure(const char* AName, int ACount, double AGoalMs, F AStep) {
    std::vector<double> wall;
    std::vector<double> cpu;
    QElapsedTimer timer;
    for (int i = 0; i < ACount; ++i) {
        const double cpuStart = ThreadCpuMs();
        timer.start();
        AStep(i);
        wall.push_back(double(timer.nsecsElapsed()) / 1e6);
        cpu.push_back(ThreadCpuMs() - cpuStart);
    }
    const TStats w = Summarize(wall);
    const TStats c = Summarize(cpu);
    std::printf("%-44s median %8.2f ms  p95 %8.2f  max %8.2f  (cpu median %7.2f)  goal < %.0f ms: %s\n",
                AName, w.Median, w.P95, w.Max, c.Median, AGoalMs, w.P95 < AGoalMs ? "met" : "MISSED");
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    TConfiguration config;
    config.SetChartKind(3);
    for (int col = 0; col < kTableCols; ++col)
        for (int row = 0; row < kTableRows; ++row)
            config.Loadable().CommitValue(col, row, 40 + (col * 7 + row * 13) % 160);

    TLogbook logbook(dir.filePath("History"));
    Measure("entry added (configuration kept)", 300, 5, [&](int i) {
        config.Loadable().CommitValue(i % kTableCols, 0, 60 + i % 100);
        logbook.AddConfiguration(TLogOperation::Write, "/dev/ttyUSB0", "GAS-4", config, 1);
    });
    Measure("entry added (line only)", 300, 5, [&](int) {
        logbook.AddEvent(TLogOperation::JournalClear, "/dev/ttyUSB0", "GAS-4", kLogOutcomeOk);
    });

    // 10,000 entries: the index as a production line leaves it (the files are not opened).
    TLogbook big(dir.filePath("Big"));
    big.AddEvent(TLogOperation::Read, "p", {}, kLogOutcomeOk);
    {
        QFile index(big.IndexPath());
        index.open(QIODevice::Append);
        TLogEntry entry;
        entry.Time = QDateTime::currentDateTime();
        entry.Operation = TLogOperation::Write;
        entry.Port = "/dev/ttyUSB3";
        entry.ProgramName = "GAS-4 2.1";
        entry.Outcome = kLogOutcomeOk;
        entry.Summary = QString::fromUtf8("3 установки, 14 ячеек");
        for (int i = 1; i < 10000; ++i) {
            entry.FileName =
                QStringLiteral("20261213-1200%1-write-ttyUSB3.bin").arg(i, 5, 10, QLatin1Char('0'));
            index.write(LogIndexLine(entry));
        }
    }
    Measure("history page opened, 10,000 entries", 20, 200, [&](int) {
        TLogbookPage page([&big]() -> TLogbook& { return big; });
        page.resize(1000, 600);
        page.show();
        page.Reload();
        // Until the first paint of the table.
        page.Table()->viewport()->repaint();
        QCoreApplication::processEvents();
    });

    TInstallReport report;
    report.Configuration = &config;
    report.Fields.Vehicle = "Lada Vesta";
    report.Fields.Customer = QString::fromUtf8("Иванов И. И.");
    report.Time = QDateTime::currentDateTime();
    report.Version = ToolVersion();
    qsizetype size = 0;
    Measure("report of a 3D project (PDF)", 20, 300, [&](int) { size = InstallReportPdf(report).size(); });
    std::printf("report size: %lld bytes\n", static_cast<long long>(size));
    return 0;
}
