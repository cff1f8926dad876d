/*
 * Builds and runs the main window of a device configuration tool: port menus, a dock of live
 * parameters, tabbed pages for settings, the chart-kind editors, oscilloscope, error journal,
 * statistics, program replacement and schema, and a status bar. The constructor creates the
 * preferences, language, configuration and connection objects, then builds the widgets and wires
 * their signals, and the first show restores preferences and starts the connection. Commands that
 * would replace a project or the draft ask FGuard first, and report through ShowOutcome, which
 * writes the message history and a timed status panel. Closing settles typed entries, asks the
 * guard, then saves preferences and the last state; the destructor does the same steps when no
 * close ran.
 */
#include "MainWindow.h"
#include "WindowParts.h"

#include "ActionIcon.h"
#include "AppPaths.h"
#include "ChangeOutcome.h"
#include "ConfigFiles.h"
#include "Dictionary.h"
#include "EntrySettler.h"
#include "FileFilters.h"
#include "FrameGrid.h"
#include "FrameStat.h"
#include "FrameSurface.h"
#include "JournalFrame.h"
#include "LanguageSwitch.h"
#include "LimitChart.h"
#include "LiveParamsPanel.h"
#include "MessageHistory.h"
#include "NetPortName.h"
#include "Oscillograf.h"
#include "PasswordOffer.h"
#include "Preferences.h"
#include "ProgramPage.h"
#include "SchemaPage.h"
#include "Scramble.h"
#include "SettingsFrame.h"
#include "Snapshot.h"
#include "StateKeeper.h"
#include "StatusText.h"
#include "UiServices.h"
#include "UnsavedGuard.h"
#include "WindowPlacement.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>
#include <utility>

// Fills the hidden baud combo and is the whitelist in ChosenBaud; kDefaultBaudIndex points into
// this order, so reordering the list must move that index too.
const QStringList TfmMain::kBaudRates{"9600", "14400", "19200", "38400", "57600", "115200"};

namespace {
// Used as the combo's start index, the fallback in RestorePreferences and the repair in FirstShow
// when nothing is chosen.
constexpr int kDefaultBaudIndex = 4; // 57600
} // namespace

TfmMain::TfmMain(const TMainWindowOptions& AOptions, QWidget* AParent)
    : QMainWindow(AParent), FOptions(AOptions) {
    setObjectName("fmMain");
    // FUi always points at one services object: the injected one, or an owned TWidgetUiServices
    // kept alive by FOwnUi.
    if (AOptions.Ui) {
        FUi = AOptions.Ui;
    } else {
        FOwnUi = std::make_unique<TWidgetUiServices>();
        FUi = FOwnUi.get();
    }
    FPreferences = std::make_unique<TPreferences>(AOptions.PreferencesFile);
    // The language is chosen before any text of the window is made.
    FLanguage = new TLanguageSwitch(FPreferences.get(), this);
    FLanguage->ApplyAtStart();
    // Shared key material of the device may be replaced from the preferences.
    TScrambleKey key = ActiveScrambleKey();
    const bool keyValid = LoadScrambleKey(FPreferences->Settings(), &key);
    if (keyValid)
        SetActiveScrambleKey(key);

    FVersion = VersionString();
    FConfiguration = std::make_unique<TConfiguration>();
    FConnection = std::make_unique<TDeviceConnection>();
    // The epoch and the exchange keep references to the connection and configuration, so those two
    // are created first.
    FEpoch = std::make_unique<TDeviceEpoch>(*FConnection, *FConfiguration);
    FExchange = std::make_unique<TConfigExchange>(*FConnection, *FConfiguration, *FEpoch);
    FConnection->SetPortScope(AOptions.PortScope);
    // Debug mode only when the first argument is "/l" in any letter case, for example "/L"; it
    // turns on scenario logging to out.txt.
    FDebug =
        !AOptions.Arguments.isEmpty() && AOptions.Arguments.first().compare("/l", Qt::CaseInsensitive) == 0;

    resize(StartSize());
    // The order matters: the dock must exist before the curve pages connect to FLiveParams,
    // pcPages before the tool bars ask for its current index, and the monitor pages before the
    // monitor bars refer to them.
    CreateMenus();
    FLanguage->AddMenu(menuBar());
    connect(FLanguage, &TLanguageSwitch::LanguageChanged, this, &TfmMain::RetranslateUi);
    CreateDock();
    CreatePages();
    CreateMonitorPages();
    CreateToolBars();
    CreateMonitorBars();
    CreateStatPage();
    // The last two pages, in the tab order of the window.
    tsUpdateProg = new TProgramPage(MakeWindowProgramHost(*this));
    pcPages->addTab(tsUpdateProg, tr("Замена программы"));
    tsSchema = new TSchemaPage;
    pcPages->addTab(tsSchema, tr("Схема"));
    CreateStatusBar();
    CreateTableEditing();
    CreateDriveViews();
    CreateCommandMenu();
    CreateSyncParts();
    // Each added callback confirms the text still being typed in one editor; SettleAll runs them
    // before the close and the last-state save.
    FEntries = new TEntrySettler(this);
    FEntries->Add([this] { frSettings1->SettleEntry(); });
    FEntries->Add([this] { frGrid1->SettleEntry(); });
    FEntries->Add([this] { frGrid2->SettleEntry(); });
    FEntries->Add([this] { frSurface->SettleEntry(); });
    // Every bar and action exists by now.
    ApplyCommandIcons(this);

    // With no ports found, the placeholder COM1 to COM4 list from CreateMenus stays in the combo.
    const QStringList ports = SerialPortNames(AOptions.PortScope);
    if (!ports.isEmpty())
        FillPortCombo(ports);
    TScenario& scenario = FConnection->Scenario();
    scenario.SetDebug(FDebug);
    if (FDebug)
        scenario.Log().SetFilePath(DataFilePath(QStringLiteral("out.txt")));
    ConnectConnection();
    ConnectOutcomes();
    ConnectConfiguration();
    ConnectMonitors();
    ApplyPortSettings();
    ApplyChartKind(FConfiguration->ChartKind());
    // Kept until FirstShow, which shows its errors and warnings once the window is on screen.
    FStartupResult = LoadLastState(*FConfiguration, LastStateReadPath());
    // From here on the state on disk follows the edits (a crash loses seconds).
    FKeeper = new TStateKeeper(*FConfiguration, LastStateWritePath(),
                               TStateKeeper::MarkerBeside(LastStateWritePath()), this);
    FKeeper->Begin();
    connect(FKeeper, &TStateKeeper::SaveFailed, this, [this](const QString& AText) {
        StatusMessage(AText);
        FHistory->Add(TMessageHistory::mkError, AText);
    });
    // What the last-state file brought back is kept by it: closing writes it again.
    FGuard->MarkProjectSaved();
    FGuard->MarkDraftSaved();
    // With the built-in key instead, every read and write would go wrong in silence.
    if (!keyValid)
        FStartupResult.Errors.prepend(
            LocalText(
                "Раздел [DeviceKey] файла «%1» не является ключом устройства; используется встроенный ключ.",
                "The [DeviceKey] section of the file \"%1\" is not a device key; the built-in key is used.")
                .arg(QDir::toNativeSeparators(FPreferences->FileName())));
}

