// The window as a whole: which bars each page shows, every bar command reached by its key,
// "Справка", the preferences (round trip, spellings, clamping, placement, the port by its name)
// and the start and end of a run (no ports, closing during an exchange).
#include "AppPaths.h"
#include "BarCommand.h"
#include "ConfigFiles.h"
#include "Configuration.h"
#include "Dictionary.h"
#include "FrameStat.h"
#include "FrameSurface.h"
#include "MainWindow.h"
#include "Oscillograf.h"
#include "Preferences.h"
#include "ProgramPage.h"
#include "SimHost.h"
#include "StatusText.h"
#include "UiServices.h"
#include "WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QWidgetAction>
#include <memory>

namespace {
// Records every box and dialog the window asks for and answers questions as told.
class TRecordingUi : public TUiServices {
public:
    // Every Confirm call returns this. Tests set it true only where the command must get past its
    // question, as before reading during an exchange.
    bool Answer = false;
    // Each confirmation text, in the order asked. Counting them shows whether a key reached a
    // command that asks before it acts.
    QStringList Questions;
    // Each box is kept as "caption|text", so a test can check a caption by its prefix or search
    // the text for a line.
    QStringList Messages;
    // Counting these shows that a key opened a file command; no file is ever chosen.
    QStringList Dialogs; // titles of the file dialogs asked for
    // Information and Critical are recorded the same way, so tests cannot tell an error box from a
    // notice by its entry.
    void Information(QWidget*, const QString& ACaption, const QString& AText) override {
        Messages << ACaption + QLatin1Char('|') + AText;
    }
    void Critical(QWidget*, const QString& ACaption, const QString& AText) override {
        Messages << ACaption + QLatin1Char('|') + AText;
    }
    // Only the question text is kept; the caption and icon are dropped.
    bool Confirm(QWidget*, const QString&, const QString& AText, QMessageBox::Icon) override {
        Questions << AText;
        return Answer;
    }
    // The empty name acts as a cancelled dialog, so no file is read; only the title is kept.
    QString OpenFileName(QWidget*, const QString& ATitle, const QString&, const QString&) override {
        Dialogs << ATitle;
        return {};
    }
    // As with opening, the empty name leaves nothing written; the title shows which save command
    // ran.
    QString SaveFileName(QWidget*, const QString& ATitle, const QString&, const QString&,
                         const QString&) override {
        Dialogs << ATitle;
        return {};
    }
};

// Only direct children of the window count. The names are sorted so a comparison does not depend
// on the order in which the bars were created.
QStringList VisibleBars(const TfmMain& AWindow) {
    QStringList bars;
    for (QToolBar* bar : AWindow.findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        if (bar->isVisible())
            bars << bar->objectName();
    bars.sort();
    return bars;
}

// Only the command menu's TBarCommand entries are taken; submenus, separators and plain actions
// are skipped.
QList<TBarCommand*> BarCommands(const TfmMain& AWindow) {
    QList<TBarCommand*> commands;
    for (QAction* action : AWindow.CommandMenu()->actions())
        if (auto* command = qobject_cast<TBarCommand*>(action))
            commands << command;
    return commands;
}

// Writes the file by hand under the group that TPreferences reads, so odd spellings and
// out-of-range values reach the reader unchanged. Truncate leaves nothing from an earlier write.
void WriteRawPrefs(const QString& AFile, const QByteArray& ABody) {
    QFile file(AFile);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[fmMain]\n" + ABody);
}
} // namespace

// Each slot builds its own window on a fresh preferences file, with the recording Ui in place of
// real boxes and dialogs.
class TestWindowShell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void commandTableInRussian_data();
    void commandTableInRussian();
    void pageBarsFollowThePage_data();
    void pageBarsFollowThePage();
    void everyBarCommandIsInTheMenuWithItsOwnKey();
    void shortcutsRunTheCommandsOfTheShownPage();
    void helpIsReachedByKeyboard();
    void placementOnScreens_data();
    void placementOnScreens();
    void startSize_data();
    void startSize();
    void booleanSpellings_data();
    void booleanSpellings();
    void everyWriteReachesTheFileAtOnce();
    void preferencesRoundTrip();
    void restoredValuesAreClamped_data();
    void restoredValuesAreClamped();
    void placementOffScreenIsIgnored();
    void narrowScreenScrollsTheScopePicture();
    void narrowWindowShowsBarCommandsAsIcons();
    void portIsFoundByNameAfterTheListChanged();
    void startWithoutPortsKeepsTheDefaults();
    void closingDuringAnExchangeKeepsTheLastState_data();
    void closingDuringAnExchangeKeepsTheLastState();

private:
    // The window sees only simulator ports and answers through FUi, so no real port is opened and
    // no modal box stops the run.
    std::unique_ptr<TfmMain> NewWindow(const QString& APrefs);
    // The counter runs over the whole test object, so each call gives a new file. The first call
    // Prefs("commands") gives "commands1.ini", and the next call of any name gets 2, so data rows
    // never share stored state.
    QString Prefs(const QString& AName) { return FDir.filePath(AName + QString::number(++FCase) + ".ini"); }

    // Holds the preferences files, the runtime folder and the data folder for the whole run; it is
    // removed when the test object goes.
    QTemporaryDir FDir;
    TRecordingUi FUi;
    // Raised before use, so numbering starts at 1.
    int FCase = 0;
};

// Each window owns its options; the caller holds the unique_ptr, so leaving scope destroys the
// window.
std::unique_ptr<TfmMain> TestWindowShell::NewWindow(const QString& APrefs) {
    TMainWindowOptions options;
    options.PortScope = TPortScope::SimulatorsOnly;
    options.PreferencesFile = APrefs;
    options.Ui = &FUi;
    return std::make_unique<TfmMain>(options);
}

// Runs once, before any simulator or window exists, so the environment and data folder are in
// place before the first registration.
void TestWindowShell::initTestCase() {
    QVERIFY(FDir.isValid());
    // Simulators register here: only those of this test are seen.
    qputenv("XDG_RUNTIME_DIR", FDir.filePath("runtime").toLocal8Bit());
    // The runtime folder must exist before simulators register in it.
    QDir().mkpath(FDir.filePath("runtime"));
    // Keeps the data the windows save, such as the last state, inside the temporary folder.
    SetDataDirOverride(FDir.filePath("data"));
}

