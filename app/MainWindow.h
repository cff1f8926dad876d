// The main window: the device connection, the live-parameter panel, the pages and the
// status bar, with the start-up and shut-down order of the tool.
#pragma once

#include "Configuration.h"
#include "DeviceConnection.h"
#include "ModelResult.h"
#include "PortList.h"

#include <QMainWindow>
#include <QStringList>
#include <array>
#include <memory>

class QAction;
class QActionGroup;
class QToolBar;
class TfrSettings;
class QComboBox;
class QDockWidget;
class QLabel;
class QSpinBox;
class QTabWidget;
class TLanguageSwitch;
class TLiveParamsPanel;
class TSchemaPage;
class TPreferences;
class TStatusText;
class TUiServices;

struct TMainWindowOptions {
    QStringList Arguments;                  // the program's arguments without its name
    TPortScope PortScope = TPortScope::All; // a window in a test sees only simulators
    QString PreferencesFile;                // empty: beside the program
    TUiServices* Ui = nullptr;              // empty: real message boxes
};

class TfmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfmMain(const TMainWindowOptions& AOptions = {}, QWidget* AParent = nullptr);
    ~TfmMain() override;

    void StatusMessage(const QString& AMessage);

    TDeviceConnection& Connection() { return *FConnection; }
    TConfiguration& Configuration() { return *FConfiguration; }
    TfrSettings* SettingsFrame() const { return frSettings1; }
    QWidget* KindPage(TKindPage APage) const { return FKindPages[size_t(APage)]; }
    QToolBar* SettingsBar() const { return barSettings; }

    // Commands of the bars (the window's buttons run these).
    void ReadSettingsCommand();
    void WriteSettingsCommand();
    void SaveProjectCommand();
    void OpenProjectCommand();
    void SaveTableCommand();
    void LoadTableCommand();
    void CopyConfToTableCommand();
    void NewTableCommand();
    TLiveParamsPanel* LiveParams() const { return FLiveParams; }
    TStatusText* StatusText() const { return FStatusText; }
    QLabel* PortPanel() const { return FPortPanel; }
    QLabel* SpeedPanel() const { return FSpeedPanel; }
    QComboBox* PortCombo() const { return mnuComPort; }
    QAction* AutoDetectAction() const { return mnuAutoDetect; }
    QTabWidget* Pages() const { return pcPages; }
    bool DebugLog() const { return FDebug; }
    QString Version() const { return FVersion; }
    TLanguageSwitch* LanguageSwitch() const { return FLanguage; }
    TSchemaPage* SchemaPage() const { return tsSchema; }

    static const QStringList kBaudRates;

protected:
    void showEvent(QShowEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;

private:
    // Sets every window text again in the current language (MainWindowTexts.cpp).
    void RetranslateUi();
    void CreateMenus();
    void CreateDock();
    void CreatePages();
    void CreateStatusBar();
    void ConnectConnection();
    void RestorePreferences();
    void SavePreferences();
    void FirstShow();
    void ApplyPortSettings();
    void FillPortCombo(const QStringList& APorts);
    void RefreshStatusColour();
    void ShowPortProblem(const QString& AText);
    void CreateToolBars();
    void ConnectConfiguration();
    void ApplyChartKind(int AKind);
    void ShowPageBars(int AIndex);
    void DecodeConfigRead();
    void ShowResult(const TModelResult& AResult);
    void SaveLastStateAtClose();
    QString WindowTitle(const QString& AProject) const;

    TMainWindowOptions FOptions;
    std::unique_ptr<TUiServices> FOwnUi;
    TUiServices* FUi = nullptr;
    std::unique_ptr<TPreferences> FPreferences;
    TLanguageSwitch* FLanguage = nullptr;
    std::unique_ptr<TConfiguration> FConfiguration;
    std::unique_ptr<TDeviceConnection> FConnection;
    TModelResult FStartupResult;
    QString FVersion;
    bool FDebug = false;
    bool FShown = false;
    bool FClosed = false;

    QComboBox* mnuComPort = nullptr;
    QComboBox* mnuBaudRate = nullptr;
    QSpinBox* mnuTimeout = nullptr;
    QSpinBox* mnuReadPerSec = nullptr;
    QAction* mnuAutoDetect = nullptr;
    QDockWidget* FDock = nullptr;
    TLiveParamsPanel* FLiveParams = nullptr;
    QTabWidget* pcPages = nullptr;
    QWidget* tsSettings = nullptr;
    TfrSettings* frSettings1 = nullptr;
    std::array<QWidget*, kKindPageCount> FKindPages{};
    TSchemaPage* tsSchema = nullptr;
    QActionGroup* FKindGroup = nullptr;
    std::array<QAction*, kChartKindCount> FKindActions{};
    QToolBar* barProject = nullptr;
    QToolBar* barSettings = nullptr;
    QToolBar* barConfig = nullptr;
    QToolBar* barTable = nullptr;
    QLabel* FPortPanel = nullptr;
    QLabel* FSpeedPanel = nullptr;
    QLabel* FEmptyPanel = nullptr;
    TStatusText* FStatusText = nullptr;
};
