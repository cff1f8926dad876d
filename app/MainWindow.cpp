#include "MainWindow.h"

#include "AppPaths.h"
#include "Dictionary.h"
#include "LiveParamsPanel.h"
#include "Preferences.h"
#include "Scramble.h"
#include "StatusText.h"
#include "UiServices.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QScrollArea>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QWidgetAction>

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
    layout->addWidget(new QLabel(ACaption, holder));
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
    // Shared key material of the device may be replaced from the preferences.
    TScrambleKey key = ActiveScrambleKey();
    if (LoadScrambleKey(FPreferences->Settings(), &key))
        SetActiveScrambleKey(key);

    FVersion = VersionString();
    FConnection = std::make_unique<TDeviceConnection>();
    FConnection->SetPortScope(AOptions.PortScope);
    FDebug =
        !AOptions.Arguments.isEmpty() && AOptions.Arguments.first().compare("/l", Qt::CaseInsensitive) == 0;

    resize(891, 497);
    CreateMenus();
    CreateDock();
    CreatePages();
    CreateStatusBar();

    const QStringList ports = SerialPortNames(AOptions.PortScope);
    if (!ports.isEmpty())
        FillPortCombo(ports);
    TScenario& scenario = FConnection->Scenario();
    scenario.SetDebug(FDebug);
    if (FDebug)
        scenario.Log().SetFilePath(DataFilePath(QStringLiteral("out.txt")));
    ConnectConnection();
    ApplyPortSettings();
}

TfmMain::~TfmMain() {
    if (!FClosed)
        SavePreferences();
    FConnection->Shutdown();
}

// ---- building the window ------------------------------------------------------------------

void TfmMain::CreateMenus() {
    QMenu* mnuEdit = menuBar()->addMenu(QString::fromUtf8("Обмен"));
    QMenu* mnuCOMParam = mnuEdit->addMenu(QString::fromUtf8("Параметры обмена"));

    mnuComPort = new QComboBox(this);
    mnuComPort->setObjectName("mnuComPort");
    mnuComPort->setToolTip(QString::fromUtf8("COM Порт"));
    mnuComPort->setMinimumWidth(100);
    mnuComPort->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    mnuComPort->addItems({"COM1", "COM2", "COM3", "COM4"});
    MenuControl(mnuCOMParam, QString::fromUtf8("COM Порт"), mnuComPort);
    connect(mnuComPort, &QComboBox::activated, this, [this] {
        // The port chosen is the port used, unless a search decides.
        if (!FConnection->Searching())
            ApplyPortSettings();
    });

    mnuAutoDetect = mnuCOMParam->addAction(QString::fromUtf8("Автоопределение порта"));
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

    QMenu* mnuHelp = new QMenu(QString::fromUtf8("Справка"), this);
    mnuHelp->addAction(QString::fromUtf8("О программе"));
    auto* helpBar = new QMenuBar(menuBar());
    helpBar->addMenu(mnuHelp);
    menuBar()->setCornerWidget(helpBar, Qt::TopRightCorner);
}

void TfmMain::CreateDock() {
    FDock = new QDockWidget(QString::fromUtf8("Текущие параметры"), this);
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
    pcPages->addTab(tsSettings, QString::fromUtf8("Установки"));
    setCentralWidget(pcPages);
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
}

void TfmMain::closeEvent(QCloseEvent* AEvent) {
    SavePreferences();
    FClosed = true;
    FConnection->Shutdown();
    AEvent->accept();
}
