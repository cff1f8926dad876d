#include "ProgramPage.h"

#include "ConfigFiles.h"
#include "Dictionary.h"
#include "MainWindow.h"
#include "ProgramFile.h"
#include "Trans.h"
#include "UiServices.h"

#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const char* const kProgramFilter = "Binary file (*.bin);;Any file (*.*)";

QString BackupFileName(const QDateTime& ANow) {
    return ANow.toString(QStringLiteral("'backup-'yyMMddHHmmss'.bin'"));
}
} // namespace

TProgramPage::TProgramPage(TfmMain& AWindow, QWidget* AParent) : QWidget(AParent), FWindow(AWindow) {
    setObjectName("tsUpdateProg");
    beFileName = new QLineEdit(this);
    beFileName->setObjectName("beFileName");
    beFileName->setReadOnly(true);
    FBrowse = new QToolButton(this);
    FBrowse->setText(QStringLiteral("…"));
    FBrowse->setObjectName("beFileNameButton");
    connect(FBrowse, &QToolButton::clicked, this, &TProgramPage::BrowseCommand);
    btWriteProgramm = new QPushButton(this);
    btWriteProgramm->setObjectName("btWriteProgramm");
    btWriteProgramm->setEnabled(false);
    connect(btWriteProgramm, &QPushButton::clicked, this, &TProgramPage::WriteProgramCommand);

    auto* FileRow = new QHBoxLayout;
    FileRow->addWidget(beFileName, 1);
    FileRow->addWidget(FBrowse);
    auto* Layout = new QVBoxLayout(this);
    Layout->addLayout(FileRow);
    Layout->addWidget(btWriteProgramm, 0, Qt::AlignLeft);
    Layout->addStretch();

    // The device answers again after its restart: time to offer the configuration back, if it
    // is the device that was flashed.
    FRestoreTimer.setSingleShot(true);
    FRestoreTimer.setInterval(kRestoreWindowMs);
    connect(&FRestoreTimer, &QTimer::timeout, this, [this] {
        DropRestore(tr("устройство на порту %1 не ответило в течение %2 с после замены программы")
                        .arg(FFlashedPort)
                        .arg((FRestoreTimer.interval() + 999) / 1000));
    });
    connect(&FWindow.Connection(), &TDeviceConnection::CurrentParamsRead, this,
            &TProgramPage::DeviceAnswered);
    connect(
        &FWindow.Connection(), &TDeviceConnection::Finished, this,
        [this](TMyAction AAction, TFinishResult AResult) {
            // A read runs as a chain: settings, labels, program name.
            const bool ReadChain = AAction == aRead || AAction == aReadGetLabels || AAction == aProgName;
            if (FAwaitingBackupRead && ReadChain && (AResult != frOk || AAction == aProgName))
                BackupReadFinished(AResult == frOk);
        },
        Qt::QueuedConnection);
    RetranslateUi();
}

void TProgramPage::changeEvent(QEvent* AEvent) {
    if (AEvent->type() == QEvent::LanguageChange)
        RetranslateUi();
    QWidget::changeEvent(AEvent);
}

void TProgramPage::RetranslateUi() {
    btWriteProgramm->setText(tr("Записать программу в Tarvel"));
    btWriteProgramm->setToolTip(btWriteProgramm->text());
    FBrowse->setToolTip(tr("Открыть программу"));
}

void TProgramPage::BrowseCommand() {
    const QString Path = FWindow.Ui().OpenFileName(this, tr("Открыть программу"),
                                                   FFileName.isEmpty() ? QDir::homePath() : FFileName,
                                                   QString::fromLatin1(kProgramFilter));
    if (Path.isEmpty())
        return;
    beFileName->setText(Path);
    LoadProgramFile(Path);
}

