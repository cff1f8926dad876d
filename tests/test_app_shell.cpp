// The shell around the pages: the language switch with the English module, the wiring
// diagram of "Схема", the command icons, and how the window hosts them.
#include "ActionIcon.h"
#include "AppPaths.h"
#include "Dictionary.h"
#include "LanguageSwitch.h"
#include "MainWindow.h"
#include "Preferences.h"
#include "SchemaPage.h"

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTranslator>
#include <QtTest>

// Registers TLangValue with the meta-type system so the data table can hold it in a column.
// Without it, addColumn<TLangValue> and QFETCH in startLanguage would not compile.
Q_DECLARE_METATYPE(TLangValue)

namespace {
// Counts the language changes a widget is told about.
class TLanguageWatcher : public QWidget {
public:
    // Counts every QEvent::LanguageChange this widget receives. The tests read it before and after
    // a switch, so only the growth matters, not the starting value.
    int Changes = 0;

protected:
    // Counts the event and then hands it on to QWidget, so the base class still handles language
    // changes as usual.
    void changeEvent(QEvent* AEvent) override {
        if (AEvent->type() == QEvent::LanguageChange)
            ++Changes;
        QWidget::changeEvent(AEvent);
    }
};

// Looks the Russian source text up in the "TfmMain" context. When no installed translator has an
// entry for it, QCoreApplication::translate returns the source unchanged. That is how the tests
// tell a loaded English module from none: "Обмен" comes back either as "Exchange" or as itself.
QString MainText(const char* ARussian) {
    return QCoreApplication::translate("TfmMain", ARussian);
}

// Renders a freshly sized view into an image filled with magenta first. Any pixel the view leaves
// unpainted stays magenta, so the check for a white page and the wire-colour checks cannot pass by
// accident.
QImage RenderSchema(const QSize& ASize) {
    TSchemaView view;
    view.resize(ASize);
    QImage image(ASize, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    view.render(&image);
    return image;
}
} // namespace

// QTest runs initTestCase once and init before each test slot. Language state set by one test
// therefore never reaches the next.
class TestAppShell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void startLanguage_data();
    void startLanguage();
    void menuSwitchesAtOnceAndStores();
    void englishWithoutModuleKeepsWindowTexts();
    void schemaWiresAtTwoSizes_data();
    void schemaWiresAtTwoSizes();
    void schemaKeepsItsProportions();
    void commandIconsAreDrawn();
    void windowHostsSchemaLastWithoutBars();
    void windowTextsFollowTheLanguage();

private:
    // One folder for the whole run. It holds the runtime and data folders and a separately named
    // preferences file for each test, and it is removed with the test object.
    QTemporaryDir FDir;
};

// Fails the whole run at once when the built English module is missing, because most language
// tests need it. The message is the path itself, so a failure names the file it looked for.
void TestAppShell::initTestCase() {
    QVERIFY(FDir.isValid());
    qputenv("XDG_RUNTIME_DIR", FDir.filePath("runtime").toLocal8Bit());
    QDir().mkpath(FDir.filePath("runtime"));
    SetDataDirOverride(FDir.filePath("data"));
    QVERIFY2(QFileInfo::exists(TARVEL_TEST_LANGUAGE_MODULE), TARVEL_TEST_LANGUAGE_MODULE);
}

// CurrentLang() is global. Without this reset, a test that ends in English would change how the
// next one starts.
void TestAppShell::init() {
    SetCurrentLang(lRus);
}

// Each row gives whether the module exists, the stored choice (empty means nothing written) and
// the language expected. A module alone brings English. A stored choice wins regardless of case
// ("EN"). An unknown value ("de") counts as no choice. English stored without a module is still
// chosen.
void TestAppShell::startLanguage_data() {
    QTest::addColumn<bool>("module");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<TLangValue>("expected");
    QTest::newRow("no module") << false << "" << lRus;
    QTest::newRow("module present") << true << "" << lEng;
    QTest::newRow("module, Russian chosen") << true << "ru" << lRus;
    QTest::newRow("module, English chosen") << true << "EN" << lEng;
    QTest::newRow("module, unknown choice") << true << "de" << lEng;
    QTest::newRow("no module, English chosen") << false << "en" << lEng;
}

