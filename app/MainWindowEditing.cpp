// The window's table grids, their edit menu and one history for every table, curve and the
// settings: the page a step of that history changes comes to the front.
#include "MainWindow.h"

#include "ActionIcon.h"
#include "Dictionary.h"
#include "FrameGrid.h"
#include "LimitChart.h"
#include "LiveParamsPanel.h"
#include "UiServices.h"

#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>
#include <utility>

// ---- table grids and the edit menu ------------------------------------------------------------

void TfmMain::CreateTableEditing() {
    // Pairs each grid page with the field that receives its grid: the kpGrid page gets the draft
    // table (tidDraft) in frGrid1, and the kpConfig page gets the loadable table (tidLoadable) in
    // frGrid2.
    const std::array<std::pair<TKindPage, TfrGrid**>, 2> grids{{{kpGrid, &frGrid1}, {kpConfig, &frGrid2}}};
    for (const auto& [page, grid] : grids) {
        auto* layout = new QVBoxLayout(KindPage(page));
        layout->setContentsMargins(2, 2, 2, 2);
        *grid = new TfrGrid(*FConfiguration, page == kpGrid ? tidDraft : tidLoadable, KindPage(page));
        layout->addWidget(*grid);
        // Each grid's status texts reach the window's status line through StatusMessage.
        connect(*grid, &TfrGrid::StatusText, this, &TfmMain::StatusMessage);
    }
    // The edit menu's handlers use frGrid1 and frGrid2, and from here on both exist.
    CreateEditMenu();
    connect(pcPages, &QTabWidget::currentChanged, this, &TfmMain::GridPageShown);
    connect(FLiveParams, &TLiveParamsPanel::CurrentPosition, this, &TfmMain::ShowCurrentPosition);
    // Called once by hand so that FormShow and the grid actions' enabled state match the page that
    // is current at start, before any currentChanged arrives.
    GridPageShown();
}

// Finds which pages an undo or redo changes. Handlers are connected to the configuration's table,
// curve and settings signals only for the duration of the step, so only signals that arrive while
// the step runs are noted.
void TfmMain::StepHistory(bool ARedo) {
    QUndoStack& stack = FConfiguration->UndoStack();
    // The caption is taken before the step, because afterwards undoText and redoText describe the
    // next step rather than this one.
    const QString text = ARedo ? stack.redoText() : stack.undoText();
    // One history serves every table, curve and the settings: the page the step changes comes to
    // the front, so that nothing changes out of sight.
    QList<QWidget*> changed;
    // Keeps the pages in the order they were first changed, without duplicates; that order decides
    // which page comes to the front.
    const auto note = [&changed](QWidget* APage) {
        if (!changed.contains(APage))
            changed << APage;
    };
    TConfiguration* config = FConfiguration.get();
    // These handlers capture the local list and lambda by reference, so they must be disconnected
    // before this function returns.
    const QMetaObject::Connection tables =
        connect(config, &TConfiguration::TableChanged, this,
                [&](int ATable) { note(KindPage(ATable == tidDraft ? kpGrid : kpConfig)); });
    const QMetaObject::Connection curves =
        connect(config, &TConfiguration::CurveChanged, this, [&](int ACurve) {
            // ck1D goes to kpSaveChart1D and ck2DYelow to kpSaveChart2DYelow; any other curve
            // value goes to kpSaveChart2DRound.
            note(KindPage(ACurve == ck1D        ? kpSaveChart1D
                          : ACurve == ck2DYelow ? kpSaveChart2DYelow
                                                : kpSaveChart2DRound));
        });
    const QMetaObject::Connection settings =
        connect(config, &TConfiguration::SettingsChanged, this, [&] { note(tsSettings); });
    ARedo ? stack.redo() : stack.undo();
    disconnect(tables);
    disconnect(curves);
    disconnect(settings);
    // A step that emits none of the three signals leaves the page as it was and puts no message in
    // the status line.
    if (changed.isEmpty())
        return;
    QWidget* current = pcPages->currentWidget();
    QStringList hidden;
    // If the current page is among those changed, it stays. Otherwise the first changed page whose
    // tab is visible comes to the front. If every changed tab is hidden, the page does not move.
    if (!changed.contains(current)) {
        QWidget* shown = nullptr;
        for (QWidget* page : changed)
            if (pcPages->isTabVisible(pcPages->indexOf(page)) && !shown)
                shown = page;
        if (shown)
            pcPages->setCurrentWidget(shown);
    }
    // A hidden tab cannot come to the front, so its caption is added to the message instead. For
    // example, undoing a curve step whose chart tab the chart kind hides gives "Undone: …"
    // followed by "(on a page the chart kind hides: …)".
    for (QWidget* page : changed)
        if (!pcPages->isTabVisible(pcPages->indexOf(page)))
            hidden << pcPages->tabText(pcPages->indexOf(page));
    QString message = ARedo ? LocalText("Повторено: %1", "Redone: %1").arg(text)
                            : LocalText("Отменено: %1", "Undone: %1").arg(text);
    if (!hidden.isEmpty())
        message +=
            LocalText(" (на странице, скрытой видом графика: %1)", " (on a page the chart kind hides: %1)")
                .arg(hidden.join(QStringLiteral(", ")));
    StatusMessage(message);
}

