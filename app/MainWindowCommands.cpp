// The window's keyboard way to every command: the menu "Команды" with the commands of the page
// bars and of the program page, each with its short-cut, and the menu "Справка".
#include "MainWindow.h"

#include "BarCommand.h"
#include "FrameStat.h"
#include "FrameSurface.h"
#include "Journal.h"
#include "ProgramPage.h"
#include "UiServices.h"

#include <QDoubleSpinBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>

// Builds "Справка" with the about box and the error-code list on F1, then puts it in a separate
// menu bar set as the main menu's top-right corner widget, so it sits at the right end apart from
// the other menus.
void TfmMain::CreateHelpMenu() {
    mnuHelp = new QMenu(tr("Справка"), this);
    mnuHelp->setObjectName("mnuHelp");
    mnuHelp->addAction(tr("О программе"), this, &TfmMain::AboutCommand)->setObjectName("mnuAbout");
    QAction* codes = mnuHelp->addAction(tr("Коды ошибок"), this, &TfmMain::ErrorCodesHelpCommand);
    codes->setObjectName("mnuErrorCodesHelp");
    codes->setShortcut(QKeySequence(Qt::Key_F1));
    // At the right end of the main menu, in a bar of its own.
    FHelpBar = new QMenuBar(menuBar());
    FHelpBar->setObjectName("mnuHelpBar");
    FHelpBar->addMenu(mnuHelp);
    menuBar()->setCornerWidget(FHelpBar, Qt::TopRightCorner);
    // The keys of the main menu do not lead into the corner bar: its own key opens it.
    auto* open = new QAction(this);
    open->setObjectName("acOpenHelp");
    open->setShortcut(QKeySequence(Qt::ALT | Qt::Key_H));
    // Opening the corner bar's menu by making its menu action active; the action is added to the
    // window itself so that Alt+H works while the window is active, though it sits in no menu.
    connect(open, &QAction::triggered, this, [this] { FHelpBar->setActiveAction(mnuHelp->menuAction()); });
    addAction(open);
}

void TfmMain::AboutCommand() {
    // The second argument is the Qt version the program runs with, read at run time through
    // qVersion().
    FUi->Information(
        this, tr("О программе"),
        tr("Настройка Tarvel\nВерсия %1\n\nQt %2").arg(FVersion, QString::fromLatin1(qVersion())));
}

void TfmMain::ErrorCodesHelpCommand() {
    QStringList lines;
    // Lists only the codes 0 to 255 for which ErrorText gives text; each line shows the code in
    // decimal and in upper-case hex padded to two digits, for example code 10 gives "10 (0x0A)   "
    // followed by its text.
    for (int code = 0; code < 256; ++code) {
        const QString text = ErrorText(code);
        if (!text.isEmpty())
            lines << QStringLiteral("%1 (0x%2)   %3")
                         .arg(code)
                         .arg(QString::number(code, 16).toUpper().rightJustified(2, QLatin1Char('0')), text);
    }
    FUi->Information(this, tr("Коды ошибок"),
                     tr("Коды журнала ошибок устройства:") + "\n\n" + lines.join('\n'));
}

