#include "MainWindow.h"

#include "ActionIcon.h"
#include "AppPaths.h"
#include "ConfigFiles.h"
#include "Dictionary.h"
#include "LanguageSwitch.h"
#include "LiveParamsPanel.h"
#include "Preferences.h"
#include "SchemaPage.h"
#include "Scramble.h"
#include "SettingsFrame.h"
#include "StatusText.h"
#include "UiServices.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDockWidget>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QScrollArea>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <utility>

const QStringList TfmMain::kBaudRates{"9600", "14400", "19200", "38400", "57600", "115200"};

namespace {
constexpr int kDefaultBaudIndex = 4; // 57600

QString VersionString() {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(TARVEL_VERSION_MAJOR)
        .arg(TARVEL_VERSION_MINOR)
        .arg(TARVEL_VERSION_PATCH)
        .arg(TARVEL_VERSION_TWEAK);
}

// A labelled control inside a menu, as the exchange parameters are shown.
QWidgetAction* MenuControl(QMenu* AMenu, const QString& ACaption, QWidget* AControl) {
    auto* holder = new QWidget(AMenu);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(8, 2, 8, 2);
    auto* label = new QLabel(ACaption, holder);
    label->setObjectName(AControl->objectName() + QStringLiteral("Label"));
    layout->addWidget(label);
    layout->addWidget(AControl);
    auto* action = new QWidgetAction(AMenu);
    action->setDefaultWidget(holder);
    AMenu->addAction(action);
    return action;
}
} // namespace

TfmMain::TfmMain(const TMainWindowOptions& AOptions, QWidget* AParent)
    : QMainWindow(AParent), FOptions(AOptions) {
    setObjectName("fmMain");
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
    if (LoadScrambleKey(FPreferences->Settings(), &key))
        SetActiveScrambleKey(key);

    FVersion = VersionString();
    FConfiguration = std::make_unique<TConfiguration>();
    FConnection = std::make_unique<TDeviceConnection>();
    FConnection->SetPortScope(AOptions.PortScope);
    FDebug =
        !AOptions.Arguments.isEmpty() && AOptions.Arguments.first().compare("/l", Qt::CaseInsensitive) == 0;

    resize(891, 497);
    CreateMenus();
    FLanguage->AddMenu(menuBar());
    connect(FLanguage, &TLanguageSwitch::LanguageChanged, this, &TfmMain::RetranslateUi);
    CreateDock();
    CreatePages();
    CreateToolBars();
    CreateStatusBar();
    ApplyCommandIcons(this);

    const QStringList ports = SerialPortNames(AOptions.PortScope);
    if (!ports.isEmpty())
        FillPortCombo(ports);
    TScenario& scenario = FConnection->Scenario();
    scenario.SetDebug(FDebug);
    if (FDebug)
        scenario.Log().SetFilePath(DataFilePath(QStringLiteral("out.txt")));
    ConnectConnection();
    ConnectConfiguration();
    ApplyPortSettings();
    ApplyChartKind(FConfiguration->ChartKind());
    FStartupResult = LoadLastState(*FConfiguration, LastStateReadPath());
}

TfmMain::~TfmMain() {
    if (!FClosed) {
        SavePreferences();
        FConnection->Shutdown();
        SaveLastStateAtClose();
    }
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
    mnuComPort->addItems({"COM1", "COM2", "COM3", "COM4"});
    MenuControl(mnuCOMParam, tr("COM Порт"), mnuComPort);
    connect(mnuComPort, &QComboBox::activated, this, [this] {
        // The port chosen is the port used, unless a search decides.
        if (!FConnection->Searching())
            ApplyPortSettings();
    });

    mnuAutoDetect = mnuCOMParam->addAction(tr("Автоопределение порта"));
    mnuAutoDetect->setObjectName("mnuAutoDetect");
    mnuAutoDetect->setCheckable(true);
    mnuAutoDetect->setChecked(true);
    connect(mnuAutoDetect, &QAction::toggled, this, [this](bool on) { FConnection->SetAutoDetect(on); });

    // Present but never shown: the preferences file sets them.
    mnuBaudRate = new QComboBox(this);
    mnuBaudRate->setObjectName("mnuBaudRate");
    mnuBaudRate->addItems(kBaudRates);
    mnuBaudRate->setCurrentIndex(kDefaultBaudIndex);
    mnuBaudRate->hide();
    mnuTimeout = new QSpinBox(this);
    mnuTimeout->setObjectName("mnuTimeout");
    mnuTimeout->setRange(1, 10);
    mnuTimeout->setValue(TDeviceConnection::kDefaultTimeoutSeconds);
    mnuTimeout->hide();
    mnuReadPerSec = new QSpinBox(this);
    mnuReadPerSec->setObjectName("mnuReadPerSec");
    mnuReadPerSec->setRange(1, 10);
    mnuReadPerSec->setValue(TDeviceConnection::kDefaultReadsPerSecond);
    mnuReadPerSec->hide();

    QMenu* mnuHelp = new QMenu(tr("Справка"), this);
    mnuHelp->setObjectName("mnuHelp");
    mnuHelp->addAction(tr("О программе"))->setObjectName("mnuAbout");
    auto* helpBar = new QMenuBar(menuBar());
    helpBar->addMenu(mnuHelp);
    menuBar()->setCornerWidget(helpBar, Qt::TopRightCorner);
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
    resizeDocks({FDock}, {250}, Qt::Horizontal);
}