void TfmMain::CreateEditMenu() {
    mnuEditCommands = menuBar()->addMenu(tr("&Правка"));
    mnuEditCommands->setObjectName("mnuEditCommands");
    // Own actions rather than the stack's, so that their captions follow the language.
    QUndoStack& stack = FConfiguration->UndoStack();
    // The undo entry's enabled state follows the stack's canUndoChanged from here on, starting
    // from canUndo now.
    auto* undo = new QAction(this);
    undo->setObjectName("acUndo");
    undo->setShortcut(QKeySequence::Undo);
    undo->setEnabled(stack.canUndo());
    connect(undo, &QAction::triggered, this, [this] { StepHistory(false); });
    connect(&stack, &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
    auto* redo = new QAction(this);
    redo->setObjectName("acRedo");
    // Redo answers both Ctrl+Y and Ctrl+Shift+Z.
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    redo->setEnabled(stack.canRedo());
    connect(redo, &QAction::triggered, this, [this] { StepHistory(true); });
    connect(&stack, &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);
    connect(&stack, &QUndoStack::undoTextChanged, this, &TfmMain::UndoTextsChanged);
    connect(&stack, &QUndoStack::redoTextChanged, this, &TfmMain::UndoTextsChanged);
    mnuEditCommands->addActions({undo, redo});
    // Run once by hand so that its effect holds before the stack's texts first change.
    UndoTextsChanged();
    QAction* discard =
        mnuEditCommands->addAction(tr("Отменить изменения после чтения или записи (кроме черновика)"));
    discard->setObjectName("acDiscardChanges");
    discard->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    connect(discard, &QAction::triggered, this, [this] {
        // The message rests only on whether DiscardChanges moved the stack's index. If the index
        // is the same afterwards, no step was pushed and nothing differed from the baseline.
        const int before = FConfiguration->UndoStack().index();
        FConfiguration->DiscardChanges(LocalText("Отмена изменений", "Discard changes"));
        StatusMessage(FConfiguration->UndoStack().index() != before
                          ? LocalText("Установки, загружаемый график и графики возвращены к прочитанным из "
                                      "устройства или записанным в него; черновик не изменён",
                                      "Settings, the loadable table and the curves are back to what was last "
                                      "read from or written to the device; the draft stays")
                          : LocalText("Изменений после чтения или записи нет",
                                      "Nothing changed since the last read or write"));
    });
    // Before any read or write the baseline is the built-in start, not a device's: the entry is
    // greyed, and its key says why instead of doing nothing.
    auto* discardKey = new QShortcut(discard->shortcut(), this);
    // This shortcut has the same key as the discard entry, and followBaseline enables exactly one
    // of them. The key therefore either discards or explains why it cannot.
    connect(discardKey, &QShortcut::activated, this, [this] {
        StatusMessage(
            LocalText("Отменять нечего: из устройства ещё ничего не прочитано и в него ничего не записано",
                      "Nothing to discard: nothing read from or written to the device yet"));
    });
    // Enables the entry when the device baseline is known and the explaining shortcut when it is
    // not; it is reapplied on every BaselineChanged.
    auto followBaseline = [this, discard, discardKey] {
        discard->setEnabled(FConfiguration->DeviceBaselineKnown());
        discardKey->setEnabled(!FConfiguration->DeviceBaselineKnown());
    };
    followBaseline();
    connect(FConfiguration.get(), &TConfiguration::BaselineChanged, this, followBaseline);
    mnuEditCommands->addSeparator();

    // Keys of these belong to the grid itself; the menu only names them.
    const std::array<std::pair<int, const char*>, 6> gridCommands{{
        {TfrGrid::gcSelectAll, QT_TR_NOOP("Выделить все ячейки")},
        {TfrGrid::gcCopy, QT_TR_NOOP("Копировать")},
        {TfrGrid::gcPaste, QT_TR_NOOP("Вставить")},
        {TfrGrid::gcInterpolateRows, QT_TR_NOOP("Интерполировать по строкам")},
        {TfrGrid::gcInterpolateColumns, QT_TR_NOOP("Интерполировать по столбцам")},
        {TfrGrid::gcSmooth, QT_TR_NOOP("Сгладить")},
    }};
    // Each grid command keeps its untranslated source text and its command id as properties, so
    // captions can be rebuilt after a language change.
    for (const auto& [command, text] : gridCommands) {
        QAction* action = mnuEditCommands->addAction(GridCommandText(text, command));
        // Kept for a change of language.
        action->setProperty(kTextSourceProperty, QByteArray(text));
        action->setProperty(kGridCommandProperty, command);
        connect(action, &QAction::triggered, this, [this, command] {
            // The grid is looked up when the action fires, not when the menu is built. On any page
            // other than the two grid pages it is null and the command does nothing.
            TfrGrid* grid = CurrentGrid();
            if (!grid)
                return;
            switch (command) {
            case TfrGrid::gcCopy:
                return grid->CopySelection();
            case TfrGrid::gcPaste:
                return grid->PasteClipboard();
            case TfrGrid::gcInterpolateRows:
                return grid->Interpolate(TInterpolation::AlongRows);
            case TfrGrid::gcInterpolateColumns:
                return grid->Interpolate(TInterpolation::AlongColumns);
            case TfrGrid::gcSelectAll:
                return grid->SelectAll();
            default:
                // Of the six listed commands, only gcSmooth reaches this branch.
                return grid->SmoothSelection();
            }
        });
        FGridActions << action;
    }
    QAction* marks = mnuEditCommands->addAction(tr("Отмечать изменённые ячейки"));
    marks->setObjectName("acChangeMarks");
    marks->setCheckable(true);
    // The action is checked before its toggled handler is connected, so neither the grids nor the
    // configuration receive a call until the user first toggles it.
    marks->setChecked(true);
    marks->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
    connect(marks, &QAction::toggled, this, [this](bool on) {
        frGrid1->SetShowChangeMarks(on);
        frGrid2->SetShowChangeMarks(on);
        FConfiguration->SetShowChangeMarks(on);
    });
}

// Maps the current tab to its grid: the kpGrid page gives frGrid1, the kpConfig page gives
// frGrid2, and every other page gives null.
TfrGrid* TfmMain::CurrentGrid() const {
    if (pcPages->currentWidget() == KindPage(kpGrid))
        return frGrid1;
    if (pcPages->currentWidget() == KindPage(kpConfig))
        return frGrid2;
    return nullptr;
}

// Runs on every tab change; the grid commands are enabled only while one of the two grid pages is
// current.
void TfmMain::GridPageShown() {
    TfrGrid* grid = CurrentGrid();
    if (grid)
        grid->FormShow();
    for (QAction* action : FGridActions)
        action->setEnabled(grid != nullptr);
}

void TfmMain::ShowCurrentPosition(const TMarkerRecord& AMarker) {
    // The live marker is turned into a cell: the column comes from Speed under the configured axis
    // type, and the row from YellowPercent. Both grids mark the same cell.
    const TTablePoint position{TableColumn(AMarker.Speed, FConfiguration->Settings().AxisType),
                               TableRow(AMarker.YellowPercent)};
    frGrid1->SetCurrentTablePosition(position);
    frGrid2->SetCurrentTablePosition(position);
}