// Needs every bar, frSurface, frStat1 and tsUpdateProg to exist already, since they are used at
// once, and the named actions are found among the window's children by object name. The entries
// appear in the order of the calls, and each one is tied to the bar whose visibility decides
// whether it is shown.
void TfmMain::CreateCommandMenu() {
    mnuCommands = menuBar()->addMenu(tr("&Команды"));
    mnuCommands->setObjectName("mnuCommands");
    // The check runs each time the predicate is called, not when it is made, so an entry follows
    // its bar being shown or hidden later.
    const auto barShown = [](QToolBar* ABar) { return [ABar] { return !ABar->isHidden(); }; };
    QToolBar* previous = nullptr;
    const auto add = [&](QToolBar* ABar, QAction* ASource, const QKeySequence& AKey,
                         TBarCommand::TText AText = {}) {
        // A separator goes in only when the bar changes from the previous call, so calls for one
        // bar must stay together or the group is split by extra lines.
        if (previous && previous != ABar)
            mnuCommands->addSeparator();
        previous = ABar;
        auto* command = new TBarCommand(ASource, barShown(ABar), AKey, this, std::move(AText));
        mnuCommands->addAction(command);
        FBarCommands << command;
        return command;
    };
    const auto named = [this](const char* AName) { return findChild<QAction*>(QString::fromLatin1(AName)); };
    const auto key = [](QKeyCombination AKey) { return QKeySequence(AKey); };

    add(barProject, named("acSaveConfig"), key(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    add(barProject, named("acOpenConfiguration"), key(Qt::CTRL | Qt::Key_O));
    add(barSettings, named("mnuReadSettings"), key(Qt::CTRL | Qt::Key_R));
    add(barSettings, named("mnuWriteSettings"), key(Qt::CTRL | Qt::SHIFT | Qt::Key_W));
    add(barTable, named("mnuNewTable"), key(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    add(barConfig, named("mnuCopyConfToTable"), key(Qt::CTRL | Qt::SHIFT | Qt::Key_T));
    add(barCoverage, acCoverage, key(Qt::CTRL | Qt::SHIFT | Qt::Key_G));
    add(bar3DChart, frSurface->InterpolAction(), key(Qt::CTRL | Qt::Key_I));
    add(bar3DChart, frSurface->MoveToConfAction(), key(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    QDoubleSpinBox* magnification = frSurface->MagnificationBox();
    // The magnification is a spin box with no action of its own, so this entry is built from a
    // caption, a shown test, an enabled test that follows the box, and a run step that focuses the
    // box and selects its text.
    auto* zoom = new TBarCommand([] { return tr("Масштаб"); }, barShown(bar3DChart),
                                 [magnification] { return magnification->isEnabled(); },
                                 [magnification] {
                                     // The arrows and the typed value take it from there.
                                     magnification->setFocus(Qt::ShortcutFocusReason);
                                     magnification->selectAll();
                                 },
                                 magnification, key(Qt::CTRL | Qt::Key_M), this);
    zoom->setObjectName("mnuMagnificCommand");
    mnuCommands->addAction(zoom);
    FBarCommands << zoom;
    add(barStat, frStat1->acSaveStatFile, key(Qt::CTRL | Qt::Key_E));
    add(barStat, frStat1->acOpenStatFile, key(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    add(barStat, frStat1->acPlay, key(Qt::Key_F5));
    add(barStat, frStat1->acStop, key(Qt::SHIFT | Qt::Key_F5));
    add(barStat, frStat1->acPause, key(Qt::Key_F6));
    add(barStat, frStat1->acReplay, key(Qt::Key_F7));
    add(barStat, frStat1->acReplayPlay, key(Qt::Key_F8));
    add(barStat, frStat1->acReplaySpeed, key(Qt::SHIFT | Qt::Key_F8));
    // The captions of the capture buttons are widths alone; the bar's name says what they do.
    const auto capture = [this](QAction* ASource) {
        return [this, ASource] { return barXmel->windowTitle() + QLatin1Char(' ') + ASource->toolTip(); };
    };
    const std::array<std::pair<const char*, QKeyCombination>, 3> captures{{
        {"acXSlow", Qt::CTRL | Qt::Key_1},
        {"acXQuick", Qt::CTRL | Qt::Key_2},
        {"acXVeryQuick", Qt::CTRL | Qt::Key_3},
    }};
    for (const auto& [name, shortcut] : captures)
        add(barXmel, named(name), key(shortcut), capture(named(name)));
    // add returns the command so that a second key can be given; setShortcuts replaces its single
    // key with Ctrl+P and Print.
    add(barPhoto, named("acPrtScr"), key(Qt::CTRL | Qt::Key_P))
        ->setShortcuts({key(Qt::CTRL | Qt::Key_P), key(Qt::Key_Print)});
    add(barErrorCode, named("acGetErrorCodes"), key(Qt::CTRL | Qt::Key_J));
    add(barErrorCode, named("acClearError"), key(Qt::CTRL | Qt::SHIFT | Qt::Key_J));

    // The program page has no bar: its two controls are reached while it is shown.
    mnuCommands->addSeparator();
    // The two program-page entries count as shown only while that page is the current tab, and a
    // separator sets them apart from the bar groups.
    const auto programShown = [this] { return pcPages->currentWidget() == tsUpdateProg; };
    auto* browse = new TBarCommand([] { return tr("Выбрать файл программы"); }, programShown,
                                   [] { return true; }, [this] { tsUpdateProg->BrowseCommand(); }, nullptr,
                                   key(Qt::CTRL | Qt::SHIFT | Qt::Key_F), this);
    browse->setObjectName("beFileNameCommand");
    QPushButton* write = tsUpdateProg->WriteButton();
    // The caption and the enabled state are read from the write button each time, and running the
    // entry clicks the button, so the button's own handler does the work.
    auto* program = new TBarCommand([write] { return write->text(); }, programShown,
                                    [write] { return write->isEnabled(); }, [write] { write->click(); },
                                    write, key(Qt::CTRL | Qt::SHIFT | Qt::Key_P), this);
    program->setObjectName("btWriteProgrammCommand");
    mnuCommands->addActions({browse, program});
    FBarCommands << browse << program;

    // Entries are brought up to date when the page changes, just before the menu opens, and when
    // the language changes, because their captions and states come from the functions they were
    // built with.
    connect(pcPages, &QTabWidget::currentChanged, this, &TfmMain::RefreshCommands);
    connect(mnuCommands, &QMenu::aboutToShow, this, &TfmMain::RefreshCommands);
    OnLanguageChange(mnuCommands, [this] { RefreshCommands(); });
}

void TfmMain::RefreshCommands() {
    for (TBarCommand* command : std::as_const(FBarCommands))
        command->Refresh();
}