bool TProgramPage::LoadProgramFile(const QString& APath) {
    QByteArray Data;
    QString Reason;
    if (!ReadProgramFile(APath, &Data, &Reason)) {
        FWindow.Ui().Critical(this, Dict(dtError),
                              Dict(dtProgramFileBad).arg(QDir::toNativeSeparators(APath), Reason));
        return false;
    }
    FProgram = Data;
    FFileName = APath;
    SetProgFileSize(int(Data.size()));
    FWindow.ShowOutcome(
        QStringLiteral("%1: %2").arg(QFileInfo(APath).fileName(), QString::number(Data.size())));
    return true;
}

void TProgramPage::SetProgFileSize(int ASize) {
    if (ASize == FProgFileSize)
        return;
    FProgFileSize = ASize;
    btWriteProgramm->setEnabled(true);
}

void TProgramPage::WriteProgramCommand() {
    if (!FWindow.Ui().Confirm(this, Dict(dtWriteConfirmCaption), DictShown(dtWriteProgramQuestion),
                              QMessageBox::Question))
        return;
    // The file's current content is what goes to the device; if it cannot be read now the
    // command stops rather than sending an older copy.
    if (FFileName.isEmpty() || !LoadProgramFile(FFileName))
        return;
    OfferBackupThenTransfer();
}

void TProgramPage::OfferBackupThenTransfer() {
    FBackupPath.clear();
    // A new replacement supersedes the offer left by an earlier one.
    FAwaitingRestore = false;
    FRestoreTimer.stop();
    TDeviceConnection& Connection = FWindow.Connection();
    const bool Edited = FWindow.Configuration().ChangedSinceBaseline();
    if (Connection.IsFoundDevice() &&
        FWindow.Ui().Confirm(this, Dict(dtWriteConfirmCaption), BackupQuestion(Edited),
                             Edited ? QMessageBox::Warning : QMessageBox::Question)) {
        // The device may have gone while the question was open: then there is nothing to read.
        if (!Connection.IsFoundDevice()) {
            BackupReadFinished(false);
            return;
        }
        FAwaitingBackupRead = true;
        Connection.StartReadSettings();
        return;
    }
    RunTransfer();
}

QString TProgramPage::BackupQuestion(bool AEdited) const {
    QString Text = DictShown(dtBackupBeforeProgram);
    // The read goes into the window (one undoable step), so that what is saved is what the
    // installer sees; edits, an opened project or the last session's tables would otherwise
    // be replaced without a word.
    if (AEdited)
        Text +=
            QStringLiteral("\n\n") +
            tr("В окне есть данные, не прочитанные из устройства и не записанные в него: чтение заменит "
               "их тем, что хранит устройство. Вернуть их можно командой «Правка» → «Отменить» (Ctrl+Z).");
    return Text;
}

void TProgramPage::BackupReadFinished(bool AOk) {
    FAwaitingBackupRead = false;
    QString Question = DictShown(dtBackupReadFailed);
    if (AOk) {
        const QString Proposed =
            QDir(EnsureProjectFolder()).filePath(BackupFileName(QDateTime::currentDateTime()));
        const QString Path =
            FWindow.Ui().SaveFileName(this, tr("Сохранить проект"), Proposed,
                                      QString::fromLatin1(kProgramFilter), QStringLiteral("bin"));
        if (Path.isEmpty()) {
            Question = tr("Конфигурация прочитана из устройства, но не сохранена: сохранение в файл "
                          "отменено. Она осталась в окне, и её можно сохранить командой «Сохранить "
                          "проект».\nЗаменить программу без сохранённой копии конфигурации?");
        } else {
            const TModelResult Result = SaveProjectFile(FWindow.Configuration(), Path);
            if (Result.Ok()) {
                FBackupPath = Path;
            } else {
                FWindow.Ui().Critical(this, Dict(dtError), Result.Text());
                Question = tr("Конфигурация прочитана из устройства, но в файл %1 не сохранена. Она "
                              "осталась в окне, и её можно сохранить командой «Сохранить проект».\n"
                              "Заменить программу без сохранённой копии конфигурации?")
                               .arg(QDir::toNativeSeparators(Path));
            }
        }
    }
    if (FBackupPath.isEmpty() &&
        !FWindow.Ui().Confirm(this, Dict(dtWriteConfirmCaption), Question, QMessageBox::Warning)) {
        FWindow.ShowOutcome(tr("Программа не заменена: нет сохранённой копии конфигурации"));
        return;
    }
    RunTransfer();
}

