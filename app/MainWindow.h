// The main window: the device connection, the live-parameter panel, the pages and the
// status bar, with the start-up and shut-down order of the tool.
#pragma once

#include "ConfigDiff.h"
#include "ConfigExchange.h"
#include "Configuration.h"
#include "DeviceConnection.h"
#include "DeviceEpoch.h"
#include "DriveCoverage.h"
#include "ModelResult.h"
#include "NetworkPortDialog.h"
#include "PortList.h"

#include <QDateTime>
#include <QHash>
#include <QMainWindow>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QActionGroup;
class QToolBar;
class TfrSettings;
class TfrOscillograf;
class TfrJournal;
class TfrSurface;
class TfrGrid;
struct TMarkerRecord;
class TCoverageLegend;
class TfrStat;
class QComboBox;
class QDockWidget;
class QLabel;
class QMenu;
class QMenuBar;
class TBarCommand;
class QSpinBox;
class QTabWidget;
class QTimer;
class TLiveParamsPanel;
class TProgramPage;
class TfrLimitChart;
class TLanguageSwitch;
class TLiveParamsPanel;
class TSchemaPage;
class TPreferences;
class TStatusText;
class TUiServices;
class TUnsavedGuard;
class TPasswordOffer;
class TMessageHistory;
class TEntrySettler;
class TStateKeeper;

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
    // Only the main menu and "Проект" stay (the program transfer runs).
    void HidePageBars();
    TUiServices& Ui() { return *FUi; }
    // The outcome of a command the installer started, shown in the status bar beside panel 3
    // for kOutcomeShownMs, so that the next poll's status does not take it away at once.
    // ALasting: the outcome of a change that cannot be taken back (a program replacement) stays
    // until the next outcome replaces it.
    // AKind: how the message history files it (TMessageHistory::TKind; 0: a message).
    void ShowOutcome(const QString& AText, bool ALasting = false, int AKind = 0);
    static constexpr int kOutcomeShownMs = 5000;

    TDeviceConnection& Connection() { return *FConnection; }
    // What is known of the device the window talks to, and the configuration commands.
    TDeviceEpoch& Epoch() { return *FEpoch; }
    TConfigExchange& Exchange() { return *FExchange; }
    TConfiguration& Configuration() { return *FConfiguration; }
    TfrSettings* SettingsFrame() const { return frSettings1; }
    TProgramPage* ProgramPage() const { return tsUpdateProg; }
    TfrSurface* SurfaceFrame() const { return frSurface; }
    QToolBar* SurfaceBar() const { return bar3DChart; }
    QWidget* KindPage(TKindPage APage) const { return FKindPages[size_t(APage)]; }
    TfrLimitChart* LimitChart(TCurveKind AKind) const { return frLimitChart[size_t(AKind)]; }
    QToolBar* SettingsBar() const { return barSettings; }
    // The draft ("Черновик") and the loadable table ("Загружаемый график 3D").
    TfrGrid* DraftGrid() const { return frGrid1; }
    TfrGrid* LoadableGrid() const { return frGrid2; }
    QMenu* EditMenu() const { return mnuEditCommands; }
    // The commands of the page bars and of the program page with their short-cuts.
    QMenu* CommandMenu() const { return mnuCommands; }
    QMenu* HelpMenu() const { return mnuHelp; }
    void AboutCommand();
    // F1: the codes of the device's error journal with their meaning.
    void ErrorCodesHelpCommand();

    // Commands of the bars (the window's buttons run these). The saves are true when a file
    // was written.
    void ReadSettingsCommand();
    void WriteSettingsCommand();
    bool SaveProjectCommand();
    void OpenProjectCommand();
    bool SaveTableCommand();
    void LoadTableCommand();
    // The menu "Проект" (MainWindowSync.cpp).
    void CompareWithProjectCommand();
    void CompareWithTableCommand();
    void EndComparisonCommand();
    void OpenRecentProject(const QString& APath);
    void OpenFolderCommand(const QString& APath);
    void ShowHistory();
    // The device logbook's page and the installation report.
    void ShowLogbook();
    void InstallReportCommand();
    void LoadLogbookEntry(const QString& APath, const QString& AName);
    // Shows the comparison of the window with the project file APath, named AName.
    void CompareWithProjectFile(const QString& APath, const QString& AName);
    class TLogbookPage* LogbookPage() const {
        return FLogbookPage;
    }
    class TDeviceLogbook* DeviceLogbook() const {
        return FDeviceLogbook;
    }
    QStringList RecentProjects() const { return FRecentProjects; }
    QMenu* ProjectMenu() const { return mnuProject; }
    TUnsavedGuard* Guard() const { return FGuard; }
    TMessageHistory* History() const { return FHistory; }
    QDockWidget* HistoryDock() const { return FHistoryDock; }
    // "совпадает с устройством" / "изменено: …" at the right of the status bar.
    QLabel* SyncPanel() const { return FSyncPanel; }
    void CopyConfToTableCommand();
    void NewTableCommand();
    void ScopeCaptureCommand(TMyAction AAction);
    void SnapshotCommand();
    void ReadJournalCommand();
    void ClearJournalCommand();
    void ShowJournalPage();
    TfrOscillograf* Oscillograf() const { return frOscillograf1; }
    TfrJournal* JournalFrame() const { return frJournal1; }
    QWidget* OscillografPage() const { return tsOscillograf; }
    QWidget* JournalPage() const { return tsJournal; }
    // The local time that names snapshots (tests fix it).
    void SetClock(std::function<QDateTime()> AClock) { FClock = std::move(AClock); }
    void SaveStatCommand();
    void OpenStatCommand();
    TfrStat* StatFrame() const { return frStat1; }
    QToolBar* StatBar() const { return barStat; }
    TLiveParamsPanel* LiveParams() const { return FLiveParams; }
    TStatusText* StatusText() const { return FStatusText; }
    QLabel* PortPanel() const { return FPortPanel; }
    QLabel* SpeedPanel() const { return FSpeedPanel; }
    QLabel* OutcomePanel() const { return FOutcomePanel; }
    QDockWidget* CurrentParamsDock() const { return FDock; }
    QComboBox* PortCombo() const { return mnuComPort; }
    QAction* AutoDetectAction() const { return mnuAutoDetect; }
    QAction* NetworkPortAction() const { return mnuNetworkPort; }
    QStringList RememberedNetworkPorts() const { return FNetPorts.Names(); }
    QTabWidget* Pages() const { return pcPages; }
    bool DebugLog() const { return FDebug; }
    QString Version() const { return FVersion; }
    TLanguageSwitch* LanguageSwitch() const { return FLanguage; }
    TSchemaPage* SchemaPage() const { return tsSchema; }

    static const QStringList kBaudRates;

    // The tool-bar area's right-click menu.
    QMenu* createPopupMenu() override;

