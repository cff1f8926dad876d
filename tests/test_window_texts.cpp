// Every text the whole window shows follows the language menu: after "English" no caption,
// hint, title, tab, label, button or column header is left in Russian, and "Русский" brings
// each of them back exactly as it was.
#include "AppPaths.h"
#include "Dictionary.h"
#include "FrameStat.h"
#include "JournalFrame.h"
#include "LanguageSwitch.h"
#include "LimitChart.h"
#include "MainWindow.h"
#include "Oscillograf.h"
#include "Preferences.h"
#include "QcpInclude.h"
#include "SchemaPage.h"
#include "StatRecording.h"
#include "SurfacePlot.h"
#include "Trans.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

namespace {
using TTexts = QMap<QString, QString>; // where -> text

// True as soon as one UTF-16 unit lies in the Unicode Cyrillic block U+0400 to U+04FF. A single
// Russian letter inside otherwise English text, as in "5мС", is enough to flag it.
bool HasCyrillic(const QString& AText) {
    return std::any_of(AText.begin(), AText.end(),
                       [](QChar c) { return c.unicode() >= 0x0400 && c.unicode() <= 0x04FF; });
}

// Builds a slash-separated path from the top-level object down to AObject, using each object's
// name or, if it has none, its class name. For example, an unnamed QLabel inside a widget named
// frmTrans ends in "frmTrans/QLabel". Unnamed siblings of one class share a path, which is why Add
// numbers repeats.
QString Where(const QObject* AObject) {
    QStringList names;
    for (const QObject* o = AObject; o; o = o->parent())
        names.prepend(o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className())
                                                : o->objectName());
    return names.join('/');
}

// Records AText under AWhere. The first repeat of a key becomes "key#2", the next "key#3", and so
// on. The numbering follows call order, so two collections line up only when both walk the same
// objects in the same order.
void Add(TTexts& ATexts, const QString& AWhere, const QString& AText) {
    // Empty texts are skipped. A text that turns empty after a switch therefore appears as a
    // missing key rather than as an empty value.
    if (AText.isEmpty())
        return;
    QString key = AWhere;
    for (int n = 2; ATexts.contains(key); ++n)
        key = AWhere + QStringLiteral("#%1").arg(n);
    ATexts.insert(key, AText);
}

// The display texts of a model: headers both ways and every cell, children included.
void AddModel(TTexts& ATexts, const QString& AWhere, const QAbstractItemModel* AModel,
              const QModelIndex& AParent = {}) {
    // Horizontal headers are read once, at the top level; nested calls pass a valid parent and
    // skip them.
    if (!AParent.isValid()) {
        for (int c = 0; c < AModel->columnCount(); ++c)
            Add(ATexts, AWhere + QStringLiteral(":header%1").arg(c),
                AModel->headerData(c, Qt::Horizontal).toString());
    }
    for (int r = 0; r < AModel->rowCount(AParent); ++r)
        for (int c = 0; c < AModel->columnCount(AParent); ++c) {
            const QModelIndex index = AModel->index(r, c, AParent);
            Add(ATexts, AWhere + QStringLiteral(":%1,%2").arg(r).arg(c), index.data().toString());
            Add(ATexts, AWhere + QStringLiteral(":%1,%2:tip").arg(r).arg(c),
                index.data(Qt::ToolTipRole).toString());
            // Only column 0 is asked for children, and their keys gain the parent's row. For
            // example, cell (0,1) under row 3 is stored as "where:3:0,1".
            if (c == 0 && AModel->hasChildren(index))
                AddModel(ATexts, AWhere + QStringLiteral(":%1").arg(r), AModel, index);
        }
}

