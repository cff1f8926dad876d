// The page "Замена программы": the program file and "Записать программу в Tarvel", with the
// offer to keep the device's configuration in a project file across the replacement.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTimer>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QToolButton;
class TfmMain;

class TProgramPage : public QWidget {
    Q_OBJECT
public:
    explicit TProgramPage(TfmMain& AWindow, QWidget* AParent = nullptr);

    // Reads the program file into the page's own buffer; a file that is not a regular file
    // of 1..65535 bytes or cannot be read is reported and changes nothing.
    bool LoadProgramFile(const QString& APath);
    int ProgFileSize() const { return FProgFileSize; }
    const QByteArray& Program() const { return FProgram; }
    QString FileName() const { return FFileName; }
    QPushButton* WriteButton() const { return btWriteProgramm; }
    // A project file that holds the configuration read before the last replacement.
    QString BackupPath() const { return FBackupPath; }
    // How long after a replacement the device on the flashed port is offered its configuration
    // back; a device that comes back later, or one on another port, is not.
    static constexpr int kRestoreWindowMs = 2 * 60 * 1000;
    void SetRestoreWindow(int AMs) { FRestoreTimer.setInterval(AMs); }
    bool AwaitingRestore() const { return FAwaitingRestore; }

    void BrowseCommand();
    void WriteProgramCommand();

Q_SIGNALS:
    // The transfer window closed (whatever the end); for tests.
    void TransferEnded(bool AOk);

protected:
    void changeEvent(QEvent* AEvent) override;

private:
    void RetranslateUi();
    void SetProgFileSize(int ASize);
    void OfferBackupThenTransfer();
    // AEdited: the window holds data the backup read would replace.
    QString BackupQuestion(bool AEdited) const;
    void BackupReadFinished(bool AOk);
    void RunTransfer();
    void DeviceAnswered();
    void OfferRestore(const QString& APort);
    void DropRestore(const QString& AReason);

    TfmMain& FWindow;
    QLineEdit* beFileName = nullptr;
    QToolButton* FBrowse = nullptr;
    QPushButton* btWriteProgramm = nullptr;
    QByteArray FProgram;
    QString FFileName;
    QString FBackupPath;
    // The port the replaced program's device answered its loader on.
    QString FFlashedPort;
    QTimer FRestoreTimer;
    int FProgFileSize = 0;
    bool FAwaitingBackupRead = false;
    bool FAwaitingRestore = false;
};
