#include "ComPing.h"

#include "Packet.h"

TComPing::TComPing(const QString& APort, QObject* AParent) : QObject(AParent), FPortName(APort) {
    FCommPort.SetPortName(APort);
    FCommPort.SetBaudRate(TSerialPort::kDefaultBaud);
    FCommPort.SetRxCharHandler([this](int count) { ReceiveData(count); }, this);
    // An unplugged adapter, or a network port whose connection failed, ends the prober; the
    // search puts a new one on the name. A network port says why.
    connect(&FCommPort, &TSerialPort::Lost, this, [this] {
        if (FCommPort.LastError() == TPortError::Network) {
            FOpenError = TPortError::Network;
            FOpenErrorText = FCommPort.ErrorText();
        }
        End();
    });
    FSendTimer.setInterval(kProbeIntervalMs);
    connect(&FSendTimer, &QTimer::timeout, this, &TComPing::SendProbe);
    FTimer.setInterval(kReceiveTimeoutMs);
    connect(&FTimer, &QTimer::timeout, this, [this] {
        FTimer.stop();
        FAssembler.Drop();
    });
    QTimer::singleShot(0, this, &TComPing::Begin);
}

TComPing::~TComPing() {
    FCommPort.ClearRxCharHandler(this);
    FCommPort.Close();
}

QByteArray TComPing::ProbeFrame() {
    return PacketToData(MakePacket(0x20, 0));
}

bool TComPing::IsAnswer(const uint8_t* AFrame, int ALength) {
    if (ALength < kMinFrameLength)
        return false;
    return (AFrame[1] == 0x13 && AFrame[3] == 0x20) || (AFrame[1] == 0x05 && AFrame[3] == 0x30);
}

void TComPing::Begin() {
    if (FTerminated)
        return End();
    if (!FCommPort.Open()) {
        // A missing, busy or forbidden port simply never answers.
        FOpenError = FCommPort.LastError();
        FOpenErrorText = FCommPort.ErrorText();
        return End();
    }
    SendProbe();
    FSendTimer.start();
}

void TComPing::SendProbe() {
    if (FTerminated || !FCommPort.Write(ProbeFrame()))
        End();
}

void TComPing::ReceiveData(int ACount) {
    const QByteArray chunk = FCommPort.Read(ACount);
    FAssembler.Feed(
        chunk,
        [this](const uint8_t* frame, int length) {
            FTimer.stop();
            if (IsAnswer(frame, length) && FPortAnswerEvent)
                FPortAnswerEvent(FPortName);
        },
        [this] { return FTerminated; });
    // Over a network the rest of a frame may come a round trip later.
    if (FAssembler.Assembling() && !FTimer.isActive())
        FTimer.start(kReceiveTimeoutMs + FCommPort.ExtraWaitMs());
}

void TComPing::Terminate() {
    FTerminated = true;
    End();
}

void TComPing::End() {
    FSendTimer.stop();
    FFinished = true;
}