// A fresh recorder per test starts every count at zero. Russian is set because all expected
// captions, hints and titles are Russian.
void TestWindowShell::init() {
    FUi = TRecordingUi();
    SetCurrentLang(lRus);
}

// ---- commands ---------------------------------------------------------------------------------

// Captions, hints and keys of every command the installer can reach, as the window's Russian form
// gives them. An empty hint or caption is not checked; an empty key means none.
void TestWindowShell::commandTableInRussian_data() {
    // The name is looked up as a menu, action, push button or any widget, in that order.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("key");
    // The key defaults to empty, meaning the command must have no shortcut. Names and keys are
    // Latin-1, captions and hints UTF-8.
    const auto row = [](const char* AName, const char* ACaption, const char* AHint, const char* AKey = "") {
        QTest::newRow(AName) << QString::fromLatin1(AName) << QString::fromUtf8(ACaption)
                             << QString::fromUtf8(AHint) << QString::fromLatin1(AKey);
    };
    row("mnuEdit", "Обмен", "");
    row("mnuCOMParam", "Параметры обмена", "");
    row("mnuComPort", "", "COM Порт");
    // The speed, the reply wait and the reads per second are never shown: the preferences set them.
    row("mnuBaudRate", "", "");
    row("mnuTimeout", "", "");
    row("mnuReadPerSec", "", "");
    row("mnuAutoDetect", "Автоопределение порта", "Автоопределение порта");
    row("mnuHelp", "Справка", "");
    row("mnuAbout", "О программе", "");
    // Only the F1 key is checked here; caption and hint are left out.
    row("mnuErrorCodesHelp", "", "", "F1");
    row("acSaveConfig", "Сохранить проект", "Сохранить проект");
    row("acOpenConfiguration", "Открыть проект", "Открыть проект");
    row("mnuWriteSettings", "Записать в устройство", "Записать в устройство");
    row("mnuReadSettings", "Прочитать из устройства", "Прочитать из устройства");
    row("mnuNewTable", "Очистить черновик", "Очистить черновик");
    row("mnuInterpol", "Интерполяция", "Интерполяция");
    row("mnuMoveToConf", "Перенос в загружаемый график", "Перенос в загружаемый график");
    row("mnuMagnific", "", "Масштаб");
    row("mnuCopyConfToTable", "Перенос в черновик", "Перенос в черновик");
    row("acSaveStatFile", "Сохранить статистику", "Сохранить статистику");
    row("acOpenStatFile", "Загрузить статистику", "Загрузить статистику");
    row("acPlay", "Запустить статистику", "Запустить статистику");
    row("acStop", "Остановить статистику", "Остановить статистику");
    row("acPause", "Пауза статистики", "Пауза статистики");
    row("acReplay", "Повтор записи", "Повтор записи");
    row("acReplayPlay", "Пуск/пауза", "Пуск и пауза повтора (пробел)");
    row("acCoverage", "Покрытие", "Где и сколько работал двигатель по записи статистики");
    // The spaces are part of the caption, and the comparison is exact.
    row("acXSlow", " 0.25мС ", "0.25мС");
    row("acXQuick", "    1мС    ", "1мС");
    row("acXVeryQuick", "    5мС    ", "5мС");
    row("acPrtScr", "Снимок", "");
    row("acGetErrorCodes", "Считать коды ошибок", "Считать коды ошибок");
    row("acClearError", "Очистить коды ошибок", "Очистить коды ошибок");
    // Ctrl+S is the only key in the table. Every other row expects no shortcut, because the key is
    // compared on every row.
    row("acSaveCurrentTable", "Сохранить таблицу", "Сохранить таблицу", "Ctrl+S");
    row("btWriteProgramm", "Записать программу в Tarvel", "Записать программу в Tarvel");
}

// Menus are tried before widgets because a QMenu is itself a QWidget; a menu gives only its title.
// Only actions give a key, so rows naming menus, buttons or plain widgets must expect none.
void TestWindowShell::commandTableInRussian() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    QFETCH(QString, key);
    auto window = NewWindow(Prefs("commands"));
    QString shownCaption;
    QString shownHint;
    QKeySequence shownKey;
    if (auto* menu = window->findChild<QMenu*>(name)) {
        shownCaption = menu->title();
    } else if (auto* action = window->findChild<QAction*>(name)) {
        shownCaption = action->text();
        shownHint = action->toolTip();
        shownKey = action->shortcut();
    } else if (auto* button = window->findChild<QPushButton*>(name)) {
        shownCaption = button->text();
        shownHint = button->toolTip();
    } else if (auto* widget = window->findChild<QWidget*>(name)) {
        shownHint = widget->toolTip();
    } else {
        // A name found as nothing at all fails the row, naming it.
        QFAIL(qPrintable("no command " + name));
    }
    // An empty expected caption or hint skips its comparison, as the table's opening comment
    // states.
    if (!caption.isEmpty())
        QCOMPARE(shownCaption, caption);
    if (!hint.isEmpty())
        QCOMPARE(shownHint, hint);
    // Always compared: an empty expected key requires an empty shortcut.
    QCOMPARE(shownKey, QKeySequence(key));
}

// ---- pages and bars --------------------------------------------------------------------------