void TestAppShell::startLanguage() {
    QFETCH(bool, module);
    QFETCH(QString, stored);
    QFETCH(TLangValue, expected);
    // The file name comes from the row's tag, for example "start-no module.ini", so rows never
    // share a file. Removing it first clears a file left by an earlier run.
    const QString file = FDir.filePath(QStringLiteral("start-%1.ini").arg(QTest::currentDataTag()));
    QFile::remove(file);
    TPreferences preferences(file);
    if (!stored.isEmpty())
        preferences.Write(TLanguageSwitch::kPreferenceKey, stored);
    // Without the module, a path in FDir that is never created stands for a missing module file.
    const QString modulePath = module ? QString(TARVEL_TEST_LANGUAGE_MODULE) : FDir.filePath("none.ENU");
    {
        // The block limits the switch's lifetime, so the check after the block runs once it has
        // been destroyed.
        TLanguageSwitch language(&preferences, nullptr, modulePath);
        language.ApplyAtStart();
        QCOMPARE(language.Language(), expected);
        QCOMPARE(CurrentLang(), expected);
        // Window texts turn English only when English is chosen and the module loaded. The Dict
        // text on the next lines follows the chosen language alone, module or not.
        const bool translated = expected == lEng && module;
        QCOMPARE(language.ModuleLoaded(), translated);
        QCOMPARE(MainText("Обмен"), translated ? QString("Exchange") : QString::fromUtf8("Обмен"));
        QCOMPARE(Dict(dtYes), expected == lEng ? QString("Yes") : QString::fromUtf8("Да"));
    }
    // Gone with its owner.
    QCOMPARE(MainText("Обмен"), QString::fromUtf8("Обмен"));
}

void TestAppShell::menuSwitchesAtOnceAndStores() {
    const QString file = FDir.filePath("menu.ini");
    QFile::remove(file);
    TPreferences preferences(file);
    TLanguageWatcher watcher;
    QMenuBar bar;
    // The preference is written after the switch is made but before ApplyAtStart reads it. The
    // switch therefore starts in Russian, although a present module would otherwise bring English.
    TLanguageSwitch language(&preferences, nullptr, TARVEL_TEST_LANGUAGE_MODULE);
    preferences.Write(TLanguageSwitch::kPreferenceKey, "ru");
    language.ApplyAtStart();
    // The menu gets one checkable item per language, Russian first. The checked item marks the
    // language shown.
    QMenu* menu = language.AddMenu(&bar);
    QCOMPARE(menu->title(), QString::fromUtf8("Язык"));
    const QList<QAction*> items = menu->actions();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[0]->text(), QString::fromUtf8("Русский"));
    QCOMPARE(items[1]->text(), QString("English"));
    QVERIFY(items[0]->isChecked());
    QVERIFY(!items[1]->isChecked());

    // Each real switch must emit LanguageChanged exactly once. The spy's count is checked after
    // every trigger.
    QSignalSpy changed(&language, &TLanguageSwitch::LanguageChanged);
    items[1]->trigger();
    // Lets any queued LanguageChange events reach the watcher and the menu before they are read.
    QCoreApplication::processEvents();
    QCOMPARE(changed.size(), 1);
    QCOMPARE(CurrentLang(), lEng);
    QCOMPARE(menu->title(), QString("Language"));
    QVERIFY(items[1]->isChecked());
    QCOMPARE(MainText("Записать в устройство"), QString("Write to device"));
    // Only at least one change is required here. The switch back compares against the count saved
    // just before it.
    QVERIFY(watcher.Changes >= 1);
    // Reads the INI file directly, so the choice must already be on disk under fmMain/Language,
    // not only held in memory.
    QCOMPARE(QSettings(file, QSettings::IniFormat).value("fmMain/Language").toString(), QString("en"));

    const int changesBefore = watcher.Changes;
    items[0]->trigger();
    QCoreApplication::processEvents();
    QCOMPARE(changed.size(), 2);
    QCOMPARE(CurrentLang(), lRus);
    QCOMPARE(menu->title(), QString::fromUtf8("Язык"));
    QCOMPARE(MainText("Записать в устройство"), QString::fromUtf8("Записать в устройство"));
    QVERIFY(watcher.Changes > changesBefore);
    QCOMPARE(QSettings(file, QSettings::IniFormat).value("fmMain/Language").toString(), QString("ru"));

    // Choosing the language already shown changes nothing.
    items[0]->trigger();
    QCOMPARE(changed.size(), 2);
}

