// Little-endian reading and writing over plain byte ranges, so that every record of the
// device and of the files is laid out explicitly rather than by the compiler's packing.
#pragma once

#include <QByteArray>
#include <QtEndian>

#include <algorithm>
#include <cstdint>
#include <span>
#include <type_traits>

// Reads values one after another; a value that the remaining bytes do not fully cover is not
// read, leaves its target unchanged and makes every later read fail too.
class TByteReader {
public:
    explicit TByteReader(std::span<const uint8_t> AData) : FData(AData) {}

    template <typename T> bool Read(T& AValue) {
        static_assert(std::is_integral_v<T>);
        if (!FOk || Remaining() < int(sizeof(T))) {
            FOk = false;
            return false;
        }
        AValue = qFromLittleEndian<T>(FData.data() + FPos);
        FPos += int(sizeof(T));
        return true;
    }

    bool ReadBytes(uint8_t* ATarget, int ACount) {
        if (!FOk || ACount < 0 || Remaining() < ACount) {
            FOk = false;
            return false;
        }
        std::copy_n(FData.data() + FPos, ACount, ATarget);
        FPos += ACount;
        return true;
    }

    bool Skip(int ACount) {
        if (!FOk || ACount < 0 || Remaining() < ACount) {
            FOk = false;
            return false;
        }
        FPos += ACount;
        return true;
    }

    int Position() const { return FPos; }
    int Remaining() const { return int(FData.size()) - FPos; }
    bool Ok() const { return FOk; }

private:
    std::span<const uint8_t> FData;
    int FPos = 0;
    bool FOk = true;
};

// Appends values to a growing byte array.
class TByteWriter {
public:
    template <typename T> void Write(T AValue) {
        static_assert(std::is_integral_v<T>);
        uint8_t Bytes[sizeof(T)];
        qToLittleEndian<T>(AValue, Bytes);
        FData.append(reinterpret_cast<const char*>(Bytes), qsizetype(sizeof(T)));
    }

    void WriteBytes(const uint8_t* AData, int ACount) {
        FData.append(reinterpret_cast<const char*>(AData), ACount);
    }
    void WriteBytes(const QByteArray& AData) { FData.append(AData); }

    // A block: its signed 32-bit length, then its bytes.
    void WriteBlock(const QByteArray& AContents) {
        Write<int32_t>(int32_t(AContents.size()));
        FData.append(AContents);
    }

    const QByteArray& Data() const { return FData; }

private:
    QByteArray FData;
};

inline std::span<const uint8_t> AsBytes(const QByteArray& AData) {
    return {reinterpret_cast<const uint8_t*>(AData.constData()), size_t(AData.size())};
}
