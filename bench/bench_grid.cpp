// Paint cost of the 3D table grid, offscreen: a full repaint of the cells, the whole frame
// with both axes, and the live marker moving from cell to cell (its old and new cell only).
// The editor should stay fluid: a repaint with a moving marker well under 2 ms.
//
//   tarvel-bench-grid [--quick]
#include "Configuration.h"
#include "FrameGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Counts the paint events a widget gets, to show that a flushed update really painted.
class TPaintCounter : public QObject {
public:
    int Count = 0;
    bool eventFilter(QObject*, QEvent* AEvent) override {
        Count += AEvent->type() == QEvent::Paint;
        return false;
    }
};

struct TFigures {
    double MeanMs = 0;
    double MedianMs = 0;
    double WorstMs = 0;
};

template <typename F> TFigures Measure(int ACount, F AStep) {
    std::vector<double> Times;
    Times.reserve(size_t(ACount));
    QElapsedTimer Timer;
    for (int I = 0; I < ACount; ++I) {
        Timer.start();
        AStep(I);
        Times.push_back(Timer.nsecsElapsed() / 1e6);
    }
    std::sort(Times.begin(), Times.end());
    TFigures Figures;
    for (double T : Times)
        Figures.MeanMs += T;
    Figures.MeanMs /= double(Times.size());
    Figures.MedianMs = Times[Times.size() / 2];
    // The 99th percentile rather than the single worst: one scheduler hiccup says nothing.
    Figures.WorstMs = Times[size_t(double(Times.size() - 1) * 0.99)];
    return Figures;
}

void Print(const char* AName, const TFigures& AFigures) {
    std::printf("  %-42s %7.3f ms median %7.3f ms mean %7.3f ms p99 (%.0f per second)\n", AName,
                AFigures.MedianMs, AFigures.MeanMs, AFigures.WorstMs, 1000.0 / AFigures.MeanMs);
}

void FillTable(TConfiguration& AConfig) {
    TTableValues Values{};
    for (int I = 0; I < kTableCells; ++I)
        Values[size_t(I)] = {(I * 37) % 201, 0, true};
    AConfig.Loadable().SetTableValues(Values);
}

void RunSize(QSize AFrameSize, int ACount) {
    TConfiguration Config;
    FillTable(Config);
    TfrGrid Grid(Config, tidLoadable);
    Grid.resize(AFrameSize);
    Grid.show();
    QCoreApplication::processEvents();
    // A selection and some changed cells: every kind of cell is painted.
    for (int I = 0; I < 40; ++I)
        Grid.SelectedCells().UpdateSelected((I * 7) % kTableCols, (I * 5) % kTableRows);
    Config.MarkDeviceBaseline();
    Config.Loadable().AddToCells({{1, 1}, {2, 2}, {3, 3}, {20, 7}}, 5);
    QWidget* Cells = Grid.Grid();
    std::printf("frame %dx%d, cells %dx%d px\n", AFrameSize.width(), AFrameSize.height(),
                Grid.Geometry().ColWidth, Grid.Geometry().RowHeight);

    QImage Image(Cells->size(), QImage::Format_ARGB32_Premultiplied);
    Print("cells, full repaint", Measure(ACount, [&](int) { Cells->render(&Image); }));
    QImage Whole(Grid.size(), QImage::Format_ARGB32_Premultiplied);
    Print("frame with both axes, full repaint", Measure(ACount / 4, [&](int) { Grid.render(&Whole); }));

    // The marker walks the table; each step repaints the region the widget asks for.
    TTablePoint Position = Grid.CurrentTablePosition();
    auto Step = [&](int AStep) {
        const TTablePoint Next{(AStep * 3) % kTableCols, (AStep * 5) % kTableRows};
        const QRegion Dirty = QRegion(Grid.Geometry().CellRect(Position.Col, Position.Row)) +
                              QRegion(Grid.Geometry().CellRect(Next.Col, Next.Row));
        Grid.SetCurrentTablePosition(Next);
        Position = Next;
        Cells->render(&Image, Dirty.boundingRect().topLeft(), Dirty);
    };
    Print("marker move: old and new cell painted", Measure(ACount * 4, Step));
    // The same through the window system's own path: update requests flushed by the event loop.
    auto Flushed = [&](int AStep) {
        Grid.SetCurrentTablePosition({(AStep * 7) % kTableCols, (AStep * 3) % kTableRows});
        QCoreApplication::processEvents();
    };
    TPaintCounter Counter;
    Cells->installEventFilter(&Counter);
    Print("marker move: update and event-loop flush", Measure(ACount * 4, Flushed));
    std::printf("  (%d paint events for %d moves)\n", Counter.Count, ACount * 4);

    // A drive's coverage over the cells: every other cell visited, from a fifth of a second to
    // about 20 s, so that bars, figures and dimmed cells are all painted (goal < 2 ms).
    TCoverageGrid Coverage{};
    for (int I = 0; I < kTableCells; I += 2)
        Coverage[size_t(I)].Seconds = 0.2 * (I % 97 + 1);
    Grid.SetCoverage(Coverage);
    Print("cells with coverage, full repaint", Measure(ACount, [&](int) { Cells->render(&Image); }));
    // The replayed moment moving over the covered table: old and new cell.
    TTablePoint Replayed = Grid.CurrentTablePosition();
    auto ReplayStep = [&](int AStep) {
        const TTablePoint Next{(AStep * 5) % kTableCols, (AStep * 7) % kTableRows};
        const QRegion Dirty = QRegion(Grid.Geometry().CellRect(Replayed.Col, Replayed.Row)) +
                              QRegion(Grid.Geometry().CellRect(Next.Col, Next.Row));
        Grid.SetReplayPosition(Next);
        Replayed = Next;
        Cells->render(&Image, Dirty.boundingRect().topLeft(), Dirty);
    };
    Print("replay frame move over coverage", Measure(ACount * 4, ReplayStep));
    Grid.ClearReplayPosition();
    Grid.ClearCoverage();
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    const bool Quick = App.arguments().contains(QStringLiteral("--quick"));
    const int Count = Quick ? 100 : 1000;
    std::printf("3D table grid paint (%s)\n", qPrintable(QGuiApplication::platformName()));
    // The window's design size and a full-HD window.
    RunSize(QSize(620, 400), Count);
    RunSize(QSize(1600, 900), Count);
    return 0;
}
