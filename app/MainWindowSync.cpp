// Whether the window holds what the device holds and what a command would lose: the guard
// before commands that replace work, the title's "*", the status panel of the device's state,
// the confirmation of a write with its changes, the check read after a write, the comparison
// with a file, the message history, and the menu "Проект" with recent projects and folders.
// The units doing the work are TDeviceEpoch (what is known of the device), TConfigExchange
// (read, write, check read), TUnsavedGuard, TMessageHistory and the model's ConfigDiff; the
// window creates and connects them here.
#include "MainWindow.h"
#include "WindowParts.h"

#include "AppPaths.h"
#include "ConfigDiff.h"
#include "ConfigFiles.h"
#include "Dictionary.h"
#include "FileFilters.h"
#include "FrameGrid.h"
#include "LimitChart.h"
#include "MessageHistory.h"
#include "Preferences.h"
#include "SettingsFrame.h"
#include "Snapshot.h"
#include "StatFile.h"
#include "UiServices.h"
#include "UnsavedGuard.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>

namespace {
// The number of recent projects kept, which is also how many preference keys (RecentProject1 to
// RecentProject8) are read and written.
constexpr int kRecentCount = 8;
} // namespace

void TfmMain::CreateSyncParts() {
    FHistory = new TMessageHistory(this);
    // The clock is wrapped in a lambda, so every history entry is stamped by FClock at the moment
    // it is added.
    FHistory->SetClock([this] { return FClock(); });
    FHistoryDock = new QDockWidget(Dict(dtHistoryTitle), this);
    FHistoryDock->setObjectName("dpMessageHistory");
    FHistoryDock->setWidget(new TMessageHistoryView(*FHistory, FHistoryDock));
    addDockWidget(Qt::BottomDockWidgetArea, FHistoryDock);
    FHistoryDock->hide();

    // Before work is replaced, the guard can run the window's own project and table save commands.
    FGuard = new TUnsavedGuard(*FConfiguration, *FEpoch, *FUi, this);
    FGuard->SetSavers([this] { return SaveProjectCommand(); }, [this] { return SaveTableCommand(); });
    connect(FGuard, &TUnsavedGuard::StateChanged, this, &TfmMain::RefreshSyncState);

    FSyncPanel = new QLabel(this);
    FSyncPanel->setObjectName("sbSync");
    statusBar()->addPermanentWidget(FSyncPanel);

    // The texts of an exchange that ended in an error stay in the history (a lost port says so
    // before the next attempt says it cannot open it); the same text again only after the
    // status recovered.
    connect(FConnection.get(), &TDeviceConnection::StatusMessage, this,
            [this](const QString& AText) { FPendingStatus << AText; });
    // Texts are gathered until the status changes. If the status is then not an error, they are
    // dropped and the last error is forgotten. If it is an error, each text is added unless it
    // equals the last one added. For example, "lost" followed by "cannot open" adds both, and a
    // repeated "cannot open" is skipped until the status recovers.
    connect(FConnection.get(), &TDeviceConnection::StatusChanged, this, [this] {
        // Taking the list with exchange empties it on every status change, so no text carries over
        // into a later change.
        const QStringList texts = std::exchange(FPendingStatus, {});
        if (!FConnection->StatusIsError()) {
            FLastHistoryError.clear();
            return;
        }
        for (const QString& text : texts)
            if (text != FLastHistoryError) {
                FLastHistoryError = text;
                FHistory->Add(TMessageHistory::mkError, text);
            }
    });
    // While a project comparison is on, the settings rows are compared again after each settings
    // change.
    connect(FConfiguration.get(), &TConfiguration::SettingsChanged, this, [this] {
        if (FComparedProject)
            frSettings1->SetComparison(
                ComparedSettingRows(FConfiguration->ConfigDataSource(), *FComparedProject->Settings));
    });
    // The project menu must exist before the logbook parts, because they add entries to
    // mnuProject. RefreshSyncState runs last, once the guard and the panel exist.
    CreateProjectMenu();
    CreateLogbookParts();
    ConnectExchange();
    RefreshSyncState();
}