protected:
    void showEvent(QShowEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;

private:
    // Sets every window text again in the current language (MainWindowTexts.cpp).
    void RetranslateUi();
    // Texts made of a translation and more (MainWindowTexts.cpp): the undo and redo captions
    // name the step, the capture captions carry the unit of the text table, the grid
    // commands their keys.
    void RetranslateEditMenu();
    void UndoTextsChanged();
    // Undo (ARedo false) or redo one step, bring its page to the front and name it.
    void StepHistory(bool ARedo);
    void SetScopeCaptions();
    static QString GridCommandText(const char* AText, int ACommand);
    // Properties of the grid commands' actions: the Russian source text and the command.
    static constexpr const char* kTextSourceProperty = "textSource";
    static constexpr const char* kGridCommandProperty = "gridCommand";
    void CreateMenus();
    void CreateHelpMenu();
    // After every bar and page exists (MainWindowCommands.cpp).
    void CreateCommandMenu();
    // The entries of "Команды" follow the bars and pages shown.
    void RefreshCommands();
    void RetranslateCommandMenu();
    void CreateDock();
    QToolBar* AddPageBar(const QString& ATitle, const char* AName);
    // Every bar but "Проект".
    QList<QToolBar*> PageBars() const;
    void BeginDeviceCommand();
    void CreatePages();
    void CreateCurvePages();
    void CreateStatusBar();
    void ConnectConnection();
    void RestorePreferences();
    void SavePreferences();
    QSize StartSize() const;
    void RestorePlacement();
    void SavePlacement();
    void FirstShow();
    void ApplyPortSettings();
    qint32 ChosenBaud() const;
    // The installer's port choices; each takes effect at once.
    void UseChosenPort();
    void AutoDetectSwitched(bool AOn);
    void FillPortCombo(const QStringList& APorts);
    // Enumerates the ports again when the exchange parameters open (detection off).
    void RefreshPortCombo();
    void AskForNetworkPort();
    void OfferNetworkPorts();
    void RefreshStatusColour();
    void ShowPortProblem(const QString& AText);
    void CreateToolBars();
    void CreateMonitorPages();
    void CreateMonitorBars();
    void ConnectMonitors();
    void CreateSurfacePage();
    void CreateStatPage();
    void ConnectConfiguration();
    void ApplyChartKind(int AKind);
    void ShowPageBars(int AIndex);
    void ShowBarsOfPage(int AIndex);
    // Text beside the icons of the page bars shown where the window is wide enough for all of
    // them, icons alone (the names in the tips) where not, so that no command waits behind ».
    void FitPageBars();
    int WidthWithTexts(QToolBar* ABar);
    void ShowResult(const TModelResult& AResult);
    void ConnectOutcomes();
    void SaveLastStateAtClose();
    void OfferReadBack();
    QString WindowTitle(const QString& AProject) const;
    // MainWindowSync.cpp.
    void CreateSyncParts();
    void CreateProjectMenu();
    void RetranslateSyncParts();
    void CreateLogbookParts();
    void RetranslateLogbookParts();
    void RefreshSyncState();
    void RefreshRecentMenu();
    // The project the title names (empty: none); a file name also goes to the recent projects.
    void ProjectNamed(const QString& APath);
    void OpenProjectFrom(const QString& APath);
    void ConnectExchange();
    void ShowCheck(TConfigExchange::TCheck ACheck, TConfigExchange::TCheckOutcome AOutcome,
                   const TConfigDiff& ADifferences);
    // The two table grids, the edit menu and the live position marker.
    void CreateTableEditing();
    void CreateEditMenu();
    void GridPageShown();
    TfrGrid* CurrentGrid() const;
    void ShowCurrentPosition(const TMarkerRecord& AMarker);

    // A recorded drive on the editors (MainWindowDrive.cpp): its coverage, the replayed
    // moment, and the recording a crash left behind.
    void CreateDriveViews();
    void RetranslateDriveViews();
    void ShowCoverage(bool AOn);
    void RefreshCoverage(bool AReplaced);
    void ShowReplayMoment(const TStatSample& ASample);
    void EndReplayMoment();
    void OfferRecoveredRecording();
    void OfferLeftRecording(const QString& AFound);

    TMainWindowOptions FOptions;
    std::unique_ptr<TUiServices> FOwnUi;
    TUiServices* FUi = nullptr;
    std::unique_ptr<TPreferences> FPreferences;
    TLanguageSwitch* FLanguage = nullptr;
    std::unique_ptr<TConfiguration> FConfiguration;
    std::unique_ptr<TDeviceConnection> FConnection;
    std::unique_ptr<TDeviceEpoch> FEpoch;
    std::unique_ptr<TConfigExchange> FExchange;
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
    QAction* mnuNetworkPort = nullptr;
    TRememberedNetPorts FNetPorts;
    QDockWidget* FDock = nullptr;
    TLiveParamsPanel* FLiveParams = nullptr;
    QTabWidget* pcPages = nullptr;
    QWidget* tsSettings = nullptr;
    TfrSettings* frSettings1 = nullptr;
    std::array<QWidget*, kKindPageCount> FKindPages{};
    TProgramPage* tsUpdateProg = nullptr;
    std::array<TfrLimitChart*, kCurveCount> frLimitChart{};
    TSchemaPage* tsSchema = nullptr;
    QActionGroup* FKindGroup = nullptr;
    std::array<QAction*, kChartKindCount> FKindActions{};
    QToolBar* barProject = nullptr;
    // Width of each page bar with its texts, measured once per language.
    QHash<QToolBar*, int> FBarTextWidths;
    QToolBar* barSettings = nullptr;
    QToolBar* barConfig = nullptr;
    QToolBar* barTable = nullptr;
    QToolBar* barCoverage = nullptr;
    QAction* acCoverage = nullptr;
    TCoverageLegend* FCoverageLegend = nullptr;
    TDriveCoverage FCoverage;
    QStringList FLeftRecordings; // recordings a crash left, taken aside at the start
    QWidget* tsOscillograf = nullptr;
    TfrOscillograf* frOscillograf1 = nullptr;
    QWidget* tsJournal = nullptr;
    TfrJournal* frJournal1 = nullptr;
    QToolBar* barXmel = nullptr;
    QToolBar* barPhoto = nullptr;
    QToolBar* barErrorCode = nullptr;
    std::function<QDateTime()> FClock = [] { return QDateTime::currentDateTime(); };
    QToolBar* bar3DChart = nullptr;
    TfrSurface* frSurface = nullptr;
    TfrGrid* frGrid1 = nullptr;
    TfrGrid* frGrid2 = nullptr;
    QMenu* mnuEditCommands = nullptr;
    QList<QAction*> FGridActions;
    QMenu* mnuCommands = nullptr;
    QList<TBarCommand*> FBarCommands;
    QMenu* mnuHelp = nullptr;
    QMenuBar* FHelpBar = nullptr;
    QWidget* tsStat = nullptr;
    TfrStat* frStat1 = nullptr;
    QToolBar* barStat = nullptr;
    QLabel* FPortPanel = nullptr;
    QLabel* FSpeedPanel = nullptr;
    QLabel* FEmptyPanel = nullptr;
    TStatusText* FStatusText = nullptr;
    QLabel* FOutcomePanel = nullptr;
    QTimer* FOutcomeTimer = nullptr;
    QString FLastExchangeStatus;
    bool FOutcomePending = false; // a read or write the installer started has not ended yet
    TUnsavedGuard* FGuard = nullptr;
    TPasswordOffer* FPasswordOffer = nullptr;
    // Ends an entry still being typed before any command looks at the values.
    TEntrySettler* FEntries = nullptr;
    // The last-state file written while the work changes, and the crash said at the next start.
    TStateKeeper* FKeeper = nullptr;
    TMessageHistory* FHistory = nullptr;
    QDockWidget* FHistoryDock = nullptr;
    QDockWidget* FLogbookDock = nullptr;
    class TLogbookPage* FLogbookPage = nullptr;
    class TDeviceLogbook* FDeviceLogbook = nullptr;
    QLabel* FSyncPanel = nullptr;
    QMenu* mnuProject = nullptr;
    QMenu* mnuRecent = nullptr;
    QAction* FVerifyAction = nullptr;
    QAction* FEndCompare = nullptr;
    QStringList FRecentProjects;
    QString FProjectPath;
    QStringList FPendingStatus; // status texts since the last change of the status
    QString FLastHistoryError;
    std::optional<TConfigContent> FComparedProject;
};
