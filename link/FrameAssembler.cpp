/*
 * Feeds bytes one at a time through a small state machine. Outside a frame it waits for the start
 * byte; inside one it copies bytes until the expected length is reached, then hands the finished
 * frame to the handler and waits for the next start byte.
 */
#include "FrameAssembler.h"

#include "Packet.h"

void TFrameAssembler::Feed(const uint8_t* AChunk, int ACount, const TFrameHandler& AOnFrame,
                           const TStopCheck& AStop) {
    for (int i = 0; i < ACount; ++i) {
        if (AStop && AStop())
            return;
        const uint8_t b = AChunk[i];
        if (!ReseiveMg && b == kFrameStart) {
            ReseiveMg = true;
            ReseivePosition = 0;
            // Example: D1 05 in the same chunk gives a 7-byte frame. A chunk that ends at D1
            // assumes kMinFrameLength, and a later length byte 0x0A at position 1 raises the
            // length to 12.
            ReseiveLength = (i + 1 < ACount) ? AChunk[i + 1] + 2 : kMinFrameLength;
            ReseiveBuffer = QByteArray(ReseiveLength, '\0');
        }
        if (!ReseiveMg)
            continue;
        if (ReseivePosition == 1 && b + 2 > ReseiveLength) {
            ReseiveLength = b + 2;
            ReseiveBuffer.resize(ReseiveLength);
        }
        if (ReseivePosition < ReseiveLength)
            ReseiveBuffer[ReseivePosition++] = char(b);
        if (ReseivePosition >= ReseiveLength) {
            ReseiveMg = false;
            // The handler may feed or drop again; hand it a frame that no longer belongs to us.
            const QByteArray frame = std::move(ReseiveBuffer);
            ReseiveBuffer = QByteArray();
            if (AOnFrame)
                AOnFrame(reinterpret_cast<const uint8_t*>(frame.constData()), int(frame.size()));
        }
    }
}

void TFrameAssembler::Drop() {
    ReseiveMg = false;
    ReseiveBuffer = QByteArray();
    ReseivePosition = 0;
}
