// A port-search prober: owns one serial port, sends the 7-byte probe every 100 ms and
// reports the port when a device answers. Probers of all ports run side by side on the
// main thread; the serial port is asynchronous, so no thread is needed.
#pragma once

#include "FrameAssembler.h"
#include "SerialPort.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

class TComPing : public QObject {
    Q_OBJECT
public:
    using TPortAnswerEvent = std::function<void(const QString& APort)>;

    static constexpr int kProbeIntervalMs = 100;
    static constexpr int kReceiveTimeoutMs = 100;

    // Starts probing at once (the port is opened on the next turn of the event loop).
    explicit TComPing(const QString& APort, QObject* AParent = nullptr);
    ~TComPing() override;

    void SetOnPortAnswer(TPortAnswerEvent AEvent) { FPortAnswerEvent = std::move(AEvent); }

    // Asks the prober to stop: no more probes, no more received bytes handled.
    void Terminate();
    // The prober has stopped probing (asked to, or its port failed).
    bool Finished() const { return FFinished; }
    // Asked to stop (as opposed to ended on its own: port missing, refused or gone).
    bool Terminated() const { return FTerminated; }
    QString PortName() const { return FPortName; }
    TPortError OpenError() const { return FOpenError; }
    QString OpenErrorText() const { return FOpenErrorText; }
    TSerialPort& Port() { return FCommPort; }

    // A complete frame is an answer when it is a full current-parameters reply or a
    // refused password; checksum and unit are not looked at.
    static bool IsAnswer(const uint8_t* AFrame, int ALength);
    static QByteArray ProbeFrame();

private:
    void Begin();
    void SendProbe();
    void ReceiveData(int ACount);
    void End();

    TSerialPort FCommPort;
    QTimer FSendTimer;
    QTimer FTimer; // receive time-out
    TFrameAssembler FAssembler;
    TPortAnswerEvent FPortAnswerEvent;
    QString FPortName;
    bool FTerminated = false;
    bool FFinished = false;
    TPortError FOpenError = TPortError::None;
    QString FOpenErrorText;
};