void TfmMain::CreateProjectMenu() {
    mnuProject = new QMenu(Dict(dtMenuProject), this);
    mnuProject->setObjectName("mnuProject");
    // The menu is put before the bar's first menu. When the bar has no actions yet, value(0) gives
    // null and the menu is appended instead.
    menuBar()->insertMenu(menuBar()->actions().value(0), mnuProject);
    mnuProject->addAction(findChild<QAction*>("acSaveConfig"));
    mnuProject->addAction(findChild<QAction*>("acOpenConfiguration"));
    mnuRecent = mnuProject->addMenu(Dict(dtRecentProjects));
    mnuRecent->setObjectName("mnuRecentProjects");
    mnuProject->addSeparator();
    mnuProject->addAction(findChild<QAction*>("acSaveCurrentTable"));
    mnuProject->addAction(findChild<QAction*>("acLoadCurrentTable"));
    mnuProject->addSeparator();
    QAction* compareProject =
        mnuProject->addAction(Dict(dtCompareProject), this, &TfmMain::CompareWithProjectCommand);
    compareProject->setObjectName("acCompareProject");
    compareProject->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    QAction* compareTable =
        mnuProject->addAction(Dict(dtCompareTable), this, &TfmMain::CompareWithTableCommand);
    compareTable->setObjectName("acCompareTable");
    compareTable->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
    FEndCompare = mnuProject->addAction(Dict(dtCompareEnd), this, &TfmMain::EndComparisonCommand);
    FEndCompare->setObjectName("acCompareEnd");
    FEndCompare->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    FEndCompare->setEnabled(false);
    mnuProject->addSeparator();
    QMenu* folders = mnuProject->addMenu(Dict(dtOpenFolder));
    folders->setObjectName("mnuOpenFolder");
    // The folder getters run when the entry is clicked, so each folder is looked up, or created
    // where the getter does so, at that moment.
    const std::array<std::pair<TTextId, std::function<QString()>>, 3> places{{
        {dtFolderProjects, [] { return EnsureProjectFolder(); }},
        {dtFolderStat, [] { return EnsureStatFolder(); }},
        {dtFolderPictures, [] { return PictureFolder(); }},
    }};
    for (const auto& [text, folder] : places) {
        QAction* open = folders->addAction(Dict(text), this, [this, folder] { OpenFolderCommand(folder()); });
        // The text id kept on each entry lets RetranslateSyncParts reset its caption.
        open->setProperty("textId", int(text));
    }
    mnuProject->addSeparator();
    FVerifyAction = mnuProject->addAction(Dict(dtVerifyPreference));
    FVerifyAction->setObjectName("acVerifyWrite");
    FVerifyAction->setCheckable(true);
    // Defaults to on when nothing is stored. The exchange is set to match before the toggle
    // handler exists.
    FVerifyAction->setChecked(FPreferences->ReadBool("VerifyWrite", true));
    FExchange->SetCheckAfterWrite(FVerifyAction->isChecked());
    connect(FVerifyAction, &QAction::toggled, this, [this](bool AOn) {
        FExchange->SetCheckAfterWrite(AOn);
        // The choice is stored as the text "TRUE" or "FALSE".
        FPreferences->Write("VerifyWrite", AOn ? "TRUE" : "FALSE");
    });
    QAction* history = mnuProject->addAction(Dict(dtHistoryTitle));
    history->setObjectName("acMessageHistory");
    history->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    connect(history, &QAction::triggered, this, &TfmMain::ShowHistory);

    // Reads keys 1 to 8 and skips empty ones, so gaps in the stored list close up.
    for (int i = 1; i <= kRecentCount; ++i) {
        const QString path = FPreferences->ReadString(QStringLiteral("RecentProject%1").arg(i));
        if (!path.isEmpty())
            FRecentProjects << path;
    }
    RefreshRecentMenu();
}

void TfmMain::RetranslateSyncParts() {
    // Does nothing until CreateProjectMenu has created the menu.
    if (!mnuProject)
        return;
    mnuProject->setTitle(Dict(dtMenuProject));
    mnuRecent->setTitle(Dict(dtRecentProjects));
    FHistoryDock->setWindowTitle(Dict(dtHistoryTitle));
    // The cast relies on the dock's widget being the TMessageHistoryView set in CreateSyncParts.
    static_cast<TMessageHistoryView*>(FHistoryDock->widget())->Retranslate();
    RetranslateLogbookParts();
    const std::array<std::pair<const char*, TTextId>, 5> named{{{"acCompareProject", dtCompareProject},
                                                                {"acCompareTable", dtCompareTable},
                                                                {"acCompareEnd", dtCompareEnd},
                                                                {"acVerifyWrite", dtVerifyPreference},
                                                                {"acMessageHistory", dtHistoryTitle}}};
    for (const auto& [name, text] : named)
        if (auto* action = findChild<QAction*>(QString::fromLatin1(name)))
            action->setText(Dict(text));
    if (auto* folders = findChild<QMenu*>("mnuOpenFolder")) {
        folders->setTitle(Dict(dtOpenFolder));
        for (QAction* action : folders->actions())
            action->setText(Dict(TTextId(action->property("textId").toInt())));
    }
    RefreshSyncState();
}

