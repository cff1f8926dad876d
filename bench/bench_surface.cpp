// Frames of the 3D surface while it turns, painted offscreen the way the page paints them,
// and the cost of the interpolation behind a redraw. A fluid page needs a frame under 16 ms.
//   tarvel-bench-surface [--frames N] [--save FILE.png]
#include "Interpolation.h"
#include "SurfacePlot.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {
// A draft as an installer fills it: a few known cells spread over the table.
TTableValues SampleDraft(int ASetCells) {
    TTableValues Table{};
    for (TValueRecord& Cell : Table)
        Cell.DTConf = 100;
    for (int N = 0; N < ASetCells; ++N) {
        // 97 and 384 share no factor: distinct cells, spread over the table.
        const int Index = (N * 97) % kTableCells;
        const int Col = Index / kTableRows;
        const int Row = Index % kTableRows;
        Table[size_t(CellIndex(Col, Row))] = {60 + (Col * 4 + Row * 6) % 120, 0, true};
    }
    return Table;
}

// Processor time of this thread: other work on a busy machine does not count.
double CpuMs() {
    timespec Now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
    return double(Now.tv_sec) * 1e3 + double(Now.tv_nsec) / 1e6;
}

struct TFigures {
    double Mean = 0, Median = 0, P95 = 0, Max = 0;
};

TFigures Summary(std::vector<double> AMs) {
    std::sort(AMs.begin(), AMs.end());
    TFigures F;
    for (double V : AMs)
        F.Mean += V;
    F.Mean /= double(AMs.size());
    F.Median = AMs[AMs.size() / 2];
    F.P95 = AMs[std::min(AMs.size() - 1, AMs.size() * 95 / 100)];
    F.Max = AMs.back();
    return F;
}

void TurningFrames(const TSurfaceGrid& AGrid, QSize ASize, int AFrames, const QString& ASave) {
    TSurfacePlot Plot;
    Plot.resize(ASize);
    Plot.SetSurface(AGrid);
    QImage Image(ASize, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> Ms, Cpu;
    QElapsedTimer Timer;
    for (int Frame = 0; Frame < AFrames; ++Frame) {
        // Frame 0 is the starting view; then the view turns and tilts as under a dragging mouse.
        Plot.SetAngles(60 - (Frame % 40), 15 + Frame * 1.5);
        const double CpuFrom = CpuMs();
        Timer.start();
        Plot.render(&Image);
        Ms.push_back(double(Timer.nsecsElapsed()) / 1e6);
        Cpu.push_back(CpuMs() - CpuFrom);
        if (Frame == 0 && !ASave.isEmpty())
            Image.save(ASave);
    }
    const TFigures F = Summary(Ms);
    const TFigures C = Summary(Cpu);
    std::printf(
        "surface %4dx%-4d %d frames turning: wall mean %.2f ms, median %.2f ms, p95 %.2f ms, max %.2f ms "
        "-> %.0f frames/s; processor mean %.2f ms, p95 %.2f ms (goal: under 16 ms)\n",
        ASize.width(), ASize.height(), AFrames, F.Mean, F.Median, F.P95, F.Max, 1000.0 / F.Mean, C.Mean,
        C.P95);
}

void InterpolationCost(int ASetCells, int ARuns) {
    const TTableValues Draft = SampleDraft(ASetCells);
    std::vector<double> Ms;
    QElapsedTimer Timer;
    double Sink = 0;
    for (int Run = 0; Run < ARuns; ++Run) {
        Timer.start();
        const std::optional<TSurfaceGrid> Grid = InterpolatedSurface(Draft);
        Ms.push_back(double(Timer.nsecsElapsed()) / 1e6);
        Sink += Grid->Z[0];
    }
    const TFigures F = Summary(Ms);
    std::printf("interpolation from %3d set cells: mean %.3f ms, median %.3f ms, max %.3f ms (%g)\n",
                ASetCells, F.Mean, F.Median, F.Max, Sink / ARuns);
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    int Frames = 300;
    QString Save;
    const QStringList Args = App.arguments();
    for (int I = 1; I + 1 < Args.size(); ++I) {
        if (Args[I] == "--frames")
            Frames = std::max(1, Args[I + 1].toInt());
        else if (Args[I] == "--save")
            Save = Args[I + 1];
    }
    const TSurfaceGrid Grid = *InterpolatedSurface(SampleDraft(24));
    TurningFrames(Grid, {640, 420}, Frames, Save);
    TurningFrames(Grid, {1280, 800}, Frames, {});
    TurningFrames(Grid, {1920, 1080}, Frames, {});
    for (int Cells : {1, 24, 120, kTableCells})
        InterpolationCost(Cells, 200);
    return 0;
}