void TfmMain::CreatePages() {
    pcPages = new QTabWidget(this);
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
    for (size_t i = 0; i < pages.size(); ++i) {
        auto* page = new QWidget;
        page->setObjectName(pages[i].first);
        pcPages->addTab(page, tr(pages[i].second));
        FKindPages[i] = page;
    }
    tsSchema = new TSchemaPage;
    pcPages->addTab(tsSchema, tr("Схема"));
    setCentralWidget(pcPages);
    connect(pcPages, &QTabWidget::currentChanged, this, &TfmMain::ShowPageBars);
}

void TfmMain::CreateToolBars() {
    barProject = addToolBar(tr("Проект"));
    barProject->setObjectName("BarMngBar2");
    barProject->setMovable(false);
    QAction* acSaveConfig = barProject->addAction(tr("Сохранить проект"), this, &TfmMain::SaveProjectCommand);
    acSaveConfig->setObjectName("acSaveConfig");
    QAction* acOpenConfiguration =
        barProject->addAction(tr("Открыть проект"), this, &TfmMain::OpenProjectCommand);
    acOpenConfiguration->setObjectName("acOpenConfiguration");

    barSettings = addToolBar(tr("Установки"));
    barSettings->setObjectName("barSettings");
    barSettings->setMovable(false);
    barSettings->addAction(tr("Записать в устройство"), this, &TfmMain::WriteSettingsCommand)
        ->setObjectName("mnuWriteSettings");
    barSettings->addAction(tr("Прочитать из устройства"), this, &TfmMain::ReadSettingsCommand)
        ->setObjectName("mnuReadSettings");

    barConfig = addToolBar(tr("Конфигурация"));
    barConfig->setObjectName("barConfig");
    barConfig->setMovable(false);
    barConfig->addAction(tr("Перенос в черновик"), this, &TfmMain::CopyConfToTableCommand)
        ->setObjectName("mnuCopyConfToTable");

    barTable = addToolBar(tr("Таблица"));
    barTable->setObjectName("barTable");
    barTable->setMovable(false);
    barTable->addAction(tr("Очистить черновик"), this, &TfmMain::NewTableCommand)
        ->setObjectName("mnuNewTable");

    // Reached by their short-cuts only.
    auto* acSaveCurrentTable = new QAction(tr("Сохранить таблицу"), this);
    acSaveCurrentTable->setObjectName("acSaveCurrentTable");
    acSaveCurrentTable->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(acSaveCurrentTable, &QAction::triggered, this, &TfmMain::SaveTableCommand);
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
        connect(action, &QAction::triggered, this, [this, k] { FConfiguration->SetChartKind(k); });
        FKindActions[size_t(k)] = action;
    }
    ShowPageBars(pcPages->currentIndex());
}

