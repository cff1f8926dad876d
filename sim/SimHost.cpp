#include "SimHost.h"

#include "PortList.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace {
constexpr int kChunkBytes = 16;
constexpr int kReadBytes = 4096;
constexpr qint64 kStaleReplyUs = 500'000; // unread this long: the tool had the port closed
constexpr qint64 kRetryWriteUs = 5'000;
constexpr qint64 kNothingDue = -1;
// A pty drops what its reader has not taken yet when the master closes; the bytes sent just
// before the cable is pulled get this long to be read.
constexpr int kUnplugDelayMs = 100;
const uint8_t kGarbage[] = {0x00, 0xFF, 0x55, 0xAA, 0x13, 0x7E, 0x80, 0x02};

QByteArray GarbageBytes(int ACount) {
    QByteArray bytes;
    for (int i = 0; i < ACount; ++i)
        bytes += char(kGarbage[i % int(sizeof(kGarbage))]);
    return bytes;
}
} // namespace

TSimHost::TSimHost(QObject* AParent)
    : QObject(AParent), FRxTimer(new QTimer(this)), FTxTimer(new QTimer(this)),
      FUnplugTimer(new QTimer(this)) {
    for (QTimer* timer : {FRxTimer, FTxTimer, FUnplugTimer}) {
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
    }
    connect(FRxTimer, &QTimer::timeout, this, &TSimHost::DeliverRequests);
    connect(FTxTimer, &QTimer::timeout, this, &TSimHost::WriteDueChunks);
    connect(FUnplugTimer, &QTimer::timeout, this, &TSimHost::Unplug);
    FClock.start();
}

TSimHost::~TSimHost() {
    CloseLine();
    UnregisterSimulatorPort(FRegistration);
}

bool TSimHost::IsLive() const {
    return IsPlugged() && !FUnplugTimer->isActive();
}

bool TSimHost::Start() {
    return IsPlugged() || OpenLine();
}

bool TSimHost::OpenLine() {
    if (!FPty.Open(&FError))
        return false;
    FError.clear();
    ++FLine;
    FNotifier = std::make_unique<QSocketNotifier>(FPty.MasterFd(), QSocketNotifier::Read);
    connect(FNotifier.get(), &QSocketNotifier::activated, this, &TSimHost::OnMasterReadable);
    if (FWantRegistered)
        FRegistration = RegisterSimulatorPort(FPty.SlavePath());
    return true;
}

void TSimHost::CloseLine() {
    FNotifier.reset();
    FRxTimer->stop();
    FTxTimer->stop();
    FUnplugTimer->stop();
    FRx.clear();
    FTx.clear();
    FRxFreeUs = FTxFreeUs = 0;
    FPty.Close();
    UnregisterSimulatorPort(FRegistration);
    FRegistration.clear();
}

void TSimHost::Unplug() {
    if (!IsPlugged())
        return;
    CloseLine();
    Q_EMIT Unplugged();
}

bool TSimHost::Replug() {
    CloseLine();
    if (!OpenLine())
        return false;
    Q_EMIT Replugged(DevicePath());
    return true;
}

void TSimHost::SetFaults(const TSimFaults& AFaults) {
    FModel.SetFaults(AFaults);
    FRepliesSent = 0;
    FBytesSent = 0;
}

void TSimHost::SetFaultPlan(const TFaultPlan& APlan) {
    FPlan = std::make_unique<TFaultPlan>(APlan);
    FModel.SetFaultPlan(FPlan.get());
}

void TSimHost::ClearFaultPlan() {
    FModel.SetFaultPlan(nullptr);
    FPlan.reset();
}

void TSimHost::SetBaud(int ABaud) {
    if (ABaud > 0)
        FBaud = ABaud;
}

bool TSimHost::Register() {
    FWantRegistered = true;
    if (IsPlugged() && FRegistration.isEmpty())
        FRegistration = RegisterSimulatorPort(FPty.SlavePath());
    return !FRegistration.isEmpty();
}

void TSimHost::Unregister() {
    FWantRegistered = false;
    UnregisterSimulatorPort(FRegistration);
    FRegistration.clear();
}

// ---- incoming ----