TfmMain::~TfmMain() {
    // Only when closeEvent never ran; this path neither asks the guard nor can it be refused.
    if (!FClosed) {
        SavePreferences();
        FConnection->Shutdown();
        SaveLastStateAtClose();
    }
    // The pages, bars and panels hold the configuration and the connection: they go first,
    // and the pages going tell the window nothing.
    delete FEntries;
    delete FKeeper;
    // Without this, tabs removed while the pages are deleted could send currentChanged into
    // ShowPageBars on bars already gone.
    pcPages->disconnect(this);
    // Only direct children are deleted here; the widgets nested in them go with their parents.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

// ---- building the window ------------------------------------------------------------------

void TfmMain::CreateMenus() {
    QMenu* mnuEdit = menuBar()->addMenu(tr("Обмен"));
    QMenu* mnuCOMParam = mnuEdit->addMenu(tr("Параметры обмена"));
    mnuEdit->setObjectName("mnuEdit");
    mnuCOMParam->setObjectName("mnuCOMParam");

    mnuComPort = new QComboBox(this);
    mnuComPort->setObjectName("mnuComPort");
    mnuComPort->setToolTip(tr("COM Порт"));
    mnuComPort->setMinimumWidth(100);
    mnuComPort->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Placeholder names, replaced by FillPortCombo once a port list is known.
    mnuComPort->addItems({"COM1", "COM2", "COM3", "COM4"});
    MenuControl(mnuCOMParam, tr("COM Порт"), mnuComPort);
    // activated fires only on the user's choice, not on setCurrentIndex, so restoring or refilling
    // the combo never switches the polled port.
    connect(mnuComPort, &QComboBox::activated, this, &TfmMain::UseChosenPort);

    mnuAutoDetect = mnuCOMParam->addAction(tr("Автоопределение порта"));
    mnuAutoDetect->setObjectName("mnuAutoDetect");
    mnuAutoDetect->setCheckable(true);
    mnuAutoDetect->setChecked(true);
    // toggled fires on every change, also on setChecked from RestorePreferences, so the
    // connection's automatic detection always follows the check mark.
    connect(mnuAutoDetect, &QAction::toggled, this, [this](bool on) { FConnection->SetAutoDetect(on); });
    mnuNetworkPort = mnuCOMParam->addAction(tr("Сетевой порт…"), this, &TfmMain::AskForNetworkPort);
    mnuNetworkPort->setObjectName("mnuNetworkPort");
    // Only the installer's click, not the preferences restoring the button.
    connect(mnuAutoDetect, &QAction::triggered, this, &TfmMain::AutoDetectSwitched);
    mnuCOMParam->setObjectName("mnuCOMParam");
    // The port list is refreshed each time this submenu opens.
    connect(mnuCOMParam, &QMenu::aboutToShow, this, &TfmMain::RefreshPortCombo);
    // The journal page has no tab of its own until this shows it.
    mnuEdit->addAction(tr("Журнал ошибок"), this, &TfmMain::ShowJournalPage)->setObjectName("mnuShowJournal");

    // Present but never shown: the preferences file sets them.
    mnuBaudRate = new QComboBox(this);
    mnuBaudRate->setObjectName("mnuBaudRate");
    mnuBaudRate->addItems(kBaudRates);
    mnuBaudRate->setCurrentIndex(kDefaultBaudIndex);
    mnuBaudRate->hide();
    mnuTimeout = new QSpinBox(this);
    mnuTimeout->setObjectName("mnuTimeout");
    // The range 1 to 10 matches the bounds RestorePreferences passes to ReadInt for this value and
    // for the reads per second.
    mnuTimeout->setRange(1, 10);
    mnuTimeout->setValue(TDeviceConnection::kDefaultTimeoutSeconds);
    mnuTimeout->hide();
    mnuReadPerSec = new QSpinBox(this);
    mnuReadPerSec->setObjectName("mnuReadPerSec");
    mnuReadPerSec->setRange(1, 10);
    mnuReadPerSec->setValue(TDeviceConnection::kDefaultReadsPerSecond);
    mnuReadPerSec->hide();

    CreateHelpMenu();
}

void TfmMain::CreateDock() {
    FDock = new QDockWidget(tr("Текущие параметры"), this);
    FDock->setObjectName("dpCurrentParams");
    FDock->setAllowedAreas(Qt::LeftDockWidgetArea);
    FDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetFloatable |
                       QDockWidget::DockWidgetMovable);
    FLiveParams = new TLiveParamsPanel;
    auto* scroll = new QScrollArea;
    scroll->setWidget(FLiveParams);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    FDock->setWidget(scroll);
    FDock->setMinimumWidth(238);
    addDockWidget(Qt::LeftDockWidgetArea, FDock);
    // Gives the dock a starting width of 250 pixels; the minimum above stays 238.
    resizeDocks({FDock}, {250}, Qt::Horizontal);
}

// Tab order: settings first, then the six kind pages in the array's order; FKindPages is indexed
// by that order, so the array must follow the kp enumeration used by KindPage.
void TfmMain::CreatePages() {
    pcPages = new TPageTabs(this);
    pcPages->setObjectName("pcPages");
    tsSettings = new QWidget;
    tsSettings->setObjectName("tsSettings");
    auto* settingsLayout = new QVBoxLayout(tsSettings);
    settingsLayout->setContentsMargins(0, 0, 0, 0);
    frSettings1 = new TfrSettings(&FConfiguration->ConfigDataSource(), tsSettings);
    settingsLayout->addWidget(frSettings1);
    pcPages->addTab(tsSettings, tr("Установки"));

    // The editor pages of the four kinds; the kind decides which tabs are shown.
    const std::array<std::pair<const char*, const char*>, kKindPageCount> pages{{
        {"tsGrid", QT_TR_NOOP("Черновик")},
        {"ts3DChart", QT_TR_NOOP("3D Интерполяция")},
        {"tsConfig", QT_TR_NOOP("Загружаемый график 3D")},
        {"tsSaveChart1D", QT_TR_NOOP("Загружаемый график 1D")},
        {"tsSaveChart2DYelow", QT_TR_NOOP("Загружаемый график 2D Желтый")},
        {"tsSaveChart2DRound", QT_TR_NOOP("Загружаемый график 2D Обороты")},
    }};
    // QT_TR_NOOP only marks the captions; tr() translates them here when each tab is added.
    for (size_t i = 0; i < pages.size(); ++i) {
        auto* page = new QWidget;
        page->setObjectName(pages[i].first);
        pcPages->addTab(page, tr(pages[i].second));
        FKindPages[i] = page;
    }
    setCentralWidget(pcPages);
    // Connected after the first tab is in place, so adding it does not reach ShowPageBars while
    // the bars are still null.
    connect(pcPages, &QTabWidget::currentChanged, this, &TfmMain::ShowPageBars);
    CreateCurvePages();
}

// Each curve page is found at kpSaveChart1D plus the curve kind, so the three curve pages must
// follow kpSaveChart1D in the same order as ck1D, ck2DYelow and ck2DRound.
void TfmMain::CreateCurvePages() {
    for (TCurveKind kind : {ck1D, ck2DYelow, ck2DRound}) {
        QWidget* page = FKindPages[size_t(kpSaveChart1D) + size_t(kind)];
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        frLimitChart[size_t(kind)] = new TfrLimitChart(*FConfiguration, kind, page);
        layout->addWidget(frLimitChart[size_t(kind)]);
        // Every limit chart marks the live position read into the dock panel.
        connect(FLiveParams, &TLiveParamsPanel::CurrentPosition, frLimitChart[size_t(kind)],
                &TfrLimitChart::ShowCurrentPosition);
    }
}