void TfmMain::ShowHistory() {
    FHistoryDock->show();
    FHistoryDock->raise();
    FHistoryDock->widget()->setFocus();
}

// ---- title and status --------------------------------------------------------------------------

void TfmMain::RefreshSyncState() {
    // Returns until the guard exists, since signals that call this can arrive before
    // CreateSyncParts finishes.
    if (!FGuard)
        return;
    QString title = WindowTitle(FProjectPath);
    if (FGuard->HasUnsavedChanges()) {
        // The "*" goes before the title's last "]", or at the end when there is none. For example,
        // "Name [file]" becomes "Name [file*]".
        const int end = title.lastIndexOf(QLatin1Char(']'));
        title.insert(end >= 0 ? end : title.size(), QLatin1Char('*'));
    }
    // The title is set only once FShown is true, while the device's state in the panel is updated
    // every time.
    if (FShown)
        setWindowTitle(title);
    FSyncPanel->setText(FEpoch->SyncText());
}

// Records the path and moves its absolute form to the front of the recent list, dropping any
// earlier copy and trimming the list to kRecentCount. All eight keys are rewritten, and value(i)
// gives an empty string for unused places. An empty path only clears the name.
void TfmMain::ProjectNamed(const QString& APath) {
    FProjectPath = APath;
    if (!APath.isEmpty()) {
        const QString full = QFileInfo(APath).absoluteFilePath();
        FRecentProjects.removeAll(full);
        FRecentProjects.prepend(full);
        while (FRecentProjects.size() > kRecentCount)
            FRecentProjects.removeLast();
        for (int i = 0; i < kRecentCount; ++i)
            FPreferences->Write(QStringLiteral("RecentProject%1").arg(i + 1), FRecentProjects.value(i));
        RefreshRecentMenu();
    }
    RefreshSyncState();
}

void TfmMain::RefreshRecentMenu() {
    mnuRecent->clear();
    for (int i = 0; i < FRecentProjects.size(); ++i) {
        const QString path = FRecentProjects[i];
        // Items are numbered &1 to &8 for keyboard mnemonics; the menu shows the file name and the
        // tooltip the full path.
        QAction* open =
            mnuRecent->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(path).fileName()), this,
                                 [this, path] { OpenRecentProject(path); });
        open->setToolTip(QDir::toNativeSeparators(path));
    }
    mnuRecent->setEnabled(!FRecentProjects.isEmpty());
}

void TfmMain::OpenRecentProject(const QString& APath) {
    // A missing file is reported before the guard, so no save is offered for an open that cannot
    // happen. The path stays in the recent list.
    if (!QFileInfo::exists(APath)) {
        ShowOutcome(Dict(dtRecentGone).arg(QDir::toNativeSeparators(APath)));
        return;
    }
    if (!FGuard->MayReplace(tr("Открыть проект"), TUnsavedGuard::ptBoth))
        return;
    OpenProjectFrom(APath);
}

void TfmMain::OpenFolderCommand(const QString& APath) {
    // An empty path and a failed open give the same message.
    if (APath.isEmpty() || !FUi->OpenFolder(APath))
        ShowOutcome(Dict(dtFolderNotOpened).arg(QDir::toNativeSeparators(APath)));
}

// ---- the configuration commands' outcomes ----------------------------------------------------

void TfmMain::ConnectExchange() {
    connect(FExchange.get(), &TConfigExchange::Decoded, this, &TfmMain::ShowResult);
    connect(FExchange.get(), &TConfigExchange::WriteUnconfirmed, this, &TfmMain::OfferReadBack);
    connect(FExchange.get(), &TConfigExchange::CheckEnded, this, &TfmMain::ShowCheck);
    // A dropped exchange clears FOutcomePending and shows its text both in the status line and as
    // the outcome.
    connect(FExchange.get(), &TConfigExchange::Dropped, this, [this](const QString& AText) {
        FOutcomePending = false;
        StatusMessage(AText);
        ShowOutcome(AText);
    });
}

