#include "ProgramPage.h"

#include "DeviceEpoch.h"
#include "FileFilters.h"

#include "ConfigFiles.h"
#include "Configuration.h"
#include "DeviceConnection.h"
#include "Dictionary.h"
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

QString BackupFileName(const QDateTime& ANow) {
    return ANow.toString(QStringLiteral("'backup-'yyMMddHHmmss'.bin'"));
}
} // namespace

TProgramPage::TProgramPage(std::unique_ptr<TProgramPageHost> AHost, QWidget* AParent)
    : QWidget(AParent), FHost(std::move(AHost)) {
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

    // The field only shows the file picked with "…"; it is read-only and says so by its label.
    FFileLabel = new QLabel(this);
    FFileLabel->setObjectName("beFileNameLabel");
    FFileLabel->setBuddy(FBrowse);
    auto* FileRow = new QHBoxLayout;
    FileRow->addWidget(FFileLabel);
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
    TDeviceConnection& Connection = FHost->Connection();
    connect(&Connection, &TDeviceConnection::CurrentParamsRead, this, &TProgramPage::DeviceAnswered);
    connect(&Connection, &TDeviceConnection::StatusMessage, this, [this](const QString& AText) {
        if (FAwaitingBackupRead)
            FBackupStatus = AText;
    });
    // Direct: an end that was still on its way when the read began must not count for it.
    connect(&Connection, &TDeviceConnection::Finished, this, &TProgramPage::FollowBackupRead);
    connect(&Connection, &TDeviceConnection::StatusChanged, this, &TProgramPage::FollowConnection);
    connect(&Connection, &TDeviceConnection::Finished, this, &TProgramPage::FollowConnection);
    connect(&Connection, &TDeviceConnection::PortFound, this, &TProgramPage::FollowConnection);
    connect(&Connection, &TDeviceConnection::ConfigRead, this,
            [this] { FReadPort = FHost->Connection().Port().PortName(); });
    RetranslateUi();
}

TProgramPage::~TProgramPage() = default;

void TProgramPage::changeEvent(QEvent* AEvent) {
    if (AEvent->type() == QEvent::LanguageChange)
        RetranslateUi();
    QWidget::changeEvent(AEvent);
}

void TProgramPage::RetranslateUi() {
    btWriteProgramm->setText(tr("Записать программу в Tarvel"));
    btWriteProgramm->setToolTip(btWriteProgramm->text());
    FBrowse->setToolTip(tr("Открыть программу"));
    FFileLabel->setText(tr("Файл программы (выбирается кнопкой «…»):"));
}

void TProgramPage::BrowseCommand() {
    const QString Path = FHost->Ui().OpenFileName(this, tr("Открыть программу"),
                                                  FFileName.isEmpty() ? QDir::homePath() : FFileName,
                                                  FileDialogFilter(TFileKind::Program));
    if (Path.isEmpty())
        return;
    beFileName->setText(Path);
    LoadProgramFile(Path);
}

bool TProgramPage::LoadProgramFile(const QString& APath) {
    QByteArray Data;
    QString Reason;
    if (!ReadProgramFile(APath, &Data, &Reason)) {
        FHost->Ui().Critical(this, Dict(dtError),
                             Dict(dtProgramFileBad).arg(QDir::toNativeSeparators(APath), Reason));
        return false;
    }
    FProgram = Data;
    FFileName = APath;
    SetProgFileSize(int(Data.size()));
    beFileName->setText(QDir::toNativeSeparators(APath));
    FHost->ShowOutcome(
        QStringLiteral("%1: %2").arg(QFileInfo(APath).fileName(), ProgramSizeText(int(Data.size()))));
    return true;
}

QString TProgramPage::ProgramSizeText(int ASize) {
    return tr("%1 байт").arg(ASize);
}

void TProgramPage::SetProgFileSize(int ASize) {
    if (ASize == FProgFileSize)
        return;
    FProgFileSize = ASize;
    btWriteProgramm->setEnabled(true);
}

// Which device answers and since when it is missing; the program page asks this when the
// installer starts a replacement.
void TProgramPage::FollowConnection() {
    TDeviceConnection& Connection = FHost->Connection();
    if (Connection.IsFoundDevice()) {
        FLastFoundPort = Connection.Port().PortName();
        FMissingClock.invalidate();
    } else if (!FMissingClock.isValid() && !FLastFoundPort.isEmpty()) {
        FMissingClock.start();
    }
}

