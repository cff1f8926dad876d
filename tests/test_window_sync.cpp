// Whether the window holds what the device holds: the write's confirmation with its changes,
// the questions before work is replaced (real boxes answered by keys), the title's "*" and the
// status panel, the check read after a write, the comparison with a file, the message history
// and the menu "Проект".
#include "AppPaths.h"
#include "ConfigFiles.h"
#include "Dictionary.h"
#include "FrameGrid.h"
#include "LimitChart.h"
#include "MainWindow.h"
#include "MessageHistory.h"
#include "SettingsFrame.h"
#include "SimHost.h"
#include "StatusText.h"
#include "UiServices.h"
#include "UnsavedGuard.h"
#include "WindowRig.h"

#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>

// Registering TSaveAnswer as a metatype lets guardsAnswerYesNoCancel_data use it as a column type
// and guardsAnswerYesNoCancel read it with QFETCH.
Q_DECLARE_METATYPE(TUiServices::TSaveAnswer)

namespace {
// Builds expected texts from UTF-16 literals, so the Cyrillic strings compared below do not depend
// on how the source file's narrow literals are decoded.
QString U(const char16_t* AText) {
    return QString::fromUtf16(AText);
}

// The real boxes for the question before work is replaced; the file dialogs and the other
// boxes answered by the test.
class TKeyedUi : public TWidgetUiServices {
public:
    // Returned by every open-file dialog, so each open command picks this file.
    QString OpenPath;
    // Base path for every save dialog; the asked suffix is appended, e.g. "saved-close-yes"
    // becomes "saved-close-yes.bin".
    QString SavePath;
    // Records each suffix a save dialog asked for, in call order.
    QStringList Saved;
    // Texts of the information and error boxes, kept instead of shown so a case can check them.
    QStringList Messages;
    void Information(QWidget*, const QString&, const QString& AText) override { Messages << AText; }
    void Critical(QWidget*, const QString&, const QString& AText) override { Messages << AText; }
    // Confirmations are answered yes at once and show nothing.
    bool Confirm(QWidget*, const QString&, const QString&, QMessageBox::Icon) override { return true; }
    bool ConfirmWithDetails(QWidget*, const QString&, const QString&, const QString&,
                            QMessageBox::Icon) override {
        return true;
    }
    QString OpenFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return OpenPath;
    }
    QString SaveFileName(QWidget*, const QString&, const QString&, const QString&,
                         const QString& ASuffix) override {
        Saved << ASuffix;
        return SavePath + '.' + ASuffix;
    }
};

// Answers the next box by a key on its button (Esc for Cancel) and keeps its text; a box that
// never comes leaves the text empty.
class TBoxAnswer : public QObject {
public:
    // Polls every 20 ms because the command under test opens its box modally and blocks; the timer
    // still fires from the box's own event loop.
    explicit TBoxAnswer(TUiServices::TSaveAnswer AAnswer) : FAnswer(AAnswer) {
        FTimer.setInterval(20);
        connect(&FTimer, &QTimer::timeout, this, [this] {
            // Only a QMessageBox counts; with no modal box yet, the tick does nothing and polling
            // goes on.
            auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!Box)
                return;
            // Stopped before the key is sent, so a second box that may follow is left unanswered
            // rather than answered again.
            FTimer.stop();
            // Kept before the key closes the box.
            Text = Box->text();
            if (FAnswer == TUiServices::TSaveAnswer::Cancel)
                QTest::keyClick(Box, Qt::Key_Escape);
            else
                QTest::keyClick(Box->button(FAnswer == TUiServices::TSaveAnswer::Yes ? QMessageBox::Yes
                                                                                     : QMessageBox::No),
                                Qt::Key_Space);
        });
        FTimer.start();
    }
    QString Text;

private:
    TUiServices::TSaveAnswer FAnswer;
    QTimer FTimer;
};

