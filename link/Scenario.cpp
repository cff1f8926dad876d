/*
 * Runs each device operation as a chain of request and reply steps over the framer. Start opens
 * the port and sends the first request. During an exchange, each frame with a good checksum goes
 * by FMyAction to a reply handler, which stores data in the exchange buffer and then either sends
 * the next request or finishes. Block walks advance FCurrentSend by 128 bytes per request and
 * accept only the reply whose address matches BlockInFlight, while FScenary tracks the start,
 * transfer, checksum and chained steps. The response timer repeats a silent step once and ends the
 * exchange on the second silence.
 */
#include "Scenario.h"

#include "Dictionary.h"
#include "RSPackNew.h"
#include "SerialPort.h"

#include <cmath>
#include <utility>

namespace {
// Request and reply codes.
constexpr uint8_t cdCurrentParams = 0x20;
constexpr uint8_t cdRead = 0x23;
constexpr uint8_t cdReadCfg = 0x33;
constexpr uint8_t cdLabels = 0x18;
constexpr uint8_t cdProgName = 0x17;
constexpr uint8_t cdDateTime = 0x12;
constexpr uint8_t cdScopeSlow = 0x10;
constexpr uint8_t cdScopeQuick = 0x11;
constexpr uint8_t cdScopeVeryQuick = 0x13;
constexpr uint8_t cdJournalBlock = 0x04;
constexpr uint8_t cdClearJournal = 0x03;
// A reply with this code ends the exchange with frBadPassword, whatever step it answers.
constexpr uint8_t cdBadPassword = 0x30;

// Size of a current-parameter record; a reply of any other length is logged and ignored, not
// stored.
constexpr int kCurrentParamsLength = 14;

// Any action other than slow or quick maps to the very-quick code, and the callers here pass only
// the three scope actions.
uint8_t ScopeCode(TMyAction AAction) {
    switch (AAction) {
    case aXReadSlow:
        return cdScopeSlow;
    case aXReadQuick:
        return cdScopeQuick;
    default:
        return cdScopeVeryQuick;
    }
}
} // namespace

// The framer is owned here and takes over the port's received-characters handler; its hooks lead
// back to PacketSent and PacketReceived.
TScenario::TScenario(TSerialPort* AComPort, TExchangeBuffer* ABuffer, QObject* AParent)
    : QObject(AParent), FRSPack(std::make_unique<TRSPack>(AComPort)), FComPort(AComPort), FBuffer(ABuffer) {
    TimerSendTimeout.setInterval(kInitialTimeoutMs);
    TimerSendTimeout.setTimerType(Qt::PreciseTimer);
    connect(&TimerSendTimeout, &QTimer::timeout, this, &TScenario::ResponseTimeout);
    // A single-shot grace period for a held current-parameter reply; when it runs out and the
    // exchange is still on that action, the held record is taken as the answer.
    FHeldWait.setSingleShot(true);
    FHeldWait.setInterval(kHeldReplyGraceMs);
    connect(&FHeldWait, &QTimer::timeout, this, [this] {
        if (FTransmission && FMyAction == aReadCurrentParam && !FHeldParams.isEmpty())
            AcceptCurrentParams(std::exchange(FHeldParams, QByteArray()));
    });
    FRSPack->SetOnReceiveData([this](const uint8_t* f, uint32_t n) { PacketReceived(f, n); });
    FRSPack->SetOnSendData([this](const uint8_t* f, uint32_t n) { PacketSent(f, n); });
    // Queued: the port reports the loss from inside its own read or write, and a write that
    // fails that way inside Start is already reported by Start itself.
    connect(AComPort, &TSerialPort::Lost, this, &TScenario::PortLost, Qt::QueuedConnection);
}

// Closing the port here reports no finish, even when an exchange was running.
TScenario::~TScenario() {
    TimerSendTimeout.stop();
    FComPort->Close();
}

// For 2 seconds, the reply wait becomes 2000 ms (the port's extra wait is added at each send) and
// the port's open time-out becomes 4000 ms.
void TScenario::SetTimeout(int ASeconds) {
    FTimeout = ASeconds;
    FReplyWaitMs = ASeconds * 1000;
    TimerSendTimeout.setInterval(FReplyWaitMs);
    // A network connection gets as long as a request and its repeat before it says why it
    // could not be made: a slow link still opens, a dead one is told within the exchange.
    FComPort->SetOpenTimeoutMs(2 * FReplyWaitMs);
}