void TProgramPage::RunTransfer() {
    TDeviceConnection& Connection = FWindow.Connection();
    FWindow.HidePageBars();
    Connection.ReleaseForProgramWrite();

    TTransferOptions Options;
    Options.Ports = FWindow.AutoDetectAction()->isChecked() ? Connection.SearchPortList()
                                                            : QStringList{Connection.Port().PortName()};
    Options.Log = FWindow.DebugLog() ? &Connection.Scenario().Log() : nullptr;
    TfrmTrans Window(
        FProgram, Options,
        [this](const QString& AText) { FWindow.Ui().Information(this, Dict(dtInformation), AText); },
        &FWindow);
    connect(&Window.Transfer(), &TProgramTransfer::MainStatus, &FWindow, &TfmMain::StatusMessage);
    connect(&Window.Transfer(), &TProgramTransfer::PortAnswered, &FWindow,
            [this](const QString& APort) { FWindow.PortPanel()->setText(APort); });
    // The same refusal as the port search's, shown once for both (the connection delivers it
    // queued).
    connect(
        &Window.Transfer(), &TProgramTransfer::PortProblem, &Connection,
        [&Connection](const QString& AText) { Connection.ReportOpenProblem(TPortError::Permission, AText); });
    if (Window.Start() && Window.Transfer().Transmission())
        FWindow.Ui().RunDialog(&Window);
    const bool Ok = Window.Ended() && Window.End() == TTransferEnd::Ok;
    Connection.ResumeAfterProgramWrite();
    // The name read earlier belongs to the program just replaced; the next read shows the new one.
    if (Ok)
        FWindow.Configuration().SetProgramName(QString());
    FAwaitingRestore = Ok && !FBackupPath.isEmpty();
    if (FAwaitingRestore) {
        FFlashedPort = Window.Transfer().AnsweredPort();
        FRestoreTimer.start();
    }
    Q_EMIT TransferEnded(Ok);
}

// Reached from the link's finish: only the port is noted here, the question waits for the
// event loop.
void TProgramPage::DeviceAnswered() {
    if (!FAwaitingRestore)
        return;
    const QString Port = FWindow.Connection().Port().PortName();
    QMetaObject::invokeMethod(
        this, [this, Port] { OfferRestore(Port); }, Qt::QueuedConnection);
}

void TProgramPage::OfferRestore(const QString& APort) {
    if (!FAwaitingRestore)
        return;
    if (APort != FFlashedPort) {
        DropRestore(tr("ответило устройство на другом порту (%1)").arg(APort));
        return;
    }
    FAwaitingRestore = false;
    FRestoreTimer.stop();
    if (!FWindow.Ui().Confirm(this, Dict(dtWriteConfirmCaption),
                              DictShown(dtRestoreAfterProgram).arg(QDir::toNativeSeparators(FBackupPath)),
                              QMessageBox::Question))
        return;
    TModelResult Result;
    // Undoable like opening any project over the window's tables.
    FWindow.Configuration().RecordAsOneStep(tr("Возврат сохранённой конфигурации"), [&] {
        Result = OpenProjectFile(FWindow.Configuration(), FBackupPath);
    });
    if (!Result.Ok()) {
        FWindow.Ui().Critical(this, Dict(dtError), Result.Text());
        return;
    }
    FWindow.Connection().StartWriteSettings();
}

void TProgramPage::DropRestore(const QString& AReason) {
    if (!FAwaitingRestore)
        return;
    FAwaitingRestore = false;
    FRestoreTimer.stop();
    FWindow.ShowOutcome(tr("Конфигурация не записана обратно: %1. Она сохранена в %2.")
                            .arg(AReason, QDir::toNativeSeparators(FBackupPath)));
}
