/*
 * Decodes and encodes the fixed-layout current-parameters record: little-endian words at offsets
 * 0, 2, 4, 6 and 9, and bytes at 8 and 11 to 13. Other functions turn its fields into display
 * text, marker values and table cell positions. Decoding accepts short records; encoding assumes
 * kCurrentParamsSize is at least 14.
 */
#include "CurrentParams.h"

#include "Dictionary.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {
uint8_t At(const QByteArray& ARecord, int AIndex) {
    // Reads past the end give 0, so a short record decodes with its missing fields zeroed.
    return AIndex < ARecord.size() ? uint8_t(ARecord[AIndex]) : 0;
}
uint16_t Word(const QByteArray& ARecord, int AIndex) {
    // Little-endian: bytes 0x34 then 0x12 give 0x1234.
    return uint16_t(At(ARecord, AIndex) | (At(ARecord, AIndex + 1) << 8));
}
void PutWord(QByteArray& ARecord, int AIndex, uint16_t AValue) {
    // No bounds check: AIndex + 1 must lie inside ARecord.
    ARecord[AIndex] = char(AValue & 0xFF);
    ARecord[AIndex + 1] = char(AValue >> 8);
}
} // namespace

TCurrentParams DecodeCurrentParams(const QByteArray& ARecord) {
    TCurrentParams p;
    p.InputRaw = Word(ARecord, 0);
    p.OutputRaw = Word(ARecord, 2);
    p.AdvOutRaw = Word(ARecord, 4);
    p.YellowRaw = Word(ARecord, 6);
    p.YellowPercent = At(ARecord, 8);
    p.RpmPeriod = Word(ARecord, 9);
    p.BlueState = At(ARecord, 11);
    p.GrayState = At(ARecord, 12);
    p.OutputPercent = At(ARecord, 13);
    return p;
}

QByteArray EncodeCurrentParams(const TCurrentParams& AParams) {
    QByteArray r(kCurrentParamsSize, '\0');
    PutWord(r, 0, AParams.InputRaw);
    PutWord(r, 2, AParams.OutputRaw);
    PutWord(r, 4, AParams.AdvOutRaw);
    PutWord(r, 6, AParams.YellowRaw);
    r[8] = char(AParams.YellowPercent);
    PutWord(r, 9, AParams.RpmPeriod);
    r[11] = char(AParams.BlueState);
    r[12] = char(AParams.GrayState);
    r[13] = char(AParams.OutputPercent);
    return r;
}

int EngineSpeed(uint16_t ARpmPeriod) {
    if (ARpmPeriod == 0 || ARpmPeriod == 0xFFFF)
        return 0;
    return int(std::nearbyint(600000.0 / ARpmPeriod));
}

QString FormatVolts(uint16_t ARaw) {
    return QLocale().toString(RawToVolts(ARaw), 'f', 2);
}

QString FormatSpeed(int ASpeed) {
    // Pads with zeros to four digits, so 600 shows as 0600.
    return QStringLiteral("%1").arg(ASpeed, 4, 10, QLatin1Char('0'));
}

QString FormatPercent3(int APercent) {
    return QStringLiteral("%1").arg(APercent, 3, 10, QLatin1Char('0'));
}

QString WireStateText(uint8_t AState) {
    switch (AState) {
    case 0:
        return Dict(dtWireOpen);
    case 1:
        return Dict(dtWireMinus);
    case 2:
        return Dict(dtWirePlus);
    default:
        return {};
    }
}

bool WireStateIsAlarm(uint8_t AState) {
    return AState == 2;
}

TMarkerRecord MarkerRecord(const TCurrentParams& AParams) {
    TMarkerRecord m;
    m.InputSteps = int(std::nearbyint(AParams.InputRaw / kVoltScale * 20));
    m.YellowPercent = AParams.YellowPercent;
    m.Speed = EngineSpeed(AParams.RpmPeriod);
    m.OutputPercent = AParams.OutputPercent;
    return m;
}

int TableColumn(int ASpeed, int AAxisType) {
    // Example: speed 2200 with axis type 0 gives 1600 / 50 = 32, held at column 31; any type other
    // than 0 or 1 divides by 200.
    const int divisor = AAxisType == 0 ? 50 : AAxisType == 1 ? 100 : 200;
    return std::clamp((ASpeed - 600) / divisor, 0, 31);
}

int TableRow(int AYellowPercent) {
    // Percent 9..16 gives row 10 and 17..24 row 9; from 89 up the result would fall to 0 or below
    // and is held at row 0.
    if (AYellowPercent <= 8)
        return 11;
    return std::max(0, 11 - (AYellowPercent - 1) / 8);
}

int SpeedCurveX(int ASpeed) {
    // Below 600 gives 0; above, one step per 50 with no upper bound.
    return ASpeed < 600 ? 0 : (ASpeed - 600) / 50;
}
