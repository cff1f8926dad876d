/*
 * Converts protocol frames between TPacket and bytes. MakePacket sets the length byte to fit the
 * data. PacketToData lays out the header, the data and a checksum. DataToPacket reads the fields
 * back. CheckPacketSum recomputes the ByteSum over a received frame.
 */
#include "Packet.h"

#include <algorithm>

uint8_t ByteSum(const uint8_t* AData, int ALength) {
    unsigned sum = 0;
    for (int i = 0; i < ALength; ++i)
        sum += AData[i];
    // Casting to a byte keeps the sum modulo 256: 200 + 100 gives 44.
    return uint8_t(sum);
}

TPacket MakePacket(uint8_t ACode, uint16_t AAddr, const QByteArray& AData, uint8_t AUnit) {
    TPacket packet;
    // The 5 counts unit, code, two address bytes and the checksum, so 3 data bytes give L = 8.
    packet.FDataSize = uint8_t(5 + AData.size());
    packet.FNumberUnit = AUnit;
    packet.FCode = ACode;
    packet.FAddrTo = AAddr;
    packet.FData = AData;
    return packet;
}

QByteArray PacketToData(const TPacket& APacket) {
    const int L = APacket.FDataSize;
    QByteArray frame(L + 2, '\0');
    auto* p = reinterpret_cast<uint8_t*>(frame.data());
    p[0] = kFrameStart;
    p[1] = uint8_t(L);
    const uint8_t header[4] = {APacket.FNumberUnit, APacket.FCode, uint8_t(APacket.FAddrTo & 0xFF),
                               uint8_t(APacket.FAddrTo >> 8)};
    // Bytes 2 .. L hold header and data; byte L + 1 the checksum.
    for (int i = 2; i <= L; ++i) {
        // Bytes 2 to 5 take the header and bytes from 6 on take the data. For L = 5 the loop
        // writes only the header.
        const int dataIndex = i - 6;
        if (i < 6)
            p[i] = header[i - 2];
        else if (dataIndex < APacket.FData.size())
            p[i] = uint8_t(APacket.FData[dataIndex]);
    }
    // The sum covers bytes 2 to L, which are header and data; for L = 5 that is bytes 2 to 5,
    // stored in byte 6.
    p[L + 1] = L >= 2 ? ByteSum(p + 2, L - 1) : 0;
    return frame;
}

TPacket DataToPacket(const uint8_t* ABuffer, int ALength) {
    TPacket packet;
    packet.FDataSize = ALength > 1 ? ABuffer[1] : 0;
    packet.FNumberUnit = ALength > 2 ? ABuffer[2] : 0;
    packet.FCode = ALength > 3 ? ABuffer[3] : 0;
    packet.FAddrTo = uint16_t((ALength > 4 ? ABuffer[4] : 0) | ((ALength > 5 ? ABuffer[5] : 0) << 8));
    if (packet.FDataSize >= 6) {
        // The framer delivers L + 2 bytes, so the data field is inside the frame; stay inside
        // even for a caller that hands in less.
        const int available = ALength - 6;
        // The data holds L - 5 bytes, clipped to what lies past offset 6. For a full frame,
        // available is L - 4 because it includes the checksum, so min picks L - 5.
        const int dataLength = std::min<int>(packet.FDataSize - 5, std::max(available, 0));
        packet.FData = QByteArray(reinterpret_cast<const char*>(ABuffer + 6), dataLength);
    }
    return packet;
}

bool CheckPacketSum(const uint8_t* ABuffer, int ALength, uint8_t* ASum) {
    uint8_t sum = 0;
    if (ALength >= 4)
        sum = ByteSum(ABuffer + 2, ALength - 3);
    if (ASum)
        *ASum = sum;
    return ALength >= 1 && ABuffer[ALength - 1] == sum;
}