// ---- start and stop -------------------------------------------------------------------

void TScenario::Start(TMyAction AAction) {
    // The action is recorded before opening, so a port that fails to open still reports the
    // requested action.
    FMyAction = AAction;
    bool started = FComPort->Open();
    if (started) {
        // Every exchange starts at block 0, in the start step, with no current-parameter requests
        // or replies counted.
        FCurrentSend = 0;
        FScenary = scnStart;
        FTransmission = true;
        FParamsSent = 0;
        FParamsReplies = 0;
        FHeldParams.clear();
        started = SendFirstRequest();
    }
    // Either the port did not open or the first write failed; Stop closes the port and clears both
    // timers before the error is reported.
    if (!started) {
        Stop();
        DoStatusMessage(Dict(dtErrorPort));
        Q_EMIT OnFinish(FMyAction, frError);
    }
}

void TScenario::Stop() {
    FComPort->Close();
    FTransmission = false;
    TimerSendTimeout.stop();
    FHeldWait.stop();
    FHeldParams.clear();
    DoProgress(0, 0);
}

void TScenario::Abort(const QString& AText) {
    if (!FTransmission)
        return;
    Stop();
    // Start does not reset the repeat count, so it is cleared here to keep the next exchange from
    // inheriting a repeat already spent.
    FRepeatSendData = 0;
    FCurrentSend = 0;
    DoStatusMessage(AText);
    Q_EMIT OnFinish(FMyAction, frError);
}

void TScenario::PortLost() {
    // A port open again by now is a new line; its exchange is not the one that was cut.
    if (FComPort->IsOpen())
        return;
    Abort(FComPort->LostText());
}

// Picks the codes for the action and sends its first request. Returns false when the write fails
// or the action has no first request. StartAddress is reset, so write blocks count from address 0.
bool TScenario::SendFirstRequest() {
    StartAddress = 0;
    switch (FMyAction) {
    case aWrite:
    case aWriteCfg: {
        const bool cfg = FMyAction == aWriteCfg;
        // A write uses three codes, one each for start, block and checksum, and ConfirmsWriteStep
        // matches each reply against the code of the current step.
        StartByte = cfg ? 0x31 : 0x21;
        TransferByte = cfg ? 0x32 : 0x22;
        CSByte = cfg ? 0x34 : 0x24;
        return SendWriteStart();
    }
    case aRead:
    case aReadCfg:
        StartByte = FMyAction == aReadCfg ? cdReadCfg : cdRead;
        return RequestReadBlock();
    case aReadCurrentParam:
        StartByte = cdCurrentParams;
        return RequestCurrentParams();
    case aSetDateTime:
        StartByte = cdDateTime;
        return SendDateTime();
    case aGetLabels:
        StartByte = cdLabels;
        return RequestLabels();
    case aXReadSlow:
    case aXReadQuick:
    case aXReadVeryQuick:
        StartByte = ScopeCode(FMyAction);
        return RequestScopeBlock(StartByte);
    case aReadError:
        // Neither value is used by the journal request; a later write start carries AddrTo.
        StartByte = cdRead;
        FAddrTo = kJournalBase;
        return RequestErrorBlock();
    case aClearError:
        StartByte = cdClearJournal;
        return SendClearError();
    case aProgName:
        StartByte = cdProgName;
        return RequestProgName();
    default:
        // Reached only through a chained read or never started: nothing to send.
        return false;
    }
}

// ---- requests ---------------------------------------------------------------------------

bool TScenario::Send(uint8_t ACode, uint16_t AAddr, const QByteArray& AData) {
    // The timer starts only when idle. AcceptBlockReply, FinishOk and ResponseTimeout stop it
    // before the next request, so each step gets a full wait from its send.
    if (!TimerSendTimeout.isActive())
        TimerSendTimeout.start(FReplyWaitMs + FComPort->ExtraWaitMs());
    return FRSPack->SendPacket(MakePacket(ACode, AAddr, AData));
}

// Counts one more block and returns the offset of the block being requested. With a threshold of
// 256, the first call makes FCurrentSend 128, returns 0 and leaves DataFull false; the second
// makes it 256, returns 128 and sets DataFull.
int TScenario::AdvanceBlock(int AThreshold) {
    FCurrentSend += kBlockSize;
    DataFull = FCurrentSend >= AThreshold;
    DoProgress(AThreshold, FCurrentSend);
    return BlockInFlight();
}