// The bars stay where the window puts them: each belongs to its pages.
QToolBar* TfmMain::AddPageBar(const QString& ATitle, const char* AName) {
    QToolBar* bar = addToolBar(ATitle);
    bar->setObjectName(QString::fromLatin1(AName));
    // Fixed bars keep the layout that FitPageBars measures.
    bar->setMovable(false);
    return bar;
}

void TfmMain::CreateToolBars() {
    // barProject stays visible on every page, because PageBars leaves it out of the page bars.
    barProject = AddPageBar(tr("Проект"), "BarMngBar2");
    QAction* acSaveConfig = barProject->addAction(tr("Сохранить проект"), this, &TfmMain::SaveProjectCommand);
    acSaveConfig->setObjectName("acSaveConfig");
    QAction* acOpenConfiguration =
        barProject->addAction(tr("Открыть проект"), this, &TfmMain::OpenProjectCommand);
    acOpenConfiguration->setObjectName("acOpenConfiguration");

    barSettings = AddPageBar(tr("Установки"), "barSettings");
    barSettings->addAction(tr("Записать в устройство"), this, &TfmMain::WriteSettingsCommand)
        ->setObjectName("mnuWriteSettings");
    barSettings->addAction(tr("Прочитать из устройства"), this, &TfmMain::ReadSettingsCommand)
        ->setObjectName("mnuReadSettings");

    barConfig = AddPageBar(tr("Конфигурация"), "barConfig");
    barConfig->addAction(tr("Перенос в черновик"), this, &TfmMain::CopyConfToTableCommand)
        ->setObjectName("mnuCopyConfToTable");

    barTable = AddPageBar(tr("Таблица"), "barTable");
    barTable->addAction(tr("Очистить черновик"), this, &TfmMain::NewTableCommand)
        ->setObjectName("mnuNewTable");
    CreateSurfacePage();

    // Reached by their short-cuts only.
    auto* acSaveCurrentTable = new QAction(tr("Сохранить таблицу"), this);
    acSaveCurrentTable->setObjectName("acSaveCurrentTable");
    acSaveCurrentTable->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(acSaveCurrentTable, &QAction::triggered, this, &TfmMain::SaveTableCommand);
    // Added to the window itself, so the shortcut works on any page although no bar shows a button
    // for it.
    addAction(acSaveCurrentTable);
    auto* acLoadCurrentTable = new QAction(tr("Загрузить таблицу"), this);
    acLoadCurrentTable->setObjectName("acLoadCurrentTable");
    acLoadCurrentTable->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    connect(acLoadCurrentTable, &QAction::triggered, this, &TfmMain::LoadTableCommand);
    addAction(acLoadCurrentTable);

    // The kind actions: one radio group, run by the settings grid and by reads.
    FKindGroup = new QActionGroup(this);
    const std::array<std::pair<const char*, const char*>, kChartKindCount> kinds{{
        {"ac1D", QT_TR_NOOP("      1D      ")},
        {"ac2DYelow", QT_TR_NOOP("2D Желтый")},
        {"ac2DRound", QT_TR_NOOP("2D Обороты")},
        {"ac3D", QT_TR_NOOP("      3D      ")},
    }};
    for (int k = 0; k < kChartKindCount; ++k) {
        QAction* action = FKindGroup->addAction(tr(kinds[size_t(k)].second));
        action->setObjectName(kinds[size_t(k)].first);
        action->setCheckable(true);
        // The click only sets the configuration's kind; the check mark and the visible tabs follow
        // through ChartKindChanged and ApplyChartKind.
        connect(action, &QAction::triggered, this, [this, k] { FConfiguration->SetChartKind(k); });
        FKindActions[size_t(k)] = action;
    }
    // The first fit, now that the bars shown on the start page exist.
    ShowPageBars(pcPages->currentIndex());
}

// Every tool bar that is a direct child of the window except barProject, including bars added
// later such as barStat; FitPageBars and HidePageBars work on this list.
QList<QToolBar*> TfmMain::PageBars() const {
    QList<QToolBar*> bars = findChildren<QToolBar*>(Qt::FindDirectChildrenOnly);
    bars.removeOne(barProject);
    return bars;
}

void TfmMain::HidePageBars() {
    for (QToolBar* bar : PageBars())
        bar->hide();
    RefreshCommands();
}

// Page "3D Интерполяция" with its bar "3D График"; the frame recomputes the surface when shown.
void TfmMain::CreateSurfacePage() {
    QWidget* page = KindPage(kp3DChart);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    frSurface = new TfrSurface(*FConfiguration, page);
    layout->addWidget(frSurface);
    // The surface frame's messages go to the same status text as the connection's.
    connect(frSurface, &TfrSurface::StatusMessage, this, &TfmMain::StatusMessage);

    bar3DChart = AddPageBar(tr("3D График"), "bar3DChart");
    bar3DChart->addAction(frSurface->InterpolAction());
    bar3DChart->addAction(frSurface->MoveToConfAction());
    bar3DChart->addWidget(frSurface->MagnificationBox());
}

void TfmMain::ShowPageBars(int AIndex) {
    ShowBarsOfPage(AIndex);
    FitPageBars();
}

// resizeEvent can come before the bars are built, so nothing is fitted while barProject is null.
void TfmMain::FitPageBars() {
    if (!barProject)
        return;
    QList<QToolBar*> shown = PageBars();
    // Only bars on screen count toward the width needed.
    shown.removeIf([](const QToolBar* ABar) { return ABar->isHidden(); });
    // Room for the bars' handles and the gaps between them.
    constexpr int kSlack = 24;
    // Example: barProject 200 wide, slack 24, two shown bars of 300 and 250 with texts, gives 774;
    // in a window 700 wide the shown bars drop their texts, in one 800 wide they keep them.
    // barProject's own style is never changed.
    int needed = barProject->sizeHint().width() + kSlack;
    for (QToolBar* bar : shown)
        needed += WidthWithTexts(bar);
    const Qt::ToolButtonStyle style =
        needed > width() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon;
    // Only bars whose style differs are set, so a resize that changes nothing causes no new
    // layout.
    for (QToolBar* bar : shown)
        if (bar->toolButtonStyle() != style)
            bar->setToolButtonStyle(style);
}

// Measures a bar once with texts beside its icons and caches the width for the window's life, so
// later fits need no switching back and forth.
int TfmMain::WidthWithTexts(QToolBar* ABar) {
    const auto found = FBarTextWidths.constFind(ABar);
    if (found != FBarTextWidths.cend())
        return *found;
    const Qt::ToolButtonStyle kept = ABar->toolButtonStyle();
    ABar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Without invalidating, sizeHint could still report the width of the previous style.
    ABar->layout()->invalidate();
    const int width = ABar->sizeHint().width();
    ABar->setToolButtonStyle(kept);
    FBarTextWidths.insert(ABar, width);
    return width;
}

void TfmMain::resizeEvent(QResizeEvent* AEvent) {
    QMainWindow::resizeEvent(AEvent);
    FitPageBars();
}

