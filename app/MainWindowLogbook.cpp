// The window's wiring of the device logbook ("История устройства") and of the installation
// report: the page and the dialog live in units of their own.
#include "ConfigFiles.h"
#include "Configuration.h"
#include "DeviceEpoch.h"
#include "DeviceLogbook.h"
#include "Dictionary.h"
#include "FrameGrid.h"
#include "LogbookPage.h"
#include "MainWindow.h"
#include "Preferences.h"
#include "ProgramPage.h"
#include "ReportDialog.h"
#include "ReportSources.h"
#include "UiServices.h"
#include "UnsavedGuard.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QMenu>
#include <QTableView>

void TfmMain::CreateLogbookParts() {
    FDeviceLogbook = new TDeviceLogbook(*FConnection, *FConfiguration, *FEpoch, *FExchange, this);
    FDeviceLogbook->SetFolder(FPreferences->ReadString(QStringLiteral("HistoryFolder")));
    // The page gets a getter instead of a reference, so each use reads whatever
    // FDeviceLogbook->Logbook() returns at that moment.
    FLogbookPage = new TLogbookPage([this]() -> TLogbook& { return FDeviceLogbook->Logbook(); });
    FLogbookDock = new QDockWidget(Dict(dtLogbookTitle), this);
    FLogbookDock->setObjectName("dpDeviceHistory");
    FLogbookDock->setWidget(FLogbookPage);
    addDockWidget(Qt::BottomDockWidgetArea, FLogbookDock);
    // The dock starts hidden; ShowLogbook is what brings it up.
    FLogbookDock->hide();
    // Entries the device logbook adds appear on the page as they arrive. Its problems are reported
    // through ShowOutcome with the dtLogbookNotAdded text.
    connect(FDeviceLogbook, &TDeviceLogbook::Added, FLogbookPage, &TLogbookPage::Add);
    connect(FDeviceLogbook, &TDeviceLogbook::Problem, this,
            [this](const QString& AText) { ShowOutcome(Dict(dtLogbookNotAdded).arg(AText)); });
    // The program page's start of a backup read and end of a replacement are passed on to the
    // device logbook.
    connect(tsUpdateProg, &TProgramPage::BackupReadStarts, FDeviceLogbook, &TDeviceLogbook::BackupReadStarts);
    connect(tsUpdateProg, &TProgramPage::ReplacementEnded, FDeviceLogbook, &TDeviceLogbook::ReplacementEnded);
    connect(FLogbookPage, &TLogbookPage::CompareWithWindow, this, &TfmMain::CompareWithProjectFile);
    connect(FLogbookPage, &TLogbookPage::LoadIntoWindow, this, &TfmMain::LoadLogbookEntry);
    connect(FLogbookPage, &TLogbookPage::OpenFolder, this, [this](const QString& APath) {
        // The folder is created first, so a folder that does not exist yet can still be opened. If
        // opening still fails, OpenFolderCommand reports it.
        QDir().mkpath(APath);
        OpenFolderCommand(APath);
    });
    connect(FLogbookPage, &TLogbookPage::Message, this,
            [this](const QString& ATitle, const QString& AText) { FUi->Information(this, ATitle, AText); });

    // Both entries get object names because RetranslateLogbookParts finds them by name.
    QAction* logbook = mnuProject->addAction(Dict(dtLogbookTitle), this, &TfmMain::ShowLogbook);
    logbook->setObjectName("acDeviceHistory");
    logbook->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I));
    QAction* report = mnuProject->addAction(Dict(dtReportMenu), this, &TfmMain::InstallReportCommand);
    report->setObjectName("acInstallReport");
}

void TfmMain::RetranslateLogbookParts() {
    // Does nothing until CreateLogbookParts has created the dock.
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
    // Focus goes to the table so the entries can be browsed with the keyboard at once.
    FLogbookPage->Table()->setFocus();
}

void TfmMain::LoadLogbookEntry(const QString& APath, const QString& AName) {
    // If the guard does not allow the work to be replaced, nothing is loaded.
    if (!FGuard->MayReplace(Dict(dtLogbookLoad), TUnsavedGuard::ptBoth))
        return;
    TConfiguration scratch;
    // The file is first opened into a scratch configuration. Only if that succeeds is it opened
    // again into the window's configuration as one undo step, so a file that fails leaves the
    // window untouched. The shown result is the one from the last open that ran.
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
    // Cancelling returns before the dialog's choices are remembered, so preferences change only
    // when a report is made.
    if (choice == TReportDialog::kCancel)
        return;
    dialog.Remember(*FPreferences);
    TInstallReport report;
    report.Configuration = FConfiguration.get();
    report.Fields = dialog.Fields();
    report.Time = FClock();
    report.Version = FVersion;
    // Only the file name goes into the report; it is empty when the project has no path.
    report.Source = FProjectPath.isEmpty() ? QString() : QFileInfo(FProjectPath).fileName();
    // Port and program name are filled in only while the epoch knows the device's configuration;
    // otherwise they keep their defaults.
    if (FEpoch->ConfigurationKnown()) {
        report.Port = FEpoch->Port();
        report.ProgramName = FEpoch->ProgramName();
    }
    report.Journal = ShownJournalLines(*frJournal1);
    report.Recording = OpenRecording(*frStat1, *frGrid2);
    // kPrint selects printing; any other choice that is not cancel selects the other delivery. An
    // empty outcome shows nothing.
    if (const QString outcome =
            DeliverInstallReport(*FUi, this, report, choice == TReportDialog::kPrint, EnsureProjectFolder());
        !outcome.isEmpty())
        ShowOutcome(outcome);
}