void TfmMain::OfferReadBack() {
    const QString question = LocalText(
        "Нет подтверждения контрольной суммы: устройство могло сохранить конфигурацию, а могло и "
        "нет.\nПрочитать её из устройства и сравнить с записанной?",
        "No CRC answer: the device may or may not have stored the configuration.\nRead it back from "
        "the device and compare it with what was written?");
    // The read-back runs only if the user confirms.
    if (FUi->Confirm(this, Dict(dtReadConfirmCaption), question, QMessageBox::Question))
        FExchange->ReadBack();
}

// The first line of the check text goes to the status line. A successful check after a write is
// shown only as the outcome. Every other check goes into the history and into a box, critical for
// an error and informational otherwise.
void TfmMain::ShowCheck(TConfigExchange::TCheck ACheck, TConfigExchange::TCheckOutcome AOutcome,
                        const TConfigDiff& ADifferences) {
    bool error = false;
    const QString text = TConfigExchange::CheckText(ACheck, AOutcome, ADifferences, &error);
    StatusMessage(text.section(QLatin1Char('\n'), 0, 0));
    if (!error && ACheck == TConfigExchange::TCheck::AfterWrite)
        return ShowOutcome(text);
    FHistory->Add(error ? TMessageHistory::mkError : TMessageHistory::mkInfo, text);
    if (error)
        FUi->Critical(this, Dict(dtError), text);
    else
        FUi->Information(this, Dict(dtInformation), text);
}

// ---- comparison with a file ----------------------------------------------------------------------

void TfmMain::CompareWithProjectCommand() {
    // The ellipsis character is removed from the menu caption to make the dialog title.
    const QString path = FUi->OpenFileName(this, Dict(dtCompareProject).remove(QChar(0x2026)),
                                           EnsureProjectFolder(), FileDialogFilter(TFileKind::Project));
    if (path.isEmpty())
        return;
    CompareWithProjectFile(path, QFileInfo(path).fileName());
}

void TfmMain::CompareWithProjectFile(const QString& APath, const QString& AName) {
    TConfiguration file;
    const TModelResult opened = OpenProjectFile(file, APath);
    if (!opened.Ok())
        return ShowResult(opened);
    // The file's content is kept in FComparedProject so that later settings changes can be
    // compared again. It is shown on the loadable grid, the three curves and the settings rows,
    // but not on the draft grid.
    FComparedProject = ProjectContent(file);
    frGrid2->SetComparison(FComparedProject->Loadable);
    // frLimitChart is indexed by curve kind, so each chart gets the file's curve of its own kind.
    for (TCurveKind kind : {ck1D, ck2DYelow, ck2DRound})
        frLimitChart[size_t(kind)]->SetComparison(FComparedProject->Curves[kind]);
    frSettings1->SetComparison(
        ComparedSettingRows(FConfiguration->ConfigDataSource(), *FComparedProject->Settings));
    FEndCompare->setEnabled(true);
    const TConfigDiff diff = CompareConfigs(ProjectContent(*FConfiguration), *FComparedProject);
    // The outcome either says the window and the file are equal or names the file with the diff's
    // counts.
    ShowOutcome(diff.Empty() ? Dict(dtCompareEqual).arg(AName)
                             : Dict(dtCompareShown).arg(AName, diff.CountsText()));
}

void TfmMain::CompareWithTableCommand() {
    const QString path = FUi->OpenFileName(this, Dict(dtCompareTable).remove(QChar(0x2026)),
                                           WritableDataDir(), FileDialogFilter(TFileKind::Table));
    if (path.isEmpty())
        return;
    TTable file;
    const TModelResult loaded = LoadTableFile(file, path);
    if (!loaded.Ok())
        return ShowResult(loaded);
    const QString name = QFileInfo(path).fileName();
    frGrid1->SetComparison(file.TableValues(), true);
    FEndCompare->setEnabled(true);
    // Only the draft table is compared: frGrid1 shows the differences, and the message counts the
    // differing cells.
    const TTableDiff diff = CompareTables(FConfiguration->Draft().TableValues(), file.TableValues(), true);
    ShowOutcome(diff.Empty() ? Dict(dtCompareEqual).arg(name)
                             : Dict(dtCompareShown).arg(name, CellCountText(int(diff.Cells.size()))));
}

void TfmMain::EndComparisonCommand() {
    // Clears the comparisons that both compare commands can set, and greys the entry until the
    // next comparison.
    FComparedProject.reset();
    frGrid1->SetComparison(std::nullopt);
    frGrid2->SetComparison(std::nullopt);
    for (TfrLimitChart* chart : frLimitChart)
        chart->SetComparison(std::nullopt);
    frSettings1->SetComparison({});
    FEndCompare->setEnabled(false);
}