// Every text the installer can see on AWindow and the windows it owns, shown or not.
TTexts CollectTexts(QWidget* AWindow) {
    TTexts texts;
    // The main window's title gets its own key. Windows it owns get a ":title" key in the widget
    // loop, which skips AWindow so its title is not stored twice.
    Add(texts, QStringLiteral("title"), AWindow->windowTitle());
    // findChildren searches all descendants regardless of visibility, so actions of closed menus
    // and hidden pages are included.
    for (const QAction* action : AWindow->findChildren<QAction*>()) {
        // Separators have no text of their own.
        if (action->isSeparator())
            continue;
        Add(texts, Where(action), action->text());
        Add(texts, Where(action) + ":tip", action->toolTip());
        Add(texts, Where(action) + ":status", action->statusTip());
    }
    QList<QWidget*> widgets = AWindow->findChildren<QWidget*>();
    // A window is not its own child, so it is added here to record its own tooltip and status tip.
    widgets.prepend(AWindow);
    for (QWidget* widget : widgets) {
        const QString where = Where(widget);
        Add(texts, where + ":tip", widget->toolTip());
        Add(texts, where + ":status", widget->statusTip());
        if (widget->isWindow() && widget != AWindow)
            Add(texts, where + ":title", widget->windowTitle());
        // Only the first matching kind below is read for a widget. A line edit contributes only
        // its placeholder, not its typed text. A combo box and a tab widget contribute one key per
        // item or tab.
        if (auto* menu = qobject_cast<QMenu*>(widget))
            Add(texts, where, menu->title());
        else if (auto* bar = qobject_cast<QToolBar*>(widget))
            Add(texts, where, bar->windowTitle());
        else if (auto* dock = qobject_cast<QDockWidget*>(widget))
            Add(texts, where, dock->windowTitle());
        else if (auto* label = qobject_cast<QLabel*>(widget))
            Add(texts, where, label->text());
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            Add(texts, where, button->text());
        else if (auto* group = qobject_cast<QGroupBox*>(widget))
            Add(texts, where, group->title());
        else if (auto* edit = qobject_cast<QLineEdit*>(widget))
            Add(texts, where + ":placeholder", edit->placeholderText());
        else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            for (int i = 0; i < combo->count(); ++i)
                Add(texts, where + QStringLiteral(":item%1").arg(i), combo->itemText(i));
        } else if (auto* pages = qobject_cast<QTabWidget*>(widget)) {
            for (int i = 0; i < pages->count(); ++i) {
                Add(texts, where + QStringLiteral(":tab%1").arg(i), pages->tabText(i));
                Add(texts, where + QStringLiteral(":tab%1:tip").arg(i), pages->tabToolTip(i));
            }
        } else if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
            // A view without a model has nothing to read.
            if (view->model())
                AddModel(texts, where, view->model());
        }
    }
    return texts;
}

// Texts meant to stay Russian in English.
bool RussianByDesign(const QString& AWhere, const QString& AText) {
    // The language menu names each language in itself, so that it is found whatever is shown.
    if (AWhere.endsWith(QLatin1String("mnuLangRus")) || AWhere.endsWith(QLatin1String("mnuLangRus:tip")))
        return AText == QString::fromUtf8("Русский");
    // Any other Cyrillic text in the English window counts as left over.
    return false;
}

// Returns null when the language menu or the entry is missing; the test checks this before
// triggering either.
QAction* LanguageItem(TfmMain& AWindow, const char* AName) {
    auto* menu = AWindow.menuBar()->findChild<QMenu*>(QStringLiteral("mnuLanguage"));
    return menu ? menu->findChild<QAction*>(QString::fromLatin1(AName)) : nullptr;
}
// Entries that copy a page's text follow once every widget has had the switch.
void SettleLanguage() {
    // Each pass delivers the events posted so far, including those posted while earlier ones were
    // handled. Widgets that react to the switch in a second or third round are therefore done
    // before texts are collected.
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents();
}

} // namespace

class TestWindowTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void everyTextFollowsTheLanguage();

private:
    // Holds the runtime, data and share folders and the preferences file; all of it is removed
    // when the test object is destroyed.
    QTemporaryDir FDir;
};