void TestWindowShell::pageBarsFollowThePage_data() {
    // The chart kind is set before any page is shown. Rows with kinds 0, 1 and 2 open the three
    // curve pages; every other row uses 3.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("before"); // a page shown first, or empty
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("bars"); // besides "Проект"
    // The settings bar alone; the project bar is added in the test, not in the rows.
    const QStringList settings{"barSettings"};
    // The curve pages show the drive's coverage too.
    const QStringList curve{"barCoverage", "barSettings"};
    // The project bar "BarMngBar2" is left out of each list, and the test adds it.
    QTest::newRow("Установки") << 3 << ""
                               << "tsSettings" << settings;
    QTest::newRow("Черновик") << 3 << ""
                              << "tsGrid" << QStringList{"barCoverage", "barTable"};
    QTest::newRow("3D Интерполяция") << 3 << ""
                                     << "ts3DChart" << QStringList{"bar3DChart"};
    QTest::newRow("Загружаемый график 3D")
        << 3 << ""
        << "tsConfig" << QStringList{"barConfig", "barCoverage", "barSettings"};
    QTest::newRow("1D") << 0 << ""
                        << "tsSaveChart1D" << curve;
    QTest::newRow("2D Желтый") << 1 << ""
                               << "tsSaveChart2DYelow" << curve;
    QTest::newRow("2D Обороты") << 2 << ""
                                << "tsSaveChart2DRound" << curve;
    QTest::newRow("Осциллограф") << 3 << ""
                                 << "tsOscillograf" << QStringList{"barPhoto", "barXmel"};
    QTest::newRow("Журнал") << 3 << ""
                            << "tsJournal" << QStringList{"barErrorCode"};
    QTest::newRow("Статистика") << 3 << ""
                                << "tsStat" << QStringList{"barStat"};
    // The program page shows no bar of its own: it keeps those of the page before, here the
    // scope's.
    QTest::newRow("Замена программы after the scope") << 3 << "tsOscillograf"
                                                      << "tsUpdateProg" << QStringList{"barPhoto", "barXmel"};
    QTest::newRow("Замена программы after the loadable table")
        << 3 << "tsConfig"
        << "tsUpdateProg" << QStringList{"barConfig", "barCoverage", "barSettings"};
    // The schema page after the loadable table drops that table's bars: only the project bar
    // stays.
    QTest::newRow("Схема after the loadable table") << 3 << "tsConfig"
                                                    << "tsSchema" << QStringList{};
}

// For each row: switch to the optional earlier page, then to the page under test, and compare the
// sorted visible bars. Then check that commands follow their bars and that enabled actions share
// no key.
void TestWindowShell::pageBarsFollowThePage() {
    QFETCH(int, kind);
    QFETCH(QString, before);
    QFETCH(QString, page);
    QFETCH(QStringList, bars);
    auto window = NewWindow(Prefs("bars"));
    // Bars report isVisible only once the window is on screen, so the test waits for exposure
    // first.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The kind decides which curve tab is visible. It is set before switching so the tab check
    // below sees that state.
    window->Configuration().SetChartKind(kind);
    QTabWidget* pages = window->Pages();
    // The earlier page is shown first so its bars are in place when the tested page is entered; an
    // empty name is skipped.
    for (const QString& name : {before, page}) {
        if (name.isEmpty())
            continue;
        if (name == "tsJournal") {
            window->ShowJournalPage(); // its tab is hidden until then
            continue;
        }
        QWidget* widget = window->findChild<QWidget*>(name);
        QVERIFY2(widget, qPrintable(name));
        // A hidden tab fails the row instead of being made current silently.
        QVERIFY2(pages->isTabVisible(pages->indexOf(widget)), qPrintable(name));
        pages->setCurrentWidget(widget);
    }
    QCOMPARE(pages->currentWidget()->objectName(), page);
    // The project bar is shown on every page. It is added and the list sorted to match
    // VisibleBars.
    bars << "BarMngBar2";
    bars.sort();
    QCOMPARE(VisibleBars(*window), bars);
    QVERIFY(window->menuBar()->isVisible());

    // A bar's commands are in reach of their keys exactly while the bar is shown.
    for (TBarCommand* command : BarCommands(*window)) {
        // A command with no source action on a bar has nothing to follow, so it is skipped.
        if (!command->Source())
            continue;
        bool shown = false;
        // Here the search is recursive, so a source on any bar in the window counts. A command
        // must be enabled exactly when its source is on a visible bar and enabled itself.
        for (QToolBar* bar : window->findChildren<QToolBar*>())
            shown = shown || (bar->isVisible() && bar->actions().contains(command->Source()));
        QCOMPARE(command->isEnabled(), shown && command->Source()->isEnabled());
    }
    // No key is claimed twice by commands that are in reach at once.
    QHash<QKeySequence, QString> taken;
    // Every enabled action in the window, menus included, is checked. A second claim on a key
    // fails and names both actions.
    for (QAction* action : window->findChildren<QAction*>()) {
        if (!action->isEnabled())
            continue;
        for (const QKeySequence& key : action->shortcuts()) {
            QVERIFY2(!taken.contains(key),
                     qPrintable(key.toString() + ": " + taken.value(key) + ", " + action->objectName()));
            taken.insert(key, action->objectName());
        }
    }
}

// Checks that each bar command has a caption and a key and that the keys are all distinct. Every
// toolbar action must be backed by a command, and the two commands without a bar action must
// exist.
void TestWindowShell::everyBarCommandIsInTheMenuWithItsOwnKey() {
    auto window = NewWindow(Prefs("menu"));
    const QList<TBarCommand*> commands = BarCommands(*window);
    QSet<QKeySequence> keys;
    for (TBarCommand* command : commands) {
        QVERIFY2(!command->shortcut().isEmpty(), qPrintable(command->text()));
        QVERIFY2(!command->text().isEmpty(), qPrintable(command->objectName()));
        // Equal shortcuts fold into one set entry. For example, 20 commands with one key shared
        // give a set of 19 and the comparison below fails.
        keys.insert(command->shortcut());
    }
    // Commands of different pages could share a key; these do not, so each key is learnt once.
    QCOMPARE(keys.size(), commands.size());
    // Separators are skipped. A widget action counts only through the magnification command; any
    // other action needs a command whose source is that action.
    for (QToolBar* bar : window->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly)) {
        for (QAction* action : bar->actions()) {
            if (action->isSeparator())
                continue;
            const bool widget = qobject_cast<QWidgetAction*>(action) != nullptr;
            const bool listed = std::any_of(commands.begin(), commands.end(), [&](TBarCommand* command) {
                return widget ? command->objectName() == "mnuMagnificCommand" : command->Source() == action;
            });
            QVERIFY2(listed, qPrintable(bar->objectName() + ": " + action->text()));
        }
    }
    // These two commands stand for a button and a file name widget that are not toolbar actions,
    // so they are looked up by name.
    QVERIFY(window->findChild<QAction*>("btWriteProgrammCommand"));
    QVERIFY(window->findChild<QAction*>("beFileNameCommand"));
}

