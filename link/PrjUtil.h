// Bit helpers: bit n (0..7) of a byte.
#pragma once

#include <cstdint>

constexpr bool TestBit(uint8_t AValue, int ABit) {
    return (AValue >> ABit) & 1u;
}
constexpr uint8_t SetBit(uint8_t AValue, int ABit) {
    return uint8_t(AValue | (1u << ABit));
}
constexpr uint8_t ClearBit(uint8_t AValue, int ABit) {
    return uint8_t(AValue & ~(1u << ABit));
}