QString TProgramPage::WriteQuestion() const {
    const TDeviceConnection& Connection = FHost->Connection();
    QString Text = DictShown(dtWriteProgramQuestion) + QStringLiteral("\n\n");
    if (!Connection.IsFoundDevice())
        return Text +
               (FLastFoundPort.isEmpty()
                    ? tr("Устройство не отвечает.")
                    : tr("Устройство не отвечает; последним оно отвечало на порту %1.").arg(FLastFoundPort));
    const QString Port = Connection.Port().PortName();
    // The name belongs to the device epoch that read it: a device that answered since is unread.
    const TDeviceEpoch* Epoch = FHost->Epoch();
    const QString Name = Epoch ? Epoch->ProgramName() : FHost->Configuration().ProgramName();
    // The window's configuration and program name came from the device on another port: the
    // device that answers now is another one, and nothing of it has been read.
    if (!FReadPort.isEmpty() && FReadPort != Port)
        return Text + tr("Порт %1: отвечает другое устройство, чем прочитанное с порта %2; его программа "
                         "не прочитана.")
                          .arg(Port, FReadPort);
    if (Name.isEmpty() || FReadPort.isEmpty())
        return Text + tr("Порт %1: устройство, программа которого ещё не прочитана.").arg(Port);
    return Text + tr("Порт %1: устройство с программой «%2».").arg(Port, Name);
}