// Sends real key clicks to the window and checks, through the recorder and page state, which
// commands ran on each shown page.
void TestWindowShell::shortcutsRunTheCommandsOfTheShownPage() {
    auto window = NewWindow(Prefs("keys"));
    window->show();
    window->activateWindow();
    // Shortcuts fire only in the active window, so key clicks would do nothing before activation.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTabWidget* pages = window->Pages();
    const auto show = [&](const char* AName) { pages->setCurrentWidget(window->findChild<QWidget*>(AName)); };
    // keyClick takes the key and modifiers apart, so the combination is split here.
    const auto press = [&](QKeyCombination AKey) {
        QTest::keyClick(window.get(), AKey.key(), AKey.keyboardModifiers());
    };

    show("tsSettings");
    // Answer is false, so the read stops at its question; the count shows that the key reached the
    // command.
    press(Qt::CTRL | Qt::Key_R);
    QCOMPARE(FUi.Questions.size(), 1);
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_W);
    QCOMPARE(FUi.Questions.size(), 2);
    // Different question texts show that Ctrl+R and Ctrl+Shift+W reached two different commands.
    QVERIFY(FUi.Questions[0] != FUi.Questions[1]);

    // Away from their page the settings commands do nothing.
    show("tsStat");
    press(Qt::CTRL | Qt::Key_R);
    QCOMPARE(FUi.Questions.size(), 2);
    TfrStat* stat = window->StatFrame();
    // F5 plays, F6 pauses and Shift+F5 stops; each state is checked right after its key.
    press(Qt::Key_F5);
    QCOMPARE(stat->StatStatus(), stPlay);
    press(Qt::Key_F6);
    QCOMPARE(stat->StatStatus(), stPause);
    press(Qt::SHIFT | Qt::Key_F5);
    QCOMPARE(stat->StatStatus(), stStop);

    show("ts3DChart");
    QAction* interpol = window->findChild<QAction*>("mnuInterpol");
    // The test works from the current check state, so it holds whatever the default is.
    const bool wasOn = interpol->isChecked();
    press(Qt::CTRL | Qt::Key_I);
    QCOMPARE(interpol->isChecked(), !wasOn);
    // The menu command mirrors the bar action's check state.
    QCOMPARE(window->findChild<QAction*>("mnuInterpolCommand")->isChecked(), !wasOn);
    press(Qt::CTRL | Qt::Key_M);
    // Focus moves through the event loop, so the test retries until the box has it.
    QTRY_VERIFY(window->SurfaceFrame()->MagnificationBox()->hasFocus());
    QVERIFY(window->SurfaceFrame()->MagnificationBox()->isVisible());

    // The program page keeps the bars of the page before it, and their keys.
    show("tsUpdateProg");
    press(Qt::CTRL | Qt::Key_I);
    QCOMPARE(interpol->isChecked(), wasOn);
    // Ctrl+Shift+F opens one file dialog. The recorder returns no name, so nothing is loaded.
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_F);
    QCOMPARE(FUi.Dialogs.size(), 1);
    // Nothing to write yet: the key does nothing, as the button would not.
    QVERIFY(!window->ProgramPage()->WriteButton()->isEnabled());
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_P);
    QCOMPARE(FUi.Dialogs.size(), 1);
    // Still two questions and no messages: the disabled write key opened nothing.
    QVERIFY(FUi.Questions.size() == 2 && FUi.Messages.isEmpty());

    // Ctrl+S saves the draft from any page.
    show("tsSchema");
    // Ctrl+S opens the second dialog, and its title shows that the table's save command ran.
    press(Qt::CTRL | Qt::Key_S);
    QCOMPARE(FUi.Dialogs.size(), 2);
    QCOMPARE(FUi.Dialogs.last(), QString::fromUtf8("Сохранить таблицу"));
    press(Qt::CTRL | Qt::Key_I);
    QCOMPARE(interpol->isChecked(), wasOn);
}

// Checks that the Help menu sits at the menu bar's right corner, that F1, Alt+H and the mnemonic
// of the command menu are handled, and that the arrows move between menus.
void TestWindowShell::helpIsReachedByKeyboard() {
    auto window = NewWindow(Prefs("help"));
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QMenu* help = window->HelpMenu();
    QCOMPARE(help->title(), QString::fromUtf8("Справка"));
    // At the right end of the main menu.
    QVERIFY(window->menuBar()->cornerWidget(Qt::TopRightCorner)->isAncestorOf(help) ||
            window->menuBar()->cornerWidget(Qt::TopRightCorner)->actions().contains(help->menuAction()));

    // F1 puts the whole error-code list into one box. Two of its lines, each with its decimal and
    // hex code, are looked for.
    QTest::keyClick(window.get(), Qt::Key_F1);
    QCOMPARE(FUi.Messages.size(), 1);
    QVERIFY(FUi.Messages[0].contains(QString::fromUtf8("16 (0x10)   Обрыв датчика температуры выхлопа")));
    QVERIFY(FUi.Messages[0].contains(QString::fromUtf8("100 (0x64)   Неверное количество меток")));

    // Alt+H opens the Help menu as a popup. If no entry is highlighted yet, Down moves to the
    // first one, which must be the About entry.
    QTest::keyClick(window.get(), Qt::Key_H, Qt::AltModifier);
    QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(help));
    if (!help->activeAction())
        QTest::keyClick(help, Qt::Key_Down);
    QCOMPARE(help->activeAction()->objectName(), QStringLiteral("mnuAbout"));
    QTest::keyClick(help, Qt::Key_Return);
    QTRY_COMPARE(FUi.Messages.size(), 2);
    // The caption prefix comes from the recorder's "caption|text" form.
    QVERIFY(FUi.Messages[1].startsWith(QString::fromUtf8("О программе|")));
    QVERIFY(FUi.Messages[1].contains(window->Version()));
    // The version must be four dot-separated numbers.
    QVERIFY(QRegularExpression("^\\d+\\.\\d+\\.\\d+\\.\\d+$").match(window->Version()).hasMatch());

    // The main menu: its mnemonics open a menu, the arrows lead from there to the others.
    const QString ka(QChar(0x041A)); // "&Команды"
    // The key code is the Cyrillic letter itself, so the mnemonic matches by its text. Press and
    // release go separately, both with Alt held.
    QTest::sendKeyEvent(QTest::Press, window.get(), Qt::Key(0x041A), ka, Qt::AltModifier);
    QTest::sendKeyEvent(QTest::Release, window.get(), Qt::Key(0x041A), ka, Qt::AltModifier);
    QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(window->CommandMenu()));
    QMenu* exchange = window->findChild<QMenu*>("mnuEdit");
    // Each Left moves to the neighbouring menu, with a 50 ms wait for the popup to change. The
    // loop stops early once the exchange menu is open, and the QTRY below waits for the last
    // switch.
    for (int i = 0; i < 3 && QApplication::activePopupWidget() != exchange; ++i) {
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Left);
        QTest::qWait(50);
    }
    QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(exchange));
    // Escape closes the popup so none is left open when the window goes.
    QTest::keyClick(exchange, Qt::Key_Escape);
}

