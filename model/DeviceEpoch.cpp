/*
 * Follows one epoch per device found on a port. Follow ends the current epoch when the device is
 * lost or its port changes, and begins a new one when a device is found; FNumber advances on both.
 * Within a live epoch, a read, a confirmed write or a check read records the plain image the
 * device holds (Know). Know makes it the configuration's baseline, laying the device's part over a
 * given state. A write needs TakeWriteBuilt before TakeWriteConfirmed, because the built image and
 * state wait until the device confirms. The known image is compared with the image that would be
 * sent now, to produce the sync text and the write-confirmation text.
 */
#include "DeviceEpoch.h"

#include "DeviceConnection.h"
#include "Dictionary.h"
#include "ModelResult.h"

#include <QtEndian>
#include <span>

namespace {
// The most change lines the write confirmation shows before FoldLines shortens the list.
constexpr int kConfirmLines = 6;

// A byte view over the array's own storage; it is valid only while AImage lives unchanged.
std::span<const uint8_t> Bytes(const QByteArray& AImage) {
    return {reinterpret_cast<const uint8_t*>(AImage.constData()), size_t(AImage.size())};
}

// The password as the device uses it: its characters padded with spaces to eight, whatever
// length byte the image holds.
TSettings ImageSettings(const QByteArray& APlainImage) {
    TSettings Settings = SettingsFromBytes(Bytes(APlainImage).first<TSettings::kSize>());
    Settings.Password = PaddedPassword(Settings);
    return Settings;
}

// The settings as a write sends them (the password padded), so that a state and an image compare.
std::array<uint8_t, TSettings::kSize> SentSettingsBytes(TSettings ASettings) {
    ASettings.Password = PaddedPassword(ASettings);
    return SettingsToBytes(ASettings);
}

// The same cell layout as the image builder uses: the top row first, then the columns from left to
// right.
int TableImageOffset(int ACol, int ARow) {
    return kCharacteristicOffset + (kTableRows - 1 - ARow) * kTableCols + ACol;
}

// The points follow the limits area at kCharacteristicOffset + XMax() + 1. Each point takes 4
// bytes: X, then Y, each a little-endian 16-bit value, so point i starts 4 * i bytes after that.
TCurvePoints ImagePoints(const QByteArray& APlainImage, TCurveKind AKind) {
    const TLimitCurve Curve(AKind);
    const uint8_t* In =
        reinterpret_cast<const uint8_t*>(APlainImage.constData()) + kCharacteristicOffset + Curve.XMax() + 1;
    TCurvePoints Points;
    for (TCurvePoint& Point : Points) {
        Point.X = qFromLittleEndian<uint16_t>(In);
        Point.Y = qFromLittleEndian<uint16_t>(In + 2);
        In += 4;
    }
    return Points;
}

// A kind that is neither a curve nor 3D is shown as its number.
QString KindCaption(int AKind) {
    if (AKind >= kd1D && AKind <= kd2DRound)
        return TLimitCurve(TCurveKind(AKind)).PageCaption();
    if (AKind == kd3D)
        return LocalText("Загружаемый график 3D", "Loadable chart 3D");
    return QString::number(AKind);
}
} // namespace

// Returns -1 for an image shorter than kImageSize; otherwise it returns the kind stored in the
// settings.
int ImageKind(const QByteArray& APlainImage) {
    return APlainImage.size() < kImageSize ? -1 : ImageSettings(APlainImage).SetChart;
}

// An image that is too short gives empty content. Otherwise the settings are filled, plus only the
// part of the given kind; every cell of a 3D table is marked as set.
TConfigContent ImageContent(const QByteArray& APlainImage, int AKind) {
    TConfigContent Content;
    if (APlainImage.size() < kImageSize)
        return Content;
    Content.Settings = ImageSettings(APlainImage);
    if (AKind == kd3D) {
        TTableValues Table{};
        for (int Col = 0; Col < kTableCols; ++Col)
            for (int Row = 0; Row < kTableRows; ++Row) {
                TValueRecord& Cell = Table[CellIndex(Col, Row)];
                Cell.DTConf = uint8_t(APlainImage[TableImageOffset(Col, Row)]);
                Cell.IsSet = true;
            }
        Content.Loadable = Table;
    } else if (AKind >= kd1D && AKind <= kd2DRound) {
        Content.Curves[AKind] = ImagePoints(APlainImage, TCurveKind(AKind));
    }
    return Content;
}

