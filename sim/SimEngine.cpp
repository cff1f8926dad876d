/*
 * Drives a simulated engine from the clock and turns its state into the current-parameters record.
 * EngineAt maps milliseconds to a state: the pedal and yellow voltages swing on separate periods,
 * rpm follows the pedal 1.5 s late with a small wobble, and for three seconds of every minute the
 * engine stalls. CurrentParamsRecord reads the pedal calibration, the characteristic kind and the
 * output mode from the configuration image, looks up the output percentage and packs bytes 0..13
 * as little-endian words and single bytes.
 */
#include "SimEngine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double kPedalPeriodS = 16.0;
constexpr double kYellowPeriodS = 23.0;
constexpr double kEngineLagS = 1.5; // the engine follows the pedal a little late
constexpr double kStallCycleS = 60.0;
constexpr double kStallFromS = 52.0;
constexpr double kStallToS = 55.0;
constexpr int kIdleRpm = 800;
constexpr int kRevRange = 2200;

// 0..1 and back, smoothly, over one period.
double Swing(double ASeconds, double APeriod) {
    // Swing is 0 at time 0, reaches 1 at half the period and returns to 0 at the full period.
    return 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * ASeconds / APeriod);
}

bool Stalled(double ASeconds) {
    // The stall covers seconds 52 to 55 of every 60-second cycle.
    const double inCycle = std::fmod(ASeconds, kStallCycleS);
    return inCycle >= kStallFromS && inCycle < kStallToS;
}

// Little-endian and unchecked: the offset and the byte after it must lie inside the image.
uint16_t Word(const QByteArray& AImage, int AOffset) {
    return uint16_t(uint8_t(AImage[AOffset]) | (uint8_t(AImage[AOffset + 1]) << 8));
}

uint8_t Byte(const QByteArray& AImage, int AOffset) {
    return uint8_t(AImage[AOffset]);
}

void PutWord(QByteArray* ARecord, int AOffset, uint16_t AValue) {
    (*ARecord)[AOffset] = char(AValue & 0xFF);
    (*ARecord)[AOffset + 1] = char(AValue >> 8);
}

// Yellow bands of eight percent, from the top row 0 (89 % and above) down to row 11 (0-8 %).
int TableRow(int AYellowPercent) {
    if (AYellowPercent <= 8)
        return 11;
    // For example, 8 % gives row 11, 9 % gives 11 - 8/8 = 10, 89 % gives 0, and 100 % would give
    // -1, so it is clamped to 0.
    return std::max(0, 11 - (AYellowPercent - 1) / 8);
}

int TableColumn(int ARpm, uint8_t AAxisType) {
    // Axis type 0 uses 50 rpm per column, 1 uses 100 and any other value 200; at 2200 rpm on type
    // 1, (2200 - 600) / 100 = 16, and speeds below 600 land in column 0.
    const int divisor = AAxisType == 0 ? 50 : AAxisType == 1 ? 100 : 200;
    return std::clamp((ARpm - 600) / divisor, 0, 31);
}

uint16_t AdvOutRaw(uint8_t AMode, uint16_t AOutputRaw) {
    switch (AMode) {
    case 0:
        return AOutputRaw;
    case 1:
        return uint16_t(AOutputRaw / 2);
    case 2:
        // Mode 2 mirrors the output about 512 and stops at 0; any mode above 2 gives 0.
        return uint16_t(std::max(0, 512 - int(AOutputRaw)));
    default:
        return 0;
    }
}
} // namespace

TEngineState EngineAt(qint64 ANowMs) {
    const double t = double(ANowMs) / 1000.0;
    TEngineState state;
    // Yellow runs from 0.5 to 4.7 V; Blue steps through 0, 1, 2 every 7 s, and Gray every 11 s
    // starting from 1.
    state.YellowVolts = 0.5 + 4.2 * Swing(t, kYellowPeriodS);
    state.Blue = uint8_t(qint64(t / 7.0) % 3);
    state.Gray = uint8_t((qint64(t / 11.0) + 1) % 3);
    // During a stall the pedal rests at 0.8 V and Rpm keeps the value the struct starts with.
    if (Stalled(t)) {
        state.InputVolts = 0.8;
        return state;
    }
    state.InputVolts = 0.8 + 3.7 * Swing(t, kPedalPeriodS);
    const double wobble = 15.0 * std::sin(2.0 * std::numbers::pi * 0.7 * t);
    // Rpm spans 800 to 3000, plus or minus 15.
    state.Rpm = int(std::nearbyint(kIdleRpm + kRevRange * Swing(t - kEngineLagS, kPedalPeriodS) + wobble));
    return state;
}

