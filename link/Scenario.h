// The exchange engine: carries one device operation at a time from its first request to its
// end, with a response time-out, one repeat per request, 128-byte block walks and the
// replies stored in the exchange buffer.
#pragma once

#include "Actions.h"
#include "ExchangeBuffer.h"
#include "ExchangeLog.h"
#include "Packet.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

class TRSPack;
class TSerialPort;

class TScenario : public QObject {
    Q_OBJECT
public:
    static constexpr int kBlockSize = 128;
    static constexpr int kJournalBase = 512;
    static constexpr int kInitialTimeoutMs = 300;

    // The port and the buffer stay the caller's and must outlive the engine.
    TScenario(TSerialPort* AComPort, TExchangeBuffer* ABuffer, QObject* AParent = nullptr);
    ~TScenario() override;

    void Start(TMyAction AAction);
    void Stop();
    // Ends a running exchange at once: the port is closed, AText is the status message and
    // the finish reports frError. Nothing happens when no exchange runs.
    void Abort(const QString& AText);

    // Response time-out in whole seconds.
    void SetTimeout(int ASeconds);
    int Timeout() const { return FTimeout; }
    void SetDebug(bool ADebug) { FDebug = ADebug; }
    bool Debug() const { return FDebug; }
    // Single-byte characters as stored in the settings; only the first 8 are ever sent.
    void SetPassword(const QByteArray& APassword) { FPassword = APassword; }
    QByteArray Password() const { return FPassword; }

    bool Transmission() const { return FTransmission; }
    TMyAction MyAction() const { return FMyAction; }
    TScenary Scenary() const { return FScenary; }
    int CurrentSend() const { return FCurrentSend; }
    int RepeatSendData() const { return FRepeatSendData; }
    uint16_t AddrTo() const { return FAddrTo; }
    TExchangeLog& Log() { return FLog; }

    // The 8-byte password field: the password's characters padded with spaces.
    QByteArray FillPassword() const;
    // Percentage of AProgress on a scale of AMaxProgress, halves to even; 0 for scale 0.
    static int ProgressPercent(int AMaxProgress, int AProgress);
    // The 7 date-and-time bytes of the clock request.
    static QByteArray DateTimeBytes(const QDateTime& ALocal);

    // The local clock used for the date-and-time request (tests replace it).
    void SetClock(std::function<QDateTime()> AClock) { FClock = std::move(AClock); }

Q_SIGNALS:
    void OnStatusMessage(const QString& AMessage);
    void OnProgress(int AMaxProgress, int AProgress);
    void OnFinish(TMyAction AMyAction, TFinishResult AFinishResult);

private:
    bool SendFirstRequest();
    bool Send(uint8_t ACode, uint16_t AAddr, const QByteArray& AData = {});
    int AdvanceBlock(int AThreshold);

    bool SendWriteStart();
    bool SendWriteBlock();
    bool SendWriteCheckSum();
    bool RequestReadBlock();
    bool RequestCurrentParams();
    bool SendDateTime();
    bool RequestLabels();
    bool RequestProgName();
    bool RequestScopeBlock(uint8_t ACode);
    bool RequestErrorBlock();
    bool SendClearError();
    void SendRepeatRequest();

    void PacketReceived(const uint8_t* AFrame, uint32_t ALength);
    void PacketSent(const uint8_t* AFrame, uint32_t ALength);
    void ResponseTimeout();
    void PortLost();

    bool ConfirmsWriteStep(const TPacket& APacket) const;
    void WriteBlockReply(const TPacket& APacket);
    void ReadBlockReply(const TPacket& APacket);
    void LabelsReply(const TPacket& APacket);
    void ProgNameReply(const TPacket& APacket);
    void CurrentParamsReply(const TPacket& APacket);
    void AcceptCurrentParams(const QByteArray& ARecord);
    void DateTimeReply(const TPacket& APacket);
    void ScopeBlockReply(const TPacket& APacket);
    void ErrorBlockReply(const TPacket& APacket);
    void ClearErrorReply(const TPacket& APacket);

    void AcceptBlockReply();
    void StoreReply(int AOffset, const TPacket& APacket);
    void FinishOk(TMyAction AAction, int ATextId);
    void DoProgress(int AMaxProgress, int AProgress);
    void DoStatusMessage(const QString& AText);
    int BlockInFlight() const { return FCurrentSend - kBlockSize; }

    QTimer TimerSendTimeout;
    TScenary FScenary = scnStart;
    int FCurrentSend = 0;
    bool DataFull = false;
    uint16_t FRepeatSendData = 0;
    uint8_t StartByte = 0;
    uint8_t TransferByte = 0;
    uint8_t CSByte = 0;
    std::unique_ptr<TRSPack> FRSPack;
    int FTimeout = 0;
    int FReplyWaitMs = kInitialTimeoutMs; // before the port's round trip is added
    bool FDebug = false;
    bool FTransmission = false;
    // Current-parameter requests sent in this exchange and their replies: a reply carries no
    // address, so after a repeat only the reply that answers the last request counts, by order.
    // A reply that may answer an earlier request is held for kHeldReplyGraceMs: the device
    // answers in order, so the repeat's own reply follows it at once when there is one; when
    // none comes, the held one was the repeat's (the first reply was lost).
    static constexpr int kHeldReplyGraceMs = 300;
    int FParamsSent = 0;
    int FParamsReplies = 0;
    QByteArray FHeldParams;
    QTimer FHeldWait;
    uint16_t StartAddress = 0;
    QByteArray FPassword;
    TExchangeLog FLog;
    TMyAction FMyAction = aNone;
    uint16_t FAddrTo = 0;

    TSerialPort* FComPort = nullptr;
    TExchangeBuffer* FBuffer = nullptr;
    std::function<QDateTime()> FClock = [] { return QDateTime::currentDateTime(); };
};
