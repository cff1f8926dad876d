/*
 * Converts the settings record to and from its 23-byte form and handles its password and voltage
 * fields. Writing and reading walk the fields in the same order through TByteWriter and
 * TByteReader, so a field has to take the same place in both. The password is a length byte and
 * eight character bytes, and all eight are always written and read.
 */
#include "Settings.h"

#include "ByteIo.h"

#include <algorithm>
#include <cmath>

QByteArray PasswordBytes(const TSettings& ASettings) {
    // A length byte of 12 still yields 8 bytes, and the characters past the length are left out.
    const int Length = std::min<int>(ASettings.Password.Length, TPasswordField::kMaxLength);
    return QByteArray(reinterpret_cast<const char*>(ASettings.Password.Chars.data()), Length);
}

void SetPasswordBytes(TSettings& ASettings, const QByteArray& APassword) {
    const QByteArray Cut = APassword.left(TPasswordField::kMaxLength);
    // Resetting first zeroes the characters past the new length, and the length fits its byte
    // because it is at most 8.
    ASettings.Password = {};
    ASettings.Password.Length = uint8_t(Cut.size());
    std::copy(Cut.begin(), Cut.end(), ASettings.Password.Chars.begin());
}

TPasswordField PaddedPassword(const TSettings& ASettings) {
    TPasswordField Padded;
    Padded.Length = TPasswordField::kMaxLength;
    // The spaces fill what the copy leaves: "abc" becomes "abc" and five spaces.
    Padded.Chars.fill(' ');
    const QByteArray Text = PasswordBytes(ASettings);
    std::copy(Text.begin(), Text.end(), Padded.Chars.begin());
    return Padded;
}

std::array<uint8_t, TSettings::kSize> SettingsToBytes(const TSettings& ASettings) {
    TByteWriter Writer;
    Writer.Write(ASettings.SetupPedal0);
    Writer.Write(ASettings.SetupPedal100);
    Writer.Write(ASettings.BlueGroup);
    Writer.Write(ASettings.GrayGroup);
    Writer.Write(ASettings.AdvOut);
    Writer.Write(ASettings.Signal);
    Writer.Write(ASettings.ZubCount);
    Writer.Write(ASettings.Any1);
    Writer.Write(ASettings.Any2);
    Writer.Write(ASettings.Password.Length);
    // All 8 character bytes go out whatever Length says, which makes 2+2+7×1+2+1+8+1+1 = 23 bytes.
    Writer.WriteBytes(ASettings.Password.Chars.data(), TPasswordField::kMaxLength);
    Writer.Write(ASettings.SetChart);
    Writer.Write(ASettings.AxisType);

    std::array<uint8_t, TSettings::kSize> Bytes{};
    std::copy_n(Writer.Data().constData(), TSettings::kSize, Bytes.begin());
    return Bytes;
}

namespace {

// The password is one field of 9 bytes: it is taken whole or not at all.
bool ReadPassword(TByteReader& AReader, TPasswordField& APassword) {
    uint8_t Raw[1 + TPasswordField::kMaxLength];
    if (!AReader.ReadBytes(Raw, int(sizeof Raw)))
        return false;
    // A length byte above 8 is stored as 8, while all 8 character bytes are kept as read.
    APassword.Length = std::min<uint8_t>(Raw[0], TPasswordField::kMaxLength);
    std::copy_n(Raw + 1, TPasswordField::kMaxLength, APassword.Chars.begin());
    return true;
}

} // namespace

bool ReadSettingsFields(std::span<const uint8_t> AData, TSettings& ASettings) {
    TByteReader Reader(AData);
    // The && stops at the first field the data does not cover, and the fields before it stay
    // replaced.
    return Reader.Read(ASettings.SetupPedal0) && Reader.Read(ASettings.SetupPedal100) &&
           Reader.Read(ASettings.BlueGroup) && Reader.Read(ASettings.GrayGroup) &&
           Reader.Read(ASettings.AdvOut) && Reader.Read(ASettings.Signal) &&
           Reader.Read(ASettings.ZubCount) && Reader.Read(ASettings.Any1) && Reader.Read(ASettings.Any2) &&
           ReadPassword(Reader, ASettings.Password) && Reader.Read(ASettings.SetChart) &&
           Reader.Read(ASettings.AxisType);
}

TSettings SettingsFromBytes(std::span<const uint8_t, TSettings::kSize> AData) {
    TSettings Settings;
    // The fixed 23-byte span covers every field, so the result is not checked.
    ReadSettingsFields(AData, Settings);
    return Settings;
}

double WordToVolts(uint16_t AWord) {
    return AWord / kVoltScale;
}

uint16_t VoltsToWord(double AVolts) {
    if (std::isnan(AVolts))
        return 0;
    // nearbyint rounds in the current rounding mode (half-to-even by default: 12.5 to 12, 13.5 to
    // 14), and the clamp turns negative volts into 0 and huge ones into 65535.
    return uint16_t(std::clamp(std::nearbyint(AVolts * kVoltScale), 0.0, 65535.0));
}