uint16_t VoltsToRaw(double AVolts) {
    return uint16_t(std::clamp(std::nearbyint(AVolts * kVoltUnit), 0.0, 65535.0));
}

uint16_t RpmPeriod(int ARpm) {
    // For example, 800 rpm gives 750 and 3000 rpm gives 200; the value is capped at 65534, and 0
    // rpm or less gives 0.
    return ARpm > 0 ? uint16_t(std::min(65534.0, std::nearbyint(600000.0 / ARpm))) : 0;
}

int YellowPercent(const QByteArray& AImage, uint16_t AYellowRaw) {
    const int level0 = Word(AImage, ImageOffset::SetupPedal0);
    const int level100 = Word(AImage, ImageOffset::SetupPedal100);
    // Equal calibration points would divide by zero, so the percentage is 0.
    if (level0 == level100)
        return 0;
    // Signed arithmetic, so a reading below the 0 % point comes out negative and is clamped; with
    // points 100 and 500, a raw value of 300 gives 50.
    const double percent = double(AYellowRaw - level0) * 100.0 / double(level100 - level0);
    return int(std::clamp(std::nearbyint(percent), 0.0, 100.0));
}

int CharacteristicPercent(const QByteArray& AImage, uint16_t AInputRaw, int AYellowPercent, int ARpm) {
    int x = 0;
    // x indexes the characteristic bytes: kind 0 takes volts times 20 (0..100), kind 1 the yellow
    // percent, kind 2 rpm in 50-rpm steps from 600 (0..128), and kind 3 a 12 × 32 table with low
    // yellow first; for example, 50 % yellow is row 5, so (11 - 5) * 32 = 192, and 2200 rpm on
    // axis type 1 adds 16, giving 208.
    switch (Byte(AImage, ImageOffset::SetChart)) {
    case 0:
        x = std::clamp(int(std::nearbyint(AInputRaw / kVoltUnit * 20.0)), 0, 100);
        break;
    case 1:
        x = std::clamp(AYellowPercent, 0, 100);
        break;
    case 2:
        x = std::clamp((ARpm - 600) / 50, 0, 128);
        break;
    case 3:
        x = (11 - TableRow(AYellowPercent)) * 32 + TableColumn(ARpm, Byte(AImage, ImageOffset::AxisType));
        break;
    default:
        return 100; // no characteristic: the pedal passes through
    }
    return Byte(AImage, ImageOffset::Characteristic + x);
}

QByteArray CurrentParamsRecord(const QByteArray& AImage, const TEngineState& AState) {
    const uint16_t inputRaw = VoltsToRaw(AState.InputVolts);
    const uint16_t yellowRaw = VoltsToRaw(AState.YellowVolts);
    const int yellowPercent = YellowPercent(AImage, yellowRaw);
    const int percent = CharacteristicPercent(AImage, inputRaw, yellowPercent, AState.Rpm);
    // A characteristic byte can exceed 100, so the product is capped to fit 16 bits.
    const uint16_t outputRaw = uint16_t(std::min(65535, int(inputRaw) * percent / 100));

    QByteArray record(kParamsRecordSize, '\0');
    // Byte 8 holds the yellow percent, so the rpm period word starts at odd offset 9.
    PutWord(&record, 0, inputRaw);
    PutWord(&record, 2, outputRaw);
    PutWord(&record, 4, AdvOutRaw(Byte(AImage, ImageOffset::AdvOut), outputRaw));
    PutWord(&record, 6, yellowRaw);
    record[8] = char(yellowPercent);
    PutWord(&record, 9, RpmPeriod(AState.Rpm));
    record[11] = char(AState.Blue);
    record[12] = char(AState.Gray);
    record[13] = char(percent);
    return record;
}