void TfmMain::ShowBarsOfPage(int AIndex) {
    QWidget* page = pcPages->widget(AIndex);
    // The schema page hides every page bar and stops here.
    if (page != nullptr && page == tsSchema) {
        // The diagram has no commands: every page bar goes, only the menu and "Проект" stay.
        HidePageBars();
        return;
    }
    // The program page keeps the bars of the page before it.
    if (page == tsUpdateProg)
        return;
    const bool settingsBar = page == tsSettings || page == KindPage(kpConfig) ||
                             page == KindPage(kpSaveChart1D) || page == KindPage(kpSaveChart2DYelow) ||
                             page == KindPage(kpSaveChart2DRound);
    barSettings->setVisible(settingsBar);
    barConfig->setVisible(page == KindPage(kpConfig));
    barTable->setVisible(page == KindPage(kpGrid));
    // barCoverage may still be null here, so it is only touched once it exists.
    if (barCoverage)
        barCoverage->setVisible(page == KindPage(kpGrid) || page == KindPage(kpConfig) ||
                                page == KindPage(kpSaveChart1D) || page == KindPage(kpSaveChart2DYelow) ||
                                page == KindPage(kpSaveChart2DRound));
    bar3DChart->setVisible(page == KindPage(kp3DChart));
    // barXmel is null until CreateMonitorBars; calls made earlier stop here and leave the later
    // bars alone.
    if (!barXmel)
        return;
    barXmel->setVisible(page == tsOscillograf);
    barPhoto->setVisible(page == tsOscillograf);
    barErrorCode->setVisible(page == tsJournal);
    // Each switch to the journal tab reads the journal from the device again.
    if (page == tsJournal)
        ReadJournalCommand();
    // barStat is null until CreateStatPage has run.
    if (barStat)
        barStat->setVisible(page == tsStat);
}

void TfmMain::ApplyChartKind(int AKind) {
    // A read while the settings or the program replacement are shown keeps them in sight.
    const QWidget* shown = pcPages->currentWidget();
    // KindPages decides which kind pages are shown and which, if any, becomes active; the flag
    // keeps the settings or program page current.
    const TKindPages pages = ::KindPages(AKind, shown == tsSettings || shown == tsUpdateProg);
    // When KindPages reports the kind invalid, nothing changes, not even the checked kind action.
    if (!pages.Valid)
        return;
    // setChecked emits toggled, not triggered, so this does not call SetChartKind again.
    FKindActions[size_t(AKind)]->setChecked(true);
    // Show first, so that the active page never falls on a hidden tab.
    for (int p = 0; p < kKindPageCount; ++p)
        if (pages.Visible[size_t(p)])
            pcPages->setTabVisible(pcPages->indexOf(FKindPages[size_t(p)]), true);
    if (pages.Active != kpNone)
        pcPages->setCurrentWidget(FKindPages[size_t(pages.Active)]);
    for (int p = 0; p < kKindPageCount; ++p)
        if (!pages.Visible[size_t(p)])
            pcPages->setTabVisible(pcPages->indexOf(FKindPages[size_t(p)]), false);
}

void TfmMain::ConnectConfiguration() {
    TConfiguration* config = FConfiguration.get();
    TScenario& scenario = FConnection->Scenario();
    // The scenario gets the current password now and every later one through PasswordChanged.
    scenario.SetPassword(PasswordBytes(config->Settings()));
    connect(config, &TConfiguration::PasswordChanged, this,
            [this](const QByteArray& password) { FConnection->Scenario().SetPassword(password); });
    FPasswordOffer = new TPasswordOffer(*FUi, *FConnection, config->ConfigDataSource(), this);
    connect(config, &TConfiguration::ChartKindChanged, this, &TfmMain::ApplyChartKind);
    connect(config, &TConfiguration::ProgramNameChanged, FLiveParams, &TLiveParamsPanel::SetProgramName);
}

// All messages go to the history first; then each error opens its own critical box and all
// warnings share one box. Example: two errors and three warnings give five history entries, two
// critical boxes and one information box.
void TfmMain::ShowResult(const TModelResult& AResult) {
    for (const QString& error : AResult.Errors)
        FHistory->Add(TMessageHistory::mkError, error);
    for (const QString& warning : AResult.Warnings)
        FHistory->Add(TMessageHistory::mkWarning, warning);
    for (const QString& error : AResult.Errors)
        FUi->Critical(this, Dict(dtError), error);
    if (!AResult.Warnings.isEmpty())
        FUi->Information(this, Dict(dtInformation), AResult.Warnings.join('\n'));
}

// ---- commands ---------------------------------------------------------------------------------

// Without a device the outcome is said at once; otherwise when the exchange ends.
void TfmMain::BeginDeviceCommand() {
    if (!FConnection->IsFoundDevice())
        ShowOutcome(Dict(dtNoLink));
    else
        FOutcomePending = true;
    // Rearmed before each command, whether or not a device is found.
    FPasswordOffer->Rearm();
}

void TfmMain::ReadSettingsCommand() {
    // The read replaces the settings and the characteristic; the guard's question, when it
    // asks, is the command's confirmation.
    if (!FGuard->MayReplace(tr("Прочитать из устройства"), TUnsavedGuard::ptProject))
        return;
    // When the guard already asked, its answer stands as the confirmation and no second question
    // follows.
    if (!FGuard->Asked() && !FUi->Confirm(this, Dict(dtReadConfirmCaption), DictShown(dtReadSettingsQuestion),
                                          QMessageBox::Question))
        return;
    BeginDeviceCommand();
    FExchange->Read();
}

void TfmMain::WriteSettingsCommand() {
    // After a refused password the question says so.
    const bool refused = FConnection->FinishResult() == frBadPassword;
    QString details;
    // The short list of changes goes into the question, the full text into the box's details.
    const QString changes = FEpoch->WriteChangesText(&details);
    const QString text = DictShown(refused ? dtBadPasswordWriteQuestion : dtWriteSettingsQuestion) +
                         QStringLiteral("\n\n") + changes;
    if (!FUi->ConfirmWithDetails(this, Dict(dtWriteConfirmCaption), text, details,
                                 refused ? QMessageBox::Warning : QMessageBox::Question))
        return;
    BeginDeviceCommand();
    FExchange->Write();
}

QString TfmMain::WindowTitle(const QString& AProject) const {
    // With no project, the dictionary title's "%s - [%s]" is replaced by the version and " - []";
    // a title without that pattern stays as it is.
    return AProject.isEmpty() ? QString(Dict(dtWindowTitle)).replace("%s - [%s]", FVersion + " - []")
                              : ProjectWindowTitle(FVersion, AProject);
}

// Returns whether the file was written; a cancelled dialog returns false and changes nothing.
bool TfmMain::SaveProjectCommand() {
    const QString folder = EnsureProjectFolder();
    const QString path =
        FUi->SaveFileName(this, tr("Сохранить проект"), folder, FileDialogFilter(TFileKind::Project), "bin");
    if (path.isEmpty())
        return false;
    const TModelResult result = SaveProjectFile(*FConfiguration, path);
    if (result.Ok()) {
        FGuard->MarkProjectSaved();
        ProjectNamed(path);
        ShowOutcome(Dict(dtProjectSaved).arg(QFileInfo(path).fileName()));
    }
    // Run on success too, so that warnings from the save are still shown.
    ShowResult(result);
    return result.Ok();
}

void TfmMain::OpenProjectCommand() {
    if (!FGuard->MayReplace(tr("Открыть проект"), TUnsavedGuard::ptBoth))
        return;
    const QString folder = EnsureProjectFolder();
    const QString path =
        FUi->OpenFileName(this, tr("Открыть проект"), folder, FileDialogFilter(TFileKind::Project));
    if (path.isEmpty())
        return;
    OpenProjectFrom(path);
}

