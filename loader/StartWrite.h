// A loader-entry worker: owns one serial port and sends the loader-entry request every
// 100 ms until the device's loader answers. Workers of all ports run side by side on the
// main thread. The answering worker keeps its port open for the program transfer, which
// reads it through its own framer; the port closes when the worker goes.
#pragma once

#include "FrameAssembler.h"
#include "SerialPort.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

class TStartWrite : public QObject {
    Q_OBJECT
public:
    using TPortAnswerEvent = std::function<void(TSerialPort* AComPort)>;

    static constexpr int kRequestIntervalMs = 100;
    static constexpr int kReceiveTimeoutMs = 100;

    // Starts at once (the port is opened on the next turn of the event loop).
    TStartWrite(const QString& APort, uint8_t ADevNum, QObject* AParent = nullptr);
    ~TStartWrite() override;

    void SetOnPortAnswer(TPortAnswerEvent AEvent) { FPortAnswerEvent = std::move(AEvent); }
    TSerialPort* ComPort() { return &FCommPort; }
    QString PortName() const { return FCommPort.PortName(); }

    // No more requests and no more received bytes looked at; the port stays as it is.
    void Terminate();
    // Stops sending and lets go of the port's received bytes (the transfer's framer takes
    // them over); the port stays open.
    void HandOver();
    bool IsStarted() const { return FIsStarted; }
    TPortError OpenError() const { return FOpenError; }
    QString OpenErrorText() const { return FOpenErrorText; }

    // D1 06 unit 01 00 00 00 (unit + 1).
    static QByteArray RequestFrame(uint8_t ADevNum);
    // Any complete frame of length byte 5 is the loader's answer, whatever its code.
    static bool IsAnswer(const uint8_t* AFrame, int ALength);

Q_SIGNALS:
    // The port could not be opened; the worker has ended (OpenError tells why).
    void OpenFailed();

private:
    void Begin();
    void SendRequest();
    void ReceiveData(int ACount);

    TSerialPort FCommPort;
    QTimer FSendTimer;
    QTimer FTimer; // receive time-out
    TFrameAssembler FAssembler;
    TPortAnswerEvent FPortAnswerEvent;
    uint8_t FDevNum = 0;
    bool FIsStarted = true;
    bool FTerminated = false;
    TPortError FOpenError = TPortError::None;
    QString FOpenErrorText;
};