TConfigDiff ImageChanges(const QByteArray& ABefore, const QByteArray& AAfter, const QStringList& ALabels) {
    // The characteristic written is compared with the bytes it lands on, whatever kind the
    // device held before.
    const int Kind = ImageKind(AAfter);
    TConfigContent Before = ImageContent(ABefore, Kind);
    TConfigContent After = ImageContent(AAfter, Kind);
    // Both sides get the same labels, so the labels never count as a change.
    Before.DeviceLabels = After.DeviceLabels = ALabels;
    return CompareConfigs(Before, After);
}

// ---- the epoch ------------------------------------------------------------------------------

TDeviceEpoch::TDeviceEpoch(TDeviceConnection& AConnection, TConfiguration& AConfiguration, QObject* AParent)
    : QObject(AParent), FConnection(AConnection), FConfiguration(AConfiguration) {
    // Any change of status, any port found and any port change is checked at once by Follow.
    connect(&FConnection, &TDeviceConnection::StatusChanged, this, &TDeviceEpoch::Follow);
    connect(&FConnection, &TDeviceConnection::PortFound, this, &TDeviceEpoch::Follow);
    connect(&FConnection, &TDeviceConnection::PortChanged, this, &TDeviceEpoch::Follow);
    // The name read last is shown until the epoch ends; a name set otherwise (a file) is not the
    // device's.
    Follow();
}

// End runs before Begin, so a change of port ends the old epoch and begins the new one in the same
// call.
void TDeviceEpoch::Follow() {
    const bool Found = FConnection.IsFoundDevice();
    const QString Port = FConnection.Port().PortName();
    if (FLive && (!Found || Port != FPort))
        End();
    if (Found && !FLive)
        Begin(Port);
}

void TDeviceEpoch::Begin(const QString& APort) {
    // FNumber also advances in End, so each epoch and each gap between epochs has its own number.
    ++FNumber;
    FLive = true;
    FPort = APort;
    Q_EMIT Changed();
}

void TDeviceEpoch::End() {
    // Ended carries the number of the epoch that just closed, not the number of the gap that
    // follows it.
    const int EndedNumber = FNumber;
    ++FNumber;
    FLive = false;
    FKnownFrom = TKnownFrom::Nothing;
    FKnownImage.clear();
    FBuiltImage.clear();
    FWrittenState.reset();
    // Clears the program name in both the epoch and the configuration, through the same path a
    // read uses.
    SetProgramName(QString());
    // No device is known: nothing is marked as differing from it, and nothing can be discarded.
    FConfiguration.ForgetDeviceBaseline();
    Q_EMIT Ended(EndedNumber);
    Q_EMIT Changed();
}

void TDeviceEpoch::SetProgramName(const QString& AName) {
    // The call is skipped only when both already hold AName. A name the configuration got from
    // elsewhere, such as a file, is still replaced.
    if (FProgramName == AName && FConfiguration.ProgramName() == AName)
        return;
    FProgramName = AName;
    FConfiguration.SetProgramName(AName);
    Q_EMIT ProgramNameChanged(AName);
}

void TDeviceEpoch::Know(TKnownFrom AFrom, const QByteArray& APlainImage,
                        TConfiguration::TDeviceState AState) {
    FKnownFrom = AFrom;
    // Only the image part is kept; the labels and the program name are held elsewhere.
    FKnownImage = APlainImage.left(kImageSize);
    // The reference of the change marks and of "discard changes": the window's state with the
    // device's part as the device holds it (a curve the read had to repair stays as sent).
    const TConfigContent Held = ImageContent(FKnownImage, ImageKind(FKnownImage));
    // Both sides are compared in sent form, so a password that differs only in its padding does
    // not replace the state's settings.
    if (SentSettingsBytes(AState.Settings) != SentSettingsBytes(*Held.Settings))
        AState.Settings = *Held.Settings;
    // Only the DTConf of the loadable cells comes from the device; every other field of a cell
    // stays as in AState.
    if (Held.Loadable)
        for (int Index = 0; Index < kTableCells; ++Index)
            AState.Tables[tidLoadable][size_t(Index)].DTConf = (*Held.Loadable)[size_t(Index)].DTConf;
    // Only the curve of the kind the image holds is present in Held, so the other curves keep the
    // values from AState.
    for (TCurveKind Kind : {ck1D, ck2DYelow, ck2DRound})
        if (Held.Curves[Kind])
            AState.Curves[Kind] = *Held.Curves[Kind];
    FConfiguration.MarkDeviceBaseline(AState);
    Q_EMIT Changed();
}

