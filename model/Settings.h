// The device's scalar settings: the 23-byte record that opens the configuration image and
// forms the settings block of project and last-state files.
#pragma once

#include "DeviceUnits.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <span>

// Short string of at most 8 single-byte characters (Windows-1251): a length byte, then 8
// character bytes of which only the first Length carry meaning.
struct TPasswordField {
    static constexpr int kMaxLength = 8;

    uint8_t Length = 0;
    std::array<uint8_t, kMaxLength> Chars{};

    bool operator==(const TPasswordField&) const = default;
};

struct TSettings {
    static constexpr int kSize = 23;

    uint16_t SetupPedal0 = 0;
    uint16_t SetupPedal100 = 0;
    uint8_t BlueGroup = 0;
    uint8_t GrayGroup = 0;
    uint8_t AdvOut = 0;
    uint8_t Signal = 0;
    uint8_t ZubCount = 0;
    uint8_t Any1 = 0;
    uint16_t Any2 = 0;
    TPasswordField Password;
    uint8_t SetChart = 0;
    uint8_t AxisType = 0;

    bool operator==(const TSettings&) const = default;
};

// The password's characters (never more than 8, whatever the length byte says).
QByteArray PasswordBytes(const TSettings& ASettings);
// Stores the first 8 bytes of APassword; the bytes beyond them are dropped.
void SetPasswordBytes(TSettings& ASettings, const QByteArray& APassword);
// The password padded on the right with spaces to exactly 8 characters, length byte 8: the
// form the device receives.
TPasswordField PaddedPassword(const TSettings& ASettings);

// Record layout, byte for byte, little-endian.
std::array<uint8_t, TSettings::kSize> SettingsToBytes(const TSettings& ASettings);
// Replaces the fields of ASettings in record order for as long as AData covers them; a field
// that is only partly covered keeps its value. A password length above 8 is taken as 8.
// Returns true when every field was covered.
bool ReadSettingsFields(std::span<const uint8_t> AData, TSettings& ASettings);
TSettings SettingsFromBytes(std::span<const uint8_t, TSettings::kSize> AData);

// Voltages are stored as words of volts x 102.4.
double WordToVolts(uint16_t AWord);
// Rounded half-to-even and limited to the word's range.
uint16_t VoltsToWord(double AVolts);

// The plain holder of the one settings record; created zero-filled.
class TConfigRecord {
public:
    TSettings Settings;
};
