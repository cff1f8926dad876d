// The preferences file: "<program>.ini" beside the program (or in the per-user folder when
// that is not writable), section "fmMain". Every write reaches the file at once.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <memory>

class QSettings;

class TPreferences {
public:
    // AFile empty: the file named after the program in the data folder.
    explicit TPreferences(const QString& AFile = {});
    ~TPreferences();

    // "<base>.ini" in the data folder; ABase empty: the running program's name. The window's
    // companions pass kWindowProgram to share its file.
    static QString DefaultFileName(const QString& ABase = {});
    static constexpr const char* kWindowProgram = "tarvel";
    QString FileName() const { return FFileName; }
    // False when something other than a regular file stands at FileName().
    bool Usable() const { return FUsable; }

    int ReadInt(const QString& AKey, int ADefault, int AMin, int AMax) const;
    // "TRUE", "YES", "Y" / "FALSE", "NO", "N" in any case, also 1 / 0.
    bool ReadBool(const QString& AKey, bool ADefault) const;
    QByteArray ReadBytes(const QString& AKey) const;
    QString ReadString(const QString& AKey) const;
    bool Contains(const QString& AKey) const;
    void Write(const QString& AKey, const QVariant& AValue);
    // False when the file could not be written.
    bool Sync();

    QSettings& Settings() { return *FSettings; }

    static constexpr const char* kSection = "fmMain";

private:
    QString FFileName;
    bool FUsable = true;
    std::unique_ptr<QSettings> FSettings;
};

// Boolean text rule of the preferences.
bool ParsePreferenceBool(const QString& AText, bool ADefault);
