#include "ConfigExchange.h"

#include "Configuration.h"
#include "DeviceConnection.h"
#include "DeviceEpoch.h"
#include "Dictionary.h"
#include "Scramble.h"

#include <QTimer>

namespace {
constexpr int kCheckLines = 6;

bool ReadChain(TMyAction AAction) {
    return AAction == aRead || AAction == aReadGetLabels || AAction == aProgName;
}

// The read chain's last step, or any step that failed.
bool ReadChainEnds(TMyAction AAction, TFinishResult AResult) {
    return ReadChain(AAction) && (AResult != frOk || AAction == aProgName);
}

QByteArray PlainImage(TDeviceConnection& AConnection) {
    QByteArray Image(reinterpret_cast<const char*>(AConnection.Buffer().Data()), kImageSize);
    DescrambleBuffer(reinterpret_cast<uint8_t*>(Image.data()), kImageSize);
    return Image;
}
} // namespace

TConfigExchange::TConfigExchange(TDeviceConnection& AConnection, TConfiguration& AConfiguration,
                                 TDeviceEpoch& AEpoch, QObject* AParent)
    : QObject(AParent), FConnection(AConnection), FConfiguration(AConfiguration), FEpoch(AEpoch) {
    FCheckTimer = new QTimer(this);
    FCheckTimer->setSingleShot(true);
    connect(FCheckTimer, &QTimer::timeout, this, &TConfigExchange::StartCheck);
    FConnection.SetConfigImageBuilder([this](uint8_t* ABuffer) { BuildImage(ABuffer); });
    connect(&FConnection, &TDeviceConnection::ConfigRead, this, &TConfigExchange::TakeConfigRead);
    connect(&FConnection, &TDeviceConnection::Finished, this, &TConfigExchange::Follow);
    connect(&FConnection, &TDeviceConnection::QueuedCommandDropped, this, &TConfigExchange::SayDropped);
    // A read the connection gave up without a finish (the line taken for a program transfer)
    // ends its check; a stale read that will never end is forgotten.
    connect(&FEpoch, &TDeviceEpoch::Ended, this, [this] {
        QMetaObject::invokeMethod(this, &TConfigExchange::EndOrphanRead, Qt::QueuedConnection);
    });
    // A read back waits for the device to answer again; it is tried at every answer.
    connect(&FConnection, &TDeviceConnection::StatusChanged, this, [this] {
        if (FCheck == TCheckState::Waiting && !FCheckTimer->isActive() && FConnection.IsFoundDevice())
            QMetaObject::invokeMethod(this, &TConfigExchange::StartCheck, Qt::QueuedConnection);
    });
}

// ---- commands ---------------------------------------------------------------------------------

void TConfigExchange::BeginCommand() {
    FCheckTimer->stop();
    if (FCheck == TCheckState::Waiting)
        FCheck = TCheckState::None;
    // A check read still queued is replaced by the command; one already running is let run out
    // and its image dropped.
    if (FCheck == TCheckState::Reading)
        FCheck = FConnection.NextCommand() == aRead ? TCheckState::None : TCheckState::Stale;
}

bool TConfigExchange::Read() {
    BeginCommand();
    if (!FConnection.IsFoundDevice())
        return false;
    FConnection.StartReadSettings();
    return true;
}

bool TConfigExchange::Write() {
    BeginCommand();
    if (!FConnection.IsFoundDevice())
        return false;
    FConnection.StartWriteSettings();
    return true;
}

void TConfigExchange::ReadBack() {
    BeginCommand();
    FCheckKind = TCheck::ReadBack;
    FCheckPort = FSentPort;
    FCheck = TCheckState::Waiting;
    StartCheck();
}

