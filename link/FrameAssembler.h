// Cuts frames out of a received byte stream, chunk by chunk.
//
// A frame starts at 0xD1 outside a frame. Its expected length is the byte after the start
// byte plus 2 when that byte is in the same chunk, 7 otherwise; when the length byte
// arrives it can only make the expected length grow. A 0xD1 inside a frame is content:
// only the owner's receive time-out (Drop) resynchronises.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <functional>

class TFrameAssembler {
public:
    using TFrameHandler = std::function<void(const uint8_t* AFrame, int ALength)>;
    using TStopCheck = std::function<bool()>;

    // Feeds one chunk. AOnFrame runs for each completed frame, in order, in the middle of
    // the chunk (the rest of the chunk is handled after it returns). AStop, when given, is
    // asked before every byte; once it says true the rest of the chunk is dropped.
    void Feed(const uint8_t* AChunk, int ACount, const TFrameHandler& AOnFrame, const TStopCheck& AStop = {});
    void Feed(const QByteArray& AChunk, const TFrameHandler& AOnFrame, const TStopCheck& AStop = {}) {
        Feed(reinterpret_cast<const uint8_t*>(AChunk.constData()), int(AChunk.size()), AOnFrame, AStop);
    }

    // Drops the frame being assembled (receive time-out).
    void Drop();

    bool Assembling() const { return ReseiveMg; }
    int Position() const { return ReseivePosition; }
    int ExpectedLength() const { return ReseiveLength; }

private:
    QByteArray ReseiveBuffer;
    int ReseivePosition = 0;
    int ReseiveLength = 0;
    bool ReseiveMg = false;
};