void TDeviceEpoch::TakeRead(const QByteArray& APlainImage, const QString& AProgramName) {
    if (!FLive || APlainImage.size() < kImageSize)
        return;
    // After a read, a later check read is compared with the current state instead of an earlier
    // write.
    FWrittenState.reset();
    SetProgramName(AProgramName);
    Know(TKnownFrom::Read, APlainImage, FConfiguration.DeviceState());
}

void TDeviceEpoch::TakeWriteBuilt(const QByteArray& APlainImage, const TConfiguration::TDeviceState& AState) {
    // The image and state are stored even when no epoch is live; TakeWriteConfirmed decides
    // whether they are used.
    FBuiltImage = APlainImage.left(kImageSize);
    FBuiltState = AState;
}

void TDeviceEpoch::TakeWriteConfirmed() {
    if (!FLive || FBuiltImage.size() < kImageSize)
        return;
    FWrittenState = FBuiltState;
    // std::exchange empties FBuiltImage, so a second confirmation without a new build fails the
    // size check and does nothing.
    Know(TKnownFrom::Written, std::exchange(FBuiltImage, {}), FBuiltState);
}

void TDeviceEpoch::TakeCheckRead(const QByteArray& APlainImage) {
    if (!FLive || APlainImage.size() < kImageSize)
        return;
    // A check read after a write is based on the written state; when no write has been confirmed
    // since the last read, it uses the current state.
    Know(TKnownFrom::CheckRead, APlainImage, FWrittenState.value_or(FConfiguration.DeviceState()));
}

// ---- what the window is told ------------------------------------------------------------------

TConfigContent TDeviceEpoch::KnownContent() const {
    // The labels come from the configuration, not from the image.
    TConfigContent Content = ImageContent(FKnownImage, ImageKind(FKnownImage));
    Content.DeviceLabels = FConfiguration.DeviceLabels();
    return Content;
}

QByteArray TDeviceEpoch::ImageToSend() const {
    // The buffer is exactly kImageSize bytes, so the build cannot fail for lack of room.
    QByteArray Image(kImageSize, char(0xFF));
    FConfiguration.BuildPlainConfigImage(reinterpret_cast<uint8_t*>(Image.data()), kImageSize);
    return Image;
}

// Gives nullopt while ConfigurationKnown() is false; otherwise it compares the known image with
// the image a write would send now.
std::optional<TConfigDiff> TDeviceEpoch::WriteChanges() const {
    if (!ConfigurationKnown())
        return std::nullopt;
    return ImageChanges(FKnownImage, ImageToSend(), FConfiguration.DeviceLabels());
}

QString TDeviceEpoch::KindReplacedText() const {
    const int Held = ImageKind(FKnownImage);
    const int Sent = FConfiguration.ChartKind();
    // No text is produced when nothing is known or when the kind being sent matches the kind the
    // device holds.
    if (!ConfigurationKnown() || Held == Sent)
        return {};
    return LocalText("«%1» заменит в устройстве «%2»:", "\"%1\" replaces \"%2\" in the device:")
        .arg(KindCaption(Sent), KindCaption(Held));
}

QString TDeviceEpoch::SyncText() const {
    const std::optional<TConfigDiff> Diff = WriteChanges();
    if (!Diff)
        return Dict(dtSyncUnknown);
    return Diff->Empty() ? Dict(dtSyncSame) : Dict(dtSyncChanged).arg(Diff->CountsText());
}

// The details list is never folded. The returned text is folded to kConfirmLines lines, and a kind
// replacement heads both.
QString TDeviceEpoch::WriteChangesText(QString* ADetails) const {
    const std::optional<TConfigDiff> Diff = WriteChanges();
    if (!Diff)
        return Dict(dtWriteDeviceUnknown);
    if (Diff->Empty())
        return Dict(dtWriteNoChanges);
    QStringList Lines = Diff->Lines();
    QStringList Details = Diff->Lines(false);
    const QString Replaced = KindReplacedText();
    if (!Replaced.isEmpty()) {
        Lines.prepend(Replaced);
        Details.prepend(Replaced);
    }
    if (ADetails)
        *ADetails = Details.join(QLatin1Char('\n'));
    return Dict(dtWriteChanges) + QLatin1Char('\n') + FoldLines(Lines, kConfirmLines).join(QLatin1Char('\n'));
}
