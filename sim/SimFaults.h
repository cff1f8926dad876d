// Misbehaviour that the simulated device can be told to show, so that the tool's handling of
// a bad line or a bad device can be tried without one.
//
// The device model applies the faults that change what the device answers (drop, bad sum,
// 0xD1 in data, silence, refused password, loader only, refused checksum, a slow program start,
// a lost first parameter reply, a journal clear on any code 3); the pty host applies
// those that change how the answer travels (late replies, garbage, split writes, unplug).
#pragma once

#include <QString>
#include <cstdint>

// A fault aimed at the replies to one request code, either once or for every reply.
struct TCodeFault {
    int Code = -1; // -1: off
    bool Once = false;
    bool Spent = false;

    bool IsSet() const { return Code >= 0 && !(Once && Spent); }
    // True when the fault hits this reply; a once-fault is used up by it.
    bool Hit(uint8_t ACode);
};

struct TSimFaults {
    TCodeFault Drop;   // the reply is not sent
    TCodeFault BadSum; // the reply goes out with a wrong checksum
    // The reply starts LateMs after its request instead of at once: longer than the tool's
    // reply time-out, so that it meets the tool's repeat of that request, or the next one.
    TCodeFault Late;
    int LateMs = 6000; // above the loader's 5 s and the exchanges' 3 s

    int GarbageBytes = 0; // bytes without 0xD1 in front of every reply
    int SplitParts = 0;   // above 1: each reply is written in that many parts ...
    int SplitGapMs = 40;  // ... with this pause between them

    bool D1InData = false;       // labels, program name and the parameter record carry 0xD1 bytes
    bool Silent = false;         // no answer at all
    bool RefusePassword = false; // every password-checked request gets the 0x30 refusal
    bool LoaderOnly = false;     // the device sits in its loader until a program is written
    bool RefuseCheckSum = false; // the loader takes every block but accepts no checksum

    // A device is slower and less forgiving after a program replacement than a kind simulator:
    // the new program needs this long after the loader confirmed its checksum before it hears
    // anything (0: at once) ...
    int ProgramStartMs = 0;
    // ... the first current-parameters reply of each newly started program is lost ...
    bool LoseFirstParams = false;
    // ... and the program takes every code 3 as "clear journal", the loader's checksum frame
    // (length byte 7) included, and acknowledges it.
    bool ClearOnAnyCode3 = false;

    // One-shot: the line goes dead (pty master closed) after this many complete replies or
    // after this many reply bytes, counted from the moment the fault was set. 0: off.
    int UnplugAfterReplies = 0;
    int UnplugAfterBytes = 0;
};

// "CODE" or "CODE:once"; CODE decimal or 0x-hex, 0..255. False on anything else.
bool ParseCodeFault(const QString& AText, TCodeFault* AFault);
