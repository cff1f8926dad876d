#include "Preferences.h"

#include "AppPaths.h"
#include "RegularFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <algorithm>

namespace {
// Neither reads nor writes: the preferences then keep their defaults for this run.
bool ReadNothing(QIODevice&, QSettings::SettingsMap&) {
    return true;
}
bool WriteNothing(QIODevice&, const QSettings::SettingsMap&) {
    return false;
}
QSettings::Format DetachedFormat() {
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("detached"), ReadNothing, WriteNothing);
    return format;
}
} // namespace

TPreferences::TPreferences(const QString& AFile) : FFileName(AFile.isEmpty() ? DefaultFileName() : AFile) {
    // A FIFO or a device in the file's place would block the reading at start, and the
    // writing would replace it: such a file is left alone.
    FUsable = MayWriteFileAt(FFileName);
    if (FUsable) {
        FSettings = std::make_unique<QSettings>(FFileName, QSettings::IniFormat);
    } else {
        qWarning("%s is not a regular file; the preferences keep their defaults and are not saved",
                 qUtf8Printable(FFileName));
        FSettings = std::make_unique<QSettings>(DetachedFormat(), QSettings::UserScope,
                                                QStringLiteral("tarvel-detached"));
    }
}

TPreferences::~TPreferences() = default;

QString TPreferences::DefaultFileName(const QString& ABase) {
    QString base =
        ABase.isEmpty() ? QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() : ABase;
    if (base.isEmpty())
        base = QString::fromLatin1(kWindowProgram);
    // Written where the tool may write, read from where it was last written.
    return DataFileInUse(base + QStringLiteral(".ini"));
}

bool ParsePreferenceBool(const QString& AText, bool ADefault) {
    const QString t = AText.trimmed().toUpper();
    if (t == "TRUE" || t == "YES" || t == "Y" || t == "1")
        return true;
    if (t == "FALSE" || t == "NO" || t == "N" || t == "0")
        return false;
    return ADefault;
}

int TPreferences::ReadInt(const QString& AKey, int ADefault, int AMin, int AMax) const {
    bool ok = false;
    const int v =
        FSettings->value(QStringLiteral("%1/%2").arg(kSection, AKey)).toString().trimmed().toInt(&ok);
    // Values that feed a division, an index or a timer are kept in range.
    return ok ? std::clamp(v, AMin, AMax) : ADefault;
}

bool TPreferences::ReadBool(const QString& AKey, bool ADefault) const {
    const QVariant v = FSettings->value(QStringLiteral("%1/%2").arg(kSection, AKey));
    return v.isValid() ? ParsePreferenceBool(v.toString(), ADefault) : ADefault;
}

QByteArray TPreferences::ReadBytes(const QString& AKey) const {
    return FSettings->value(QStringLiteral("%1/%2").arg(kSection, AKey)).toByteArray();
}

QString TPreferences::ReadString(const QString& AKey) const {
    return FSettings->value(QStringLiteral("%1/%2").arg(kSection, AKey)).toString();
}

bool TPreferences::Contains(const QString& AKey) const {
    return FSettings->contains(QStringLiteral("%1/%2").arg(kSection, AKey));
}

void TPreferences::Write(const QString& AKey, const QVariant& AValue) {
    FSettings->setValue(QStringLiteral("%1/%2").arg(kSection, AKey), AValue);
    FSettings->sync();
}

bool TPreferences::Sync() {
    FSettings->sync();
    return FUsable && FSettings->status() == QSettings::NoError;
}
