// The simulated Tarvel device: bytes in, bytes out, a clock. No I/O of its own, so that it
// runs inside a test as well as behind a pseudo-terminal.
//
// Loader entry: the first code-1 request reaches the running program, which reboots into its
// loader without answering; the reboot takes RebootMs (150 ms by default) during which the
// device hears nothing; from then on every code-1 request is answered. A test that wants the
// loader at once sets RebootMs to 0. A program the loader took starts after the fault's
// ProgramStartMs (at once by default), deaf until then.
//
// Journal area (device addresses 512..2047, 1536 bytes): 8-byte records from the start, each
// code, year mod 100, month, day, hour, minute, second, 0xFF; unused records are all 0xFF.
#pragma once

#include "ScopeCapture.h"
#include "SimEngine.h"
#include "SimFaults.h"

#include "Packet.h"
#include "Scramble.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

class TFaultPlan;

// Starting: the loader has taken a new program, which has not begun to listen yet.
enum class TDeviceMode { Program, Rebooting, Loader, Starting };

// One request the device took in and its reply (empty when it did not answer).
struct TExchange {
    QByteArray Request;
    QByteArray Reply;
};

class TDeviceModel {
public:
    static constexpr int kLabelCount = 5;
    static constexpr int kLabelSize = 25;
    static constexpr int kProgramNameSize = 24;
    static constexpr int kJournalSize = 1536;
    static constexpr int kJournalBase = 512; // device address of the journal's first byte
    static constexpr int kJournalRecordSize = 8;
    static constexpr int kProgramMemorySize = 65536;

    TDeviceModel(); // factory state
    void ResetToFactory();

    // Takes bytes as they arrive at ANowMs and returns the replies, in order.
    std::vector<QByteArray> Feed(const QByteArray& ABytes, qint64 ANowMs);
    // As Feed, with every complete request that had a good checksum beside its reply.
    std::vector<TExchange> Process(const QByteArray& ABytes, qint64 ANowMs);

    // Configuration image, plain (as the tool builds it before scrambling).
    QByteArray Image() const { return FAreas[0].Plain; }
    void SetImage(const QByteArray& AImage);
    // The second image area served by 0x31..0x34.
    QByteArray CfgImage() const { return FAreas[1].Plain; }
    void SetCfgImage(const QByteArray& AImage);
    // Password characters (at most 8, Windows-1251), from the image's settings.
    QByteArray Password() const;
    void SetPassword(const QByteArray& APassword);
    // Sets SetChart and puts the factory characteristic of that kind in place.
    void SetKind(uint8_t ASetChart);

    // The 128 bytes of a labels reply: five 25-byte labels, then 3 bytes 0xFF.
    QByteArray LabelsData() const;
    void SetLabel(int AIndex, const QString& AText);
    // The 24 bytes of a program-name reply.
    QByteArray ProgramNameData() const;
    void SetProgramName(const QString& AName);

    QByteArray Journal() const { return FJournal; }
    void SetJournal(const QByteArray& AJournal);
    // Appends a record in the first free slot; false when the journal is full.
    bool AddJournalRecord(uint8_t ACode, const QDateTime& ATime);
    static QByteArray JournalRecord(uint8_t ACode, const QDateTime& ATime);

    // The 7 bytes of the last date-time request (empty before any), and the device's clock.
    QByteArray ClockBytes() const { return FClockBytes; }
    QDateTime DeviceTime(qint64 ANowMs) const;

    TDeviceMode Mode(qint64 ANowMs) const;
    void SetRebootMs(int AMs) { FRebootMs = qMax(0, AMs); }
    // Bytes received by the loader since it was entered, up to the end of the highest block.
    QByteArray ProgramMemory() const { return FProgram.left(FProgramEnd); }
    // The last program the loader accepted (empty before any).
    QByteArray AcceptedProgram() const { return FAcceptedProgram; }

