// The exchange buffer shared by every device operation: 64 KiB, 0xFF from the start.
// BufferLength is the index of the last byte of the transfer being started.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

struct TExchangeBuffer {
    static constexpr int kSize = 65536;

    std::vector<uint8_t> FBuffer = std::vector<uint8_t>(kSize, 0xFF);
    int BufferLength = 0;

    uint8_t* Data() { return FBuffer.data(); }
    const uint8_t* Data() const { return FBuffer.data(); }

    // Sets bytes 0 .. ALast (inclusive) to 0xFF and BufferLength to ALast.
    void Prepare(int ALast) {
        BufferLength = ALast;
        std::fill_n(FBuffer.begin(), std::clamp(ALast + 1, 0, kSize), uint8_t(0xFF));
    }

    // Copies a reply into the buffer, never past its end.
    void Store(int AOffset, const uint8_t* AData, int ALength) {
        if (AOffset < 0 || AOffset >= kSize || ALength <= 0)
            return;
        std::copy_n(AData, std::min(ALength, kSize - AOffset), FBuffer.begin() + AOffset);
    }
};
