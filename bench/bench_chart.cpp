// Drawing cost of the curve chart offscreen: the operating-point marker moved alone (its own
// layer) against a whole redraw, as the live parameters and a drag cause them.
#include "Configuration.h"
#include "LimitChart.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <cstdio>

namespace {

template <typename F> double MsPerCall(int ACount, F AStep) {
    QElapsedTimer Timer;
    Timer.start();
    for (int I = 0; I < ACount; ++I)
        AStep(I);
    return double(Timer.nsecsElapsed()) / 1e6 / ACount;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    TConfiguration Config;
    TfrLimitChart Chart(Config, ck2DRound);
    Chart.resize(840, 600);
    Chart.show();
    if (!QTest::qWaitForWindowExposed(&Chart))
        return 1;
    QWidget* Plot = Chart.Chart();
    constexpr int Count = 500;

    const double Marker = MsPerCall(Count, [&](int I) {
        Chart.SetCurrentPosition({I % 128, 50 + I % 100});
        Plot->repaint();
    });
    const double Full = MsPerCall(Count, [&](int I) {
        Config.Curve(ck2DRound).SetPoint(3, {64, 50 + I % 100});
        QCoreApplication::processEvents();
        Plot->repaint();
    });
    std::printf("curve chart 840x600 offscreen, %d frames each\n", Count);
    std::printf("  marker move (own layer + paint): %.3f ms\n", Marker);
    std::printf("  whole chart (replot + paint):    %.3f ms\n", Full);
    std::printf("  ratio whole / marker:            %.1f\n", Full / Marker);
    return 0;
}