void TProgramPage::WriteProgramCommand() {
    if (!FHost->Ui().ConfirmIrreversible(this, Dict(dtWriteConfirmCaption), WriteQuestion(),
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
    FBackupPort.clear();
    FAwaitingBackupRead = false;
    // A new replacement supersedes the offer left by an earlier one.
    FAwaitingRestore = false;
    FRestoreTimer.stop();
    TDeviceConnection& Connection = FHost->Connection();
    const bool Edited = FHost->Configuration().ChangedSinceBaseline();
    if (!Connection.IsFoundDevice()) {
        const QStringList Ports = PortsOfAMissingDevice();
        if (Ports.isEmpty()) {
            FHost->ShowOutcome(tr("Программа не заменена: загрузчик не искали"));
            return;
        }
        return RunTransfer(Ports);
    }
    switch (FHost->Ui().AskYesNoCancel(this, Dict(dtWriteConfirmCaption), BackupQuestion(Edited),
                                       Edited ? QMessageBox::Warning : QMessageBox::Question)) {
    case TUiServices::TSaveAnswer::Cancel:
        // Esc and the box's close mean this too: nothing is sent.
        FHost->ShowOutcome(tr("Программа не заменена: замена отменена"));
        return;
    case TUiServices::TSaveAnswer::No:
        return RunTransfer({Connection.Port().PortName()});
    case TUiServices::TSaveAnswer::Yes:
        break;
    }
    // The device may have gone while the question was open: then there is nothing to read.
    if (!Connection.IsFoundDevice())
        return CancelReplacement(tr("устройство не отвечает, конфигурация не прочитана"));
    // The program goes where the backup comes from.
    FBackupPort = Connection.Port().PortName();
    FBackupStatus.clear();
    FAwaitingBackupRead = true;
    Q_EMIT BackupReadStarts();
    Connection.StartReadSettings();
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

// The read runs as a chain (settings, labels, program name) and may wait behind a poll. Any
// other end than the whole chain read cancels the replacement: a refused password, a failed
// poll that drops the queued read, another command that took its place. Reached from the
// link's finish: what follows (dialogs, the transfer) waits for the event loop.
void TProgramPage::FollowBackupRead(TMyAction AAction, TFinishResult AResult) {
    if (!FAwaitingBackupRead)
        return;
    const bool StepOrPoll = AAction == aRead || AAction == aReadGetLabels || AAction == aReadCurrentParam;
    if (AResult == frOk && StepOrPoll)
        return;
    FAwaitingBackupRead = false;
    if (AResult == frOk && AAction == aProgName) {
        QMetaObject::invokeMethod(this, &TProgramPage::BackupRead, Qt::QueuedConnection);
        return;
    }
    const QString Reason = AResult == frOk
                               ? tr("чтение конфигурации прервано другой командой")
                               : tr("конфигурация не прочитана (%1)")
                                     .arg(FBackupStatus.isEmpty() ? Dict(dtNoAnswer) : FBackupStatus);
    QMetaObject::invokeMethod(
        this, [this, Reason] { CancelReplacement(Reason); }, Qt::QueuedConnection);
}

void TProgramPage::CancelReplacement(const QString& AReason) {
    FAwaitingBackupRead = false;
    FBackupPort.clear();
    const QString Text = tr("Программа не заменена: %1").arg(AReason);
    FHost->ShowOutcome(Text);
    FHost->Ui().Information(this, Dict(dtInformation), Text);
}

void TProgramPage::BackupRead() {
    QString Question;
    const QString Proposed =
        QDir(EnsureProjectFolder()).filePath(BackupFileName(QDateTime::currentDateTime()));
    const QString Path = FHost->Ui().SaveFileName(
        this, tr("Сохранить проект"), Proposed, FileDialogFilter(TFileKind::Program), QStringLiteral("bin"));
    if (Path.isEmpty()) {
        Question = tr("Конфигурация прочитана из устройства, но не сохранена: сохранение в файл "
                      "отменено. Она осталась в окне, и её можно сохранить командой «Сохранить "
                      "проект».\nЗаменить программу без сохранённой копии конфигурации?");
    } else {
        const TModelResult Result = SaveProjectFile(FHost->Configuration(), Path);
        if (Result.Ok()) {
            FBackupPath = Path;
        } else {
            FHost->Ui().Critical(this, Dict(dtError), Result.Text());
            Question = tr("Конфигурация прочитана из устройства, но в файл %1 не сохранена. Она "
                          "осталась в окне, и её можно сохранить командой «Сохранить проект».\n"
                          "Заменить программу без сохранённой копии конфигурации?")
                           .arg(QDir::toNativeSeparators(Path));
        }
    }
    if (FBackupPath.isEmpty() &&
        !FHost->Ui().Confirm(this, Dict(dtWriteConfirmCaption), Question, QMessageBox::Warning)) {
        FHost->ShowOutcome(tr("Программа не заменена: нет сохранённой копии конфигурации"));
        return;
    }
    RunTransfer({FBackupPort});
}

// A single failed poll drops "found" for a moment: the device is still the one on its port,
// and asking every port for a loader would put any other running device into its loader.
QStringList TProgramPage::PortsOfAMissingDevice() {
    TDeviceConnection& Connection = FHost->Connection();
    if (!Connection.AutoDetect())
        return {Connection.Port().PortName()};
    if (!FLastFoundPort.isEmpty() && FMissingClock.isValid() &&
        FMissingClock.elapsed() <= TDeviceConnection::kRescanIntervalMs)
        return {FLastFoundPort};
    if (!FHost->Ui().Confirm(this, Dict(dtWriteConfirmCaption),
                             tr("устройство не отвечает: искать загрузчик на всех портах?"),
                             QMessageBox::Question))
        return {};
    return Connection.SearchPortList();
}

QString TProgramPage::TransferOutcome(TTransferEnd AEnd, const QString& AMessage) {
    QString Reason;
    switch (AEnd) {
    case TTransferEnd::Ok:
        return AMessage.isEmpty() ? Dict(dtProgramWritten) : AMessage;
    case TTransferEnd::Unknown:
        // Not "not written": the program may run; the installer reads the device to know.
        return AMessage;
    case TTransferEnd::NoAnswer:
        Reason = AMessage;
        break;
    case TTransferEnd::PortLost:
        Reason = AMessage.isEmpty() ? tr("связь с устройством потеряна")
                                    : tr("связь с устройством потеряна (%1)").arg(AMessage);
        break;
    case TTransferEnd::Aborted:
        Reason = Dict(dtProgrammingBroken);
        break;
    case TTransferEnd::Closed:
        Reason = tr("окно обмена закрыто");
        break;
    }
    return tr("Программа не записана: %1. Запустите запись снова; устройство, оставшееся в загрузчике, "
              "найдёт поиск загрузчика.")
        .arg(Reason);
}

// APorts: the found device's port, where the loader request goes alone; for a device that
// does not answer, the ports PortsOfAMissingDevice chose (a device that sits in its loader
// answers nothing else).
void TProgramPage::RunTransfer(const QStringList& APorts) {
    TDeviceConnection& Connection = FHost->Connection();
    FHost->HidePageBars();
    // Nothing known of the device holds once its program is being replaced.
    if (TDeviceEpoch* Epoch = FHost->Epoch())
        Epoch->End();
    Connection.ReleaseForProgramWrite();

    TTransferOptions Options;
    Options.Ports = APorts;
    Options.Log = Connection.Scenario().Debug() ? &Connection.Scenario().Log() : nullptr;
    // No box from the transfer window itself: what went wrong is told below, after it closed,
    // with what it means for the program and what to do.
    TfrmTrans Window(FProgram, Options, {}, window());
    connect(&Window.Transfer(), &TProgramTransfer::MainStatus, this,
            [this](const QString& AText) { FHost->StatusMessage(AText); });
    connect(&Window.Transfer(), &TProgramTransfer::PortAnswered, this,
            [this](const QString& APort) { FHost->ShowPort(APort); });
    // The same refusal as the port search's, shown once for both (the connection delivers it
    // queued).
    connect(
        &Window.Transfer(), &TProgramTransfer::PortProblem, &Connection,
        [&Connection](const QString& AText) { Connection.ReportOpenProblem(TPortError::Permission, AText); });
    if (Window.Start() && Window.Transfer().Transmission())
        FHost->Ui().RunDialog(&Window);
    const bool Ok = Window.Ended() && Window.End() == TTransferEnd::Ok;
    Connection.ResumeAfterProgramWrite();
    // The name read earlier belongs to the program just replaced; the next read shows the new one.
    if (Ok)
        FHost->Configuration().SetProgramName(QString());
    const TTransferEnd End = Window.Ended() ? Window.End() : TTransferEnd::Closed;
    const QString Outcome = TransferOutcome(End, Window.Message());
    if (End == TTransferEnd::NoAnswer || End == TTransferEnd::PortLost || End == TTransferEnd::Unknown) {
        FHost->ShowLastingFailure(Outcome);
        FHost->Ui().Critical(window(), Dict(dtError), Outcome);
    } else {
        FHost->ShowLastingOutcome(Outcome);
    }
    FAwaitingRestore = Ok && !FBackupPath.isEmpty();
    if (FAwaitingRestore) {
        FFlashedPort = Window.Transfer().AnsweredPort();
        FRestoreTimer.start();
    }
    if (Window.Ended() || !Window.Transfer().AnsweredPort().isEmpty())
        Q_EMIT ReplacementEnded(
            Window.Transfer().AnsweredPort(), QFileInfo(FFileName).fileName(),
            Ok ? QStringLiteral("ok")
               : (Window.Ended() && Window.End() == TTransferEnd::Unknown ? QStringLiteral("unknown: ")
                                                                          : QStringLiteral("failed: ")) +
                     TransferOutcome(Window.Ended() ? Window.End() : TTransferEnd::Closed, Window.Message()));
    Q_EMIT TransferEnded(Ok);
}

// Reached from the link's finish: only the port is noted here, the question waits for the
// event loop.
void TProgramPage::DeviceAnswered() {
    if (!FAwaitingRestore)
        return;
    const QString Port = FHost->Connection().Port().PortName();
    QMetaObject::invokeMethod(
        this, [this, Port] { OfferRestore(Port); }, Qt::QueuedConnection);
}

void TProgramPage::OfferRestore(const QString& APort) {
    if (!FAwaitingRestore)
        return;
    // Only the device the backup was read from, on the port it was flashed on, gets it back.
    if (APort != FFlashedPort || APort != FBackupPort) {
        DropRestore(tr("ответило устройство на другом порту (%1)").arg(APort));
        return;
    }
    FAwaitingRestore = false;
    FRestoreTimer.stop();
    // The Yes is for the device that answered when the question was asked.
    const int Epoch = FHost->Epoch() ? FHost->Epoch()->Number() : 0;
    if (!FHost->Ui().Confirm(
            this, Dict(dtWriteConfirmCaption),
            DictShown(dtRestoreAfterProgram).arg(APort, QDir::toNativeSeparators(FBackupPath)),
            QMessageBox::Question))
        return;
    if (FHost->Epoch() && !FHost->Epoch()->IsCurrent(Epoch)) {
        FAwaitingRestore = true; // said as every write-back that does not take place
        return DropRestore(LocalText("устройство на %1 перестало отвечать, пока шёл вопрос",
                                     "the device on %1 stopped answering while the question was open")
                               .arg(APort));
    }
    WriteBackup();
}

// The device's part of the window (settings, loadable table, curves) comes from the backup;
// the draft is the installer's and not the device's, so it stays as it is.
void TProgramPage::WriteBackup() {
    TConfiguration& Config = FHost->Configuration();
    const TTableValues Draft = Config.Draft().TableValues();
    TModelResult Result;
    // Undoable like opening any project over the window's tables.
    Config.RecordAsOneStep(tr("Возврат сохранённой конфигурации"), [&] {
        Result = OpenProjectFile(Config, FBackupPath);
        Config.Draft().SetTableValues(Draft);
    });
    if (!Result.Ok()) {
        FHost->Ui().Critical(this, Dict(dtError), Result.Text());
        return;
    }
    FHost->Connection().StartWriteSettings();
}

void TProgramPage::DropRestore(const QString& AReason) {
    if (!FAwaitingRestore)
        return;
    FAwaitingRestore = false;
    FRestoreTimer.stop();
    FHost->ShowOutcome(tr("Конфигурация не записана обратно: %1. Она сохранена в %2.")
                           .arg(AReason, QDir::toNativeSeparators(FBackupPath)));
}