// The file is read twice: first into a scratch configuration as a trial, then, only if that
// succeeded, into the real one; result then holds the second read's outcome.
void TfmMain::OpenProjectFrom(const QString& path) {
    // Read aside first: a file that fails part-way leaves the window as it was.
    TConfiguration scratch;
    TModelResult result = OpenProjectFile(scratch, path);
    if (result.Ok())
        // Undoable like any edit: a project opened over unsaved tables can be taken back.
        FConfiguration->RecordAsOneStep(tr("Открыть проект"),
                                        [&] { result = OpenProjectFile(*FConfiguration, path); });
    if (result.Ok()) {
        FGuard->MarkProjectSaved();
        FGuard->MarkDraftSaved();
        ProjectNamed(path);
        ShowOutcome(Dict(dtProjectOpened).arg(QFileInfo(path).fileName()));
    }
    ShowResult(result);
}

bool TfmMain::SaveTableCommand() {
    // The suggested name comes from the current time and lies in the data folder; the dialog adds
    // "val" when the installer types no suffix.
    const QString proposed = DataFilePath(ProposedTableFileName(QDateTime::currentDateTime()));
    const QString path =
        FUi->SaveFileName(this, tr("Сохранить таблицу"), proposed, FileDialogFilter(TFileKind::Table), "val");
    if (path.isEmpty())
        return false;
    const TModelResult result = SaveTableFile(FConfiguration->Draft(), path);
    if (result.Ok()) {
        FGuard->MarkDraftSaved();
        ShowOutcome(Dict(dtTableSaved).arg(QFileInfo(path).fileName()));
    }
    ShowResult(result);
    return result.Ok();
}

void TfmMain::LoadTableCommand() {
    if (!FGuard->MayReplace(tr("Загрузить таблицу"), TUnsavedGuard::ptDraft))
        return;
    const QString path = FUi->OpenFileName(this, tr("Загрузить таблицу"), WritableDataDir(),
                                           FileDialogFilter(TFileKind::Table));
    if (path.isEmpty())
        return;
    TModelResult result;
    // One undo step for the load; the guard has already checked only the draft, not the project.
    FConfiguration->RecordAsOneStep(tr("Загрузить таблицу"),
                                    [&] { result = LoadTableFile(FConfiguration->Draft(), path); });
    if (result.Ok()) {
        FGuard->MarkDraftSaved();
        ShowOutcome(Dict(dtTableLoaded).arg(QFileInfo(path).fileName()));
    }
    ShowResult(result);
}

void TfmMain::CopyConfToTableCommand() {
    // The lambda ignores the table it gets: the copy itself is done by CopyConfToTable, wrapped as
    // one edit of the draft.
    FConfiguration->EditTable(tidDraft, LocalText("Перенос в черновик", "Copy to the draft"),
                              [this](TTable&) { FConfiguration->CopyConfToTable(); });
    StatusMessage(
        LocalText("Загружаемый график перенесён в черновик", "The loadable table was copied to the draft"));
}

void TfmMain::NewTableCommand() {
    if (!FGuard->MayReplace(tr("Очистить черновик"), TUnsavedGuard::ptDraft))
        return;
    if (!FGuard->Asked() && !FUi->Confirm(this, Dict(dtClearConfirmCaption), DictShown(dtClearTableQuestion),
                                          QMessageBox::Question))
        return;
    FConfiguration->EditTable(tidDraft, LocalText("Очистка черновика", "Clear the draft"),
                              [](TTable& ATable) { ATable.NewTable(false); });
    StatusMessage(LocalText("Черновик очищен", "The draft was cleared"));
}

void TfmMain::CreateStatPage() {
    tsStat = new QWidget;
    tsStat->setObjectName("tsStat");
    auto* layout = new QVBoxLayout(tsStat);
    layout->setContentsMargins(0, 0, 0, 0);
    frStat1 = new TfrStat(tsStat);
    layout->addWidget(frStat1);
    pcPages->addTab(tsStat, tr("Статистика"));
    // The frame gets the connection before Init, and every CurrentParamsRead adds one sample to
    // its statistics.
    frStat1->SetConnection(FConnection.get());
    frStat1->Init();
    connect(FConnection.get(), &TDeviceConnection::CurrentParamsRead, frStat1, &TfrStat::AddStatisticsSample);
    connect(frStat1, &TfrStat::StatusMessage, this, &TfmMain::StatusMessage);

    barStat = AddPageBar(tr("Статистика"), "barStat");
    // The bar shows the frame's own actions; save and open also run the window's commands, which
    // bring the file dialogs.
    barStat->addActions({frStat1->acSaveStatFile, frStat1->acOpenStatFile, frStat1->acPlay, frStat1->acStop,
                         frStat1->acPause});
    connect(frStat1->acSaveStatFile, &QAction::triggered, this, &TfmMain::SaveStatCommand);
    connect(frStat1->acOpenStatFile, &QAction::triggered, this, &TfmMain::OpenStatCommand);
    ShowPageBars(pcPages->currentIndex());
}

void TfmMain::SaveStatCommand() {
    const QString proposed = QDir(EnsureStatFolder()).filePath(frStat1->ProposedFileName());
    const QString path = FUi->SaveFileName(this, frStat1->acSaveStatFile->text(), proposed,
                                           FileDialogFilter(TFileKind::Statistics), "sts");
    if (path.isEmpty())
        return;
    const TStatSaveResult result = frStat1->SaveFile(path);
    ShowResult(result);
    // Three outcomes: written with a path, nothing recorded and no file, or a failure shown only
    // through ShowResult.
    if (result.Written)
        ShowOutcome(LocalText("Статистика сохранена: %1", "Statistics saved: %1")
                        .arg(QDir::toNativeSeparators(path)));
    else if (result.Ok())
        ShowOutcome(LocalText("Нет записанных данных, файл не создан", "Nothing recorded, no file written"));
}

void TfmMain::OpenStatCommand() {
    // Opening a file is ignored unless the statistics are stopped.
    if (frStat1->StatStatus() != stStop)
        return;
    const QString path = FUi->OpenFileName(this, frStat1->acOpenStatFile->text(), EnsureStatFolder(),
                                           FileDialogFilter(TFileKind::Statistics));
    if (path.isEmpty())
        return;
    const TStatOpenResult result = frStat1->OpenFile(path);
    ShowResult(result);
    if (result.Loaded)
        ShowOutcome(LocalText("Статистика загружена: %1 записей", "Statistics loaded: %1 records")
                        .arg(frStat1->Recording().Count()));
    else if (result.Ok())
        ShowOutcome(LocalText("Файл пуст, ничего не загружено", "The file is empty, nothing loaded"));
}

void TfmMain::SaveLastStateAtClose() {
    // Entries are settled first, so text still being typed reaches the state written by Finish.
    FEntries->SettleAll();
    const TModelResult result = FKeeper->Finish();
    // The installer's work must not vanish silently.
    for (const QString& error : result.Errors)
        FUi->Critical(this, Dict(dtError), error);
}

void TfmMain::CreateStatusBar() {
    auto makePanel = [this](int AWidth, const QString& AName) {
        auto* label = new QLabel(this);
        label->setObjectName(AName);
        label->setMinimumWidth(AWidth);
        statusBar()->addWidget(label);
        return label;
    };
    FPortPanel = makePanel(50, "sbPort");
    FSpeedPanel = makePanel(50, "sbSpeed");
    FEmptyPanel = makePanel(150, "sbEmpty");
    FStatusText = new TStatusText(this);
    // The stretch factor 1 lets the status text take the width the three fixed panels leave.
    statusBar()->addWidget(FStatusText, 1);
    // Outside the four panels, so that none of them is covered while an outcome shows.
    FOutcomePanel = new QLabel(this);
    FOutcomePanel->setObjectName("sbOutcome");
    FOutcomePanel->hide();
    statusBar()->addPermanentWidget(FOutcomePanel);
    FOutcomeTimer = new QTimer(this);
    // Single shot: each ShowOutcome restarts it, and its timeout clears and hides the panel.
    FOutcomeTimer->setSingleShot(true);
    connect(FOutcomeTimer, &QTimer::timeout, this, [this] {
        FOutcomePanel->clear();
        FOutcomePanel->hide();
    });
}

