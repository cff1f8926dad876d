// The 14-byte current-parameters record of the device and what the tool derives from it:
// volts, engine speed, wire states and the operating point on the characteristic editors.
#pragma once

#include "DeviceUnits.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

struct TCurrentParams {
    uint16_t InputRaw = 0;
    uint16_t OutputRaw = 0;
    uint16_t AdvOutRaw = 0;
    uint16_t YellowRaw = 0;
    uint8_t YellowPercent = 0;
    uint16_t RpmPeriod = 0;
    uint8_t BlueState = 0;
    uint8_t GrayState = 0;
    uint8_t OutputPercent = 0;
};

constexpr int kCurrentParamsSize = 14;

// Little-endian, unaligned; a short record decodes as zeros past its end.
TCurrentParams DecodeCurrentParams(const QByteArray& ARecord);
QByteArray EncodeCurrentParams(const TCurrentParams& AParams);

inline double RawToVolts(uint16_t ARaw) {
    return ARaw / kVoltScale;
}
// 600000 / period rounded half to even; 0 when the period says there is no speed.
int EngineSpeed(uint16_t ARpmPeriod);

// "%.2f" with the decimal separator of the user's locale.
QString FormatVolts(uint16_t ARaw);
// "%.4d": at least four digits, zero-padded.
QString FormatSpeed(int ASpeed);
// "%.3d".
QString FormatPercent3(int APercent);

// Wire state texts: 0 "не подкл.", 1 "минус", 2 "плюс"; any other value: null string
// (the field keeps what it showed).
QString WireStateText(uint8_t AState);
bool WireStateIsAlarm(uint8_t AState); // "плюс" is shown in red

// Where the operating point lies on the editors.
struct TMarkerRecord {
    int InputSteps = 0; // input in 0.05 V steps
    int YellowPercent = 0;
    int Speed = 0;
    int OutputPercent = 0;
};
TMarkerRecord MarkerRecord(const TCurrentParams& AParams);

// Column of the 3D tables for an engine speed on the scale AAxisType (0, 1, other).
int TableColumn(int ASpeed, int AAxisType);
// Row of the 3D tables for a yellow level, bands of eight, row 0 on top.
int TableRow(int AYellowPercent);
// X of the engine-speed curve marker (fixed 50 rpm steps above 600 rpm).
int SpeedCurveX(int ASpeed);