    // Codes of the good requests taken in, oldest first (the last 256).
    std::vector<uint8_t> RequestCodes() const { return FRequestCodes; }
    void ClearRequestCodes() { FRequestCodes.clear(); }

    // A fault plan asked, for every good frame, whether the device takes it (null: it takes
    // every one). The plan stays the caller's.
    void SetFaultPlan(TFaultPlan* APlan) { FPlan = APlan; }
    // Power lost and back: a write in progress, a request half received and what the loader
    // took of a new program are gone; what is stored (images, journal, clock, the program
    // that runs) stays.
    void PowerCycle();

    const TSimFaults& Faults() const { return FFaults; }
    TSimFaults& Faults() { return FFaults; }
    void SetFaults(const TSimFaults& AFaults);

    // The engine the device sees; a held state replaces the clock-driven one.
    TEngineState Engine(qint64 ANowMs) const;
    void HoldEngine(const TEngineState& AState) { FHeldEngine = AState; }
    void ReleaseEngine() { FHeldEngine.reset(); }
    QByteArray CurrentParams(qint64 ANowMs) const;
    // The plain bytes of the last oscilloscope capture (empty before any).
    QByteArray ScopeCapture() const { return FScopePlain; }

    const TScrambleKey& Key() const { return FKey; }
    void SetKey(const TScrambleKey& AKey) { FKey = AKey; }

private:
    struct TImageArea {
        QByteArray Plain;
        QByteArray Pending; // blocks of a write in progress, scrambled as received
    };

    void HandleFrame(const QByteArray& AFrame, qint64 ANowMs, std::vector<TExchange>* AOut);
    QByteArray ApplyReplyFaults(uint8_t ACode, QByteArray AReply);
    void RememberCode(uint8_t ACode);
    void UpdateMode(qint64 ANowMs);

    QByteArray AnswerProgram(const TPacket& APacket, qint64 ANowMs);
    QByteArray AnswerLoader(const TPacket& APacket, qint64 ANowMs);
    QByteArray AnswerChecked(const TPacket& APacket, qint64 ANowMs);
    bool PasswordAccepted(const TPacket& APacket) const;

    QByteArray ImageBlock(const TPacket& APacket) const;
    QByteArray ScopeBlock(const TPacket& APacket, qint64 ANowMs);
    QByteArray JournalBlock(const TPacket& APacket) const;
    QByteArray WriteStart(const TPacket& APacket);
    QByteArray WriteBlock(const TPacket& APacket);
    QByteArray WriteCheckSum(const TPacket& APacket);
    QByteArray SetClock(const TPacket& APacket, qint64 ANowMs);
    QByteArray EnterLoader(qint64 ANowMs);

    QByteArray LoaderBlock(const TPacket& APacket);
    QByteArray LoaderCheckSum(const TPacket& APacket, qint64 ANowMs);
    QByteArray ClearJournal(const TPacket& APacket);
    void ResetProgramMemory();
    void RunNewProgram(int ASize, uint16_t ASum, qint64 ANowMs);

    TSimFaults FFaults;
    TFaultPlan* FPlan = nullptr;
    TScrambleKey FKey;
    TImageArea FAreas[2];
    QByteArray FLabels;      // 125 bytes
    QByteArray FProgramName; // 24 bytes
    QByteArray FJournal;
    QByteArray FClockBytes;
    qint64 FClockSetMs = 0;
    QByteArray FScopePlain;
    QByteArray FScopeScrambled;
    std::optional<TEngineState> FHeldEngine;

    TDeviceMode FMode = TDeviceMode::Program;
    qint64 FRebootUntilMs = 0; // also the end of a new program's start
    bool FLoseNextParams = false;
    int FRebootMs = 150;
    QByteArray FProgram;
    int FProgramEnd = 0;
    QByteArray FAcceptedProgram;

    QByteArray FFrame; // request being cut from the stream
    qint64 FLastByteMs = 0;
    std::vector<uint8_t> FRequestCodes;
};