void TfmMain::ConnectConnection() {
    TDeviceConnection* c = FConnection.get();
    connect(c, &TDeviceConnection::StatusMessage, this, &TfmMain::StatusMessage);
    connect(c, &TDeviceConnection::StatusChanged, this, [this] {
        RefreshStatusColour();
        // While no device answers or every poll is refused, the values shown are old; with no
        // device the port is looked for again.
        FLiveParams->SetStale(!FConnection->IsFoundDevice() || FConnection->FinishResult() == frBadPassword);
        if (!FConnection->IsFoundDevice() && mnuAutoDetect->isChecked())
            FPortPanel->setText(QStringLiteral("????"));
    });
    FLiveParams->SetStale(true); // nothing read yet
    connect(c, &TDeviceConnection::PortListChanged, this, &TfmMain::FillPortCombo);
    connect(c, &TDeviceConnection::PortFound, this, [this](const QString& port) {
        FPortPanel->setText(port);
        // A found port missing from the combo is shown in the panel without changing the chosen
        // entry.
        const int index = mnuComPort->findText(port);
        if (index >= 0)
            mnuComPort->setCurrentIndex(index);
        RefreshStatusColour();
    });
    // Queued, so the box opens after the connection's own handling has returned instead of running
    // a nested event loop inside it.
    connect(c, &TDeviceConnection::PortProblem, this, &TfmMain::ShowPortProblem, Qt::QueuedConnection);
    connect(c, &TDeviceConnection::CurrentParamsRead, FLiveParams, &TLiveParamsPanel::ShowCurrentParams);
}

// Keeps the chosen text when the new list still holds it, otherwise takes the first entry.
// Example: "COM3" chosen and new ports COM1 and COM5 gives COM1. Refilling does not emit
// activated, so the polled port does not change.
void TfmMain::FillPortCombo(const QStringList& APorts) {
    const QString current = mnuComPort->currentText();
    mnuComPort->clear();
    mnuComPort->addItems(APorts);
    OfferNetworkPorts();
    const int index = mnuComPort->findText(current);
    mnuComPort->setCurrentIndex(index >= 0 ? index : 0);
}

void TfmMain::RefreshPortCombo() {
    // With automatic detection on, the search keeps the list.
    if (mnuAutoDetect->isChecked())
        return;
    QStringList ports = SerialPortNames(FOptions.PortScope);
    if (ports.isEmpty())
        return;
    // The port in use stays chosen, also while it is missing from the list.
    const QString current = mnuComPort->currentText();
    // Example: "COM7" in use while the system lists COM1 and COM2 gives COM1, COM2, COM7, with
    // COM7 still chosen.
    if (!current.isEmpty() && !ports.contains(current))
        ports << current;
    FillPortCombo(ports);
}

// ---- status ---------------------------------------------------------------------------------

void TfmMain::ShowOutcome(const QString& AText, bool ALasting, int AKind) {
    // Every outcome also goes into the history, with AKind as its message kind.
    FHistory->Add(TMessageHistory::TKind(AKind), AText);
    FOutcomePanel->setText(AText);
    FOutcomePanel->show();
    // A lasting outcome stays until the next outcome replaces it; the others vanish after
    // kOutcomeShownMs.
    if (ALasting)
        FOutcomeTimer->stop();
    else
        FOutcomeTimer->start(kOutcomeShownMs);
}

// The end of a read or write the installer started is said with the exchange's last status
// text. A refused password ends the command as if it were a poll, and a failed poll while the
// command waits in the queue ends it as well: both are the command's outcome.
void TfmMain::ConnectOutcomes() {
    TDeviceConnection* c = FConnection.get();
    // A second receiver of StatusMessage: this one only keeps the last text, which becomes the
    // command's outcome.
    connect(c, &TDeviceConnection::StatusMessage, this,
            [this](const QString& AMessage) { FLastExchangeStatus = AMessage; });
    connect(c, &TDeviceConnection::Finished, this, [this](TMyAction AAction, TFinishResult AResult) {
        const bool command =
            AAction == aWrite || AAction == aRead || AAction == aReadGetLabels || AAction == aProgName;
        // Example: a poll ending frOk, or any poll while no command waits, shows nothing; a poll
        // ending in any result but frOk while a command waits shows the outcome and clears the
        // wait.
        if (!command && !(FOutcomePending && AResult != frOk))
            return;
        FOutcomePending = false;
        ShowOutcome(FLastExchangeStatus);
    });
}

void TfmMain::StatusMessage(const QString& AMessage) {
    FStatusText->SetText(AMessage);
    RefreshStatusColour();
}

void TfmMain::RefreshStatusColour() {
    // The colour follows the connection's status, not the text just shown.
    FStatusText->SetError(FConnection->StatusIsError());
}

void TfmMain::ShowPortProblem(const QString& AText) {
    FHistory->Add(TMessageHistory::mkError, AText);
    FUi->Information(this, Dict(dtError), AText);
}

QMenu* TfmMain::createPopupMenu() {
    // The page bars follow the page and "Проект" is always there: of the bars and panels only
    // "Текущие параметры" is the installer's to close and bring back.
    auto* menu = new QMenu(this);
    // The window's own context menu over bars and dock holds only the dock's show and hide action.
    menu->addAction(FDock->toggleViewAction());
    return menu;
}

// ---- port settings and preferences -----------------------------------------------------------

qint32 TfmMain::ChosenBaud() const {
    bool ok = false;
    const int baud = mnuBaudRate->currentText().toInt(&ok);
    // Falls back to 9600 when the text is not a number or not in kBaudRates, for example when no
    // entry is chosen and the text is empty.
    return ok && kBaudRates.contains(mnuBaudRate->currentText()) ? baud : 9600;
}

void TfmMain::ApplyPortSettings() {
    FConnection->ApplyPortSettings(mnuComPort->currentText(), ChosenBaud());
    if (!mnuAutoDetect->isChecked())
        FPortPanel->setText(mnuComPort->currentText());
}

void TfmMain::UseChosenPort() {
    // Before the first show or after the close, the settings are only handed over and nothing
    // starts polling.
    if (!FShown || FClosed) {
        ApplyPortSettings();
        return;
    }
    // Whatever runs is stopped first; the chosen port is polled at once.
    FConnection->UsePort(mnuComPort->currentText(), ChosenBaud());
    FPortPanel->setText(mnuComPort->currentText());
}

// Reached only from a click on the menu item; switching off polls the chosen port, switching on
// starts a new search.
void TfmMain::AutoDetectSwitched(bool AOn) {
    if (!FShown || FClosed)
        return;
    if (!AOn) {
        UseChosenPort();
        return;
    }
    FPortPanel->setText(QStringLiteral("????"));
    FConnection->SearchNow();
}

