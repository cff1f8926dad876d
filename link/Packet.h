// One frame of the serial protocol and its byte form.
//
// On the wire: D1, L, unit, code, address (LE16), L-5 data bytes, checksum.
// The checksum is the byte sum of unit, code, address and data.
#pragma once

#include <QByteArray>
#include <cstdint>

constexpr uint8_t kFrameStart = 0xD1;
constexpr int kMinFrameLength = 7; // L = 5, no data

struct TPacket {
    uint8_t FDataSize = 5; // bytes after the length byte: header, data, checksum
    uint8_t FNumberUnit = 0;
    uint8_t FCode = 0;
    uint16_t FAddrTo = 0;
    QByteArray FData; // FDataSize - 5 bytes; empty when FDataSize is 5
};

// Builds a packet whose length byte fits its data.
TPacket MakePacket(uint8_t ACode, uint16_t AAddr, const QByteArray& AData = {}, uint8_t AUnit = 0);

// The frame bytes of a packet: L + 2 bytes. Data beyond L - 5 bytes is cut, missing data is 0.
QByteArray PacketToData(const TPacket& APacket);

// Decodes a received frame; the checksum is not looked at. Frames shorter than the header
// give zero fields; the data field never reads past the frame.
TPacket DataToPacket(const uint8_t* ABuffer, int ALength);
inline TPacket DataToPacket(const QByteArray& AFrame) {
    return DataToPacket(reinterpret_cast<const uint8_t*>(AFrame.constData()), int(AFrame.size()));
}

// Sum of bytes 2 .. n-2 compared with byte n-1; the sum is 0 for frames below 4 bytes.
bool CheckPacketSum(const uint8_t* ABuffer, int ALength, uint8_t* ASum = nullptr);
inline bool CheckPacketSum(const QByteArray& AFrame, uint8_t* ASum = nullptr) {
    return CheckPacketSum(reinterpret_cast<const uint8_t*>(AFrame.constData()), int(AFrame.size()), ASum);
}

// Sum of the bytes of a run modulo 256.
uint8_t ByteSum(const uint8_t* AData, int ALength);
