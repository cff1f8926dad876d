/*
 * Holds the active key in one function-local static, which starts as Default and is replaced
 * through SetActiveScrambleKey. LoadScrambleKey fills a caller's key from the settings.
 * ScrambleBuffer subtracts K, moves bit i to Q[i] and moves the byte in slot s to P[s].
 * DescrambleBuffer reads the same positions back and adds K, so each undoes the other when IsValid
 * holds.
 */
#include "Scramble.h"

#include "PrjUtil.h"

#include <QSettings>
#include <QStringList>

#include <cstring>

TScrambleKey TScrambleKey::Default() {
    TScrambleKey key;
    // Since 37 is odd, (37 * i + 11) % 128 hits each value from 0 to 127 exactly once, so P is a
    // permutation.
    for (int i = 0; i < 128; ++i)
        key.P[i] = (37 * i + 11) % 128;
    key.Q = {5, 2, 7, 0, 3, 6, 1, 4};
    key.K = 0x5A;
    return key;
}

bool TScrambleKey::IsValid() const {
    std::array<bool, 128> seenP{};
    for (int p : P) {
        if (p < 0 || p > 127 || seenP[p])
            return false;
        seenP[p] = true;
    }
    std::array<bool, 8> seenQ{};
    for (int q : Q) {
        if (q < 0 || q > 7 || seenQ[q])
            return false;
        seenQ[q] = true;
    }
    return true;
}

namespace {
TScrambleKey& KeyInUse() {
    static TScrambleKey key = TScrambleKey::Default();
    return key;
}

// Base 0 reads numbers in C notation, so 0x1F and 31 give the same value. Empty items are skipped,
// and the count must equal N exactly.
template <size_t N> bool ParseList(const QString& AText, std::array<int, N>* AOut) {
    const QStringList parts = AText.split(',', Qt::SkipEmptyParts);
    if (parts.size() != int(N))
        return false;
    for (size_t i = 0; i < N; ++i) {
        bool ok = false;
        (*AOut)[i] = parts[int(i)].trimmed().toInt(&ok, 0);
        if (!ok)
            return false;
    }
    return true;
}

constexpr int kBlock = 128;
} // namespace

const TScrambleKey& ActiveScrambleKey() {
    return KeyInUse();
}
void SetActiveScrambleKey(const TScrambleKey& AKey) {
    KeyInUse() = AKey;
}

bool LoadScrambleKey(QSettings& ASettings, TScrambleKey* AKey) {
    // Works on a copy, so *AKey keeps its old values unless every value present parses and the
    // result is valid.
    TScrambleKey key = *AKey;
    ASettings.beginGroup(QStringLiteral("DeviceKey"));
    const QVariant p = ASettings.value(QStringLiteral("P"));
    const QVariant q = ASettings.value(QStringLiteral("Q"));
    const QVariant k = ASettings.value(QStringLiteral("K"));
    ASettings.endGroup();
    // QSettings hands a comma list back as a string list.
    auto joined = [](const QVariant& v) {
        return v.typeId() == QMetaType::QStringList ? v.toStringList().join(',') : v.toString();
    };
    bool ok = true;
    if (p.isValid())
        ok = ok && ParseList(joined(p), &key.P);
    if (q.isValid())
        ok = ok && ParseList(joined(q), &key.Q);
    if (k.isValid()) {
        bool kOk = false;
        const int kValue = k.toString().trimmed().toInt(&kOk, 0);
        ok = ok && kOk && kValue >= 0 && kValue <= 255;
        key.K = uint8_t(kValue);
    }
    if (!ok || !key.IsValid())
        return false;
    *AKey = key;
    return true;
}

void ScrambleBuffer(uint8_t* ABuffer, int ALength, const TScrambleKey& AKey) {
    uint8_t copy[kBlock];
    // A block is treated only when all 128 bytes lie within ALength: for 300 bytes, two blocks are
    // treated and the last 44 bytes are left.
    for (int base = 0; base + kBlock <= ALength; base += kBlock) {
        // The block is copied first because the loop writes to permuted positions it has not yet
        // read.
        std::memcpy(copy, ABuffer + base, kBlock);
        for (int slot = 0; slot < kBlock; ++slot) {
            const uint8_t v = uint8_t(copy[slot] - AKey.K);
            uint8_t w = 0;
            for (int i = 0; i < 8; ++i)
                if (TestBit(v, i))
                    w = SetBit(w, AKey.Q[i]);
            ABuffer[base + AKey.P[slot]] = w;
        }
    }
}

void DescrambleBuffer(uint8_t* ABuffer, int ALength, const TScrambleKey& AKey) {
    uint8_t copy[kBlock];
    for (int base = 0; base + kBlock <= ALength; base += kBlock) {
        std::memcpy(copy, ABuffer + base, kBlock);
        for (int slot = 0; slot < kBlock; ++slot) {
            const uint8_t w = copy[AKey.P[slot]];
            uint8_t v = 0;
            for (int i = 0; i < 8; ++i)
                if (TestBit(w, AKey.Q[i]))
                    v = SetBit(v, i);
            ABuffer[base + slot] = uint8_t(v + AKey.K);
        }
    }
}