void TfmMain::RestorePreferences() {
    const TPreferences& p = *FPreferences;
    // Placement comes first, before the port combo is restored.
    RestorePlacement();
    // The stored index is clamped to the combo's range, 0 when the combo is empty.
    const int index = p.ReadInt("mnuComPort.ItemIndex", 0, 0, std::max(0, mnuComPort->count() - 1));
    // The port's name finds the same port when the list changed between runs.
    const QString name = p.ReadString("mnuComPort.Text");
    const int named = name.isEmpty() ? -1 : mnuComPort->findText(name);
    mnuComPort->setCurrentIndex(named >= 0 ? named : index);
    mnuBaudRate->setCurrentIndex(
        p.ReadInt("mnuBaudRate.ItemIndex", kDefaultBaudIndex, 0, int(kBaudRates.size()) - 1));
    FNetPorts.Load(p);
    FConnection->SetNetworkPorts(FNetPorts.Names());
    OfferNetworkPorts();
    // A remembered network port is only in the combo after OfferNetworkPorts, so its name is
    // looked up again here when the first lookup failed.
    if (const int remembered = name.isEmpty() ? -1 : mnuComPort->findText(name); named < 0 && remembered >= 0)
        mnuComPort->setCurrentIndex(remembered);
    mnuReadPerSec->setValue(
        p.ReadInt("mnuReadPerSec.Value", TDeviceConnection::kDefaultReadsPerSecond, 1, 10));
    // toggled follows this and passes the restored state to the connection; triggered does not
    // fire, so AutoDetectSwitched stays out of it.
    mnuAutoDetect->setChecked(p.ReadBool("mnuAutoDetect.Down", true));
    mnuTimeout->setValue(p.ReadInt("Timeout", TDeviceConnection::kDefaultTimeoutSeconds, 1, 10));
}

QSize TfmMain::StartSize() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen, StartSizeFor gets an empty size.
    return StartSizeFor(fontMetrics().height(), screen ? screen->availableGeometry().size() : QSize());
}