void TfmMain::ShowPageBars(int AIndex) {
    QWidget* page = pcPages->widget(AIndex);
    if (page != nullptr && page == tsSchema) {
        // The diagram has no commands: every page bar goes, only the menu and "Проект" stay.
        for (QToolBar* bar : findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
            if (bar != barProject)
                bar->hide();
        return;
    }
    const bool settingsBar = page == tsSettings || page == KindPage(kpConfig) ||
                             page == KindPage(kpSaveChart1D) || page == KindPage(kpSaveChart2DYelow) ||
                             page == KindPage(kpSaveChart2DRound);
    barSettings->setVisible(settingsBar);
    barConfig->setVisible(page == KindPage(kpConfig));
    barTable->setVisible(page == KindPage(kpGrid));
}

void TfmMain::ApplyChartKind(int AKind) {
    const TKindPages pages = ::KindPages(AKind, pcPages->currentWidget() == tsSettings);
    if (!pages.Valid)
        return;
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
    scenario.SetPassword(PasswordBytes(config->Settings()));
    connect(config, &TConfiguration::PasswordChanged, this,
            [this](const QByteArray& password) { FConnection->Scenario().SetPassword(password); });
    connect(config, &TConfiguration::ChartKindChanged, this, &TfmMain::ApplyChartKind);
    connect(config, &TConfiguration::ProgramNameChanged, FLiveParams, &TLiveParamsPanel::SetProgramName);
    FConnection->SetConfigImageBuilder(
        [this](uint8_t* buffer) { FConfiguration->BuildConfigImage(buffer, TExchangeBuffer::kSize); });
    connect(FConnection.get(), &TDeviceConnection::ConfigRead, this, &TfmMain::DecodeConfigRead);
}

void TfmMain::DecodeConfigRead() {
    ShowResult(FConfiguration->DecodeConfigImage(FConnection->Buffer().Data(), TExchangeBuffer::kSize));
}

void TfmMain::ShowResult(const TModelResult& AResult) {
    for (const QString& error : AResult.Errors)
        FUi->Critical(this, Dict(dtError), error);
    if (!AResult.Warnings.isEmpty())
        FUi->Information(this, Dict(dtInformation), AResult.Warnings.join('\n'));
}

// ---- commands ---------------------------------------------------------------------------------

void TfmMain::ReadSettingsCommand() {
    if (FUi->Confirm(this, Dict(dtReadConfirmCaption), DictShown(dtReadSettingsQuestion),
                     QMessageBox::Question))
        FConnection->StartReadSettings();
}

void TfmMain::WriteSettingsCommand() {
    // After a refused password the question says so.
    const bool refused = FConnection->FinishResult() == frBadPassword;
    const QString text = DictShown(refused ? dtBadPasswordWriteQuestion : dtWriteSettingsQuestion);
    if (FUi->Confirm(this, Dict(dtWriteConfirmCaption), text,
                     refused ? QMessageBox::Warning : QMessageBox::Question))
        FConnection->StartWriteSettings();
}

namespace {
const char* const kProjectFilter = "Binary file (*.bin);;Any file (*.*)";
const char* const kTableFilter = "Values file (*.val);;Any file (*.*)";

QString WithDefaultSuffix(const QString& APath, const QString& ASuffix) {
    return APath.isEmpty() || !QFileInfo(APath).suffix().isEmpty() ? APath : APath + '.' + ASuffix;
}
} // namespace

QString TfmMain::WindowTitle(const QString& AProject) const {
    return AProject.isEmpty() ? QString(Dict(dtWindowTitle)).replace("%s - [%s]", FVersion + " - []")
                              : ProjectWindowTitle(FVersion, AProject);
}

void TfmMain::SaveProjectCommand() {
    const QString folder = EnsureProjectFolder();
    const QString path =
        WithDefaultSuffix(FUi->SaveFileName(this, tr("Сохранить проект"), folder, kProjectFilter), "bin");
    if (path.isEmpty())
        return;
    const TModelResult result = SaveProjectFile(*FConfiguration, path);
    if (result.Ok())
        setWindowTitle(WindowTitle(path));
    ShowResult(result);
}

void TfmMain::OpenProjectCommand() {
    const QString folder = EnsureProjectFolder();
    const QString path = FUi->OpenFileName(this, tr("Открыть проект"), folder, kProjectFilter);
    if (path.isEmpty())
        return;
    const TModelResult result = OpenProjectFile(*FConfiguration, path);
    if (result.LoadedVersion)
        setWindowTitle(WindowTitle(path));
    ShowResult(result);
}

void TfmMain::SaveTableCommand() {
    const QString proposed = DataFilePath(ProposedTableFileName(QDateTime::currentDateTime()));
    const QString path =
        WithDefaultSuffix(FUi->SaveFileName(this, tr("Сохранить таблицу"), proposed, kTableFilter), "val");
    if (!path.isEmpty())
        ShowResult(SaveTableFile(FConfiguration->Draft(), path));
}

void TfmMain::LoadTableCommand() {
    const QString path = FUi->OpenFileName(this, tr("Загрузить таблицу"), WritableDataDir(), kTableFilter);
    if (!path.isEmpty())
        ShowResult(LoadTableFile(FConfiguration->Draft(), path));
}

void TfmMain::CopyConfToTableCommand() {
    FConfiguration->CopyConfToTable();
}

void TfmMain::NewTableCommand() {
    if (FUi->Confirm(this, Dict(dtClearConfirmCaption), DictShown(dtClearTableQuestion),
                     QMessageBox::Question))
        FConfiguration->Draft().NewTable(false);
}

void TfmMain::SaveLastStateAtClose() {
    frSettings1->PostPendingEdit();
    const TModelResult result = SaveLastState(*FConfiguration, LastStateWritePath());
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
    statusBar()->addWidget(FStatusText, 1);
}

void TfmMain::ConnectConnection() {
    TDeviceConnection* c = FConnection.get();
    connect(c, &TDeviceConnection::StatusMessage, this, &TfmMain::StatusMessage);
    connect(c, &TDeviceConnection::StatusChanged, this, &TfmMain::RefreshStatusColour);
    connect(c, &TDeviceConnection::PortListChanged, this, &TfmMain::FillPortCombo);
    connect(c, &TDeviceConnection::PortFound, this, [this](const QString& port) {
        FPortPanel->setText(port);
        const int index = mnuComPort->findText(port);
        if (index >= 0)
            mnuComPort->setCurrentIndex(index);
        RefreshStatusColour();
    });
    connect(c, &TDeviceConnection::PortProblem, this, &TfmMain::ShowPortProblem);
    connect(c, &TDeviceConnection::CurrentParamsRead, FLiveParams, &TLiveParamsPanel::ShowCurrentParams);
}

void TfmMain::FillPortCombo(const QStringList& APorts) {
    const QString current = mnuComPort->currentText();
    mnuComPort->clear();
    mnuComPort->addItems(APorts);
    const int index = mnuComPort->findText(current);
    mnuComPort->setCurrentIndex(index >= 0 ? index : 0);
}

// ---- status ---------------------------------------------------------------------------------

void TfmMain::StatusMessage(const QString& AMessage) {
    FStatusText->SetText(AMessage);
    RefreshStatusColour();
}

void TfmMain::RefreshStatusColour() {
    FStatusText->SetError(FConnection->StatusIsError());
}

void TfmMain::ShowPortProblem(const QString& AText) {
    FUi->Information(this, Dict(dtError), AText);
}

// ---- port settings and preferences -----------------------------------------------------------

void TfmMain::ApplyPortSettings() {
    bool ok = false;
    int baud = mnuBaudRate->currentText().toInt(&ok);
    if (!ok || !kBaudRates.contains(mnuBaudRate->currentText()))
        baud = 9600;
    FConnection->ApplyPortSettings(mnuComPort->currentText(), baud);
    if (!mnuAutoDetect->isChecked())
        FPortPanel->setText(mnuComPort->currentText());
}

void TfmMain::RestorePreferences() {
    const TPreferences& p = *FPreferences;
    const QByteArray geometry = p.ReadBytes("Geometry");
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    mnuComPort->setCurrentIndex(
        p.ReadInt("mnuComPort.ItemIndex", 0, 0, std::max(0, mnuComPort->count() - 1)));
    mnuBaudRate->setCurrentIndex(
        p.ReadInt("mnuBaudRate.ItemIndex", kDefaultBaudIndex, 0, int(kBaudRates.size()) - 1));
    mnuReadPerSec->setValue(
        p.ReadInt("mnuReadPerSec.Value", TDeviceConnection::kDefaultReadsPerSecond, 1, 10));
    mnuAutoDetect->setChecked(p.ReadBool("mnuAutoDetect.Down", true));
    mnuTimeout->setValue(p.ReadInt("Timeout", TDeviceConnection::kDefaultTimeoutSeconds, 1, 10));
}

void TfmMain::SavePreferences() {
    TPreferences& p = *FPreferences;
    p.Write("Geometry", saveGeometry());
    p.Write("mnuComPort.ItemIndex", mnuComPort->currentIndex());
    p.Write("mnuBaudRate.ItemIndex", mnuBaudRate->currentIndex());
    p.Write("mnuReadPerSec.Value", mnuReadPerSec->value());
    p.Write("mnuAutoDetect.Down", mnuAutoDetect->isChecked() ? "TRUE" : "FALSE");
    p.Write("Timeout", mnuTimeout->value());
}

// ---- life cycle ------------------------------------------------------------------------------

void TfmMain::showEvent(QShowEvent* AEvent) {
    QMainWindow::showEvent(AEvent);
    if (FShown)
        return;
    FShown = true;
    FirstShow();
}

void TfmMain::FirstShow() {
    RestorePreferences();
    setWindowTitle(QString(Dict(dtWindowTitle))
                       .replace(QStringLiteral("%s - [%s]"), FVersion + QStringLiteral(" - []")));
    FConnection->SetReadsPerSecond(mnuReadPerSec->value());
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
}

void TfmMain::closeEvent(QCloseEvent* AEvent) {
    if (!FClosed) {
        SavePreferences();
        FClosed = true;
        FConnection->Shutdown();
        SaveLastStateAtClose();
    }
    AEvent->accept();
}