void TestWindowTexts::initTestCase() {
    QVERIFY(FDir.isValid());
    // Points the runtime folder into FDir; the folder itself is created on the next line.
    qputenv("XDG_RUNTIME_DIR", FDir.filePath("runtime").toLocal8Bit());
    QDir().mkpath(FDir.filePath("runtime"));
    SetDataDirOverride(FDir.filePath("data"));
    // The module is found the way an installed program finds it: in the data folder, named
    // after the program.
    const QString modules = FDir.filePath("share/tarvel");
    QVERIFY(QDir().mkpath(modules));
    // The module's name is the executable's file name plus ".ENU", e.g. "test_window_texts.ENU"
    // for an executable of that name.
    const QString module =
        QDir(modules).filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName() + ".ENU");
    // QFile::copy does not overwrite an existing file, which does not matter here because FDir is
    // new on each run.
    QVERIFY(QFile::copy(TARVEL_TEST_LANGUAGE_MODULE, module));
    // Set after the copy and before DefaultModulePath, so the lookup searches FDir/share and finds
    // the folder made above.
    qputenv("XDG_DATA_DIRS", FDir.filePath("share").toLocal8Bit());
    QCOMPARE(TLanguageSwitch::DefaultModulePath(), module);
}

void TestWindowTexts::everyTextFollowsTheLanguage() {
    TMainWindowOptions options;
    options.PortScope = TPortScope::SimulatorsOnly;
    options.PreferencesFile = FDir.filePath("texts.ini");
    {
        // The stored choice wins over the module.
        TPreferences preferences(options.PreferencesFile);
        // The inner block ends the TPreferences object before the window opens the same file. The
        // stored "ru" must then win over the English module that is present.
        preferences.Write(TLanguageSwitch::kPreferenceKey, "ru");
    }
    TfmMain window(options);
    // The transfer window is made only for a transfer; one made before a switch follows it too.
    auto* transfer = new TfrmTrans(QByteArray(10, 'p'), TTransferOptions{}, {}, &window);
    transfer->setObjectName("frmTrans");
    window.resize(1000, 700);
    // The window is shown and given one event round so it is laid out before the first collection.
    window.show();
    QCoreApplication::processEvents();
    QCOMPARE(CurrentLang(), lRus);
    QVERIFY(window.LanguageSwitch()->ModuleAvailable());
    const TTexts russian = CollectTexts(&window);
    // Guards against a collector that finds almost nothing, which would make both later
    // comparisons pass trivially.
    QVERIFY(russian.size() > 150);
    // The oscilloscope's names are drawn into its picture, with the last capture.
    TfrOscillograf* scope = window.Oscillograf();
    // The capture is made of identical bytes, so the picture depends only on the language. It is
    // kept for comparison after both switches.
    scope->DrawDiagramValues(QByteArray(kScopeCaptureBytes, '\x5A'), aXReadQuick, TScopeCaptions{});
    const QImage scopeRussian = scope->Picture();

    QAction* english = LanguageItem(window, "mnuLangEng");
    QAction* russianItem = LanguageItem(window, "mnuLangRus");
    QVERIFY(english && russianItem);
    english->trigger();
    SettleLanguage();
    QCOMPARE(CurrentLang(), lEng);
    // The English texts come from the module, so it must be loaded now.
    QVERIFY(window.LanguageSwitch()->ModuleLoaded());
    const TTexts shown = CollectTexts(&window);
    QStringList left;
    // Every text still holding Cyrillic is listed with its key, unless RussianByDesign allows it,
    // so one failure message names all leftovers.
    for (auto it = shown.cbegin(); it != shown.cend(); ++it)
        if (HasCyrillic(it.value()) && !RussianByDesign(it.key(), it.value()))
            left << it.key() + " = " + it.value();
    QVERIFY2(left.isEmpty(), qPrintable("Russian in English:\n" + left.join('\n')));
    // A handful literally.
    QTabWidget* pages = window.Pages();
    // The statistics tab is found through the page holding the stat frame, not by position.
    QCOMPARE(pages->tabText(pages->indexOf(window.StatFrame()->parentWidget())), QString("Statistics"));
    QCOMPARE(window.findChild<QMenu*>("mnuEditCommands")->title(), QString("&Edit"));
    QCOMPARE(window.findChild<QAction*>("acGetErrorCodes")->text(), QString("Read error codes"));
    QCOMPARE(window.findChild<QAction*>("acXSlow")->toolTip(), QString("0.25ms"));
    QCOMPARE(window.JournalFrame()->Table()->headerData(3, Qt::Horizontal).toString(),
             QString("Description"));
    QCOMPARE(transfer->StopButton()->text(), QString("Stop"));
    // Axis titles are drawn, not walked.
    auto* chart = qobject_cast<QCustomPlot*>(window.LimitChart(ck2DYelow)->Chart());
    // Axis titles are painted on the chart rather than held by widgets, so they are read from the
    // chart itself.
    QVERIFY(chart);
    QCOMPARE(chart->xAxis->label(), QString("Yellow, %"));
    QCOMPARE(chart->yAxis->label(), QString("Output, % of input"));
    QCOMPARE(RightAxisLabel(0), QString("0, V"));
    // The surface's axes and the wiring diagram are drawn too.
    QCOMPARE(TSurfacePlot::YellowAxisTitle(), QString("Yellow"));
    // Wire labels are not widgets either; each one must be free of Cyrillic.
    for (const TSchemaWireInfo& wire : SchemaWires())
        QVERIFY2(!HasCyrillic(wire.Label), qPrintable(wire.Label));
    QCOMPARE(SchemaWires()[1].Label, QString("Yellow, 0–10 V"));
    // After the switch, the picture must differ from the Russian one and equal a fresh English
    // drawing of the same bytes. So the switch redraws the last capture with English names.
    QVERIFY(scope->Picture() != scopeRussian);
    QImage scopeEnglish = ScopeBackground();
    DrawScopeValues(scopeEnglish, QByteArray(kScopeCaptureBytes, '\x5A'), aXReadQuick, TScopeCaptions{});
    QCOMPARE(scope->Picture(), scopeEnglish);
    QVERIFY(window.windowTitle().startsWith("Tarvel setup "));

    russianItem->trigger();
    SettleLanguage();
    QCOMPARE(CurrentLang(), lRus);
    // Going back to Russian unloads the module.
    QVERIFY(!window.LanguageSwitch()->ModuleLoaded());
    const TTexts back = CollectTexts(&window);
    QStringList changed;
    // A key missing from back reads as an empty string and is listed as changed. Keys present only
    // in back are caught by the size check.
    for (auto it = russian.cbegin(); it != russian.cend(); ++it)
        if (back.value(it.key()) != it.value())
            changed << it.key() + ": " + it.value() + " -> " + back.value(it.key());
    QVERIFY2(changed.isEmpty() && back.size() == russian.size(),
             qPrintable("Not back as it was:\n" + changed.join('\n')));
    // A few restored texts are also checked literally, including the spaces padding the "5мС"
    // entry.
    QCOMPARE(pages->tabText(0), QString::fromUtf8("Установки"));
    QCOMPARE(window.findChild<QMenu*>("mnuEditCommands")->title(), QString::fromUtf8("&Правка"));
    QCOMPARE(window.findChild<QAction*>("acXVeryQuick")->text(), QString::fromUtf8("    5мС    "));
    QCOMPARE(window.findChild<QAction*>("acPlay")->text(), QString::fromUtf8("Запустить статистику"));
    QCOMPARE(transfer->windowTitle(), QString::fromUtf8("Обмен"));
    QCOMPARE(chart->xAxis->label(), QString::fromUtf8("Желтый, %"));
    QCOMPARE(SchemaWires()[1].Label, QString::fromUtf8("Желтый, 0–10 В"));
    // The Russian picture must come back pixel for pixel as it was first drawn.
    QCOMPARE(scope->Picture(), scopeRussian);
    QVERIFY(window.windowTitle().startsWith(QString::fromUtf8("Настройка Tarvel")));
    window.close();
}

// QTEST_MAIN creates the application the widgets need and runs initTestCase before the test slot.
QTEST_MAIN(TestWindowTexts)
#include "test_window_texts.moc"