// ---- preferences -----------------------------------------------------------------------------

void TestWindowShell::placementOnScreens_data() {
    // Each row gives a stored rectangle and the screens present, and the rectangle the window may
    // take, if any.
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QRect>("placed"); // null: not restored
    // The second screen lies right of the first, from x 1280.
    const QRect one(0, 0, 1280, 800);
    const QRect second(1280, 0, 1920, 1080);
    QTest::newRow("on the screen") << QRect(100, 80, 800, 500) << QList<QRect>{one}
                                   << QRect(100, 80, 800, 500);
    // Wholly off every screen, so there is no placement.
    QTest::newRow("right of it") << QRect(5000, 80, 800, 500) << QList<QRect>{one} << QRect();
    // The top edge is above the screen, so the title bar could not be reached.
    QTest::newRow("title above it") << QRect(100, -300, 800, 500) << QList<QRect>{one} << QRect();
    // Half the width lies left of the screen but the title bar's middle is on it, so the rectangle
    // is kept as stored.
    QTest::newRow("left half outside")
        << QRect(-300, 10, 800, 500) << QList<QRect>{one} << QRect(-300, 10, 800, 500);
    QTest::newRow("second screen gone") << QRect(1500, 80, 800, 500) << QList<QRect>{one} << QRect();
    QTest::newRow("second screen there")
        << QRect(1500, 80, 800, 500) << QList<QRect>{one, second} << QRect(1500, 80, 800, 500);
    // Too large for the screen: it is clipped to the screen, 1280 by 800.
    QTest::newRow("larger than the screen")
        << QRect(0, 0, 3000, 2000) << QList<QRect>{one} << QRect(0, 0, 1280, 800);
    // It spans x 1230 to 2030, so only 50 pixels of its top lie on the single screen; that is not
    // enough and nothing is placed.
    QTest::newRow("only the top left corner on it")
        << QRect(1230, 10, 800, 500) << QList<QRect>{one} << QRect();
    // A small window wholly on the screen is kept, even near the right edge.
    QTest::newRow("narrow, all on it")
        << QRect(1200, 10, 80, 60) << QList<QRect>{one} << QRect(1200, 10, 80, 60);
    QTest::newRow("no size") << QRect(10, 10, 0, 0) << QList<QRect>{one} << QRect();
    QTest::newRow("no screen") << QRect(10, 10, 800, 500) << QList<QRect>{} << QRect();
}

// A null expected rectangle means no placement; otherwise the result must equal it exactly.
void TestWindowShell::placementOnScreens() {
    QFETCH(QRect, stored);
    QFETCH(QList<QRect>, screens);
    QFETCH(QRect, placed);
    const std::optional<QRect> result = PlacementOnScreens(stored, screens);
    QCOMPARE(result.has_value(), !placed.isNull());
    if (result)
        QCOMPARE(*result, placed);
}

// The scope picture keeps its fixed size; on a screen narrower than the window's usual size
// (1024 px and less) its page scrolls instead of the window being wider than the screen.
void TestWindowShell::narrowScreenScrollsTheScopePicture() {
    auto window = NewWindow(Prefs("narrow"));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The window must be able to shrink to 800 pixels, or the resize below would not give that
    // width.
    QVERIFY2(window->minimumSizeHint().width() <= 800,
             qPrintable(QString::number(window->minimumSizeHint().width())));
    window->resize(800, 520);
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>("tsOscillograf"));
    QApplication::processEvents();
    QCOMPARE(window->width(), 800);
    // The picture keeps 778 by 259 whatever the window's width.
    QCOMPARE(window->Oscillograf()->size(), QSize(778, 259));
    auto* scroll = window->findChild<QScrollArea*>("sbOscillograf");
    QVERIFY(scroll && scroll->horizontalScrollBar()->isVisible());
    // The scroll range lets the whole picture be reached. With a viewport 760 pixels wide, the
    // maximum would be 778 − 760 = 18.
    QCOMPARE(scroll->horizontalScrollBar()->maximum(), 778 - scroll->viewport()->width());
}

// A bar too wide for the window with its texts shows its icons alone (names in the tips), so
// that no command hides behind the bar's »; a wide window shows the texts again.
void TestWindowShell::narrowWindowShowsBarCommandsAsIcons() {
    auto window = NewWindow(Prefs("bars"));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>("tsStat"));
    auto* stat = window->findChild<QToolBar*>("barStat");
    auto* project = window->findChild<QToolBar*>("BarMngBar2");
    // True only if every action of the statistics bar has a visible button, that is, none was
    // moved behind the bar's extension menu.
    const auto allShown = [&] {
        for (QAction* action : stat->actions())
            if (!stat->widgetForAction(action) || !stat->widgetForAction(action)->isVisible())
                return false;
        return true;
    };
    // At 800 pixels the statistics bar turns to icons while the project bar keeps its texts. The
    // QTRY waits for the layout to settle.
    window->resize(800, 540);
    QTRY_COMPARE(stat->toolButtonStyle(), Qt::ToolButtonIconOnly);
    QTRY_VERIFY(allShown());
    QCOMPARE(project->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    // With the texts gone, the name must remain in the tip.
    QVERIFY(!stat->widgetForAction(stat->actions().first())->toolTip().isEmpty());
    // At 1700 pixels the texts come back and all buttons stay visible.
    window->resize(1700, 700);
    QTRY_COMPARE(stat->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    QTRY_VERIFY(allShown());
    // The settings bar fits beside the project bar at 800 pixels: its texts stay.
    window->resize(800, 540);
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>("tsSettings"));
    QTRY_COMPARE(window->findChild<QToolBar*>("barSettings")->toolButtonStyle(),
                 Qt::ToolButtonTextBesideIcon);
}

