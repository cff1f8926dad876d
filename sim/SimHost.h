// Puts a simulated device behind a pseudo-terminal on the event loop of the calling thread.
//
// The line is paced like a real one at the set speed (10 bits per byte): a request counts as
// received only when its last byte would have arrived, the reply starts after the set latency
// and its bytes are written in small chunks as they would come off the wire. Bytes sent while
// the port on the other end is set to another speed than the device's are noise: the device
// answers nothing to them.
#pragma once

#include "DeviceModel.h"
#include "FaultPlan.h"
#include "Pty.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <deque>
#include <memory>

class QSocketNotifier;
class QTimer;

class TSimHost : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultBaud = 57600;

    explicit TSimHost(QObject* AParent = nullptr);
    ~TSimHost() override;

    // Opens the pseudo-terminal; false with ErrorString() when that fails.
    bool Start();
    bool IsPlugged() const { return FPty.IsOpen(); }
    QString DevicePath() const { return FPty.SlavePath(); }
    QString ErrorString() const { return FError; }

    // Pulls the cable: the master is closed, so the tool's port sees the line vanish.
    void Unplug();
    // A new line (its path may differ), registered again when the old one was.
    bool Replug();

    TDeviceModel& Model() { return FModel; }
    // Also restarts the unplug counters.
    void SetFaults(const TSimFaults& AFaults);
    // A fault schedule counted from the next request (it replaces an earlier one).
    void SetFaultPlan(const TFaultPlan& APlan);
    void ClearFaultPlan();
    const TFaultPlan* FaultPlan() const { return FPlan.get(); }
    // True while the device is without power after a planned power cut.
    bool PoweredOff() const { return NowUs() < FDeafUntilUs; }
    void SetBaud(int ABaud);
    int Baud() const { return FBaud; }
    // The speed the tool's port set on the line, -1 when the system cannot tell.
    int LineBaud() const;
    void SetLatencyMs(int AMs) { FLatencyMs = qMax(0, AMs); }
    int LatencyMs() const { return FLatencyMs; }

    // Lists the port where the tool's port search finds simulators. Tests leave this off.
    bool Register();
    void Unregister();
    bool IsRegistered() const { return !FRegistration.isEmpty(); }

    // The device's clock, as handed to the model.
    qint64 NowMs() const { return FClock.elapsed(); }

Q_SIGNALS:
    void RequestReceived(const QByteArray& AFrame);
    void ReplySent(const QByteArray& AFrame);
    void Unplugged();
    void Replugged(const QString& ADevicePath);
    // Bytes arrived while the line ran at ALineBaud instead of the device's speed.
    void NoiseReceived(int ALineBaud, int ACount);

private:
    struct TRxChunk {
        qint64 DueUs = 0; // when its last byte has arrived
        QByteArray Bytes;
    };
    struct TTxChunk {
        qint64 DueUs = 0; // when its last byte would have left the wire
        QByteArray Bytes;
        QByteArray FrameDone; // the reply that this chunk completes, if any
    };

    bool OpenLine();
    void CloseLine();
    void OnMasterReadable();
    void DiscardUnreadReplies();
    void DeliverRequests();
    // The set latency, and the late-reply fault when it hits this request.
    qint64 ReplyDelayUs(const QByteArray& ARequest);
    void QueueReply(const QByteArray& AFrame, qint64 AReadyUs, const QByteArray& ANoise = {});
    // The planned fate of one reply; false when the line or the power went with it.
    bool SendPlanned(const TExchange& AExchange, qint64 AReadyUs);
    void PowerOff(int AOffMs);
    void WriteDueChunks();
    bool WriteChunk(TTxChunk* AChunk);
    void AfterReply(const QByteArray& AFrame);
    void PullCable();
    void Schedule(QTimer* ATimer, qint64 ADueUs);
    // Plugged, and the cable not being pulled.
    bool IsLive() const;
    bool LineAtDeviceSpeed() const;
    qint64 NowUs() const { return FClock.nsecsElapsed() / 1000; }
    // Ten bits a byte (start, eight data bits, stop), rounded once per stretch, not per byte.
    qint64 BytesUs(qint64 ACount) const { return (ACount * 10'000'000 + FBaud / 2) / FBaud; }

    TDeviceModel FModel;
    TPty FPty;
    std::unique_ptr<QSocketNotifier> FNotifier;
    std::unique_ptr<TFaultPlan> FPlan;
    qint64 FDeafUntilUs = 0;        // no power until then
    QTimer* FRxTimer = nullptr;     // Qt child
    QTimer* FTxTimer = nullptr;     // Qt child
    QTimer* FUnplugTimer = nullptr; // Qt child
    QElapsedTimer FClock;
    std::deque<TRxChunk> FRx;
    std::deque<TTxChunk> FTx;
    qint64 FRxFreeUs = 0; // the incoming wire is busy until then
    qint64 FTxFreeUs = 0; // the outgoing wire is busy until then
    qint64 FLastTxUs = 0;
    quint64 FLine = 0; // counts the lines opened, so that a loop notices a replug under it
    int FBaud = kDefaultBaud;
    int FLatencyMs = 0;
    int FRepliesSent = 0; // since the faults were set
    qint64 FBytesSent = 0;
    bool FWantRegistered = false;
    QString FRegistration;
    QString FError;
};
