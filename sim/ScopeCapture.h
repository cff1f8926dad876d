// The four-channel trace of the device's engine-speed circuit: the camshaft and crankshaft
// sensors and the device's copies of them.
#pragma once

#include <QByteArray>
#include <QtGlobal>

constexpr int kScopeBytes = 384;
constexpr int kScopeSamples = 2 * kScopeBytes;

// Sample period of the time base asked for by request code 0x10, 0x11 or 0x13 (0 for others).
int ScopeSamplePeriodUs(int ACode);

struct TScopeSetup {
    int Rpm = 0;             // 0: every channel stays low
    int Teeth = 60;          // crankshaft wheel, two of them left out as the reference gap
    int SamplePeriodUs = 50; // time between samples
    qint64 StartUs = 0;      // engine time of the first sample (sets the phase)
};

// The plain (unscrambled) 384 capture bytes: two samples per byte, low nibble first, bit k-1
// carrying channel k.
QByteArray MakeScopeCapture(const TScopeSetup& ASetup);