// For the password abc, the field is abc followed by five spaces.
QByteArray TScenario::FillPassword() const {
    QByteArray field(8, ' ');
    for (int i = 0; i < 8 && i < FPassword.size(); ++i)
        field[i] = FPassword[i];
    return field;
}

bool TScenario::SendWriteStart() {
    DataFull = true;
    DoStatusMessage(Dict(dtWriteConfig));
    return Send(StartByte, FAddrTo);
}

// The address sent is StartAddress plus the block offset, and ConfirmsWriteStep expects that
// address back in the reply.
bool TScenario::SendWriteBlock() {
    const int offset = AdvanceBlock(FBuffer->BufferLength);
    const QByteArray block(reinterpret_cast<const char*>(FBuffer->Data() + offset), kBlockSize);
    return Send(TransferByte, uint16_t(StartAddress + offset), block);
}

// Sums the bytes sent so far, capped at the buffer size, and sends the low 16 bits low byte first:
// a sum of 0x1234 goes out as 0x34, 0x12. A repeat in this step keeps FCurrentSend, so the same
// sum is sent again.
bool TScenario::SendWriteCheckSum() {
    unsigned sum = 0;
    for (int i = 0; i < FCurrentSend && i < TExchangeBuffer::kSize; ++i)
        sum += FBuffer->FBuffer[i];
    QByteArray data(2, '\0');
    data[0] = char(sum & 0xFF);
    data[1] = char((sum >> 8) & 0xFF);
    return Send(CSByte, 0, data);
}

// The reply must echo this offset as its address before ReadBlockReply stores it.
bool TScenario::RequestReadBlock() {
    const int offset = AdvanceBlock(FBuffer->BufferLength);
    DoStatusMessage(Dict(dtReadConfig));
    return Send(StartByte, uint16_t(StartAddress + offset), FillPassword());
}

// This is a single-step request, so progress shows 50 percent (1 of 2). FParamsSent counts every
// send, repeats included, so CurrentParamsReply can tell which reply answers the last request.
bool TScenario::RequestCurrentParams() {
    DataFull = true;
    DoProgress(2, 1);
    ++FParamsSent;
    return Send(cdCurrentParams, 0, FillPassword());
}

QByteArray TScenario::DateTimeBytes(const QDateTime& ALocal) {
    const QDate date = ALocal.date();
    const QTime time = ALocal.time();
    // dayOfWeek counts from Monday as 1 to Sunday as 7, so Sunday gives 7 % 7 + 1 = 1 and Monday
    // gives 2.
    const int weekday = date.dayOfWeek() % 7 + 1; // 1 = Sunday
    const char bytes[7] = {char(time.second()),
                           char(time.minute()),
                           char(time.hour()),
                           char(weekday),
                           char(date.day()),
                           char(date.month()),
                           char((date.year() % 1000) & 0xFF)};
    return QByteArray(bytes, 7);
}

bool TScenario::SendDateTime() {
    DataFull = true;
    DoProgress(2, 1);
    // The clock is read at each send, so a repeat carries the time of the repeat.
    return Send(cdDateTime, 0, DateTimeBytes(FClock()));
}

bool TScenario::RequestLabels() {
    // A threshold one block past the buffer places the labels right after the image. After reading
    // a 256-byte buffer, FCurrentSend goes from 256 to 384 and the labels are stored at 256; when
    // started alone they are stored at 0.
    AdvanceBlock(FBuffer->BufferLength + kBlockSize);
    DoStatusMessage(Dict(dtReadConfig));
    return Send(cdLabels, 0, FillPassword());
}

bool TScenario::RequestProgName() {
    // In the chain above, this advances FCurrentSend to 512, so the program name is stored at 384.
    AdvanceBlock(FBuffer->BufferLength + 152);
    DoStatusMessage(Dict(dtReadConfig));
    return Send(cdProgName, 0, FillPassword());
}

bool TScenario::RequestScopeBlock(uint8_t ACode) {
    // The walk ends once a request makes FCurrentSend pass the buffer length. For a 256-byte
    // buffer, offsets 0, 128 and 256 are requested before DataFull is set.
    const int offset = AdvanceBlock(FBuffer->BufferLength + 1);
    return Send(ACode, uint16_t(offset), FillPassword());
}

