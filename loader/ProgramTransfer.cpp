#include "ProgramTransfer.h"

#include "ComPing.h"
#include "Dictionary.h"
#include "ExchangeLog.h"
#include "Packet.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr uint8_t kCodeBlock = 0x02;
constexpr uint8_t kCodeCheckSum = 0x03;
// A running program answers the current-parameters request at once; the question is asked
// again after a quarter of the reply time-out, at most this long, until the checksum time-out
// is over, so that an answer lost on the line or a program that starts late is still heard.
constexpr int kProgramAnswerMs = 1000;
constexpr int kProgramAnswerMinMs = 50;
// The checksum is given as long as the transfer ever waited for it: two reply time-outs.
constexpr int kCheckSumTimeouts = 2;

QString Text(TTextId AId) {
    return Dict(AId, CurrentLang());
}
} // namespace

TProgramTransfer::TProgramTransfer(const QByteArray& AProgram, const TTransferOptions& AOptions,
                                   QObject* AParent)
    : QObject(AParent), FProgram(AProgram), FOptions(AOptions) {
    TimerSendTimeout.setSingleShot(true);
    TimerSendTimeout.setInterval(FOptions.ReplyTimeoutMs);
    connect(&TimerSendTimeout, &QTimer::timeout, this, &TProgramTransfer::SendTimeout);
}

TProgramTransfer::~TProgramTransfer() {
    FTransmission = false;
    TimerSendTimeout.stop();
    // The framer goes before the port it reads, the workers (and their ports) last.
    FRSPack.reset();
    StopLoaderSearch();
}

uint16_t TProgramTransfer::ProgramCheckSum(const QByteArray& AProgram) {
    uint16_t Sum = 0;
    for (char Byte : AProgram)
        Sum = uint16_t(Sum + uint8_t(Byte));
    return Sum;
}

TPacket TProgramTransfer::BlockPacket(const QByteArray& AProgram, int AOffset, uint8_t AUnit) {
    QByteArray Block(kBlockSize, char(0xFF));
    const int Count = std::clamp(int(AProgram.size()) - AOffset, 0, kBlockSize);
    std::copy_n(AProgram.constData() + AOffset, Count, Block.data());
    return MakePacket(kCodeBlock, uint16_t(AOffset), Block, AUnit);
}

TPacket TProgramTransfer::CheckSumPacket(const QByteArray& AProgram, uint8_t AUnit) {
    const uint16_t Sum = ProgramCheckSum(AProgram);
    QByteArray Data;
    Data.append(char(Sum & 0xFF));
    Data.append(char(Sum >> 8));
    return MakePacket(kCodeCheckSum, 0, Data, AUnit);
}

int TProgramTransfer::ProgressPercent(int ATotal, int ADone) {
    if (ATotal <= 0)
        return 0;
    return std::clamp(int(std::nearbyint(100.0 / ATotal * ADone)), 0, 100);
}

bool TProgramTransfer::Start() {
    if (!ProgramSizeValid(FProgram.size()))
        return false;
    FCurrentSend = 0;
    Q_EMIT StatusText(Text(dtSendInitPackets));
    Q_EMIT MainStatus(QString());
    FScenary = TFileScenary::scnStart;
    FTransmission = true;
    StartLoaderSearch();
    return true;
}

void TProgramTransfer::StartLoaderSearch() {
    StopLoaderSearch();
    for (const QString& Name : FOptions.Ports) {
        auto Worker = std::make_unique<TStartWrite>(Name, FOptions.NumberDevice);
        TStartWrite* Raw = Worker.get();
        Raw->SetOnPortAnswer([this](TSerialPort* APort) { LoaderAnswer(APort); });
        // A network port gets as long to connect as a block and its repeat to be confirmed.
        Raw->ComPort()->SetOpenTimeoutMs(2 * FOptions.ReplyTimeoutMs);
        connect(Raw, &TStartWrite::OpenFailed, this, [this, Raw] { WorkerFailed(Raw); });
        FWorkers.push_back(std::move(Worker));
    }
}

void TProgramTransfer::WorkerFailed(TStartWrite* AWorker) {
    if (AWorker->OpenError() == TPortError::Permission && !FPermissionShown) {
        FPermissionShown = true;
        Q_EMIT PortProblem(AWorker->OpenErrorText());
    }
    if (AWorker->OpenError() == TPortError::Network)
        FNetworkFailures << AWorker->OpenErrorText();
    // A local port that is missing may yet appear; a network port that failed was told why.
    // When every port has failed and one of them through the network, nothing is left to
    // wait for.
    const bool allFailed = std::none_of(FWorkers.begin(), FWorkers.end(),
                                        [](const auto& AOther) { return AOther->IsStarted(); });
    if (FTransmission && !ComPort1 && allFailed && !FNetworkFailures.isEmpty())
        End(TTransferEnd::PortLost, FNetworkFailures.join(QLatin1Char('\n')));
}

