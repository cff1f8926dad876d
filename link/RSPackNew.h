// The packet framer: writes packets to the port as frames and hands complete received
// frames to its owner.
#pragma once

#include "FrameAssembler.h"
#include "Packet.h"

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>

class TSerialPort;

class TRSPack : public QObject {
    Q_OBJECT
public:
    // A whole frame, start byte and checksum included; valid only during the call.
    using TTransferDataEvent = std::function<void(const uint8_t* Buffer, uint32_t BufferLength)>;

    static constexpr int kReceiveTimeoutMs = 500;

    // Installs itself as the port's received-characters handler, taking the bytes away from
    // any earlier framer on the same port. The port stays the creator's.
    explicit TRSPack(TSerialPort* AComPort, QObject* AParent = nullptr);
    // Withdraws its handler from the port (if still installed); the port stays open.
    ~TRSPack() override;

    // Builds the frame, shows it to OnSendData, writes it in one run and arms the receive
    // time-out. False when the write failed.
    bool SendPacket(const TPacket& APacket);

    // The received-characters handler.
    void ReceiveData(int Count);

    void SetOnReceiveData(TTransferDataEvent AEvent) { FOnReseiveDataEvent = std::move(AEvent); }
    void SetOnSendData(TTransferDataEvent AEvent) { FOnSendDataEvent = std::move(AEvent); }

    bool Assembling() const { return FAssembler.Assembling(); }

private:
    void FTimerTimer();
    void StartTimerIfIdle();

    QTimer FTimer;
    TSerialPort* FCommPort = nullptr;
    TTransferDataEvent FOnReseiveDataEvent;
    TTransferDataEvent FOnSendDataEvent;
    TFrameAssembler FAssembler;
};
