/*
 * Carries frames between the scenario and the port: SendPacket writes a built frame and arms the
 * timer, ReceiveData feeds each read chunk to the assembler and passes every completed frame to
 * the receive hook, and when the timer runs out the assembler's Drop is called.
 */
#include "RSPackNew.h"

#include "SerialPort.h"

TRSPack::TRSPack(TSerialPort* AComPort, QObject* AParent) : QObject(AParent), FCommPort(AComPort) {
    FTimer.setInterval(kReceiveTimeoutMs);
    FTimer.setTimerType(Qt::PreciseTimer);
    connect(&FTimer, &QTimer::timeout, this, &TRSPack::FTimerTimer);
    // The handler is registered with this object as its owner, and the destructor uses the same
    // owner to remove it.
    FCommPort->SetRxCharHandler([this](int count) { ReceiveData(count); }, this);
}

TRSPack::~TRSPack() {
    FTimer.stop();
    FCommPort->ClearRxCharHandler(this);
}

void TRSPack::StartTimerIfIdle() {
    // The time-out counts from the send (or the first chunk of an unsolicited frame), never
    // from the latest byte, so a running timer is left alone.
    if (!FTimer.isActive())
        FTimer.start(kReceiveTimeoutMs + FCommPort->ExtraWaitMs());
}

bool TRSPack::SendPacket(const TPacket& APacket) {
    const QByteArray frame = PacketToData(APacket);
    if (FOnSendDataEvent)
        FOnSendDataEvent(reinterpret_cast<const uint8_t*>(frame.constData()), uint32_t(frame.size()));
    const bool written = FCommPort->Write(frame);
    StartTimerIfIdle();
    return written;
}

void TRSPack::ReceiveData(int Count) {
    const QByteArray chunk = FCommPort->Read(Count);
    FAssembler.Feed(chunk, [this](const uint8_t* frame, int length) {
        // Each completed frame stops the wait; if part of a frame is still left after the chunk,
        // the wait is started again below.
        FTimer.stop();
        if (FOnReseiveDataEvent)
            FOnReseiveDataEvent(frame, uint32_t(length));
    });
    if (FAssembler.Assembling())
        StartTimerIfIdle();
}

void TRSPack::FTimerTimer() {
    FTimer.stop();
    FAssembler.Drop();
}