bool TScenario::RequestErrorBlock() {
    // This is the same walk as the scope read, with addresses shifted by kJournalBase: the second
    // block is requested at 640 and stored at offset 128.
    const int offset = AdvanceBlock(FBuffer->BufferLength + 1);
    return Send(cdJournalBlock, uint16_t(kJournalBase + offset));
}

bool TScenario::SendClearError() {
    DataFull = true;
    DoProgress(2, 1);
    return Send(cdClearJournal, 0);
}

// ---- time-out and repeat ------------------------------------------------------------------

void TScenario::ResponseTimeout() {
    TimerSendTimeout.stop();
    // One reply came to the request and its repeat: it answers one of them, the last as likely.
    if (FMyAction == aReadCurrentParam && !FHeldParams.isEmpty())
        return AcceptCurrentParams(std::exchange(FHeldParams, QByteArray()));
    // The count rises once per silent wait. At 1 the request is repeated; at 2 the exchange ends,
    // and the message names the checksum step when that step was the silent one.
    ++FRepeatSendData;
    if (FRepeatSendData >= 2) {
        FRepeatSendData = 0;
        FCurrentSend = 0;
        FTransmission = false;
        DoProgress(0, 0);
        DoStatusMessage(Dict(FScenary == scnCkSum ? dtNoCrcAnswer : dtNoAnswer));
        Q_EMIT OnFinish(FMyAction, frError);
        return;
    }
    // The repeat must be the same request, so its reply lands where the first one's would have.
    if (FScenary != scnCkSum)
        FCurrentSend = std::max(0, FCurrentSend - kBlockSize);
    SendRepeatRequest();
}

void TScenario::SendRepeatRequest() {
    // A failed write here is left to the time-out, which is running again.
    switch (FMyAction) {
    case aWrite:
    case aWriteCfg:
        // In the write start step, the whole first request is rebuilt, codes and StartAddress
        // included.
        if (FScenary == scnStart)
            SendFirstRequest();
        else if (FScenary == scnTransmit)
            SendWriteBlock();
        else if (FScenary == scnCkSum)
            SendWriteCheckSum();
        break;
    case aRead:
    case aReadCfg:
        RequestReadBlock();
        break;
    // After a full read the action has become aReadGetLabels, so a silent labels step repeats the
    // labels request, not the read.
    case aReadGetLabels:
    case aReadCfgGetLabels:
    case aGetLabels:
        RequestLabels();
        break;
    case aProgName:
        RequestProgName();
        break;
    case aReadCurrentParam:
        RequestCurrentParams();
        break;
    case aSetDateTime:
        SendDateTime();
        break;
    case aXReadSlow:
    case aXReadQuick:
    case aXReadVeryQuick:
        RequestScopeBlock(ScopeCode(FMyAction));
        break;
    case aReadError:
        RequestErrorBlock();
        break;
    case aClearError:
        SendClearError();
        break;
    default:
        break;
    }
}

// ---- replies --------------------------------------------------------------------------------

void TScenario::PacketSent(const uint8_t* AFrame, uint32_t ALength) {
    if (FDebug)
        FLog.AddFrame(TExchangeLog::dirSent, AFrame, int(ALength));
}

// Frames outside an exchange are ignored. A frame with a bad checksum is logged in debug mode and
// dropped, which leaves the time-out to repeat the request.
void TScenario::PacketReceived(const uint8_t* AFrame, uint32_t ALength) {
    if (!FTransmission)
        return;
    if (FDebug)
        FLog.AddFrame(TExchangeLog::dirReceived, AFrame, int(ALength));
    uint8_t sum = 0;
    if (!CheckPacketSum(AFrame, int(ALength), &sum)) {
        if (FDebug)
            FLog.Add(QStringLiteral("Error CS! mast by = %1")
                         .arg(QString::number(sum, 16).toUpper(), 2, QLatin1Char('0')));
        return;
    }
    const TPacket packet = DataToPacket(AFrame, int(ALength));
    if (packet.FCode == cdBadPassword) {
        TimerSendTimeout.stop();
        FTransmission = false;
        DoStatusMessage(Dict(dtBadPassword));
        Q_EMIT OnFinish(aReadCurrentParam, frBadPassword);
        return;
    }
    // Routing follows FMyAction, which the read chain changes as it moves on to the labels and
    // then the program name.
    switch (FMyAction) {
    case aWrite:
    case aWriteCfg:
        WriteBlockReply(packet);
        break;
    case aRead:
    case aReadCfg:
        ReadBlockReply(packet);
        break;
    case aReadGetLabels:
    case aReadCfgGetLabels:
    case aGetLabels:
        LabelsReply(packet);
        break;
    case aProgName:
        ProgNameReply(packet);
        break;
    case aReadCurrentParam:
        CurrentParamsReply(packet);
        break;
    case aSetDateTime:
        DateTimeReply(packet);
        break;
    case aXReadSlow:
    case aXReadQuick:
    case aXReadVeryQuick:
        ScopeBlockReply(packet);
        break;
    case aReadError:
        ErrorBlockReply(packet);
        break;
    case aClearError:
        ClearErrorReply(packet);
        break;
    default:
        break;
    }
}