// Just before the write's image goes out: what is sent, from which state, to which port.
void TConfigExchange::BuildImage(uint8_t* ABuffer) {
    const TConfiguration::TDeviceState State = FConfiguration.DeviceState();
    FConfiguration.BuildPlainConfigImage(ABuffer, kImageSize);
    FSentImage = QByteArray(reinterpret_cast<const char*>(ABuffer), kImageSize);
    FSentPort = FConnection.Port().PortName();
    FEpoch.TakeWriteBuilt(FSentImage, State);
    ScrambleBuffer(ABuffer, kImageSize);
}

// ---- what the device answered -----------------------------------------------------------------

void TConfigExchange::TakeConfigRead() {
    // A check compares what the device holds with what was sent; it never changes the window.
    if (FCheck == TCheckState::Reading || FCheck == TCheckState::Stale)
        return;
    // Only the complete read (with its name) is taken; the earlier steps hand on the same
    // buffer filled so far.
    const QByteArray Plain = PlainImage(FConnection);
    const TModelResult Result =
        FConfiguration.DecodeConfigImage(FConnection.Buffer().Data(), TExchangeBuffer::kSize);
    FEpoch.TakeRead(Plain, FConfiguration.ProgramName());
    Q_EMIT ReadTaken();
    // Inside the port's ready-read: the boxes wait for the event loop.
    if (!Result.Errors.isEmpty() || !Result.Warnings.isEmpty())
        QMetaObject::invokeMethod(
            this, [this, Result] { Q_EMIT Decoded(Result); }, Qt::QueuedConnection);
}

void TConfigExchange::Follow(TMyAction AAction, TFinishResult AResult) {
    if (AAction == aWrite)
        Q_EMIT WriteEnded(AResult, AResult != frOk && FConnection.Scenario().Scenary() == scnCkSum);
    if (AAction == aWrite && AResult == frOk) {
        FEpoch.TakeWriteConfirmed();
        if (FCheckAfterWrite && FCheck == TCheckState::None) {
            FCheckKind = TCheck::AfterWrite;
            FCheckEpoch = FEpoch.Number();
            FCheck = TCheckState::Waiting;
            // The write's own outcome is said first; the check read follows it.
            FCheckTimer->start(kCheckDelayMs);
        }
        return;
    }
    if (AAction == aWrite && AResult == frError && FConnection.Scenario().Scenary() == scnCkSum) {
        QMetaObject::invokeMethod(this, &TConfigExchange::WriteUnconfirmed, Qt::QueuedConnection);
        return;
    }
    if (!ReadChainEnds(AAction, AResult))
        return;
    if (FCheck == TCheckState::Stale) {
        FCheck = TCheckState::None;
    } else if (FCheck == TCheckState::Reading) {
        FHeldImage = AResult == frOk ? PlainImage(FConnection) : QByteArray();
        EndCheck(AResult != frOk            ? TCheckOutcome::NotRead
                 : FHeldImage == FSentImage ? TCheckOutcome::Same
                                            : TCheckOutcome::Other);
    }
}

// ---- the check -------------------------------------------------------------------------------

void TConfigExchange::EndOrphanRead() {
    const bool ReadRuns =
        FConnection.NextCommand() == aRead ||
        (FConnection.Scenario().Transmission() && ReadChain(FConnection.Scenario().MyAction()));
    if (ReadRuns)
        return;
    if (FCheck == TCheckState::Stale)
        FCheck = TCheckState::None;
    else if (FCheck == TCheckState::Reading)
        EndCheck(TCheckOutcome::NotRead);
}

void TConfigExchange::StartCheck() {
    if (FCheck != TCheckState::Waiting)
        return;
    if (FCheckKind == TCheck::AfterWrite && !FEpoch.IsCurrent(FCheckEpoch))
        return DropCheck(LocalText("устройство, в которое шла запись, больше не отвечает",
                                   "the device written to no longer answers"));
    // The failed write marked the device lost: the read back waits until it answers again.
    if (!FConnection.IsFoundDevice())
        return;
    if (FCheckKind == TCheck::ReadBack && FConnection.Port().PortName() != FCheckPort)
        return DropCheck(
            LocalText("устройство ответило на другом порту (%1)", "a device answered on another port (%1)")
                .arg(FConnection.Port().PortName()));
    FCheck = TCheckState::Reading;
    FConnection.StartReadSettings();
}