// No preferences object is given, and the module path never exists. The switch must still work and
// simply store nothing.
void TestAppShell::englishWithoutModuleKeepsWindowTexts() {
    TLanguageWatcher watcher;
    TLanguageSwitch language(nullptr, nullptr, FDir.filePath("missing.ENU"));
    language.SetLanguage(lEng);
    QCOMPARE(CurrentLang(), lEng);
    QVERIFY(!language.ModuleLoaded());
    QCOMPARE(MainText("Обмен"), QString::fromUtf8("Обмен"));
    // Texts the widgets take from the text table still follow.
    QCoreApplication::processEvents();
    // Exactly one LanguageChange per switch, although no translator could be loaded. Widgets still
    // hear of the switch so their Dict texts can follow.
    QCOMPARE(watcher.Changes, 1);
    language.SetLanguage(lRus);
    QCoreApplication::processEvents();
    QCOMPARE(watcher.Changes, 2);
}

// Two sizes: the diagram's design size and a much larger one, to show that the wires scale with
// the view.
void TestAppShell::schemaWiresAtTwoSizes_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("design size") << QSize(640, 380);
    QTest::newRow("large") << QSize(1500, 900);
}

// The middle of every wire carries the wire's colour, wherever the scaled wire lies.
void TestAppShell::schemaWiresAtTwoSizes() {
    QFETCH(QSize, size);
    const QImage image = RenderSchema(size);
    // Setting TARVEL_SCHEMA_PNG saves each render as "<value>-<width>.png" for a look by eye, for
    // example "/tmp/s-640.png" and "/tmp/s-1500.png". The checks do not depend on it.
    if (qEnvironmentVariableIsSet("TARVEL_SCHEMA_PNG"))
        image.save(
            QStringLiteral("%1-%2.png").arg(qEnvironmentVariable("TARVEL_SCHEMA_PNG")).arg(size.width()));
    // The same transform the view uses to place the diagram. With it, the test finds each wire's
    // pixels without hard-coding them.
    const QTransform t = SchemaTransform(size);
    // The corner must be white, not the magenta fill, so the view paints its whole area.
    QCOMPARE(image.pixel(1, 1), qRgb(255, 255, 255));
    QCOMPARE(SchemaWires().size(), 10);
    for (const TSchemaWireInfo& wire : SchemaWires()) {
        // The midpoint of each wire's first segment, mapped into pixels and truncated to whole
        // coordinates.
        const QPointF middle = t.map((wire.Path[0] + wire.Path[1]) / 2);
        const QPoint at(int(middle.x()), int(middle.y()));
        QVERIFY2(image.rect().contains(at), qPrintable(wire.Label));
        QCOMPARE(QColor(image.pixel(at)), wire.Colour);
        // The wire is cased in black, so that a white wire shows on the white page.
        int darkest = 255;
        // Scans upward from the midpoint across the scaled casing distance plus one pixel. At a
        // scale of 2, for example, that covers pixels 1 to 13 above. Something darker than grey
        // 100 must lie there.
        for (int dy = 1; dy <= int(6 * t.m11()) + 1; ++dy)
            darkest = std::min(darkest, qGray(image.pixel(at.x(), at.y() - dy)));
        QVERIFY2(darkest < 100, qPrintable(wire.Label));
    }
}