// A confirmed step clears the time-out and the repeat count, so the next request again gets one
// repeat.
void TScenario::AcceptBlockReply() {
    TimerSendTimeout.stop();
    FRepeatSendData = 0;
}

void TScenario::StoreReply(int AOffset, const TPacket& APacket) {
    FBuffer->Store(AOffset, reinterpret_cast<const uint8_t*>(APacket.FData.constData()),
                   int(APacket.FData.size()));
}

// A write step is confirmed only by the reply to the request just sent: the start by the start
// code, a block by the block code at its address, the checksum by the checksum code. A late
// reply to the start or to a block sent twice must not confirm the next block or the checksum.
bool TScenario::ConfirmsWriteStep(const TPacket& APacket) const {
    switch (FScenary) {
    case scnStart:
        return APacket.FCode == StartByte;
    case scnTransmit:
        // The block in flight is FCurrentSend - 128, so with FCurrentSend at 256 only a reply at
        // StartAddress + 128 confirms the step.
        return APacket.FCode == TransferByte && APacket.FAddrTo == StartAddress + BlockInFlight();
    case scnCkSum:
        return APacket.FCode == CSByte;
    default:
        return false;
    }
}

// Each confirmed step sends the next one: the start leads to the first block, blocks follow until
// DataFull, then the checksum is sent, and its confirmation finishes the write.
void TScenario::WriteBlockReply(const TPacket& APacket) {
    if (!ConfirmsWriteStep(APacket))
        return;
    AcceptBlockReply();
    switch (FScenary) {
    case scnStart:
        FScenary = scnTransmit;
        SendWriteBlock();
        break;
    case scnTransmit:
        if (!DataFull) {
            SendWriteBlock();
        } else {
            FScenary = scnCkSum;
            SendWriteCheckSum();
        }
        break;
    case scnCkSum:
        FScenary = scnDone;
        FinishOk(aWrite, dtWriteConfigDone);
        break;
    default:
        break;
    }
}

void TScenario::ReadBlockReply(const TPacket& APacket) {
    // Only the reply at the offset just requested is stored, so a late reply to a block that was
    // sent twice is ignored.
    if (APacket.FCode != StartByte || APacket.FAddrTo != BlockInFlight())
        return;
    StoreReply(BlockInFlight(), APacket);
    AcceptBlockReply();
    if (FScenary == scnStart) {
        FScenary = scnTransmit;
        RequestReadBlock();
    } else if (FScenary == scnTransmit) {
        if (!DataFull) {
            RequestReadBlock();
        } else {
            // The read goes on to the labels and then the program name. FMyAction is switched so
            // that replies and repeats reach those handlers, and scnAdvanced marks the steps as
            // chained.
            FMyAction = aReadGetLabels;
            FScenary = scnAdvanced;
            RequestLabels();
        }
    }
}

void TScenario::LabelsReply(const TPacket& APacket) {
    if (APacket.FCode != cdLabels)
        return;
    StoreReply(BlockInFlight(), APacket);
    AcceptBlockReply();
    // The labels always chain to the program name, also when the labels were requested on their
    // own.
    FMyAction = aProgName;
    FScenary = scnAdvanced;
    RequestProgName();
}

void TScenario::ProgNameReply(const TPacket& APacket) {
    if (APacket.FCode != cdProgName)
        return;
    StoreReply(BlockInFlight(), APacket);
    // scnAdvanced is set only by LabelsReply, so this branch means the program name came at the
    // end of a chain.
    if (FScenary == scnAdvanced) {
        FinishOk(aProgName, dtReadConfigDone);
    } else {
        // Started on its own: the exchange ends quietly.
        TimerSendTimeout.stop();
        FTransmission = false;
    }
}