// The rows show the rule: design line height 13 gives 891 by 497; a smaller font keeps that size;
// 17 scales both sides by 17/13, giving 891 × 17 / 13 ≈ 1165 and 497 × 17 / 13 ≈ 650; the width is
// capped at 90% of the available width, so 1280 gives 1152, 1024 gives 922 and 800 gives 720; an
// unknown screen gives the design size.
void TestWindowShell::startSize_data() {
    QTest::addColumn<int>("lineHeight");
    QTest::addColumn<QSize>("available");
    QTest::addColumn<QSize>("size");
    QTest::newRow("design font, large screen") << 13 << QSize(1920, 1040) << QSize(891, 497);
    QTest::newRow("smaller font keeps the design size") << 11 << QSize(1920, 1040) << QSize(891, 497);
    QTest::newRow("larger font, same proportions") << 17 << QSize(1920, 1040) << QSize(1165, 650);
    QTest::newRow("larger font on 1280 x 800") << 17 << QSize(1280, 770) << QSize(1152, 650);
    QTest::newRow("1024 x 768") << 17 << QSize(1024, 740) << QSize(922, 650);
    QTest::newRow("800 x 600: inside the screen") << 13 << QSize(800, 570) << QSize(720, 497);
    QTest::newRow("screen unknown") << 13 << QSize() << QSize(891, 497);
}

void TestWindowShell::startSize() {
    QFETCH(int, lineHeight);
    QFETCH(QSize, available);
    QFETCH(QSize, size);
    // A pure function of line height and available size; no window is made.
    QCOMPARE(StartSizeFor(lineHeight, available), size);
}

void TestWindowShell::booleanSpellings_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("expected"); // -1: the default
    // Six spellings of yes must read as true.
    for (const char* yes : {"TRUE", "true", "Yes", "Y", "y", "1"})
        QTest::newRow(yes) << QByteArray(yes) << 1;
    // Six spellings of no must read as false.
    for (const char* no : {"FALSE", "False", "NO", "n", "N", "0"})
        QTest::newRow(no) << QByteArray(no) << 0;
    // Anything else, the empty text included, gives the fallback. The "other: " prefix gives the
    // empty text a row name.
    for (const char* other : {"", "maybe", "2"})
        QTest::newRow(QByteArray("other: ").append(other).constData()) << QByteArray(other) << -1;
}

// Each value is read with both fallbacks, so a parsed answer is told apart from a fallback that
// happens to match. An absent key returns its fallback.
void TestWindowShell::booleanSpellings() {
    QFETCH(QByteArray, text);
    QFETCH(int, expected);
    const QString file = Prefs("bool");
    WriteRawPrefs(file, "mnuAutoDetect.Down=" + text + "\n");
    const TPreferences prefs(file);
    for (bool fallback : {false, true})
        QCOMPARE(prefs.ReadBool("mnuAutoDetect.Down", fallback), expected < 0 ? fallback : expected == 1);
    QCOMPARE(prefs.ReadBool("absent", true), true);
}

// The file is read while prefs is still alive, so the value must be on disk right after Write, not
// only when the object is destroyed.
void TestWindowShell::everyWriteReachesTheFileAtOnce() {
    const QString file = Prefs("sync");
    TPreferences prefs(file);
    prefs.Write("Timeout", 4);
    QFile raw(file);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QByteArray text = raw.readAll();
    QVERIFY2(text.contains("[fmMain]") && text.contains("Timeout=4"), text.constData());
}

// Sets speed, reads per second, timeout, auto-detection and geometry in one window, checks the raw
// file, then opens a second window from it. A stored maximised state must open maximised.
void TestWindowShell::preferencesRoundTrip() {
    const QString file = Prefs("roundtrip");
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The position is taken relative to the primary screen so it is on a screen wherever that
    // screen sits.
    const QPoint at = screen.topLeft() + QPoint(40, 30);
    const QSize size(640, 420);
    {
        auto window = NewWindow(file);
        window->show();
        // Index 2 later reads back as the speed 19200.
        window->findChild<QComboBox*>("mnuBaudRate")->setCurrentIndex(2);
        // 3 reads per second later read back as a poll interval of 1000 / 3 = 333 ms.
        window->findChild<QSpinBox*>("mnuReadPerSec")->setValue(3);
        window->findChild<QSpinBox*>("mnuTimeout")->setValue(7);
        window->AutoDetectAction()->setChecked(false);
        window->move(at);
        window->resize(size);
        // Closing inside the block, with destruction at its end, writes the file before it is read
        // below.
        window->close();
    }
    const QSettings ini(file, QSettings::IniFormat);
    // The boolean is stored spelled "FALSE".
    QCOMPARE(ini.value("fmMain/mnuAutoDetect.Down").toString(), QStringLiteral("FALSE"));
    QCOMPARE(ini.value("fmMain/mnuReadPerSec.Value").toInt(), 3);
    QCOMPARE(ini.value("fmMain/mnuBaudRate.ItemIndex").toInt(), 2);
    QCOMPARE(ini.value("fmMain/Timeout").toInt(), 7);
    // No port was chosen, so the default name "COM1" is stored.
    QCOMPARE(ini.value("fmMain/mnuComPort.Text").toString(), QStringLiteral("COM1"));
    // 0 is the normal, not maximised, state.
    QCOMPARE(ini.value("fmMain/WindowState").toInt(), 0);
    QCOMPARE(ini.value("fmMain/Left").toInt(), at.x());
    QCOMPARE(ini.value("fmMain/Top").toInt(), at.y());
    // The window may not become smaller than its contents need.
    const QSize saved(ini.value("fmMain/Width").toInt(), ini.value("fmMain/Height").toInt());
    QVERIFY(saved.width() >= size.width() && saved.height() >= size.height());

    // A new window reads back everything the first one stored.
    auto window = NewWindow(file);
    window->show();
    QVERIFY(!window->AutoDetectAction()->isChecked());
    QCOMPARE(window->Connection().PollInterval(), 333);
    QCOMPARE(window->Connection().TimeoutSeconds(), 7);
    QCOMPARE(window->SpeedPanel()->text(), QStringLiteral("19200"));
    QCOMPARE(window->pos(), at);
    // The restored size must equal what was stored, not what was asked for.
    QCOMPARE(window->size(), saved);
    window->close();

    // Maximised, the window opens maximised again.
    {
        // The QSettings goes out of scope before the window reads the file, so the change is on
        // disk by then.
        QSettings change(file, QSettings::IniFormat);
        change.setValue("fmMain/WindowState", 2);
    }
    auto maximised = NewWindow(file);
    maximised->show();
    // Maximising happens through the window system, so the check is retried.
    QTRY_VERIFY(maximised->isMaximized());
}

