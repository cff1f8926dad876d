// The window's own texts in the current language. The window makes them once when it is
// built; a change of language (the language module installed or removed, or the text table
// switched) sets them all again here. Texts set by the code from the text table are made
// again where they can be; status texts already shown stay as they were.
#include "MainWindow.h"

#include "Dictionary.h"
#include "EditHistory.h"
#include "FrameGrid.h"
#include "ProgramPage.h"
#include "SchemaPage.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>
#include <QUndoStack>
#include <array>
#include <utility>

namespace {
using TNamedText = std::pair<const char*, const char*>;

template <typename T> void SetTitle(QObject* ARoot, const char* AName, const QString& AText) {
    if (auto* object = ARoot->findChild<T*>(QString::fromLatin1(AName)))
        object->setTitle(AText);
}

void SetActionText(QObject* ARoot, const char* AName, const QString& AText) {
    if (auto* action = ARoot->findChild<QAction*>(QString::fromLatin1(AName)))
        action->setText(AText);
}

void SetTabText(QTabWidget* APages, QWidget* APage, const QString& AText) {
    const int index = APage ? APages->indexOf(APage) : -1;
    if (index >= 0)
        APages->setTabText(index, AText);
}
} // namespace

void TfmMain::changeEvent(QEvent* AEvent) {
    if (AEvent->type() == QEvent::LanguageChange) {
        RetranslateUi();
        // The bars' texts have new widths.
        FBarTextWidths.clear();
        FitPageBars();
    }
    QMainWindow::changeEvent(AEvent);
}

void TfmMain::RetranslateUi() {
    if (!pcPages)
        return; // not built yet
    SetTitle<QMenu>(this, "mnuEdit", tr("Обмен"));
    SetTitle<QMenu>(this, "mnuCOMParam", tr("Параметры обмена"));
    SetTitle<QMenu>(this, "mnuHelp", tr("Справка"));
    SetActionText(this, "mnuAbout", tr("О программе"));
    SetActionText(this, "mnuShowJournal", tr("Журнал ошибок"));
    RetranslateEditMenu();
    RetranslateCommandMenu();
    RetranslateSyncParts();
    RetranslateDriveViews();
    mnuComPort->setToolTip(tr("COM Порт"));
    if (auto* label = findChild<QLabel*>(QStringLiteral("mnuComPortLabel")))
        label->setText(tr("COM Порт"));
    mnuAutoDetect->setText(tr("Автоопределение порта"));
    mnuNetworkPort->setText(tr("Сетевой порт…"));
    FDock->setWindowTitle(tr("Текущие параметры"));

    SetTabText(pcPages, tsSettings, tr("Установки"));
    static constexpr std::array<const char*, kKindPageCount> kPageCaptions{
        QT_TR_NOOP("Черновик"),
        QT_TR_NOOP("3D Интерполяция"),
        QT_TR_NOOP("Загружаемый график 3D"),
        QT_TR_NOOP("Загружаемый график 1D"),
        QT_TR_NOOP("Загружаемый график 2D Желтый"),
        QT_TR_NOOP("Загружаемый график 2D Обороты"),
    };
    for (size_t i = 0; i < kPageCaptions.size(); ++i)
        SetTabText(pcPages, FKindPages[i], tr(kPageCaptions[i]));
    SetTabText(pcPages, tsStat, tr("Статистика"));
    SetTabText(pcPages, tsOscillograf, tr("Осциллограф"));
    SetTabText(pcPages, tsJournal, tr("Журнал"));
    SetTabText(pcPages, tsUpdateProg, tr("Замена программы"));
    SetTabText(pcPages, tsSchema, tr("Схема"));

    barProject->setWindowTitle(tr("Проект"));
    barSettings->setWindowTitle(tr("Установки"));
    barConfig->setWindowTitle(tr("Конфигурация"));
    barTable->setWindowTitle(tr("Таблица"));
    static constexpr std::array<TNamedText, 5> kBars{{
        {"bar3DChart", QT_TR_NOOP("3D График")},
        {"barStat", QT_TR_NOOP("Статистика")},
        {"barXmel", QT_TR_NOOP("Осц.")},
        {"barPhoto", QT_TR_NOOP("Снимок")},
        {"barErrorCode", QT_TR_NOOP("Коды ошибок")},
    }};
    for (const auto& [name, text] : kBars)
        if (auto* bar = findChild<QToolBar*>(QString::fromLatin1(name)))
            bar->setWindowTitle(tr(text));
    SetScopeCaptions();
    static constexpr std::array<TNamedText, 15> kActions{{
        {"acSaveConfig", QT_TR_NOOP("Сохранить проект")},
        {"acOpenConfiguration", QT_TR_NOOP("Открыть проект")},
        {"mnuWriteSettings", QT_TR_NOOP("Записать в устройство")},
        {"mnuReadSettings", QT_TR_NOOP("Прочитать из устройства")},
        {"mnuCopyConfToTable", QT_TR_NOOP("Перенос в черновик")},
        {"mnuNewTable", QT_TR_NOOP("Очистить черновик")},
        {"acSaveCurrentTable", QT_TR_NOOP("Сохранить таблицу")},
        {"acLoadCurrentTable", QT_TR_NOOP("Загрузить таблицу")},
        {"ac1D", QT_TR_NOOP("      1D      ")},
        {"ac2DYelow", QT_TR_NOOP("2D Желтый")},
        {"ac2DRound", QT_TR_NOOP("2D Обороты")},
        {"ac3D", QT_TR_NOOP("      3D      ")},
        {"acPrtScr", QT_TR_NOOP("Снимок")},
        {"acGetErrorCodes", QT_TR_NOOP("Считать коды ошибок")},
        {"acClearError", QT_TR_NOOP("Очистить коды ошибок")},
    }};
    for (const auto& [name, text] : kActions)
        SetActionText(this, name, tr(text));
    for (const char* name : {"acGetErrorCodes", "acClearError"})
        if (auto* action = findChild<QAction*>(QString::fromLatin1(name)))
            action->setToolTip(action->text());

    // The title keeps the project it names.
    if (FShown) {
        const QString title = windowTitle();
        const qsizetype open = title.lastIndexOf(QLatin1Char('['));
        const QString project = open >= 0 && title.endsWith(QLatin1Char(']'))
                                    ? title.mid(open + 1, title.size() - open - 2)
                                    : QString();
        setWindowTitle(WindowTitle(project));
    }
}