void TfmMain::RestorePlacement() {
    const TPreferences& p = *FPreferences;
    if (p.Contains("Left") && p.Contains("Top")) {
        // Clamps stored coordinates to plus or minus a million, so a corrupted file cannot
        // overflow the rectangle.
        constexpr int kFar = 1000000;
        const QRect stored(p.ReadInt("Left", 0, -kFar, kFar), p.ReadInt("Top", 0, -kFar, kFar),
                           p.ReadInt("Width", width(), 1, kFar), p.ReadInt("Height", height(), 1, kFar));
        QList<QRect> screens;
        for (const QScreen* screen : QGuiApplication::screens())
            screens << screen->geometry();
        // When PlacementOnScreens finds no placement on the present screens, the window keeps the
        // position the system gives it.
        if (const std::optional<QRect> placed = PlacementOnScreens(stored, screens)) {
            move(placed->topLeft());
            // A size in pixels stored at another resolution would not be the size the installer left.
            const int pixelsPerInch = p.ReadInt("PixelsPerInch", 0, 0, kFar);
            // Example: a size saved at 96 pixels per inch and read at 144 keeps the position but
            // not the size; a missing value, read as 0, keeps both.
            if (pixelsPerInch == 0 || pixelsPerInch == logicalDpiY())
                resize(placed->size());
        }
    }
    // A window that was minimised opens normally: a tool started out of sight would seem not to start.
    if (p.ReadInt("WindowState", wsNormal, wsNormal, wsMaximized) == wsMaximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TfmMain::SavePlacement() {
    TPreferences& p = *FPreferences;
    QRect placement(pos(), size());
    // A maximised or minimised window stores its normal placement, so the next start restores that
    // and maximises again if needed.
    if (isMaximized() || isMinimized()) {
        // The normal placement, from which the window is maximised again at the next start.
        const QRect normal = normalGeometry();
        if (normal.isValid())
            placement = QRect(normal.topLeft() - (geometry().topLeft() - pos()), normal.size());
    }
    p.Write("Left", placement.left());
    p.Write("Top", placement.top());
    p.Write("Width", placement.width());
    p.Write("Height", placement.height());
    p.Write("WindowState", isMaximized() ? wsMaximized : isMinimized() ? wsMinimized : wsNormal);
    p.Write("PixelsPerInch", logicalDpiY());
}

void TfmMain::SavePreferences() {
    TPreferences& p = *FPreferences;
    SavePlacement();
    p.Write("mnuComPort.ItemIndex", mnuComPort->currentIndex());
    p.Write("mnuComPort.Text", mnuComPort->currentText());
    p.Write("mnuBaudRate.ItemIndex", mnuBaudRate->currentIndex());
    p.Write("mnuReadPerSec.Value", mnuReadPerSec->value());
    // Stored as the strings "TRUE" and "FALSE".
    p.Write("mnuAutoDetect.Down", mnuAutoDetect->isChecked() ? "TRUE" : "FALSE");
    p.Write("Timeout", mnuTimeout->value());
    FNetPorts.Save(p);
}

// The remembered network ports follow the local ones in the port list.
void TfmMain::OfferNetworkPorts() {
    // Names already in the combo are not added again.
    for (const QString& name : FNetPorts.Names())
        if (mnuComPort->findText(name) < 0)
            mnuComPort->addItem(name);
}

// "Сетевой порт…": the port typed is remembered, listed, searched and used at once.
void TfmMain::AskForNetworkPort() {
    const QString current = mnuComPort->currentText();
    // The suggestion is the chosen port when it is a network port name, otherwise the first
    // remembered one, or an empty string when none is remembered.
    const QString name =
        AskNetworkPort(*FUi, this, IsNetPortName(current) ? current : FNetPorts.Names().value(0));
    if (name.isEmpty())
        return;
    FNetPorts.Remember(name);
    // Saved and synced at once, so the port survives even when the window is never closed
    // normally.
    FNetPorts.Save(*FPreferences);
    FPreferences->Sync();
    FConnection->SetNetworkPorts(FNetPorts.Names());
    OfferNetworkPorts();
    // OfferNetworkPorts has just added the name, so findText finds it.
    mnuComPort->setCurrentIndex(mnuComPort->findText(name));
    UseChosenPort();
}

// ---- life cycle ------------------------------------------------------------------------------

void TfmMain::showEvent(QShowEvent* AEvent) {
    QMainWindow::showEvent(AEvent);
    // Later shows, such as a restore from minimised, do nothing; FirstShow runs once.
    if (FShown)
        return;
    FShown = true;
    FirstShow();
}

void TfmMain::FirstShow() {
    // Preferences are restored here, not in the constructor, and before anything below reads the
    // combos and spin boxes.
    RestorePreferences();
    setWindowTitle(WindowTitle(FProjectPath));
    RefreshSyncState();
    FConnection->SetReadsPerSecond(mnuReadPerSec->value());
    // Repairs a combo left without a chosen entry, which would give an empty port name or the 9600
    // fallback.
    if (mnuComPort->currentIndex() < 0 && mnuComPort->count() > 0)
        mnuComPort->setCurrentIndex(0);
    if (mnuBaudRate->currentIndex() < 0)
        mnuBaudRate->setCurrentIndex(kDefaultBaudIndex);
    FConnection->SetAutoDetect(mnuAutoDetect->isChecked());
    // The port restored is the port used.
    ApplyPortSettings();
    FPortPanel->setText(mnuAutoDetect->isChecked() ? QStringLiteral("????") : mnuComPort->currentText());
    FSpeedPanel->setText(mnuBaudRate->currentText());
    FConnection->SetTimeoutSeconds(mnuTimeout->value());
    if (FDebug && DataDirMoved())
        StatusMessage(Dict(dtLogFolderMoved).arg(WritableDataDir()));
    FConnection->Begin();
    // What the last-state file had to say waits until the window is there to say it.
    if (!FStartupResult.Errors.isEmpty() || !FStartupResult.Warnings.isEmpty())
        QTimer::singleShot(0, this, [this] { ShowResult(std::exchange(FStartupResult, {})); });
    QTimer::singleShot(0, this, &TfmMain::OfferRecoveredRecording);
    if (const QString notice = FKeeper->StartNotice(); !notice.isEmpty())
        QTimer::singleShot(0, this, [this, notice] { ShowOutcome(notice); });
}

void TfmMain::closeEvent(QCloseEvent* AEvent) {
    // What is typed and not yet confirmed is part of what the close keeps or asks about.
    FEntries->SettleAll();
    // A refused guard keeps the window open and the state unsaved.
    if (!FClosed && !FGuard->MayReplace(Dict(dtGuardClosing), TUnsavedGuard::ptBoth)) {
        AEvent->ignore();
        return;
    }
    if (!FClosed) {
        SavePreferences();
        // Set before Shutdown, so port changes during the shutdown only pass settings and the
        // destructor skips its own save.
        FClosed = true;
        FConnection->Shutdown();
        SaveLastStateAtClose();
    }
    AEvent->accept();
}

// ---- oscilloscope and error journal ------------------------------------------------------------

void TfmMain::CreateMonitorPages() {
    tsOscillograf = new QWidget;
    tsOscillograf->setObjectName("tsOscillograf");
    auto* scopeLayout = new QVBoxLayout(tsOscillograf);
    scopeLayout->setContentsMargins(0, 0, 0, 0);
    // The picture has a fixed size; on a narrow screen it scrolls rather than widen the window.
    auto* scopeScroll = new QScrollArea(tsOscillograf);
    scopeScroll->setObjectName("sbOscillograf");
    scopeScroll->setFrameShape(QFrame::NoFrame);
    scopeScroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    frOscillograf1 = new TfrOscillograf;
    scopeScroll->setWidget(frOscillograf1);
    scopeLayout->addWidget(scopeScroll);
    pcPages->addTab(tsOscillograf, tr("Осциллограф"));

    tsJournal = new QWidget;
    tsJournal->setObjectName("tsJournal");
    auto* journalLayout = new QVBoxLayout(tsJournal);
    journalLayout->setContentsMargins(0, 0, 0, 0);
    frJournal1 = new TfrJournal(tsJournal);
    journalLayout->addWidget(frJournal1);
    // Added hidden; ShowJournalPage is the only code here that shows the tab.
    pcPages->setTabVisible(pcPages->addTab(tsJournal, tr("Журнал")), false);
}

void TfmMain::CreateMonitorBars() {
    barXmel = AddPageBar(tr("Осц."), "barXmel");
    const std::array<std::pair<const char*, TMyAction>, 3> captures{{
        {"acXSlow", aXReadSlow},
        {"acXQuick", aXReadQuick},
        {"acXVeryQuick", aXReadVeryQuick},
    }};
    for (const auto& [name, action] : captures) {
        // A separator goes between the capture buttons, none before the first.
        if (barXmel->actions().size() > 0)
            barXmel->addSeparator();
        // The buttons are made without text; SetScopeCaptions writes it.
        QAction* item = barXmel->addAction(QString(), this, [this, a = action] { ScopeCaptureCommand(a); });
        item->setObjectName(name);
    }
    // The captions carry the unit of the text table.
    SetScopeCaptions();
    barPhoto = AddPageBar(tr("Снимок"), "barPhoto");
    barPhoto->addAction(tr("Снимок"), this, &TfmMain::SnapshotCommand)->setObjectName("acPrtScr");

    barErrorCode = AddPageBar(tr("Коды ошибок"), "barErrorCode");
    barErrorCode->addAction(tr("Считать коды ошибок"), this, &TfmMain::ReadJournalCommand)
        ->setObjectName("acGetErrorCodes");
    barErrorCode->addAction(tr("Очистить коды ошибок"), this, &TfmMain::ClearJournalCommand)
        ->setObjectName("acClearError");
    for (QAction* item : barErrorCode->actions())
        item->setToolTip(item->text());
    ShowPageBars(pcPages->currentIndex());
}

void TfmMain::ConnectMonitors() {
    TDeviceConnection* c = FConnection.get();
    // These arrive inside the port's reply handling: they draw and fill views, nothing more.
    connect(c, &TDeviceConnection::ScopeReset, frOscillograf1, &TfrOscillograf::Init);
    connect(c, &TDeviceConnection::ScopeRead, this, [this](TMyAction action) {
        // The capture is taken from the connection's buffer for the action that was read.
        const QByteArray capture = TakeScopeCapture(FConnection->Buffer());
        frOscillograf1->DrawDiagramValues(capture, action, TfrOscillograf::CaptionsOf(*FLiveParams));
    });
    connect(c, &TDeviceConnection::Finished, this, [this](TMyAction action, TFinishResult result) {
        if (action == aReadError && result == frOk)
            frJournal1->ShowJournal(
                QByteArray(reinterpret_cast<const char*>(FConnection->Buffer().Data()), kJournalAreaSize));
        // The page shows what the device holds after a clear; its outcome stays in sight.
        if (action == aClearError)
            ShowOutcome(JournalClearOutcome(*FConnection, result, FLastExchangeStatus));
        if (action == aClearError && result == frOk)
            QMetaObject::invokeMethod(this, &TfmMain::ReadJournalCommand, Qt::QueuedConnection);
    });
}

void TfmMain::ScopeCaptureCommand(TMyAction AAction) {
    if (!FConnection->IsFoundDevice())
        return ShowOutcome(Dict(dtNoLink));
    FConnection->StartScopeCapture(AAction);
}

void TfmMain::SnapshotCommand() {
    // The picture is saved to the picture folder with the time from FClock; failures open a
    // critical box instead of an outcome.
    const TSnapshotResult result = SaveSnapshot(frOscillograf1->Picture(), PictureFolder(), FClock());
    if (result.Ok())
        ShowOutcome(tr("Снимок сохранён: %1").arg(QDir::toNativeSeparators(result.Path)));
    else
        FUi->Critical(this, Dict(dtError), result.Error);
}

void TfmMain::ReadJournalCommand() {
    if (!FConnection->IsFoundDevice())
        return ShowOutcome(Dict(dtNoLink));
    FConnection->ReadErrorJournal();
}

void TfmMain::ClearJournalCommand() {
    if (!FConnection->IsFoundDevice())
        return ShowOutcome(Dict(dtNoLink));
    // The journal is only cleared when the installer confirms.
    if (FUi->ConfirmIrreversible(
            this, tr("Очистить коды ошибок"),
            tr("Стереть журнал ошибок устройства? Его записи будут удалены без возврата."),
            QMessageBox::Warning))
        FConnection->ClearErrorJournal();
}

void TfmMain::ShowJournalPage() {
    pcPages->setTabVisible(pcPages->indexOf(tsJournal), true);
    // When the journal is already current, setCurrentWidget emits no currentChanged, so the read
    // is started directly; otherwise the page switch reaches ShowBarsOfPage, which reads it.
    if (pcPages->currentWidget() == tsJournal)
        ReadJournalCommand();
    else
        pcPages->setCurrentWidget(tsJournal);
}