void TestAppShell::schemaKeepsItsProportions() {
    const QSizeF diagram = SchemaDiagramSize();
    // The design size, a wide size and a tall one, so that each direction in turn has space left
    // over.
    for (const QSize size : {QSize(640, 380), QSize(2000, 400), QSize(400, 2000)}) {
        const QTransform t = SchemaTransform(size);
        // Equal scale on both axes, so the diagram is never stretched out of shape.
        QCOMPARE(t.m11(), t.m22());
        const QRectF placed = t.mapRect(QRectF(QPointF(0, 0), diagram));
        // The whole placed diagram must fit inside the widget, whichever side limits it.
        QVERIFY(QRectF(QPointF(0, 0), QSizeF(size)).contains(placed));
        // Centred in the free direction.
        QVERIFY(qAbs(placed.center().x() - size.width() / 2.0) < 1);
        QVERIFY(qAbs(placed.center().y() - size.height() / 2.0) < 1);
    }
    // Labels are the Russian names of the wires.
    QStringList labels;
    for (const TSchemaWireInfo& wire : SchemaWires())
        labels << wire.Label;
    // The labels are joined with '|', so each part may be found in any label. The dash in "0–5 В"
    // is an en dash and must match exactly.
    for (const char* part : {"0–5 В", "0–10 В", "0–24 В", "Холла", "масса", "Зеленый", "Красный"})
        QVERIFY2(labels.join('|').contains(QString::fromUtf8(part)), part);
}

// Object names of the window's commands; each one must have a drawn icon.
void TestAppShell::commandIconsAreDrawn() {
    const QStringList names{"mnuWriteSettings",
                            "mnuReadSettings",
                            "acSaveConfig",
                            "acOpenConfiguration",
                            "mnuNewTable",
                            "mnuCopyConfToTable",
                            "mnuInterpol",
                            "mnuMoveToConf",
                            "acSaveStatFile",
                            "acOpenStatFile",
                            "acPlay",
                            "acStop",
                            "acPause",
                            "acXSlow",
                            "acXQuick",
                            "acXVeryQuick",
                            "acPrtScr",
                            "acGetErrorCodes",
                            "acClearError",
                            "acUndo",
                            "acRedo"};
    QSet<QRgb> firstPixels;
    for (const QString& name : names) {
        const QIcon icon = CommandIcon(name);
        QVERIFY2(!icon.isNull(), qPrintable(name));
        // Converting to ARGB32 gives a real alpha channel, so transparent pixels read as alpha 0.
        QImage image = icon.pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32);
        int painted = 0;
        // Counts pixels more than half opaque. More than 40 of the 576 in a 24×24 image are
        // required, so a blank or near-empty icon fails.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                painted += qAlpha(image.pixel(x, y)) > 128;
        QVERIFY2(painted > 40, qPrintable(name));
    }
    // A name with no drawing gives a null icon rather than a placeholder.
    QVERIFY(CommandIcon("acNothing").isNull());
    // A theme name the desktop lacks falls back to the drawing.
    QVERIFY(!ActionIcon("no-such-icon-in-any-theme", "undo").pixmap(16, 16).isNull());
    // With neither a theme name nor a drawing name, there is nothing to show, so the icon is null.
    QVERIFY(ActionIcon({}, {}).isNull());
    QVERIFY(!AppIcon().pixmap(48, 48).isNull());
}