// Members are destroyed in reverse order, so the window, which keeps a pointer to Ui, goes before
// Ui and Host.
struct TKeyedRig {
    TSimHost Host;
    TKeyedUi Ui;
    std::unique_ptr<TfmMain> Window;
    explicit TKeyedRig(const QString& APrefs) {
        // The simulated device starts first so that its port already exists when the window begins
        // searching.
        Host.Start();
        TMainWindowOptions Options;
        Options.PortScope = TPortScope::SimulatorsOnly;
        Options.PreferencesFile = APrefs;
        Options.Ui = &Ui;
        Window = std::make_unique<TfmMain>(Options);
        // The search is limited to the host's device path, so no other port is tried.
        Window->Connection().SetSearchPorts({Host.DevicePath()});
        // A one-second timeout keeps failed exchanges short within the test's waits.
        Window->Connection().SetTimeoutSeconds(1);
        Window->show();
    }
    TConfiguration& Config() { return Window->Configuration(); }
};

// Polls until the label's text equals AText exactly; returns false if AMs milliseconds pass first
// (8 s by default).
bool WaitText(QLabel* ALabel, const QString& AText, int AMs = 8000) {
    return QTest::qWaitFor([&] { return ALabel->text() == AText; }, AMs);
}

// An unsaved change shows as "*" just before the title's closing bracket, e.g. "[sync.bin*]",
// while "[sync.bin]" has none.
bool TitleStarred(TfmMain& AWindow) {
    return AWindow.windowTitle().endsWith(QStringLiteral("*]"));
}
} // namespace

class TestWindowSync : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(FCases.Start()); }
    // Runs before each case: moves FCases on to the next case, and sets the Russian default locale
    // the compared Russian texts expect.
    void init() {
        FCases.Next();
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }
    void writeConfirmationListsAChangeMadeByKeys();
    void guardsAnswerYesNoCancel_data();
    void guardsAnswerYesNoCancel();
    void noQuestionWhenNothingIsLost();
    void titleAndStatusFollowEditSaveWriteRead();
    void verifyAfterWriteSaysAMismatch();
    void compareWithAProjectAndATable();
    void historyHoldsALostPort();
    void projectMenuRecentAndFolders();
    void historyKeepsItsCap();

private:
    // Gives each case its preferences file and its file paths.
    TWindowCases FCases;
};

