// Oscilloscope benchmarks: drawing a capture's picture (background and traces), encoding the
// snapshot JPEG in memory, and the CSV of the levels.
//
//   tarvel-bench-scope [--quick]
#include "Oscillogram.h"
#include "Snapshot.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <cstdio>

namespace {
template <typename F> double MeanMs(int ARuns, F AWork) {
    AWork(); // warm: fonts and caches
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < ARuns; ++i)
        AWork();
    return timer.nsecsElapsed() / 1e6 / ARuns;
}
} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int runs = app.arguments().contains("--quick") ? 20 : 200;
    QByteArray capture(kScopeCaptureBytes, 0);
    for (char& byte : capture)
        byte = char(QRandomGenerator::global()->bounded(256)); // a level change at nearly every sample
    const TScopeCaptions captions{"2.50", "2.75", "0.00", "6.00", "50", "1500", "110"};
    QImage picture;
    const double drawMs = MeanMs(runs, [&] { picture = ScopePicture(capture, aXReadQuick, captions); });
    QByteArray jpeg;
    const double jpegMs = MeanMs(runs, [&] { EncodeJpeg(picture, kSnapshotQuality, &jpeg); });
    QByteArray csv;
    const double csvMs = MeanMs(runs, [&] { csv = ScopeCsv(capture); });
    std::printf("scope picture (background + 768 samples x 4 channels): %.3f ms\n", drawMs);
    std::printf("snapshot JPEG quality %d, in memory: %.3f ms, %lld bytes\n", kSnapshotQuality, jpegMs,
                (long long)jpeg.size());
    std::printf("levels CSV: %.3f ms, %lld bytes\n", csvMs, (long long)csv.size());
    return 0;
}