void TestAppShell::windowHostsSchemaLastWithoutBars() {
    TMainWindowOptions options;
    options.PortScope = TPortScope::SimulatorsOnly;
    options.PreferencesFile = FDir.filePath("window.ini");
    TfmMain window(options);
    QTabWidget* pages = window.Pages();
    // The schema page must be the last tab, whatever number of pages comes before it.
    const int last = pages->count() - 1;
    QCOMPARE(pages->widget(last), static_cast<QWidget*>(window.SchemaPage()));
    QCOMPARE(pages->tabText(last), QString::fromUtf8("Схема"));
    QCOMPARE(window.SchemaPage()->objectName(), QString("tsSchema"));
    window.resize(1000, 700);
    window.show();
    pages->setCurrentWidget(window.SchemaPage());
    // Lets the page switch take effect, with layout and bar visibility, before sizes are read.
    QCoreApplication::processEvents();
    // The strip keeps its fixed height, and the view gets most of the 700-pixel window.
    QCOMPARE(window.SchemaPage()->Strip()->height(), TSchemaPage::kStripHeight);
    QVERIFY(window.SchemaPage()->View()->height() > 300);
    QVERIFY(window.menuBar()->isVisible());
    // Only the window's own toolbars are checked. On the schema page every one of them is hidden
    // except BarMngBar2.
    for (QToolBar* bar : window.findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        QCOMPARE(bar->isVisible(), bar->objectName() == "BarMngBar2");
    // Back on the settings page its bar comes back.
    pages->setCurrentIndex(0);
    QVERIFY(window.SettingsBar()->isVisible());
    // The bar commands carry their icons; the language menu is in the menu bar.
    QVERIFY(!window.findChild<QAction*>("mnuWriteSettings")->icon().isNull());
    QVERIFY(window.menuBar()->findChild<QMenu*>("mnuLanguage") != nullptr);
    window.close();
}

void TestAppShell::windowTextsFollowTheLanguage() {
    TMainWindowOptions options;
    options.PortScope = TPortScope::SimulatorsOnly;
    options.PreferencesFile = FDir.filePath("texts.ini");
    // No stored language, so the window starts with its built-in Russian texts.
    QFile::remove(options.PreferencesFile);
    TfmMain window(options);
    window.show();
    QCoreApplication::processEvents();
    auto action = [&](const char* AName) { return window.findChild<QAction*>(AName)->text(); };
    QTabWidget* pages = window.Pages();
    QCOMPARE(pages->tabText(0), QString::fromUtf8("Установки"));
    QVERIFY(window.windowTitle().startsWith(QString::fromUtf8("Настройка Tarvel")));

    // The module arrives: every window text turns English at once.
    QTranslator module;
    QVERIFY(module.load(TARVEL_TEST_LANGUAGE_MODULE));
    QVERIFY(QCoreApplication::installTranslator(&module));
    QCoreApplication::processEvents();
    QCOMPARE(pages->tabText(0), QString("Settings"));
    QCOMPARE(pages->tabText(pages->indexOf(window.SchemaPage())), QString("Diagram"));
    QCOMPARE(action("mnuWriteSettings"), QString("Write to device"));
    QCOMPARE(action("acSaveConfig"), QString("Save project"));
    QCOMPARE(window.findChild<QMenu*>("mnuEdit")->title(), QString("Exchange"));
    QCOMPARE(window.findChild<QDockWidget*>()->windowTitle(), QString("Current parameters"));
    QCOMPARE(window.SettingsBar()->windowTitle(), QString("Settings"));
    QCOMPARE(window.findChild<QLabel*>("edInLabel")->text(), QString("Input, V:"));

    // The text table follows the switch: the title is made again.
    window.LanguageSwitch()->SetLanguage(lEng, false);
    QVERIFY2(window.windowTitle().startsWith("Tarvel setup " + window.Version()),
             qPrintable(window.windowTitle()));

    // Removing the translator and switching back must restore every Russian text, including the
    // title.
    QCoreApplication::removeTranslator(&module);
    window.LanguageSwitch()->SetLanguage(lRus, false);
    QCoreApplication::processEvents();
    QCOMPARE(pages->tabText(0), QString::fromUtf8("Установки"));
    QCOMPARE(action("mnuWriteSettings"), QString::fromUtf8("Записать в устройство"));
    QVERIFY(window.windowTitle().startsWith(QString::fromUtf8("Настройка Tarvel")));
    window.close();
}

// QTEST_MAIN creates a full application object, which these tests need because they build widgets.
QTEST_MAIN(TestAppShell)
#include "test_app_shell.moc"
