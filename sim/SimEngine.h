// The engine and pedal that the simulated device sees, driven by the clock alone, and the
// device's answer to them: the current-parameters record.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <cstdint>

// What the device measures at one moment.
struct TEngineState {
    double InputVolts = 0;  // pedal sensor
    double YellowVolts = 0; // yellow wire
    int Rpm = 0;            // 0: engine stopped
    uint8_t Blue = 0;       // 0 not connected, 1 minus, 2 plus
    uint8_t Gray = 0;
};

// A repeating drive: the pedal goes up and down every 16 s with the engine following it
// (idle ~800 rpm, up to ~3000 rpm); every minute the engine stands still for 3 s.
TEngineState EngineAt(qint64 ANowMs);

// The image offsets of the settings the device works from.
namespace ImageOffset {
constexpr int SetupPedal0 = 0;
constexpr int SetupPedal100 = 2;
constexpr int AdvOut = 6;
constexpr int ZubCount = 8;
constexpr int Password = 12; // length byte, then 8 characters
constexpr int SetChart = 21;
constexpr int AxisType = 22;
constexpr int Characteristic = 128;
} // namespace ImageOffset

constexpr int kDeviceImageSize = 512;
constexpr int kParamsRecordSize = 14;
constexpr double kVoltUnit = 102.4; // device units per volt

uint16_t VoltsToRaw(double AVolts);
int YellowPercent(const QByteArray& AImage, uint16_t AYellowRaw);
// The output percentage the configured characteristic of the (plain) image gives.
int CharacteristicPercent(const QByteArray& AImage, uint16_t AInputRaw, int AYellowPercent, int ARpm);

uint16_t RpmPeriod(int ARpm);
// The 14-byte record for an engine state.
QByteArray CurrentParamsRecord(const QByteArray& AImage, const TEngineState& AState);