void TConfigExchange::EndCheck(TCheckOutcome AOutcome) {
    FCheck = TCheckState::None;
    // What the device was shown to hold is what is known of it.
    if (AOutcome != TCheckOutcome::NotRead)
        FEpoch.TakeCheckRead(FHeldImage);
    const TConfigDiff Differences = AOutcome == TCheckOutcome::Other
                                        ? ImageChanges(FSentImage, FHeldImage, FConfiguration.DeviceLabels())
                                        : TConfigDiff{};
    const TCheck Kind = FCheckKind;
    QMetaObject::invokeMethod(
        this, [this, Kind, AOutcome, Differences] { Q_EMIT CheckEnded(Kind, AOutcome, Differences); },
        Qt::QueuedConnection);
}

void TConfigExchange::DropCheck(const QString& AReason) {
    FCheck = TCheckState::None;
    const QString Text =
        (FCheckKind == TCheck::AfterWrite
             ? LocalText("Проверка записи отменена: %1.", "The write's check was dropped: %1.")
             : LocalText("Чтение для сравнения с записанным отменено: %1.", "The read back was dropped: %1."))
            .arg(AReason);
    QMetaObject::invokeMethod(
        this, [this, Text] { Q_EMIT Dropped(Text); }, Qt::QueuedConnection);
}

void TConfigExchange::SayDropped(TMyAction AAction) {
    if (AAction == aRead && FCheck == TCheckState::Reading)
        return DropCheck(LocalText("устройство перестало отвечать", "the device stopped answering"));
    const QString Command = AAction == aWrite ? LocalText("Запись в устройство", "Write to the device")
                            : AAction == aRead ? LocalText("Чтение из устройства", "Read from the device")
                                               : LocalText("Команда устройству", "A device command");
    const QString Text = LocalText("%1 отменена: устройство, для которого она ждала, перестало отвечать или "
                                   "сменился порт. Ничего не отправлено.",
                                   "%1 dropped: the device it waited for stopped answering or the port "
                                   "changed. Nothing was sent.")
                             .arg(Command);
    QMetaObject::invokeMethod(
        this, [this, Text] { Q_EMIT Dropped(Text); }, Qt::QueuedConnection);
}

QString TConfigExchange::CheckText(TCheck ACheck, TCheckOutcome AOutcome, const TConfigDiff& ADifferences,
                                   bool* AIsError) {
    *AIsError = AOutcome != TCheckOutcome::Same;
    if (ACheck == TCheck::AfterWrite) {
        switch (AOutcome) {
        case TCheckOutcome::Same:
            return Dict(dtVerifySame);
        case TCheckOutcome::Other:
            return DictShown(dtVerifyOther)
                .arg(FoldLines(ADifferences.Lines(), kCheckLines).join(QLatin1Char('\n')));
        default:
            return Dict(dtVerifyNotRead);
        }
    }
    switch (AOutcome) {
    case TCheckOutcome::Same:
        return LocalText("Устройство содержит записанную конфигурацию.",
                         "The device holds the configuration that was written.");
    case TCheckOutcome::Other:
        // The read back goes to the port written to; a device that took that port meanwhile cannot
        // be told from the one written to, so the conclusion names that case too.
        return LocalText("Устройство содержит другую конфигурацию: запись не состоялась, или на этом порту "
                         "теперь отвечает другое устройство.",
                         "The device holds another configuration: the write did not take place, or another "
                         "device now answers on this port.");
    default:
        return LocalText("Конфигурацию не удалось прочитать из устройства.",
                         "The configuration could not be read from the device.");
    }
}