void TSimHost::OnMasterReadable() {
    DiscardUnreadReplies();
    char buffer[kReadBytes];
    int noise = 0;
    for (;;) {
        const ssize_t n = ::read(FPty.MasterFd(), buffer, sizeof(buffer));
        if (n > 0 && PoweredOff())
            continue; // nobody listens
        if (n > 0 && !LineAtDeviceSpeed()) {
            noise += int(n);
            continue;
        }
        if (n > 0) {
            // The bytes cannot arrive faster than the line carries them.
            const qint64 due = std::max(NowUs(), FRxFreeUs) + BytesUs(n);
            FRxFreeUs = due;
            FRx.push_back({due, QByteArray(buffer, int(n))});
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            FNotifier->setEnabled(false); // the line is broken; do not spin on it
        break;
    }
    Schedule(FRxTimer, FRx.empty() ? kNothingDue : FRx.front().DueUs);
    if (noise > 0)
        Q_EMIT NoiseReceived(LineBaud(), noise);
}

int TSimHost::LineBaud() const {
    return FPty.LineSpeed().Out;
}

// A receiver set to another speed samples the bits at the wrong moments: what arrives are
// framing errors and stray bytes, never the request that was sent.
bool TSimHost::LineAtDeviceSpeed() const {
    const TLineSpeed speed = FPty.LineSpeed();
    if (speed.Out < 0)
        return true; // the system cannot tell; take the line as right
    return speed.Out == FBaud && (speed.In == 0 || speed.In == FBaud);
}

// A reply nobody read for a while went to a closed port; a real line would have lost it, so
// the tool must not find it when it opens the port again.
void TSimHost::DiscardUnreadReplies() {
    if (FTx.empty() && NowUs() - FLastTxUs > kStaleReplyUs && FPty.PendingForSlave() > 0)
        FPty.DiscardPendingForSlave();
}

void TSimHost::DeliverRequests() {
    const quint64 line = FLine;
    while (!FRx.empty() && FRx.front().DueUs <= NowUs()) {
        const TRxChunk chunk = FRx.front();
        FRx.pop_front();
        for (const TExchange& exchange : FModel.Process(chunk.Bytes, chunk.DueUs / 1000)) {
            Q_EMIT RequestReceived(exchange.Request);
            if (FLine != line || !IsLive())
                return; // a listener pulled the cable
            if (FPlan) {
                if (!SendPlanned(exchange, chunk.DueUs + ReplyDelayUs(exchange.Request)))
                    return;
            } else if (!exchange.Reply.isEmpty()) {
                QueueReply(exchange.Reply, chunk.DueUs + ReplyDelayUs(exchange.Request));
            }
        }
    }
    Schedule(FRxTimer, FRx.empty() ? kNothingDue : FRx.front().DueUs);
}

qint64 TSimHost::ReplyDelayUs(const QByteArray& ARequest) {
    TSimFaults& faults = FModel.Faults();
    const qint64 delayMs = FLatencyMs + (faults.Late.Hit(DataToPacket(ARequest).FCode) ? faults.LateMs : 0);
    return delayMs * 1000;
}

bool TSimHost::SendPlanned(const TExchange& AExchange, qint64 AReadyUs) {
    const TReplyFate fate = FPlan->ReplyFate(AExchange.Reply);
    if (fate.Unplug) {
        FPlan->ForgetTaken();
        PullCable();
        return false;
    }
    if (fate.PowerOffMs > 0) {
        PowerOff(fate.PowerOffMs);
        return false;
    }
    if (!fate.Send || AExchange.Reply.isEmpty())
        return true;
    QByteArray reply = AExchange.Reply;
    if (fate.DamageAt >= 0 && fate.DamageAt < reply.size())
        reply[fate.DamageAt] = char(uint8_t(reply[fate.DamageAt]) ^ 0x5A);
    QueueReply(reply, AReadyUs + qint64(fate.DelayMs) * 1000, fate.Before);
    return true;
}

// The device acted on the last request and then lost its power: what it was about to send and
// what is still on the way to it are gone, and it hears nothing until the power is back.
void TSimHost::PowerOff(int AOffMs) {
    FModel.PowerCycle();
    FPlan->ForgetTaken();
    FRx.clear();
    FTx.clear();
    FRxFreeUs = FTxFreeUs = 0;
    FRxTimer->stop();
    FTxTimer->stop();
    FDeafUntilUs = NowUs() + qint64(AOffMs) * 1000;
}

// ---- outgoing ----

void TSimHost::QueueReply(const QByteArray& AFrame, qint64 AReadyUs, const QByteArray& ANoise) {
    const TSimFaults& faults = FModel.Faults();
    const QByteArray garbage = ANoise + GarbageBytes(faults.GarbageBytes);
    const QByteArray wire = garbage + AFrame;
    const int parts = std::max(1, faults.SplitParts);
    qint64 at = std::max(AReadyUs, FTxFreeUs);
    int position = 0;
    for (int part = 1; part <= parts; ++part) {
        const int partEnd = garbage.size() + int(qint64(AFrame.size()) * part / parts);
        while (position < partEnd) {
            const int size = std::min(kChunkBytes, partEnd - position);
            at += BytesUs(size);
            position += size;
            const bool last = position == wire.size();
            FTx.push_back({at, wire.mid(position - size, size), last ? AFrame : QByteArray()});
        }
        if (part < parts)
            at += qint64(faults.SplitGapMs) * 1000;
    }
    FTxFreeUs = at;
    Schedule(FTxTimer, FTx.front().DueUs);
}

void TSimHost::WriteDueChunks() {
    const quint64 line = FLine;
    while (!FTx.empty() && FTx.front().DueUs <= NowUs()) {
        if (!WriteChunk(&FTx.front())) {
            Schedule(FTxTimer, NowUs() + kRetryWriteUs);
            return;
        }
        if (FLine != line || !IsLive())
            return;
        const QByteArray done = FTx.front().FrameDone;
        FTx.pop_front();
        if (!done.isEmpty())
            AfterReply(done);
        if (FLine != line || !IsLive())
            return; // unplugged after that reply
    }
    Schedule(FTxTimer, FTx.empty() ? kNothingDue : FTx.front().DueUs);
}

// False when the line is full and the rest of the chunk has to wait.
bool TSimHost::WriteChunk(TTxChunk* AChunk) {
    TSimFaults& faults = FModel.Faults();
    QByteArray bytes = AChunk->Bytes;
    const bool cut = faults.UnplugAfterBytes > 0 && FBytesSent + bytes.size() >= faults.UnplugAfterBytes;
    if (cut)
        bytes.truncate(int(std::max<qint64>(0, faults.UnplugAfterBytes - FBytesSent)));
    const ssize_t n = ::write(FPty.MasterFd(), bytes.constData(), size_t(bytes.size()));
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return false;
    if (n < 0) {
        Unplug(); // the line broke under us
        return true;
    }
    FBytesSent += n;
    FLastTxUs = NowUs();
    if (n < bytes.size()) {
        AChunk->Bytes.remove(0, int(n));
        return false;
    }
    if (cut) {
        faults.UnplugAfterBytes = 0; // one-shot
        PullCable();
    }
    return true;
}

void TSimHost::AfterReply(const QByteArray& AFrame) {
    ++FRepliesSent;
    Q_EMIT ReplySent(AFrame);
    TSimFaults& faults = FModel.Faults();
    if (faults.UnplugAfterReplies > 0 && FRepliesSent >= faults.UnplugAfterReplies) {
        faults.UnplugAfterReplies = 0; // one-shot
        PullCable();
    }
}

// From now on nothing crosses the line; the master closes a moment later.
void TSimHost::PullCable() {
    FNotifier->setEnabled(false);
    FRxTimer->stop();
    FTxTimer->stop();
    FRx.clear();
    FTx.clear();
    FUnplugTimer->start(kUnplugDelayMs);
}

void TSimHost::Schedule(QTimer* ATimer, qint64 ADueUs) {
    if (ADueUs == kNothingDue) {
        ATimer->stop();
        return;
    }
    const qint64 waitUs = std::max<qint64>(0, ADueUs - NowUs());
    ATimer->start(int((waitUs + 999) / 1000));
}