void TProgramTransfer::StopLoaderSearch() {
    for (auto& Worker : FWorkers)
        Worker->Terminate();
    FWorkers.clear();
}

void TProgramTransfer::LoaderAnswer(TSerialPort* AComPort) {
    if (!FTransmission || ComPort1)
        return;
    ComPort1 = AComPort;
    FAnsweredPort = AComPort->PortName();
    // Every other worker stops now and closes its port; the answering one only stops
    // sending, keeping its port open for the transfer.
    for (auto It = FWorkers.begin(); It != FWorkers.end();) {
        if ((*It)->ComPort() == AComPort) {
            (*It)->HandOver();
            ++It;
        } else {
            It = FWorkers.erase(It);
        }
    }
    // A second loader answer already on its way must not reach the transfer.
    AComPort->Read(AComPort->BytesAvailable());
    FRSPack = std::make_unique<TRSPack>(AComPort);
    FRSPack->SetOnReceiveData(
        [this](const uint8_t* ABuffer, uint32_t ALength) { ReceivePacket(ABuffer, int(ALength)); });
    FRSPack->SetOnSendData(
        [this](const uint8_t* ABuffer, uint32_t ALength) { LogFrame(true, ABuffer, int(ALength)); });
    connect(AComPort, &TSerialPort::Lost, this, [this] {
        if (!FTransmission)
            return;
        const QString Error = ComPort1 ? ComPort1->ErrorText() : QString();
        // Once the checksum went out, the loader may have taken it and started the new program
        // just before the line went: not a failure, unknown.
        if (FScenary == TFileScenary::scnCkSum)
            return End(TTransferEnd::Unknown,
                       QStringLiteral("%1 (%2)").arg(Text(dtProgramStateUnknown), Error));
        End(TTransferEnd::PortLost, Error);
    });
    Q_EMIT PortAnswered(FAnsweredPort);
    if (FOptions.Log)
        FOptions.Log->Add(QStringLiteral("Port answer: ") + FAnsweredPort);
    FScenary = TFileScenary::scnTransmit;
    SendBlock();
    Q_EMIT MainStatus(Text(dtProgramming));
    Q_EMIT StatusText(Text(dtProgramming));
}

void TProgramTransfer::SendBlock() {
    const int Offset = FCurrentSend;
    FCurrentSend += kBlockSize;
    FDataFull = FCurrentSend >= int(FProgram.size());
    ShowProgress(int(FProgram.size()), FCurrentSend);
    SendFrame(BlockPacket(FProgram, Offset, FOptions.NumberDevice));
}

// Sent once: after it the device may run its new program, which reads code 3 as "clear
// journal", so a checksum whose confirmation is missing is never sent again.
void TProgramTransfer::SendCheckSum() {
    FDataFull = true;
    FAskingProgram = false;
    FCheckSumClock.start();
    SendFrame(CheckSumPacket(FProgram, FOptions.NumberDevice));
}

void TProgramTransfer::SendFrame(const TPacket& APacket, int AReplyTimeoutMs) {
    const int wait = AReplyTimeoutMs > 0 ? AReplyTimeoutMs : FOptions.ReplyTimeoutMs;
    TimerSendTimeout.start(wait + (ComPort1 ? ComPort1->ExtraWaitMs() : 0));
    // A failed write is left to the reply time-out, which repeats the frame.
    FRSPack->SendPacket(APacket);
}

void TProgramTransfer::ReceivePacket(const uint8_t* ABuffer, int ALength) {
    if (!FTransmission)
        return;
    LogFrame(false, ABuffer, ALength);
    if (!CheckPacketSum(ABuffer, ALength)) {
        Q_EMIT StatusText(QStringLiteral("Error CS!"));
        if (FOptions.Log)
            FOptions.Log->Add(QStringLiteral("Error CS!"));
        return;
    }
    WriteReply(DataToPacket(ABuffer, ALength), ABuffer, ALength);
}

