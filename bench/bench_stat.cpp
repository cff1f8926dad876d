// Statistics recorder benchmarks on an 8-hour recording (144,000 samples at five a second):
// append + replot per sample, opening and saving the .sts file, and the memory it takes.
//
//   tarvel-bench-stat [--quick]      (offscreen unless QT_QPA_PLATFORM says otherwise)
#include "BenchTiming.h"
#include "CurrentParams.h"
#include "DayNumber.h"
#include "FrameStat.h"
#include "StatFile.h"

#include "QcpInclude.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <vector>

namespace {
constexpr double kStart = 45366.25;   // 06:00
// 0.2 s written as a fraction of 86400 seconds, because the injected clock counts in days, as
// kStart does.
constexpr double kStep = 0.2 / 86400; // five samples a second

double HeapMb() {
    return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

// Builds a fixed live-parameter record from the sample index, so every run records the same data.
// Input and output follow a sine and a cosine within 56..456. The other fields cycle at different
// periods, so every series keeps changing. For example, index 1000 gives RpmPeriod 300 + 1000 %
// 700 = 600, BlueState 1000 / 500 % 3 = 2 and GrayState 1000 / 700 % 3 = 1.
QByteArray Sample(int AIndex) {
    TCurrentParams p;
    const double phase = AIndex * 0.01;
    p.InputRaw = uint16_t(256 + 200 * std::sin(phase));
    p.OutputRaw = uint16_t(256 + 200 * std::cos(phase));
    p.AdvOutRaw = uint16_t(100 + AIndex % 50);
    p.YellowPercent = uint8_t(AIndex % 100);
    p.RpmPeriod = uint16_t(300 + AIndex % 700);
    p.BlueState = uint8_t(AIndex / 500 % 3);
    p.GrayState = uint8_t(AIndex / 700 % 3);
    return EncodeCurrentParams(p);
}

// TimeMs returns CPU time but also keeps the wall time: the total over all calls, and the last
// call alone.
double WallMsTotal = 0;
double WallMsLast = 0;

// Returns the thread's CPU milliseconds spent in AWork. WallMsLast is overwritten by every call,
// so a caller must read it before the next TimeMs.
template <typename F> double TimeMs(F AWork) {
    QElapsedTimer timer;
    timer.start();
    const double cpu = ThreadCpuMs();
    AWork();
    WallMsLast = double(timer.nsecsElapsed()) / 1e6;
    WallMsTotal += WallMsLast;
    return ThreadCpuMs() - cpu;
}
} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool quick = app.arguments().contains("--quick");
    const int samples = quick ? 20000 : 144000;
    const int timed = quick ? 100 : 500;
    std::printf("recording of %d samples (%.1f h at 5 per second)\n", samples, samples / 5.0 / 3600);

    // ---- memory and append + replot while recording
    const double heap0 = HeapMb();
    double now = kStart;
    auto* frame = new TfrStat;
    // The frame reads time from now, which the loops advance by kStep per sample, so the
    // timestamps follow the simulated rate instead of the real one.
    frame->SetClock([&now] { return now; });
    frame->Init();
    frame->resize(1000, 500);
    frame->show();
    // The window is laid out and shown before heapFrame is read, so the window's own memory is not
    // counted as recording memory.
    QApplication::processEvents();
    const double heapFrame = HeapMb();
    // Every sample also goes to the recovery file, as while the window records.
    QTemporaryDir recoveryDir;
    frame->SetRecoveryPath(recoveryDir.filePath("recording.sts.part"));
    frame->SetStatStatus(stPlay);
    // No replot is forced here, so this time covers appending, the recovery file and building each
    // sample.
    const double fillMs = TimeMs([&] {
        for (int i = 0; i < samples; ++i) {
            now += kStep;
            frame->AddStatisticsSample(Sample(i));
        }
    });
    // Lets pending events run before the heap is read, so memory they allocate is counted with the
    // recording.
    QApplication::processEvents();
    const double heapFull = HeapMb();
    std::printf("fill without replots: %.0f ms (%.2f us per sample)\n", fillMs, fillMs * 1000 / samples);
    // Bytes per sample is the heap growth times 1048576 over the sample count; for example, 11 MB
    // over 144000 samples is about 80 bytes. The model array figure is sizeof(TStatSample) times
    // the sample count, for comparison.
    std::printf("memory: frame %.1f MB, recording of %d samples %.1f MB (%.0f bytes per sample; "
                "model array %.1f MB)\n",
                heapFrame - heap0, samples, heapFull - heapFrame, (heapFull - heapFrame) * 1048576 / samples,
                samples * double(sizeof(TStatSample)) / 1048576);

    // Each timed call appends one sample and forces an immediate replot. The indices continue
    // after the fill, so the series does not jump.
    std::vector<double> perSample;
    for (int i = 0; i < timed; ++i) {
        perSample.push_back(TimeMs([&] {
            now += kStep;
            frame->AddStatisticsSample(Sample(samples + i));
            frame->ChartStat->replot(QCustomPlot::rpImmediateRefresh);
        }));
    }
    const TStats append = Summarize(perSample);
    std::printf("(times below are CPU time of the window's thread; wall time so far %.0f ms)\n", WallMsTotal);
    std::printf("append + replot per sample at %zu samples: median %.3f ms, p95 %.3f ms, "
                "p99 %.3f ms, max %.3f ms (goal < 1 ms, recovery file written)\n",
                frame->Recording().Count(), append.Median, append.P95, append.P99, append.Max);

    // ---- save and open
    frame->SetStatStatus(stStop);
    QTemporaryDir dir;
    const QString path = dir.filePath("8h.sts");
    std::vector<double> saves, opens, openReplots, saveWalls, openWalls;
    for (int round = 0; round < 5; ++round) {
        // Each round saves and then reopens the same file, so every open reads what the save
        // before it wrote.
        saves.push_back(TimeMs([&] { frame->SaveFile(path); }));
        saveWalls.push_back(WallMsLast);
        opens.push_back(TimeMs([&] { frame->OpenFile(path); }));
        openWalls.push_back(WallMsLast);
        openReplots.push_back(TimeMs([&] { frame->ChartStat->replot(QCustomPlot::rpImmediateRefresh); }));
        // The first replot's wall time is added to the open's, since WallMsLast now holds only the
        // replot.
        openWalls.back() += WallMsLast;
    }
    // The size of the file as the last round saved it.
    std::printf("save of %lld bytes: median %.1f ms CPU, %.1f ms wall (goal < 200 ms)\n",
                QFileInfo(path).size(), Summarize(saves).Median, Summarize(saveWalls).Median);
    std::printf("open (read, check every record, bulk load of the chart): median %.1f ms CPU + first replot "
                "%.1f ms; %.1f ms wall for both (goal < 500 ms)\n",
                Summarize(opens).Median, Summarize(openReplots).Median, Summarize(openWalls).Median);
    // Measured after the last open, against the frame before recording began.
    std::printf("memory after open: %.1f MB over the empty frame\n", HeapMb() - heapFrame);
    // The frame is deleted while the application object still exists.
    delete frame;
    return 0;
}