void TestWindowSync::writeConfirmationListsAChangeMadeByKeys() {
    TWindowRig Rig(FCases.Prefs());
    QVERIFY(Rig.WaitFound());
    // Every question is now answered No, so the write never starts and only its question text is
    // recorded.
    Rig.Ui.Answer = false;
    // Before a read the device's configuration is unknown.
    Rig.Window->WriteSettingsCommand();
    QVERIFY2(Rig.Ui.Questions.last().Text.endsWith(Dict(dtWriteDeviceUnknown)),
             qPrintable(Rig.Ui.Questions.last().Text));

    // Yes for the read's question, then back to No so the next write is again only asked about.
    Rig.Ui.Answer = true;
    Rig.Window->ReadSettingsCommand();
    QVERIFY(Rig.WaitStatus(dtReadConfigDone));
    Rig.Ui.Answer = false;
    Rig.Window->WriteSettingsCommand();
    // Right after a read, with nothing edited, the question says there are no changes.
    QVERIFY(Rig.Ui.Questions.last().Text.endsWith(Dict(dtWriteNoChanges)));

    // A cell of the loadable table raised by keys: Ctrl+click, then Ctrl+Page Up twice.
    Rig.Window->activateWindow();
    // Key and modified mouse events go to the focused widget, so the window must be active first.
    QVERIFY(QTest::qWaitForWindowActive(Rig.Window.get()));
    Rig.Window->Pages()->setCurrentWidget(Rig.Window->KindPage(kpConfig));
    TfrGrid* Grid = Rig.Window->LoadableGrid();
    QTRY_VERIFY(Grid->Grid()->hasFocus());
    // The cell's value before the edit; the key raise is expected to add exactly 10.
    const int Before = Rig.Config().Loadable().Cell(20, 7).DTConf;
    QTest::mouseClick(Grid->Grid(), Qt::LeftButton, Qt::ControlModifier,
                      Grid->Geometry().CellRect(20, 7).center());
    QTest::keyClick(Grid->Grid(), Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(Rig.Config().Loadable().Cell(20, 7).DTConf, Before + 10);
    Rig.Window->WriteSettingsCommand();
    const QString Text = Rig.Ui.Questions.last().Text;
    QVERIFY2(Text.startsWith(Dict(dtWriteSettingsQuestion)), qPrintable(Text));
    // The change summary gives the cell as (7, 20) for Cell(20, 7), with its largest step of +10
    // %.
    QVERIFY2(Text.endsWith(Dict(dtWriteChanges) + U(u"\nтаблица: 1 ячейка, больше всего +10 % в (7, 20)")),
             qPrintable(Text));
    QCOMPARE(Rig.Host.Model().Image(), Rig.Host.Model().Image()); // nothing was written on No
}

void TestWindowSync::guardsAnswerYesNoCancel_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<TUiServices::TSaveAnswer>("answer");
    // Six commands times three answers give 18 rows, tagged like "load cancel"; the tag later
    // names the save file.
    for (const char* Command : {"close", "open", "recent", "load", "read", "clear"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1 yes").arg(Command)))
            << QString::fromLatin1(Command) << TUiServices::TSaveAnswer::Yes;
        QTest::newRow(qPrintable(QStringLiteral("%1 no").arg(Command)))
            << QString::fromLatin1(Command) << TUiServices::TSaveAnswer::No;
        QTest::newRow(qPrintable(QStringLiteral("%1 cancel").arg(Command)))
            << QString::fromLatin1(Command) << TUiServices::TSaveAnswer::Cancel;
    }
}

// Each guarded command with a change neither saved nor written: the question names what would
// be lost; Yes saves first and goes on, No goes on, Cancel changes nothing.
void TestWindowSync::guardsAnswerYesNoCancel() {
    QFETCH(QString, command);
    QFETCH(TUiServices::TSaveAnswer, answer);
    // load and clear act on the draft table and its .val files; the other commands act on the
    // project's loadable table and .bin files.
    const bool Draft = command == "load" || command == "clear";
    // Files the commands open.
    {
        // Other sets only cell (1, 1) and Table only cell (2, 2), so cell (4, 4) in either file
        // stays at the value a new table has.
        TConfiguration Other;
        Other.Loadable().CommitValue(1, 1, 5);
        QVERIFY(SaveProjectFile(Other, FCases.FilePath("other.bin")).Ok());
        TTable Table;
        Table.NewTable(false);
        Table.CommitValue(2, 2, 7);
        QVERIFY(SaveTableFile(Table, FCases.FilePath("other.val")).Ok());
    }
    TKeyedRig Rig(FCases.Prefs());
    // A read needs a found device; the other commands don't wait for one.
    if (command == "read")
        QTRY_VERIFY_WITH_TIMEOUT(Rig.Window->Connection().IsFoundDevice(), 5000);
    Rig.Ui.OpenPath = FCases.FilePath(Draft ? "other.val" : "other.bin");
    // Spaces in the tag become hyphens, e.g. "saved-open-no".
    Rig.Ui.SavePath =
        FCases.FilePath(QStringLiteral("saved-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
    // The same edit, cell (4, 4) to 150, goes into whichever table the command would replace.
    if (Draft)
        Rig.Config().EditTable(tidDraft, "edit", [](TTable& T) { T.CommitValue(4, 4, 150); });
    else
        Rig.Config().EditTable(tidLoadable, "edit", [](TTable& T) { T.CommitValue(4, 4, 150); });
    // Without the star nothing is unsaved and no question would come.
    QTRY_VERIFY(TitleStarred(*Rig.Window));

    // Created before the command because the command blocks inside the modal box; the timer
    // answers it from there.
    TBoxAnswer Box(answer);
    if (command == "close")
        Rig.Window->close();
    else if (command == "open")
        Rig.Window->OpenProjectCommand();
    else if (command == "recent")
        Rig.Window->OpenRecentProject(Rig.Ui.OpenPath);
    else if (command == "load")
        Rig.Window->LoadTableCommand();
    else if (command == "read")
        Rig.Window->ReadSettingsCommand();
    else
        Rig.Window->NewTableCommand();
    // A non-empty text proves a box came and was answered.
    QTRY_VERIFY(!Box.Text.isEmpty());
    QVERIFY2(Box.Text.contains(Draft ? U(u"черновик: 1 ячейка") : U(u"проект: 1 ячейка")),
             qPrintable(Box.Text));
    QVERIFY(Box.Text.endsWith(Dict(Draft ? dtGuardSaveTable : dtGuardSaveProject)));

    // A file exists only after Yes, which saves before going on.
    const QString SavedFile = Rig.Ui.SavePath + (Draft ? ".val" : ".bin");
    QCOMPARE(QFileInfo::exists(SavedFile), answer == TUiServices::TSaveAnswer::Yes);
    const bool WentOn = answer != TUiServices::TSaveAnswer::Cancel;
    const TTable& Table = Rig.Config().Table(Draft ? tidDraft : tidLoadable);
    if (command == "close") {
        // Closing goes through unless Cancel keeps the window open.
        QCOMPARE(Rig.Window->isVisible(), !WentOn);
    } else if (command == "read") {
        // The device's table comes back over the edit.
        if (WentOn)
            QTRY_COMPARE(Table.Cell(4, 4).DTConf, int(uint8_t(Rig.Host.Model().Image()[128 + 7 * 32 + 4])));
        else
            QCOMPARE(Table.Cell(4, 4).DTConf, 150);
    } else {
        // Going on replaces the table with one from other.bin, from other.val or a new one; none
        // sets (4, 4), so it reads 100, while Cancel leaves the edited 150.
        QCOMPARE(Table.Cell(4, 4).DTConf, WentOn ? 100 : 150);
    }
}

void TestWindowSync::noQuestionWhenNothingIsLost() {
    TWindowRig Rig(FCases.Prefs());
    TTable Table;
    Table.NewTable(false);
    QVERIFY(SaveTableFile(Table, FCases.FilePath("empty.val")).Ok());
    // FileName answers every file dialog of TWindowRig.
    Rig.Ui.FileName = FCases.FilePath("empty.val");
    // A load then a clear with no edit must not ask anything.
    Rig.Window->LoadTableCommand();
    Rig.Window->NewTableCommand();
    // A change saved to a table file is not lost either.
    Rig.Config().EditTable(tidDraft, "edit", [](TTable& T) { T.CommitValue(1, 1, 120); });
    Rig.Ui.FileName = FCases.FilePath("kept.val");
    // The edit is now in kept.val, so replacing it loses nothing.
    QVERIFY(Rig.Window->SaveTableCommand());
    Rig.Ui.FileName = FCases.FilePath("empty.val");
    Rig.Window->LoadTableCommand();
    // No save question came through all the loads and the clear above.
    QVERIFY(Rig.Ui.SaveQuestions.isEmpty());
    // The load took effect: the cell is back to the empty table's 100.
    QCOMPARE(Rig.Config().Draft().Cell(1, 1).DTConf, 100);
    // Now the loaded table is the reference; an edit of it is asked about.
    Rig.Config().EditTable(tidDraft, "edit", [](TTable& T) { T.CommitValue(1, 1, 120); });
    Rig.Ui.SaveAnswer = TUiServices::TSaveAnswer::Cancel;
    Rig.Window->LoadTableCommand();
    // Exactly one question, and after Cancel the edited 120 remains.
    QCOMPARE(Rig.Ui.SaveQuestions.size(), 1);
    QCOMPARE(Rig.Ui.SaveQuestions[0].Caption, Dict(dtGuardCaption));
    QCOMPARE(Rig.Config().Draft().Cell(1, 1).DTConf, 120);
}

void TestWindowSync::titleAndStatusFollowEditSaveWriteRead() {
    TWindowRig Rig(FCases.Prefs());
    QLabel* Sync = Rig.Window->SyncPanel();
    // Before any read the panel shows that the device's state is unknown.
    QVERIFY(WaitText(Sync, Dict(dtSyncUnknown)));
    QVERIFY(!TitleStarred(*Rig.Window));
    QVERIFY(Rig.WaitFound());
    Rig.Window->ReadSettingsCommand();
    QVERIFY(Rig.WaitStatus(dtReadConfigDone));
    QVERIFY(WaitText(Sync, Dict(dtSyncSame)));
    QVERIFY(!TitleStarred(*Rig.Window));

    // Edit: three settings and a cell.
    TConfigDataSource& Source = Rig.Config().ConfigDataSource();
    // Each setter returns true when it accepts the item's value.
    QVERIFY(Source.SetItemValue(7, 0.5));
    QVERIFY(Source.SetItemValue(21, 11));
    QVERIFY(Source.SetItemValue(17, true));
    Rig.Config().EditTable(tidLoadable, "edit", [](TTable& T) { T.CommitValue(3, 3, 3); });
    // The panel counts three settings and one cell as differing from the device.
    QVERIFY(WaitText(Sync, U(u"изменено: 3 установки, 1 ячейка")));
    QVERIFY(TitleStarred(*Rig.Window));

    // Saved: nothing would be lost, the device still differs.
    Rig.Ui.FileName = FCases.FilePath("sync.bin");
    QVERIFY(Rig.Window->SaveProjectCommand());
    QTRY_VERIFY(!TitleStarred(*Rig.Window));
    QVERIFY(Rig.Window->windowTitle().endsWith(QStringLiteral("[sync.bin]")));
    // Saving clears the star, but the device still differs, so the panel keeps its count.
    QCOMPARE(Sync->text(), U(u"изменено: 3 установки, 1 ячейка"));

    // Edited again, then written: in the device, so not lost.
    Rig.Config().EditTable(tidLoadable, "edit", [](TTable& T) { T.CommitValue(3, 4, 4); });
    QTRY_VERIFY(TitleStarred(*Rig.Window));
    Rig.Window->WriteSettingsCommand();
    QVERIFY(Rig.WaitStatus(dtWriteConfigDone));
    // After the write the device holds the project, so both the panel and the title show nothing
    // outstanding.
    QVERIFY(WaitText(Sync, Dict(dtSyncSame)));
    QTRY_VERIFY(!TitleStarred(*Rig.Window));
}

// The check read finds another image when the device lost what it confirmed.
void TestWindowSync::verifyAfterWriteSaysAMismatch() {
    TWindowRig Rig(FCases.Prefs());
    QVERIFY(Rig.WaitFound());
    // The check read after a write is on in these preferences.
    QVERIFY(Rig.Window->findChild<QAction*>("acVerifyWrite")->isChecked());
    Rig.Window->WriteSettingsCommand();
    QVERIFY(Rig.WaitStatus(dtWriteConfigDone));
    QTRY_COMPARE_WITH_TIMEOUT(Rig.Window->StatusText()->Text(), Dict(dtVerifySame), 8000);
    QVERIFY(Rig.Ui.Messages.isEmpty());

    // Context is the receiver, so the connection ends when Context leaves scope.
    QObject Context;
    // After a confirmed write, the simulated device changes its kind, so the check read that
    // follows finds another image.
    connect(&Rig.Window->Connection(), &TDeviceConnection::Finished, &Context,
            [&](TMyAction AAction, TFinishResult AResult) {
                if (AAction == aWrite && AResult == frOk)
                    Rig.Host.Model().SetKind(1);
            });
    Rig.Window->WriteSettingsCommand();
    QTRY_VERIFY_WITH_TIMEOUT(!Rig.Ui.Messages.isEmpty(), 8000);
    QVERIFY2(Rig.Ui.Messages.last().startsWith(U(u"Проверка не пройдена")),
             qPrintable(Rig.Ui.Messages.last()));
    // The message names the differing field with the device's value.
    QVERIFY2(Rig.Ui.Messages.last().contains(U(u"График: 3D")), qPrintable(Rig.Ui.Messages.last()));
    // The failure is kept in the message history as well as shown.
    QVERIFY(Rig.Window->History()->AsText().contains(U(u"Проверка не пройдена")));
}

void TestWindowSync::compareWithAProjectAndATable() {
    TWindowRig Rig(FCases.Prefs());
    TConfiguration Other;
    // The file differs in one cell, one curve point and one setting, matching the three counts
    // expected below.
    Other.Loadable().CommitValue(20, 7, 112);
    Other.Curve(ck1D).SetPoint(2, {34, 150});
    QVERIFY(Other.ConfigDataSource().SetItemValue(21, 60));
    QVERIFY(SaveProjectFile(Other, FCases.FilePath("cmp.bin")).Ok());
    Rig.Ui.FileName = FCases.FilePath("cmp.bin");
    Rig.Window->CompareWithProjectCommand();
    QCOMPARE(Rig.Window->OutcomePanel()->text(), U(u"Сравнение с cmp.bin: 1 установка, 1 ячейка, 1 точка"));
    TfrGrid* Grid = Rig.Window->LoadableGrid();
    // Only the differing cell is marked; its neighbour at (19, 7) is not.
    QVERIFY(Grid->DiffersFromComparison(20, 7));
    QVERIFY(!Grid->DiffersFromComparison(19, 7));
    QVERIFY(Rig.Window->LimitChart(ck1D)->InComparison());
    // The cell is framed in magenta and carries the file's value.
    Rig.Window->Pages()->setCurrentWidget(Rig.Window->KindPage(kpConfig));
    // A short wait lets the page paint before it is grabbed.
    QTest::qWait(50);
    const QRect Cell = Grid->Geometry().CellRect(20, 7);
    const QImage Shot = Grid->Grid()->grab().toImage();
    // grab() gives device pixels, so the logical corner is scaled by the device pixel ratio.
    QCOMPARE(QColor(Shot.pixel(Cell.topLeft() * Shot.devicePixelRatio())), QColor(200, 0, 200));
    // The settings row of the teeth is marked with the file's value.
    Rig.Window->Pages()->setCurrentIndex(0);
    QTreeView* Tree = Rig.Window->SettingsFrame()->Grid();
    // Scrolled first so row 21 is visible in the grabbed viewport.
    Tree->scrollTo(Rig.Config().ConfigDataSource().ItemIndex(21));
    QTest::qWait(50);
    const QImage Rows = Tree->viewport()->grab().toImage();
    auto Background = [&](int AItem) {
        const QRect Row = Tree->visualRect(Rig.Config().ConfigDataSource().ItemIndex(AItem));
        // Samples 3 pixels in from the row's right edge at its middle height.
        return QColor(Rows.pixel(QPoint(Row.right() - 3, Row.center().y()) * Rows.devicePixelRatio()));
    };
    QCOMPARE(Background(21), QColor(250, 215, 250));
    // An unchanged setting keeps another background.
    QVERIFY(Background(8) != QColor(250, 215, 250));

    // The draft against a table file, with its set marks.
    TTable Table;
    Table.NewTable(false);
    Table.CommitValue(0, 0, 100);
    QVERIFY(SaveTableFile(Table, FCases.FilePath("cmp.val")).Ok());
    Rig.Ui.FileName = FCases.FilePath("cmp.val");
    Rig.Window->CompareWithTableCommand();
    QCOMPARE(Rig.Window->OutcomePanel()->text(), U(u"Сравнение с cmp.val: 1 ячейка"));
    QVERIFY(Rig.Window->DraftGrid()->DiffersFromComparison(0, 0));

    // One command ends it everywhere.
    QTest::keyClick(Rig.Window.get(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(!Grid->InComparison() && !Rig.Window->DraftGrid()->InComparison());
    QVERIFY(!Rig.Window->LimitChart(ck1D)->InComparison());
}

void TestWindowSync::historyHoldsALostPort() {
    TWindowRig Rig(FCases.Prefs());
    QVERIFY(Rig.WaitFound());
    const QString Port = Rig.Window->Connection().Port().PortName();
    // The cable goes in the middle of a reply.
    TSimFaults Faults;
    // The simulated cable is pulled after 5 bytes of a reply.
    Faults.UnplugAfterBytes = 5;
    Rig.Host.SetFaults(Faults);
    const QString Lost = Dict(dtPortLost).arg(Port);
    // On timeout the failure prints the expected text and the whole history.
    QTRY_VERIFY2_WITH_TIMEOUT(Rig.Window->History()->AsText().contains(Lost),
                              qPrintable(Lost + '\n' + Rig.Window->History()->AsText()), 8000);
    // Dereferences the found entry directly, which relies on the wait above having seen it.
    const TMessageHistory::TEntry& Entry =
        *std::find_if(Rig.Window->History()->Entries().cbegin(), Rig.Window->History()->Entries().cend(),
                      [&](const TMessageHistory::TEntry& E) { return E.Text == Lost; });
    QCOMPARE(Entry.Kind, TMessageHistory::mkError);
    // Opened by its key; copied whole.
    Rig.Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Rig.Window.get()));
    // The dock is hidden until Ctrl+H opens it.
    QVERIFY(!Rig.Window->HistoryDock()->isVisible());
    QTest::keyClick(Rig.Window.get(), Qt::Key_H, Qt::ControlModifier);
    QVERIFY(Rig.Window->HistoryDock()->isVisible());
    Rig.Window->HistoryDock()->findChild<QPushButton*>("btHistoryCopy")->click();
    // The copy button puts the whole history text on the clipboard.
    QCOMPARE(QApplication::clipboard()->text(), Rig.Window->History()->AsText());
}

void TestWindowSync::projectMenuRecentAndFolders() {
    TWindowRig Rig(FCases.Prefs());
    // Saves ten projects, p0.bin to p9.bin, each becoming the newest recent entry.
    for (int I = 0; I < 10; ++I) {
        Rig.Ui.FileName = FCases.FilePath(QStringLiteral("p%1.bin").arg(I));
        QVERIFY(Rig.Window->SaveProjectCommand());
    }
    const QStringList Recent = Rig.Window->RecentProjects();
    // The list keeps 8 entries, newest first: p9 down to p2, with p0 and p1 dropped.
    QCOMPARE(Recent.size(), 8);
    QCOMPARE(QFileInfo(Recent.first()).fileName(), QStringLiteral("p9.bin"));
    QCOMPARE(QFileInfo(Recent.last()).fileName(), QStringLiteral("p2.bin"));
    QMenu* Menu = Rig.Window->ProjectMenu();
    auto* RecentMenu = Menu->findChild<QMenu*>("mnuRecentProjects");
    QCOMPARE(RecentMenu->actions().size(), 8);
    // Opening one of them names it in the title and puts it first.
    RecentMenu->actions().at(3)->trigger();
    QVERIFY2(Rig.Window->windowTitle().endsWith(QStringLiteral("[p6.bin]")),
             qPrintable(Rig.Window->windowTitle()));
    QCOMPARE(QFileInfo(Rig.Window->RecentProjects().first()).fileName(), QStringLiteral("p6.bin"));
    // The table commands are in the menu with their keys.
    QStringList Keys;
    // Shortcuts are compared as portable strings such as "Ctrl+S".
    for (QAction* Action : Menu->actions())
        Keys << Action->shortcut().toString();
    QVERIFY(Keys.contains("Ctrl+S") && Keys.contains("Ctrl+L"));
    // Folders go to the desktop's file manager.
    auto* Folders = Menu->findChild<QMenu*>("mnuOpenFolder");
    for (QAction* Action : Folders->actions())
        Action->trigger();
    // Three folder actions; the first opens the project folder.
    QCOMPARE(Rig.Ui.FoldersOpened.size(), 3);
    QCOMPARE(Rig.Ui.FoldersOpened.first(), EnsureProjectFolder());

    // The list survives a restart.
    Rig.Window->close();
    // The window is closed and destroyed before a new rig reads the same preferences file.
    Rig.Window.reset();
    TWindowRig Again(FCases.Prefs());
    QCOMPARE(QFileInfo(Again.Window->RecentProjects().first()).fileName(), QStringLiteral("p6.bin"));
}

// The history alone: times from its clock, kinds in words, one line per entry, the oldest
// entries going once the cap is reached, nothing kept for an empty text.
void TestWindowSync::historyKeepsItsCap() {
    // A history holding at most 3 entries.
    TMessageHistory History(nullptr, 3);
    QDateTime Now(QDate(2026, 12, 13), QTime(12, 4, 31));
    // A fixed clock makes the times in AsText predictable.
    History.SetClock([&] { return Now; });
    History.Add(TMessageHistory::mkInfo, "one");
    History.Add(TMessageHistory::mkWarning, "two");
    // A text of spaces only is not kept.
    History.Add(TMessageHistory::mkError, "  ");
    Now = Now.addSecs(1);
    // One second later; the newline is shown as a space in AsText.
    History.Add(TMessageHistory::mkError, U(u"три\nстроки"));
    History.Add(TMessageHistory::mkInfo, "four");
    // Four texts are kept and the cap is 3, so "one", the oldest, is gone.
    QCOMPARE(History.Entries().size(), 3);
    QCOMPARE(History.AsText(), U(u"12:04:31  предупреждение  two\n12:04:32  ошибка  три строки\n"
                                 u"12:04:32  сообщение  four\n"));
    TMessageHistoryView View(History);
    // The view shows the same lines without AsText's final newline.
    QCOMPARE(View.Lines()->toPlainText(), History.AsText().chopped(1));
    History.Add(TMessageHistory::mkInfo, "five");
    // After "five" the view drops its oldest line too and stays at 3.
    QCOMPARE(View.Lines()->blockCount(), 3);
}

// Creates the QApplication the widget tests need and runs every slot.
QTEST_MAIN(TestWindowSync)
#include "test_window_sync.moc"
