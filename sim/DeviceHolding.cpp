/*
 * Takes a snapshot of a TDeviceModel's stored state, renders it as key and value text, lists the
 * keys that differ between two snapshots, and writes the text to a file. HoldingOf is the only
 * function that reads the model. The others work on the snapshot alone, so a test can keep one
 * from before an operation and compare it with one taken after.
 */
#include "DeviceHolding.h"

#include <QSaveFile>
#include <QStringDecoder>
#include <QStringList>

namespace {
QString ModeName(TDeviceMode AMode) {
    switch (AMode) {
    case TDeviceMode::Program:
        return QStringLiteral("program");
    case TDeviceMode::Rebooting:
        return QStringLiteral("rebooting");
    case TDeviceMode::Loader:
        return QStringLiteral("loader");
    case TDeviceMode::Starting:
        return QStringLiteral("starting");
    }
    // A mode outside the four named ones gives an empty name.
    return {};
}

unsigned ByteSum(const QByteArray& ABytes) {
    unsigned sum = 0;
    for (char c : ABytes)
        sum += uint8_t(c);
    // Kept to 16 bits, so the text shows at most four hex digits.
    return sum & 0xFFFF;
}
} // namespace

TDeviceHolding HoldingOf(const TDeviceModel& AModel, qint64 ANowMs) {
    TDeviceHolding holding;
    holding.Image = AModel.Image();
    holding.CfgImage = AModel.CfgImage();
    holding.Journal = AModel.Journal();
    holding.ProgramName = AModel.ProgramNameData();
    holding.Program = AModel.AcceptedProgram();
    holding.ClockBytes = AModel.ClockBytes();
    // Mode works out the mode at ANowMs without storing it, so a reboot that has ended already
    // shows as loader here while the model itself is unchanged.
    holding.Mode = AModel.Mode(ANowMs);
    return holding;
}

QByteArray HoldingText(const TDeviceHolding& AHolding) {
    // The program name is held as Windows-1251 bytes, and trimming removes their space padding.
    QStringDecoder decoder("windows-1251");
    const QString name = decoder.decode(AHolding.ProgramName);
    QString text;
    text += QStringLiteral("mode: %1\n").arg(ModeName(AHolding.Mode));
    text += QStringLiteral("program-name: %1\n").arg(name.trimmed());
    text += QStringLiteral("program-size: %1\n").arg(AHolding.Program.size());
    // Zero-padded lower-case hex: a sum of 0x3A prints as 003a.
    text += QStringLiteral("program-sum: %1\n").arg(ByteSum(AHolding.Program), 4, 16, QLatin1Char('0'));
    text += QStringLiteral("clock: %1\n").arg(QString::fromLatin1(AHolding.ClockBytes.toHex()));
    text += QStringLiteral("image: %1\n").arg(QString::fromLatin1(AHolding.Image.toHex()));
    text += QStringLiteral("cfg-image: %1\n").arg(QString::fromLatin1(AHolding.CfgImage.toHex()));
    text += QStringLiteral("journal: %1\n").arg(QString::fromLatin1(AHolding.Journal.toHex()));
    return text.toUtf8();
}

QStringList HoldingDifferences(const TDeviceHolding& ABefore, const TDeviceHolding& AAfter) {
    QStringList keys;
    if (ABefore.Mode != AAfter.Mode)
        keys << QStringLiteral("mode");
    // The name and the program body share the single key program.
    if (ABefore.ProgramName != AAfter.ProgramName || ABefore.Program != AAfter.Program)
        keys << QStringLiteral("program");
    if (ABefore.ClockBytes != AAfter.ClockBytes)
        keys << QStringLiteral("clock");
    if (ABefore.Image != AAfter.Image)
        keys << QStringLiteral("image");
    if (ABefore.CfgImage != AAfter.CfgImage)
        keys << QStringLiteral("cfg-image");
    if (ABefore.Journal != AAfter.Journal)
        keys << QStringLiteral("journal");
    return keys;
}

QString WriteHoldingFile(const QString& APath, const TDeviceHolding& AHolding) {
    QSaveFile file(APath);
    // QSaveFile writes to a temporary file, and only commit replaces the target, so returning
    // before commit leaves the old file as it was.
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    file.write(HoldingText(AHolding));
    if (!file.commit())
        return file.errorString();
    return {};
}