// Only the device's reply to the frame just sent moves the transfer on: a late reply to an
// earlier frame (a block sent twice, the last block before the checksum) confirms nothing.
bool TProgramTransfer::RepliesToFrameInFlight(const TPacket& APacket) const {
    switch (FScenary) {
    case TFileScenary::scnTransmit:
        return APacket.FCode == kCodeBlock && APacket.FNumberUnit == FOptions.NumberDevice &&
               APacket.FAddrTo == FCurrentSend - kBlockSize;
    case TFileScenary::scnCkSum:
        return APacket.FCode == kCodeCheckSum;
    default:
        return false;
    }
}

void TProgramTransfer::WriteReply(const TPacket& APacket, const uint8_t* AFrame, int ALength) {
    if (FAskingProgram && FScenary == TFileScenary::scnCkSum && TComPing::IsAnswer(AFrame, ALength))
        return ProgramRuns();
    if (!RepliesToFrameInFlight(APacket))
        return;
    FRepeatSendData = 0;
    TimerSendTimeout.stop();
    if (FScenary == TFileScenary::scnTransmit && !FDataFull)
        return SendBlock();
    FCurrentSend = 0;
    if (FScenary == TFileScenary::scnTransmit) {
        FScenary = TFileScenary::scnCkSum;
        SendCheckSum();
    } else if (FScenary == TFileScenary::scnCkSum) {
        Done(QString());
    }
}

void TProgramTransfer::SendTimeout() {
    if (!FTransmission)
        return;
    if (FScenary == TFileScenary::scnCkSum)
        return CheckSumTimeout();
    ++FRepeatSendData;
    if (FRepeatSendData >= 2) {
        FRepeatSendData = 0;
        FCurrentSend = 0;
        ShowProgress(0, 0);
        End(TTransferEnd::NoAnswer, Text(dtNoAnswer));
        return;
    }
    FCurrentSend = std::max(0, FCurrentSend - kBlockSize);
    SendBlock();
}

// The checksum's confirmation may be lost, or the loader may not have taken the checksum, or
// the new program may still be starting: only the loader's own confirmation or an answer of
// the program tells. Until the checksum time-out is over the transfer keeps asking whether a
// program runs (a loader does not answer that); a late confirmation still counts.
void TProgramTransfer::CheckSumTimeout() {
    const qint64 LeftMs = qint64(kCheckSumTimeouts) * FOptions.ReplyTimeoutMs - FCheckSumClock.elapsed();
    if (LeftMs <= 0) {
        FAskingProgram = false;
        FCurrentSend = 0;
        ShowProgress(0, 0);
        End(TTransferEnd::Unknown, Text(dtProgramStateUnknown));
        return;
    }
    const int EveryMs = std::clamp(FOptions.ReplyTimeoutMs / 4, kProgramAnswerMinMs, kProgramAnswerMs);
    AskWhetherProgramRuns(int(std::min<qint64>(LeftMs, EveryMs)));
}

void TProgramTransfer::AskWhetherProgramRuns(int AWaitMs) {
    FAskingProgram = true;
    SendFrame(DataToPacket(TComPing::ProbeFrame()), AWaitMs);
}

void TProgramTransfer::ProgramRuns() {
    FAskingProgram = false;
    TimerSendTimeout.stop();
    FCurrentSend = 0;
    Done(Text(dtProgramRunsUnconfirmed));
}

void TProgramTransfer::Done(const QString& AMessage) {
    FScenary = TFileScenary::scnDone;
    Q_EMIT MainStatus(AMessage.isEmpty() ? Text(dtProgramWritten) : AMessage);
    End(TTransferEnd::Ok, AMessage);
}

void TProgramTransfer::Abort() {
    if (!FTransmission)
        return;
    ShowProgress(0, 0);
    Q_EMIT MainStatus(Text(dtProgrammingBroken));
    End(TTransferEnd::Aborted, QString());
}

void TProgramTransfer::Close() {
    if (FTransmission)
        End(TTransferEnd::Closed, QString());
}

void TProgramTransfer::ShowProgress(int ATotal, int ADone) {
    Q_EMIT Progress(ProgressPercent(ATotal, ADone));
}

void TProgramTransfer::End(TTransferEnd AEnd, const QString& AMessage) {
    FTransmission = false;
    TimerSendTimeout.stop();
    FHasEnded = true;
    FEndReached = AEnd;
    FEndMessage = AMessage;
    Q_EMIT Finished(AEnd, AMessage);
}

void TProgramTransfer::LogFrame(bool ASent, const uint8_t* AFrame, int ALength) {
    if (FOptions.Log)
        FOptions.Log->AddFrame(ASent ? TExchangeLog::dirSent : TExchangeLog::dirReceived, AFrame, ALength);
}
