// The page "Замена программы": the program file and "Записать программу в Tarvel", with the
// offer to keep the device's configuration in a project file across the replacement.
#pragma once

#include "Actions.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TConfiguration;
class TDeviceConnection;
class TUiServices;
enum class TTransferEnd;

// What the page needs of the window it sits in; tests give it one of their own.
class TDeviceEpoch;

class TProgramPageHost {
public:
    virtual ~TProgramPageHost() = default;
    virtual TUiServices& Ui() = 0;
    virtual TDeviceConnection& Connection() = 0;
    virtual TConfiguration& Configuration() = 0;
    // The outcome of a command, kept in sight like the other commands' outcomes.
    virtual void ShowOutcome(const QString& AText) = 0;
    // The transfer's outcome stays until the next outcome replaces it.
    virtual void ShowLastingOutcome(const QString& AText) { ShowOutcome(AText); }
    // The same for a transfer that went wrong: filed as an error.
    virtual void ShowLastingFailure(const QString& AText) { ShowLastingOutcome(AText); }
    // The window's status line: the transfer's own progress texts.
    virtual void StatusMessage(const QString& AText) = 0;
    // Only the bars that have a use while the program is replaced stay.
    virtual void HidePageBars() = 0;
    // The port the loader answered on, where the window shows the device's port.
    virtual void ShowPort(const QString& APort) = 0;
    // What is known of the device (none in a host without one): the replacement ends its epoch
    // and the write-back runs only in the epoch it was agreed in.
    virtual TDeviceEpoch* Epoch() { return nullptr; }
};

class TProgramPage : public QWidget {
    Q_OBJECT
public:
    explicit TProgramPage(std::unique_ptr<TProgramPageHost> AHost, QWidget* AParent = nullptr);
    ~TProgramPage() override;

    // Reads the program file into the page's own buffer; a file that is not a regular file
    // of 1..65535 bytes or cannot be read is reported and changes nothing.
    bool LoadProgramFile(const QString& APath);
    int ProgFileSize() const { return FProgFileSize; }
    // "3000 байт": the size of a program file as the page reports it.
    static QString ProgramSizeText(int ASize);
    const QByteArray& Program() const { return FProgram; }
    QString FileName() const { return FFileName; }
    QPushButton* WriteButton() const { return btWriteProgramm; }
    // A project file that holds the configuration read before the last replacement.
    QString BackupPath() const { return FBackupPath; }
    // The port the backup was read from: the only one offered the configuration back.
    QString BackupPort() const { return FBackupPort; }
    // How long after a replacement the device on the flashed port is offered its configuration
    // back; a device that comes back later, or one on another port, is not.
    static constexpr int kRestoreWindowMs = 2 * 60 * 1000;
    void SetRestoreWindow(int AMs) { FRestoreTimer.setInterval(AMs); }
    bool AwaitingRestore() const { return FAwaitingRestore; }
    // The configuration read that the replacement waits for is under way.
    bool AwaitingBackupRead() const { return FAwaitingBackupRead; }

    void BrowseCommand();
    void WriteProgramCommand();
    // The first question: which port and which device the program replaces.
    QString WriteQuestion() const;

    // The outcome line of a transfer that ended so.
    static QString TransferOutcome(TTransferEnd AEnd, const QString& AMessage);

Q_SIGNALS:
    // The transfer window closed (whatever the end); for tests.
    void TransferEnded(bool AOk);
    // For the logbook: the read of the backup is about to start; a replacement on APort with
    // the program file AProgram ended with AOutcome ("ok" or what went wrong).
    void BackupReadStarts();
    void ReplacementEnded(const QString& APort, const QString& AProgram, const QString& AOutcome);

protected:
    void changeEvent(QEvent* AEvent) override;

private:
    void RetranslateUi();
    void SetProgFileSize(int ASize);
    void OfferBackupThenTransfer();
    // AEdited: the window holds data the backup read would replace.
    QString BackupQuestion(bool AEdited) const;
    // Reached queued from the link's finish while the backup read is awaited.
    void FollowBackupRead(TMyAction AAction, TFinishResult AResult);
    void CancelReplacement(const QString& AReason);
    void BackupRead();
    void RunTransfer(const QStringList& APorts);
    // Where the loader is looked for when no device answers: the port the device just dropped
    // from, every port after a question, or nowhere (empty) when the installer says no.
    QStringList PortsOfAMissingDevice();
    void FollowConnection();
    void DeviceAnswered();
    void OfferRestore(const QString& APort);
    void DropRestore(const QString& AReason);
    void WriteBackup();

    std::unique_ptr<TProgramPageHost> FHost;
    QLineEdit* beFileName = nullptr;
    QLabel* FFileLabel = nullptr;
    QToolButton* FBrowse = nullptr;
    QPushButton* btWriteProgramm = nullptr;
    QByteArray FProgram;
    QString FFileName;
    QString FBackupPath;
    QString FBackupPort;
    // The port the replaced program's device answered its loader on.
    QString FFlashedPort;
    // The link's last status while the backup read runs: the reason it ended.
    QString FBackupStatus;
    QTimer FRestoreTimer;
    // The port the device last answered on, the port the configuration was last read from, and
    // how long the device has been missing (invalid while it answers or before it ever did).
    QString FLastFoundPort;
    QString FReadPort;
    QElapsedTimer FMissingClock;
    int FProgFileSize = 0;
    bool FAwaitingBackupRead = false;
    bool FAwaitingRestore = false;
};

// The page's host in the main window.
class TfmMain;
std::unique_ptr<TProgramPageHost> MakeWindowProgramHost(TfmMain& AWindow);
