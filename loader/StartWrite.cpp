#include "StartWrite.h"

#include "Packet.h"

TStartWrite::TStartWrite(const QString& APort, uint8_t ADevNum, QObject* AParent)
    : QObject(AParent), FDevNum(ADevNum) {
    FCommPort.SetPortName(APort);
    FCommPort.SetBaudRate(TSerialPort::kDefaultBaud);
    FCommPort.SetRxCharHandler([this](int count) { ReceiveData(count); }, this);
    // A network port connects after Open: its failure ends the worker as a port that did not
    // open. Once handed over, the transfer watches the port itself.
    connect(&FCommPort, &TSerialPort::Lost, this, [this] {
        if (FTerminated)
            return;
        FOpenError = FCommPort.LastError();
        FOpenErrorText = FCommPort.ErrorText();
        Terminate();
        Q_EMIT OpenFailed();
    });
    FSendTimer.setInterval(kRequestIntervalMs);
    connect(&FSendTimer, &QTimer::timeout, this, &TStartWrite::SendRequest);
    FTimer.setInterval(kReceiveTimeoutMs);
    connect(&FTimer, &QTimer::timeout, this, [this] {
        FTimer.stop();
        FAssembler.Drop();
    });
    QTimer::singleShot(0, this, &TStartWrite::Begin);
}

TStartWrite::~TStartWrite() {
    Terminate();
    FCommPort.ClearRxCharHandler(this);
    FCommPort.Close();
}

QByteArray TStartWrite::RequestFrame(uint8_t ADevNum) {
    return PacketToData(MakePacket(0x01, 0, QByteArray(1, '\0'), ADevNum));
}

bool TStartWrite::IsAnswer(const uint8_t* AFrame, int ALength) {
    return ALength >= kMinFrameLength && AFrame[1] == 0x05;
}

void TStartWrite::Begin() {
    if (FTerminated)
        return;
    if (!FCommPort.Open()) {
        // A missing or busy port simply never answers.
        FOpenError = FCommPort.LastError();
        FOpenErrorText = FCommPort.ErrorText();
        FIsStarted = false;
        Q_EMIT OpenFailed();
        return;
    }
    SendRequest();
    FSendTimer.start();
}

void TStartWrite::SendRequest() {
    if (!FIsStarted || FTerminated || !FCommPort.Write(RequestFrame(FDevNum))) {
        FIsStarted = false;
        FSendTimer.stop();
    }
}

void TStartWrite::ReceiveData(int ACount) {
    const QByteArray chunk = FCommPort.Read(ACount);
    bool Answered = false;
    FAssembler.Feed(
        chunk,
        [this, &Answered](const uint8_t* frame, int length) {
            FTimer.stop();
            if (!Answered && FIsStarted && IsAnswer(frame, length))
                Answered = true;
        },
        [this, &Answered] { return FTerminated || Answered; });
    // Over a network the rest of a frame may come a round trip later.
    if (FAssembler.Assembling() && !FTimer.isActive())
        FTimer.start(kReceiveTimeoutMs + FCommPort.ExtraWaitMs());
    if (Answered) {
        FIsStarted = false;
        FSendTimer.stop();
        // Last: the handler may hand the port over or even release this worker.
        if (FPortAnswerEvent)
            FPortAnswerEvent(&FCommPort);
    }
}

void TStartWrite::Terminate() {
    FTerminated = true;
    FIsStarted = false;
    FSendTimer.stop();
    FTimer.stop();
}

void TStartWrite::HandOver() {
    Terminate();
    FCommPort.ClearRxCharHandler(this);
}