void TScenario::CurrentParamsReply(const TPacket& APacket) {
    // The record is taken only when the code is right and both the declared size less 5 and the
    // data hold exactly 14 bytes.
    if (APacket.FCode != cdCurrentParams || APacket.FDataSize - 5 != kCurrentParamsLength ||
        APacket.FData.size() != kCurrentParamsLength) {
        FLog.Add(QStringLiteral("Length of data not correct"));
        return;
    }
    // A late reply to the request before the repeat carries older values than the repeat's.
    if (++FParamsReplies < FParamsSent) {
        FHeldParams = APacket.FData;
        FHeldWait.start();
        return;
    }
    FHeldWait.stop();
    FHeldParams.clear();
    AcceptCurrentParams(APacket.FData);
}

// Stores the record at offset 0 and finishes. The grace timer is stopped here because both the
// direct path and the held path call this.
void TScenario::AcceptCurrentParams(const QByteArray& ARecord) {
    FHeldWait.stop();
    FBuffer->Store(0, reinterpret_cast<const uint8_t*>(ARecord.constData()), int(ARecord.size()));
    FinishOk(aReadCurrentParam, dtReadCurrentParamDone);
}

void TScenario::DateTimeReply(const TPacket& APacket) {
    if (APacket.FCode == cdDateTime)
        FinishOk(aSetDateTime, dtTimeSet);
}

// Any of the three scope codes is accepted when the address matches, and the reply's code becomes
// StartByte for the following requests.
void TScenario::ScopeBlockReply(const TPacket& APacket) {
    const uint8_t code = APacket.FCode;
    if ((code != cdScopeSlow && code != cdScopeQuick && code != cdScopeVeryQuick) ||
        APacket.FAddrTo != BlockInFlight())
        return;
    StoreReply(APacket.FAddrTo, APacket);
    AcceptBlockReply();
    StartByte = code;
    if (FScenary == scnStart) {
        FScenary = scnTransmit;
        RequestScopeBlock(StartByte);
    } else if (FScenary == scnTransmit) {
        if (!DataFull)
            RequestScopeBlock(StartByte);
        else
            FinishOk(FMyAction, dtReadScopeDone);
    }
}

void TScenario::ErrorBlockReply(const TPacket& APacket) {
    // The reply must echo the journal address of the block in flight; the journal base is
    // subtracted before storing.
    if (APacket.FCode != cdJournalBlock || APacket.FAddrTo != kJournalBase + BlockInFlight())
        return;
    StoreReply(APacket.FAddrTo - kJournalBase, APacket);
    AcceptBlockReply();
    if (FScenary == scnStart) {
        FScenary = scnTransmit;
        RequestErrorBlock();
    } else if (FScenary == scnTransmit) {
        if (!DataFull)
            RequestErrorBlock();
        else
            FinishOk(aReadError, dtReadJournalDone);
    }
}

void TScenario::ClearErrorReply(const TPacket& APacket) {
    if (APacket.FCode == cdClearJournal)
        FinishOk(aClearError, dtJournalCleared);
}

// ---- finishing and reporting ----------------------------------------------------------------

void TScenario::FinishOk(TMyAction AAction, int ATextId) {
    // Ends the exchange with success. The timer stops, FTransmission drops so later frames are
    // ignored, and the action passed in is reported rather than FMyAction.
    TimerSendTimeout.stop();
    FTransmission = false;
    DoStatusMessage(Dict(TTextId(ATextId)));
    Q_EMIT OnFinish(AAction, frOk);
}

// 100 / 8 * 1 = 12.5 rounds to 12, and 100 / 8 * 3 = 37.5 rounds to 38, under the default rounding
// mode.
int TScenario::ProgressPercent(int AMaxProgress, int AProgress) {
    if (AMaxProgress == 0)
        return 0;
    return int(std::nearbyint(100.0 / AMaxProgress * AProgress));
}

// The signal's second value is the percentage, not the raw progress.
void TScenario::DoProgress(int AMaxProgress, int AProgress) {
    Q_EMIT OnProgress(AMaxProgress, ProgressPercent(AMaxProgress, AProgress));
}

void TScenario::DoStatusMessage(const QString& AText) {
    Q_EMIT OnStatusMessage(AText);
}
