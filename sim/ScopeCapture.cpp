#include "ScopeCapture.h"

#include <cmath>

namespace {
constexpr int kCamDelaySamples = 3; // the device's outputs lag its inputs by a few samples
constexpr int kCrankDelaySamples = 2;
constexpr double kCamPulseShare = 1.0 / 12.0; // of the two-revolution cam cycle
constexpr int kGapTeeth = 2;
constexpr int kMinTeethForGap = 8; // a wheel this small has no room for a reference gap

double Revolutions(const TScopeSetup& ASetup, double AUs) {
    return ASetup.Rpm * AUs / 60.0e6;
}

bool CamLevel(const TScopeSetup& ASetup, double AUs) {
    if (ASetup.Rpm <= 0)
        return false;
    const double cycle = Revolutions(ASetup, AUs) / 2.0;
    return cycle - std::floor(cycle) < kCamPulseShare;
}

bool CrankLevel(const TScopeSetup& ASetup, double AUs) {
    if (ASetup.Rpm <= 0 || ASetup.Teeth <= 0)
        return false;
    const double revolution = Revolutions(ASetup, AUs);
    const double position = (revolution - std::floor(revolution)) * ASetup.Teeth;
    const int slot = int(position);
    const bool inGap = ASetup.Teeth >= kMinTeethForGap && slot >= ASetup.Teeth - kGapTeeth;
    return !inGap && position - slot < 0.5;
}

uint8_t Sample(const TScopeSetup& ASetup, int AIndex) {
    const double period = ASetup.SamplePeriodUs;
    const double at = double(ASetup.StartUs) + AIndex * period;
    uint8_t bits = 0;
    bits |= CamLevel(ASetup, at) ? 0x1 : 0;
    bits |= CamLevel(ASetup, at - kCamDelaySamples * period) ? 0x2 : 0;
    bits |= CrankLevel(ASetup, at) ? 0x4 : 0;
    bits |= CrankLevel(ASetup, at - kCrankDelaySamples * period) ? 0x8 : 0;
    return bits;
}
} // namespace

int ScopeSamplePeriodUs(int ACode) {
    switch (ACode) {
    // The window's labels "0,25мС", "1мС" and "5мС" of these codes: the time between samples, so
    // the 0.25 ms base covers the shortest stretch (192 ms, a whole cam cycle from 600 rpm).
    case 0x10:
        return 250;
    case 0x11:
        return 1000;
    case 0x13:
        return 5000;
    default:
        return 0;
    }
}

QByteArray MakeScopeCapture(const TScopeSetup& ASetup) {
    QByteArray capture(kScopeBytes, '\0');
    for (int i = 0; i < kScopeBytes; ++i)
        capture[i] = char(Sample(ASetup, 2 * i) | (Sample(ASetup, 2 * i + 1) << 4));
    return capture;
}