// Each row gives raw file text and the poll interval, timeout, speed and port that must result.
void TestWindowShell::restoredValuesAreClamped_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<QString>("port");
    // With nothing stored: 200 ms, 3 s, 57600 baud and COM1.
    QTest::newRow("absent: the defaults") << QByteArray() << 200 << 3 << "57600"
                                          << "COM1";
    // Zero reads per second becomes one, giving 1000 ms, and a zero timeout becomes 1 s.
    QTest::newRow("zeros") << QByteArray("mnuReadPerSec.Value=0\nTimeout=0\n") << 1000 << 1 << "57600"
                           << "COM1";
    // 99 reads per second is cut to 10, giving 100 ms. The timeout is cut to 10 s, speed index 6
    // gives the top speed 115200, and port index 4 gives COM4, the last of the four.
    QTest::newRow("too large") << QByteArray("mnuReadPerSec.Value=99\nTimeout=99\nmnuBaudRate.ItemIndex=6\n"
                                             "mnuComPort.ItemIndex=4\n")
                               << 100 << 10 << "115200"
                               << "COM4";
    // Negative values go to the lower ends: 1000 ms, 1 s, 9600 baud and the first port.
    QTest::newRow("negative") << QByteArray("mnuReadPerSec.Value=-5\nTimeout=-1\nmnuBaudRate.ItemIndex=-3\n"
                                            "mnuComPort.ItemIndex=-1\n")
                              << 1000 << 1 << "9600"
                              << "COM1";
    // Text that is not a whole number falls back to the defaults, the same as when it is absent.
    QTest::newRow("not numbers") << QByteArray("mnuReadPerSec.Value=abc\nTimeout=\nmnuBaudRate.ItemIndex=x\n"
                                               "mnuComPort.ItemIndex=1.5\n")
                                 << 200 << 3 << "57600"
                                 << "COM1";
}

// The window is built from the raw file; interval, timeout, speed and port are then read from the
// connection and the panels.
void TestWindowShell::restoredValuesAreClamped() {
    QFETCH(QByteArray, body);
    QFETCH(int, interval);
    QFETCH(int, timeout);
    QFETCH(QString, speed);
    QFETCH(QString, port);
    const QString file = Prefs("clamp");
    // Auto-detection is switched off so the restored port is not replaced by a search.
    WriteRawPrefs(file, "mnuAutoDetect.Down=N\n" + body);
    auto window = NewWindow(file);
    window->show();
    QCOMPARE(window->Connection().PollInterval(), interval);
    QCOMPARE(window->Connection().TimeoutSeconds(), timeout);
    QCOMPARE(window->SpeedPanel()->text(), speed);
    // The speed shown must be the speed the port runs at.
    QCOMPARE(window->Connection().Port().BaudRate(), speed.toInt());
    // The port shown is the port used.
    QCOMPARE(window->PortCombo()->currentText(), port);
    QCOMPARE(window->PortPanel()->text(), port);
    QCOMPARE(window->Connection().Port().PortName(), port);
}

// A stored position far beyond every screen must not be used; the window's title bar must land on
// a screen.
void TestWindowShell::placementOffScreenIsIgnored() {
    const QString file = Prefs("offscreen");
    WriteRawPrefs(file, "Left=50000\nTop=40000\nWidth=700\nHeight=400\n");
    auto window = NewWindow(file);
    window->show();
    QVERIFY(window->pos() != QPoint(50000, 40000));
    // The middle of the top edge stands for the title bar, which must be on some screen.
    const QPoint titleMiddle(window->x() + window->width() / 2, window->y());
    QVERIFY(QGuiApplication::screenAt(titleMiddle) != nullptr);
}

// Two simulators register, and their names are sorted so ports[0] is first in the list. The stored
// index points at the first port, but the stored name names the second.
void TestWindowShell::portIsFoundByNameAfterTheListChanged() {
    TSimHost first;
    TSimHost second;
    QVERIFY(first.Start() && first.Register());
    QVERIFY(second.Start() && second.Register());
    QStringList ports{first.DevicePath(), second.DevicePath()};
    ports.sort();
    // Stored when the chosen port was first in the list; another port has come before it since.
    const QString file = Prefs("byname");
    // Index 0 and the second port's name disagree; the name must win.
    WriteRawPrefs(
        file, "mnuAutoDetect.Down=NO\nmnuComPort.ItemIndex=0\nmnuComPort.Text=" + ports[1].toUtf8() + "\n");
    {
        auto window = NewWindow(file);
        window->show();
        QCOMPARE(window->PortCombo()->currentText(), ports[1]);
        QCOMPARE(window->PortPanel()->text(), ports[1]);
        QCOMPARE(window->Connection().Port().PortName(), ports[1]);
        // The device must be found on the restored port within 5 s, so the port is in use and not
        // just shown.
        QTRY_VERIFY_WITH_TIMEOUT(window->Connection().IsFoundDevice(), 5000);
        window->close();
    }
    // On closing, the index is stored again as 1, the chosen port's current place.
    QCOMPARE(QSettings(file, QSettings::IniFormat).value("fmMain/mnuComPort.ItemIndex").toInt(), 1);

    // A name that is not in the list any more leaves the index to choose.
    WriteRawPrefs(file, "mnuAutoDetect.Down=NO\nmnuComPort.ItemIndex=1\nmnuComPort.Text=/dev/gone\n");
    // With "/dev/gone" unknown, the stored index 1 picks the port.
    auto window = NewWindow(file);
    window->show();
    QCOMPARE(window->PortCombo()->currentText(), ports[1]);
    QCOMPARE(window->Connection().Port().PortName(), ports[1]);
}