void TfmMain::RetranslateCommandMenu() {
    if (!mnuCommands)
        return; // not built yet
    mnuCommands->setTitle(tr("&Команды"));
    SetActionText(this, "mnuErrorCodesHelp", tr("Коды ошибок"));
    // Entries that copy a text of a page follow once the page has its new texts (see
    // OnLanguageChange); their own texts follow here.
    RefreshCommands();
}

void TfmMain::RetranslateEditMenu() {
    if (!mnuEditCommands)
        return; // not built yet
    mnuEditCommands->setTitle(tr("&Правка"));
    SetActionText(this, "acDiscardChanges",
                  tr("Отменить изменения после чтения или записи (кроме черновика)"));
    SetActionText(this, "acChangeMarks", tr("Отмечать изменённые ячейки"));
    for (QAction* action : FGridActions)
        action->setText(GridCommandText(action->property(kTextSourceProperty).toByteArray().constData(),
                                        action->property(kGridCommandProperty).toInt()));
    UndoTextsChanged();
}

QString TfmMain::GridCommandText(const char* AText, int ACommand) {
    // The keys belong to the grid itself; the menu only names them.
    return tr(AText) + QLatin1Char('\t') + TfrGrid::ShortcutText(ACommand);
}

void TfmMain::UndoTextsChanged() {
    if (!FConfiguration)
        return;
    const QUndoStack& stack = FConfiguration->UndoStack();
    // The step keeps the language it was made in; the caption is a phrase in either language
    // ("Отменить: вставка", "Undo: paste"), never a verb before a noun in the nominative.
    const QString undo = stack.undoText();
    const QString redo = stack.redoText();
    SetActionText(this, "acUndo",
                  undo.isEmpty() ? tr("Отменить") : tr("Отменить: %1").arg(StepInPhrase(undo)));
    SetActionText(this, "acRedo",
                  redo.isEmpty() ? tr("Повторить") : tr("Повторить: %1").arg(StepInPhrase(redo)));
}

void TfmMain::SetScopeCaptions() {
    // Padded like the captions of the bar, so that the three buttons are about as wide.
    static constexpr std::array<std::pair<const char*, const char*>, 3> kCaptures{{
        {"acXSlow", "0.25"},
        {"acXQuick", "1"},
        {"acXVeryQuick", "5"},
    }};
    const QString unit = Dict(dtMs);
    for (const auto& [name, value] : kCaptures) {
        auto* action = findChild<QAction*>(QString::fromLatin1(name));
        if (!action)
            continue;
        const QString hint = QString::fromLatin1(value) + unit;
        const QString pad = hint.size() < 4 ? QStringLiteral("    ") : QStringLiteral(" ");
        action->setText(pad + hint + pad);
        action->setToolTip(hint);
    }
}
