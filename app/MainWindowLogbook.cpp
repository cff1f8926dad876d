// The window's wiring of the device logbook ("История устройства") and of the installation
// report: the page and the dialog live in units of their own.
#include "ConfigFiles.h"
#include "Configuration.h"
#include "DeviceEpoch.h"
#include "DeviceLogbook.h"
#include "Dictionary.h"
#include "FileAccess.h"
#include "FrameGrid.h"
#include "FrameStat.h"
#include "JournalFrame.h"
#include "LogbookPage.h"
#include "MainWindow.h"
#include "Preferences.h"
#include "ProgramPage.h"
#include "ReportDialog.h"
#include "UiServices.h"
#include "UnsavedGuard.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QTableView>

void TfmMain::CreateLogbookParts() {
    FDeviceLogbook = new TDeviceLogbook(*FConnection, *FConfiguration, *FEpoch, *FExchange, this);
    FDeviceLogbook->SetFolder(FPreferences->ReadString(QStringLiteral("HistoryFolder")));
    FLogbookPage = new TLogbookPage([this]() -> TLogbook& { return FDeviceLogbook->Logbook(); });
    FLogbookDock = new QDockWidget(Dict(dtLogbookTitle), this);
    FLogbookDock->setObjectName("dpDeviceHistory");
    FLogbookDock->setWidget(FLogbookPage);
    addDockWidget(Qt::BottomDockWidgetArea, FLogbookDock);
    FLogbookDock->hide();
    connect(FDeviceLogbook, &TDeviceLogbook::Added, FLogbookPage, &TLogbookPage::Add);
    connect(FDeviceLogbook, &TDeviceLogbook::Problem, this,
            [this](const QString& AText) { ShowOutcome(Dict(dtLogbookNotAdded).arg(AText)); });
    connect(tsUpdateProg, &TProgramPage::BackupReadStarts, FDeviceLogbook, &TDeviceLogbook::BackupReadStarts);
    connect(tsUpdateProg, &TProgramPage::ReplacementEnded, FDeviceLogbook, &TDeviceLogbook::ReplacementEnded);
    connect(FLogbookPage, &TLogbookPage::CompareWithWindow, this, &TfmMain::CompareWithProjectFile);
    connect(FLogbookPage, &TLogbookPage::LoadIntoWindow, this, &TfmMain::LoadLogbookEntry);
    connect(FLogbookPage, &TLogbookPage::OpenFolder, this, [this](const QString& APath) {
        QDir().mkpath(APath);
        OpenFolderCommand(APath);
    });
    connect(FLogbookPage, &TLogbookPage::Message, this,
            [this](const QString& ATitle, const QString& AText) { FUi->Information(this, ATitle, AText); });

    QAction* logbook = mnuProject->addAction(Dict(dtLogbookTitle), this, &TfmMain::ShowLogbook);
    logbook->setObjectName("acDeviceHistory");
    logbook->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I));
    QAction* report = mnuProject->addAction(Dict(dtReportMenu), this, &TfmMain::InstallReportCommand);
    report->setObjectName("acInstallReport");
}

void TfmMain::RetranslateLogbookParts() {
    if (!FLogbookDock)
        return;
    FLogbookDock->setWindowTitle(Dict(dtLogbookTitle));
    FLogbookPage->Retranslate();
    if (auto* action = findChild<QAction*>("acDeviceHistory"))
        action->setText(Dict(dtLogbookTitle));
    if (auto* action = findChild<QAction*>("acInstallReport"))
        action->setText(Dict(dtReportMenu));
}

void TfmMain::ShowLogbook() {
    // The index is read each time the page opens: other programs (tarvel-cli) add to it too.
    FLogbookPage->Reload();
    FLogbookDock->show();
    FLogbookDock->raise();
    FLogbookPage->Table()->setFocus();
}

void TfmMain::LoadLogbookEntry(const QString& APath, const QString& AName) {
    if (!FGuard->MayReplace(Dict(dtLogbookLoad), TUnsavedGuard::ptBoth))
        return;
    TConfiguration scratch;
    TModelResult result = OpenProjectFile(scratch, APath);
    // One step to undo; the entry stays the logbook's: the window's project keeps its name.
    if (result.Ok())
        FConfiguration->RecordAsOneStep(Dict(dtLogbookLoad),
                                        [&] { result = OpenProjectFile(*FConfiguration, APath); });
    if (result.Ok())
        ShowOutcome(Dict(dtLogbookLoaded).arg(AName));
    ShowResult(result);
}

void TfmMain::InstallReportCommand() {
    TReportDialog dialog(this);
    dialog.Restore(*FPreferences);
    const int choice = FUi->RunDialog(&dialog);
    if (choice == TReportDialog::kCancel)
        return;
    dialog.Remember(*FPreferences);
    TInstallReport report;
    report.Configuration = FConfiguration.get();
    report.Fields = dialog.Fields();
    report.Time = FClock();
    report.Version = FVersion;
    report.Source = FProjectPath.isEmpty() ? QString() : QFileInfo(FProjectPath).fileName();
    if (FEpoch->ConfigurationKnown()) {
        report.Port = FEpoch->Port();
        report.ProgramName = FEpoch->ProgramName();
    }
    report.Journal = ReportJournalLines();
    report.Recording = ReportRecording();
    if (choice == TReportDialog::kPrint) {
        QPrinter printer(QPrinter::HighResolution);
        QPrintDialog print(&printer, this);
        if (FUi->RunDialog(&print) != QDialog::Accepted)
            return;
        PaintInstallReport(report, printer);
        return ShowOutcome(Dict(dtReportPrinted));
    }
    const QString proposed =
        QDir(EnsureProjectFolder())
            .filePath(report.Time.toString(QStringLiteral("'report-'yyMMdd-HHmm'.pdf'")));
    const QString path = FUi->SaveFileName(this, Dict(dtReportTitle), proposed, QStringLiteral("PDF (*.pdf)"),
                                           QStringLiteral("pdf"));
    if (path.isEmpty())
        return;
    const QString error = WriteReplacing(path, InstallReportPdf(report));
    if (!error.isEmpty())
        return FUi->Critical(this, Dict(dtError), error);
    ShowOutcome(Dict(dtReportSaved).arg(QDir::toNativeSeparators(path)));
}

std::optional<QStringList> TfmMain::ReportJournalLines() const {
    QStringList lines;
    if (frJournal1->ShowsGrid()) {
        for (const TJournalRecord& record : frJournal1->Table()->Records())
            lines << QStringLiteral("%1  %2  %3")
                         .arg(record.fDateTime)
                         .arg(record.fErrorCode)
                         .arg(ErrorText(record.fErrorCode));
    } else {
        lines = frJournal1->HexView()->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Nothing shown: the journal was not read in this session.
    if (lines.isEmpty())
        return std::nullopt;
    return lines;
}

// A recording open in the window: its duration, and the coverage picture when the loadable
// table shows it.
std::optional<TReportRecording> TfmMain::ReportRecording() const {
    const std::vector<TStatSample>& samples = frStat1->Recording().Samples();
    if (samples.size() < 2)
        return std::nullopt;
    TReportRecording recording;
    recording.Seconds = (samples.back().Time - samples.front().Time) * 86400.0;
    if (frGrid2->CoverageShown())
        recording.Coverage = frGrid2->grab().toImage();
    return recording;
}