// ---- start and end of a run ------------------------------------------------------------------

void TestWindowShell::startWithoutPortsKeepsTheDefaults() {
    // No simulator is registered in this test, and the scope allows no real ports, so the window
    // starts with an empty port list.
    auto window = NewWindow(Prefs("noports"));
    window->show();
    QComboBox* ports = window->PortCombo();
    // Without ports the list holds COM1 to COM4, with the first chosen.
    QCOMPARE(ports->count(), 4);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(ports->itemText(i), QStringLiteral("COM%1").arg(i + 1));
    QCOMPARE(ports->currentIndex(), 0);
    QVERIFY(window->AutoDetectAction()->isChecked());
    QCOMPARE(window->PortPanel()->text(), QStringLiteral("????"));
    QCOMPARE(window->SpeedPanel()->text(), QStringLiteral("57600"));
    // The same defaults as an empty preferences file: 200 ms, 3 s and COM1.
    QCOMPARE(window->Connection().PollInterval(), 200);
    QCOMPARE(window->Connection().TimeoutSeconds(), 3);
    QCOMPARE(window->Connection().Port().PortName(), QStringLiteral("COM1"));
    // The title holds the version followed by " - []".
    QVERIFY(window->windowTitle().contains(window->Version() + " - []"));
    // The four panels and their widths.
    QCOMPARE(window->PortPanel()->minimumWidth(), 50);
    QCOMPARE(window->SpeedPanel()->minimumWidth(), 50);
    QCOMPARE(window->findChild<QLabel*>("sbEmpty")->minimumWidth(), 150);
    QVERIFY(window->findChild<QLabel*>("sbEmpty")->text().isEmpty());
    QVERIFY(window->StatusText()->isVisible());
}

// The window is either closed and then destroyed, or only destroyed; the last state must be saved
// on both paths.
void TestWindowShell::closingDuringAnExchangeKeepsTheLastState_data() {
    QTest::addColumn<bool>("close"); // false: the window is destroyed without being closed
    QTest::newRow("closed") << true;
    QTest::newRow("destroyed") << false;
}

// Starts a slow read, ends the window while the read waits for its reply, and checks the
// last-state file: owner-only permissions and the draft's edited cell.
void TestWindowShell::closingDuringAnExchangeKeepsTheLastState() {
    QFETCH(bool, close);
    TSimHost host;
    QVERIFY(host.Start() && host.Register());
    const QString file = Prefs("exchange");
    // Auto-detection is off and the port named, so the window goes straight to this simulator; a 2
    // s timeout outlasts the 500 ms delay set below.
    WriteRawPrefs(file, "mnuAutoDetect.Down=FALSE\nTimeout=2\nmnuComPort.Text=" + host.DevicePath().toUtf8() +
                            "\n");
    // An older file, readable by everyone, is replaced by an owner-only one.
    const QString lastState = LastStateWritePath();
    {
        // The folder may not exist yet in the test's data folder, so it is made before writing.
        QDir().mkpath(QFileInfo(lastState).path());
        QFile old(lastState);
        QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("old");
    }
    // Group and others get read access, so the test can see the file become owner-only.
    QVERIFY(QFile::setPermissions(lastState, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                 QFile::ReadOther));

    auto window = NewWindow(file);
    window->show();
    QTRY_VERIFY_WITH_TIMEOUT(window->Connection().IsFoundDevice(), 5000);
    // The old file was no last state: said once at start, and nothing taken from it.
    QCOMPARE(FUi.Messages.size(), 1);
    FUi.Messages.clear();
    // This edit is the state that must survive; it exists only in memory when the window ends.
    window->Configuration().Draft().CommitValue(5, 5, 42);
    // 500 ms of delay keeps the read waiting for its reply when the window ends.
    host.SetLatencyMs(500);
    // The read asks first; true lets it go on.
    FUi.Answer = true;
    window->ReadSettingsCommand();
    // The window ends only once the read is actually transmitting, not merely queued.
    QTRY_VERIFY_WITH_TIMEOUT(window->Connection().Scenario().MyAction() == aRead &&
                                 window->Connection().Scenario().Transmission(),
                             5000);
    if (close)
        window->close();
    // Destroys the window in both rows; for "destroyed" this is its only end.
    window.reset();
    QTest::qWait(700); // the device's late reply arrives at a closed port

    // A last state was written even though the exchange never finished.
    QVERIFY(QFileInfo::exists(lastState));
    // The user flags are masked out because on Unix they mirror the owner's. What remains must be
    // owner read and write, with no group or other access.
    QCOMPARE(QFile::permissions(lastState) & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
    TConfiguration restored;
    const TModelResult result = LoadLastState(restored, lastState);
    QVERIFY2(result.Ok(), qPrintable(result.Text()));
    // The value edited before the read is restored and marked as set.
    QCOMPARE(restored.Draft().Cell(5, 5).DTConf, 42);
    QVERIFY(restored.Draft().Cell(5, 5).IsSet);
    // Ending during the exchange showed no box.
    QVERIFY(FUi.Messages.isEmpty());
}

// Creates the application and runs every private slot in order, with init before each.
QTEST_MAIN(TestWindowShell)
#include "test_window_shell.moc"
