// What the tool knows of the device it talks to. A device epoch begins when a device answers
// and ends when it stops answering, when the port changes (by hand or by the search) and when
// a program replacement starts. What is known in it (nothing, what a read showed, what a
// confirmed write sent, what a check read showed, and the program's name) belongs to it and is
// forgotten at its end: another device may answer next on the same port.
//
// The sync status, the write's confirmation, the unsaved-work guard, "discard changes" (through
// the configuration's baseline, which only this unit sets while a window runs), the comparison
// with the device and the write-back after a program replacement ask this unit; none keeps a
// copy of its own. A command meant for one epoch takes its Number() and runs only while
// IsCurrent() says that epoch still lasts.
#pragma once

#include "ConfigDiff.h"
#include "Configuration.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <optional>

class TDeviceConnection;

enum class TKnownFrom { Nothing, Read, Written, CheckRead };

// What the device holds, as the parts a device holds: the settings of a plain image and the
// characteristic of AKind as the bytes have it (curve points as stored, never repaired).
TConfigContent ImageContent(const QByteArray& APlainImage, int AKind);
// What writing AAfter over ABefore (plain images) changes in the device: the settings, and the
// characteristic of the kind written, compared with the bytes it overwrites.
TConfigDiff ImageChanges(const QByteArray& ABefore, const QByteArray& AAfter, const QStringList& ALabels);
// The kind in a plain image's settings.
int ImageKind(const QByteArray& APlainImage);

class TDeviceEpoch : public QObject {
    Q_OBJECT
public:
    TDeviceEpoch(TDeviceConnection& AConnection, TConfiguration& AConfiguration, QObject* AParent = nullptr);

    // Grows at every start and every end, so a number names one epoch (or one gap between two).
    int Number() const { return FNumber; }
    // A device answers in this epoch.
    bool Live() const { return FLive; }
    // True while the epoch ANumber lasts with a device in it.
    bool IsCurrent(int ANumber) const { return FLive && ANumber == FNumber; }
    QString Port() const { return FPort; }
    // Empty until a read of this epoch brought it.
    QString ProgramName() const { return FProgramName; }
    TKnownFrom KnownFrom() const { return FKnownFrom; }
    bool ConfigurationKnown() const { return FKnownFrom != TKnownFrom::Nothing; }
    // The device's configuration image as known (plain); empty while nothing is known.
    QByteArray KnownImage() const { return FKnownImage; }
    // The known image as a configuration a device holds; nothing in it while nothing is known.
    TConfigContent KnownContent() const;

    // The plain image a write would send now.
    QByteArray ImageToSend() const;
    // What a write started now would change in the device; nullopt while nothing is known.
    std::optional<TConfigDiff> WriteChanges() const;
    // When the write changes the kind: "the new kind's characteristic replaces the old one".
    QString KindReplacedText() const;
    // "совпадает с устройством", "изменено: …" or "устройство ещё не прочитано".
    QString SyncText() const;
    // The part of the write's question that says what the write changes (a few lines), with
    // every line in ADetails.
    QString WriteChangesText(QString* ADetails) const;

    // ---- facts of the current epoch
    // A read was decoded into the window: the image as read (plain) and the program name.
    void TakeRead(const QByteArray& APlainImage, const QString& AProgramName);
    // A write's image was built from the window's state AState (the write has not ended yet).
    void TakeWriteBuilt(const QByteArray& APlainImage, const TConfiguration::TDeviceState& AState);
    // The device confirmed the write whose image was built last.
    void TakeWriteConfirmed();
    // A check read (or a read back after an unconfirmed write) showed APlainImage.
    void TakeCheckRead(const QByteArray& APlainImage);
    // A program replacement starts: nothing known holds after it.
    void End();

Q_SIGNALS:
    // The epoch or what is known of it changed.
    void Changed();
    void Ended(int ANumber);
    void ProgramNameChanged(const QString& AName);

private:
    void Follow();
    void Begin(const QString& APort);
    void Know(TKnownFrom AFrom, const QByteArray& APlainImage, TConfiguration::TDeviceState AState);
    void SetProgramName(const QString& AName);

    TDeviceConnection& FConnection;
    TConfiguration& FConfiguration;
    int FNumber = 0;
    bool FLive = false;
    QString FPort;
    QString FProgramName;
    TKnownFrom FKnownFrom = TKnownFrom::Nothing;
    QByteArray FKnownImage;
    // The write built last in this epoch, until it is confirmed or the epoch ends.
    QByteArray FBuiltImage;
    TConfiguration::TDeviceState FBuiltState;
    // The window's state a confirmed write sent: the reference of a check read of it.
    std::optional<TConfiguration::TDeviceState> FWrittenState;
};
