// The device's transform of the configuration image and of oscilloscope data: within each
// 128-byte block a byte-position permutation P, a bit-position permutation Q and an
// additive constant K.
#pragma once

#include <array>
#include <cstdint>

class QSettings;

struct TScrambleKey {
    std::array<int, 128> P{};
    std::array<int, 8> Q{};
    uint8_t K = 0;

    static TScrambleKey Default();
    // True when P and Q are permutations, so that the two directions are inverse.
    bool IsValid() const;
};

// The key in use: the built-in key unless one was loaded from the preferences.
const TScrambleKey& ActiveScrambleKey();
void SetActiveScrambleKey(const TScrambleKey& AKey);

// Reads the [DeviceKey] section (P = 128 comma-separated numbers, Q = 8, K = one number;
// missing values keep the built-in ones). Returns false and keeps the current key when the
// section holds something that is not a valid key.
bool LoadScrambleKey(QSettings& ASettings, TScrambleKey* AKey);

// In place over ALength bytes (a multiple of 128; a trailing partial block is left as is).
void ScrambleBuffer(uint8_t* ABuffer, int ALength, const TScrambleKey& AKey = ActiveScrambleKey());
void DescrambleBuffer(uint8_t* ABuffer, int ALength, const TScrambleKey& AKey = ActiveScrambleKey());
