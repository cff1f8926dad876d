// The two table grids in the window: their pages, bars and commands, the edit menu's keys
// (undo, redo, discard, change marks), the live marker, and a table written to the simulated
// device and read back.
#include "AppPaths.h"
#include "CurrentParams.h"
#include "Dictionary.h"
#include "FrameGrid.h"
#include "LiveParamsPanel.h"
#include "MainWindow.h"
#include "SimHost.h"
#include "StatusText.h"
#include "UiServices.h"
#include "WindowRig.h"

#include <QAction>
#include <QMenu>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

namespace {
// The grid pages are worked by keys: the window must have the keyboard.
struct TGridRig : TWindowRig {
    explicit TGridRig(const QString& APrefs) : TWindowRig(APrefs) {
        Window->activateWindow();
        // Activation is waited on because `Key` sends to the application's focus widget, and with
        // no active window the key clicks may not reach the grids; a failed wait only warns, and
        // the checks on focus further down fail instead.
        if (!QTest::qWaitForWindowActive(Window.get()))
            qWarning("window not active");
    }
    // Pages are shown by widget, not by tab index, so hidden tabs and tab order do not matter
    // here.
    void ShowPage(TKindPage APage) { Window->Pages()->setCurrentWidget(Window->KindPage(APage)); }
    // Searches the edit menu, then the command menu, and returns the first action whose text
    // starts with `AText`, or nullptr when none does; a prefix is matched because a text can carry
    // more after the name, as "Вставить" ends with "Ctrl+V".
    QAction* Action(const QString& AText) {
        for (QMenu* Menu : {Window->EditMenu(), Window->CommandMenu()})
            for (QAction* Action : Menu->actions())
                if (Action->text().startsWith(AText))
                    return Action;
        return nullptr;
    }
    void Key(int AKey, Qt::KeyboardModifiers AMods = {}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(AKey), AMods);
    }
    // A click with Control held at the centre of the cell's rectangle adds that cell to the grid's
    // selection, so a later key changes every cell picked this way, as (3,4) and (30,10) both do
    // further down.
    void CtrlClick(TfrGrid* AGrid, int ACol, int ARow) {
        QTest::mouseClick(AGrid->Grid(), Qt::LeftButton, Qt::ControlModifier,
                          AGrid->Geometry().CellRect(ACol, ARow).center());
    }
};
} // namespace

class TestWindowGrids : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    // Runs before each test so that each rig is built on `FCases` after its `Next` step.
    void init();
    void gridPagesTakeTheFocusAndTheirCommands();
    void clearDraftAsksAndCanBeUndone();
    void copyToDraftLeavesZerosUnset();
    void editMenuKeysUndoRedoDiscardAndMarks();
    void ctrlTabAndHistoryStayInSight();
    void liveMarkerReachesBothGrids();
    void tableWrittenToTheDeviceComesBack();

private:
    TWindowCases FCases;
    QString Prefs() const { return FCases.Prefs(); }
};

void TestWindowGrids::initTestCase() {
    QVERIFY(FCases.Start());
}

void TestWindowGrids::init() {
    FCases.Next();
}

void TestWindowGrids::gridPagesTakeTheFocusAndTheirCommands() {
    TGridRig Rig(Prefs());
    TfrGrid* Draft = Rig.Window->DraftGrid();
    TfrGrid* Loadable = Rig.Window->LoadableGrid();
    // The draft grid lives on the grid page and the loadable grid on the config page; `ShowPage`
    // relies on this to give focus to the right table.
    QVERIFY(Rig.Window->KindPage(kpGrid)->isAncestorOf(Draft));
    QVERIFY(Rig.Window->KindPage(kpConfig)->isAncestorOf(Loadable));
    QCOMPARE(Draft->TableId(), tidDraft);
    QCOMPARE(Loadable->TableId(), tidLoadable);
    // At start the draft is unset and the loadable table set, both 100.
    QVERIFY(!Rig.Config().Draft().Cell(0, 0).IsSet);
    QVERIFY(Rig.Config().Loadable().Cell(31, 11).IsSet);
    // The draft's cursor starts at column 0, row 11.
    QCOMPARE(Draft->CurrentTablePosition(), (TTablePoint{0, 11}));

    QAction* Clear = Rig.Action(QString::fromUtf8("Очистить черновик"));
    QAction* Copy = Rig.Action(QString::fromUtf8("Перенос в черновик"));
    QAction* Paste = Rig.Action(QString::fromUtf8("Вставить"));
    QVERIFY(Clear && Copy && Paste);
    QVERIFY(Paste->text().endsWith("Ctrl+V"));
    Rig.ShowPage(kpGrid);
    QTRY_VERIFY(Draft->Grid()->hasFocus());
    QVERIFY(Rig.Window->findChild<QToolBar*>("barTable")->isVisible());
    // On the grid page clearing and pasting are on, and copying to the draft is off, since the
    // draft would be copied onto itself.
    QVERIFY(Clear->isEnabled() && !Copy->isEnabled() && Paste->isEnabled());
    Rig.ShowPage(kpConfig);
    QTRY_VERIFY(Loadable->Grid()->hasFocus());
    QVERIFY(Rig.Window->findChild<QToolBar*>("barConfig")->isVisible());
    QVERIFY(!Clear->isEnabled() && Copy->isEnabled());
    // Page 0 holds neither grid, so all three table commands go off.
    Rig.Window->Pages()->setCurrentIndex(0);
    QVERIFY(!Clear->isEnabled() && !Copy->isEnabled() && !Paste->isEnabled());
}

void TestWindowGrids::clearDraftAsksAndCanBeUndone() {
    TGridRig Rig(Prefs());
    TTable& Draft = Rig.Config().Draft();
    // The edit is made in code and saved to no table file, which is why the clear below asks to
    // save first.
    Rig.Config().EditTable(tidDraft, "x", [](TTable& T) { T.CommitValue(4, 4, 33); });
    Rig.ShowPage(kpGrid);
    // The edit is in no table file: the question offers to save it first.
    Rig.Ui.SaveAnswer = TUiServices::TSaveAnswer::Cancel;
    // Ctrl+Shift+N clears the draft; the Cancel answer to the save question stops it, and 33
    // stays.
    Rig.Key(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Rig.Ui.SaveQuestions.size(), 1);
    QVERIFY(Rig.Ui.SaveQuestions[0].Text.contains(QString::fromUtf8("черновик: 1 ячейка")));
    QCOMPARE(Draft.Cell(4, 4).DTConf, 33);

    Rig.Ui.SaveAnswer = TUiServices::TSaveAnswer::No;
    // With No to "save first?" the clear goes ahead with no confirmation of its own: `Questions`
    // stays empty.
    Rig.Window->findChild<QAction*>("mnuNewTable")->trigger();
    QVERIFY(Rig.Ui.Questions.isEmpty());
    // A cleared cell goes back to 100 and is unset.
    QCOMPARE(Draft.Cell(4, 4).DTConf, 100);
    QVERIFY(!Draft.Cell(4, 4).IsSet);
    QVERIFY(!Rig.Window->StatusText()->Text().isEmpty());
    // One undo brings back both the value and the set flag.
    Rig.Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Draft.Cell(4, 4).DTConf, 33);
    QVERIFY(Draft.Cell(4, 4).IsSet);

    // Saved, nothing is lost: the clear's own question.
    Rig.Ui.FileName = Prefs() + ".val";
    QVERIFY(Rig.Window->SaveTableCommand());
    // Nothing is unsaved now, so the clear asks its own confirmation; the No answer leaves 33 in
    // place.
    Rig.Ui.Answer = false;
    Rig.Key(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    // No further "save first?" question: the two above were the Cancel and the No.
    QCOMPARE(Rig.Ui.SaveQuestions.size(), 2);
    QCOMPARE(Rig.Ui.Questions.size(), 1);
    QCOMPARE(Rig.Ui.Questions[0].Caption, QString::fromUtf8("Подтверждение очистки"));
    QCOMPARE(Rig.Ui.Questions[0].Text, QString::fromUtf8("Очистить содержимое таблицы?"));
    QCOMPARE(Rig.Ui.Questions[0].Icon, QMessageBox::Question);
    QCOMPARE(Draft.Cell(4, 4).DTConf, 33);
}

void TestWindowGrids::copyToDraftLeavesZerosUnset() {
    TGridRig Rig(Prefs());
    // A zero in the loadable table is copied as an unset cell, any other value as a set one.
    Rig.Config().Loadable().CommitValue(1, 1, 0);
    Rig.Config().Loadable().CommitValue(2, 2, 55);
    Rig.ShowPage(kpConfig);
    Rig.Key(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    const TTable& Draft = Rig.Config().Draft();
    QCOMPARE(Draft.Cell(1, 1).DTConf, 0);
    QVERIFY(!Draft.Cell(1, 1).IsSet);
    QCOMPARE(Draft.Cell(2, 2).DTConf, 55);
    QVERIFY(Draft.Cell(2, 2).IsSet);
    // An untouched loadable cell, still 100, is copied as set.
    QVERIFY(Draft.Cell(9, 9).IsSet);
    QCOMPARE(Rig.Window->StatusText()->Text(), QString::fromUtf8("Загружаемый график перенесён в черновик"));
    // The whole copy is one undo step.
    Rig.Key(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!Draft.Cell(2, 2).IsSet);
}

void TestWindowGrids::editMenuKeysUndoRedoDiscardAndMarks() {
    TGridRig Rig(Prefs());
    // Without a baseline, discard would have no device state to go back to.
    Rig.Config().MarkDeviceBaseline(); // as a read does: "discard" has a device to go back to
    TfrGrid* Grid = Rig.Window->LoadableGrid();
    const TTable& Table = Rig.Config().Loadable();
    Rig.ShowPage(kpConfig);
    QTRY_VERIFY(Grid->Grid()->hasFocus());
    Rig.CtrlClick(Grid, 6, 6);
    // Ctrl+PageUp steps by 10 and PageUp by 1: 100 -> 110 -> 111, undone one step at a time below.
    Rig.Key(Qt::Key_PageUp, Qt::ControlModifier);
    Rig.Key(Qt::Key_PageUp);
    QCOMPARE(Table.Cell(6, 6).DTConf, 111);
    Rig.Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Table.Cell(6, 6).DTConf, 110);
    Rig.Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Table.Cell(6, 6).DTConf, 100);
    // Ctrl+Y and Ctrl+Shift+Z both redo: 100 -> 110 -> 111.
    Rig.Key(Qt::Key_Y, Qt::ControlModifier);
    Rig.Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Table.Cell(6, 6).DTConf, 111);
    QVERIFY(Rig.Config().CellChangedSinceBaseline(tidLoadable, 6, 6));

    // Marks off and on again, by key.
    Rig.Key(Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(!Grid->ShowChangeMarks());
    QVERIFY(!Rig.Window->DraftGrid()->ShowChangeMarks());
    Rig.Key(Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(Grid->ShowChangeMarks());

    // Back to what the device last had, as one step that can itself be undone.
    Rig.Key(Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Table.Cell(6, 6).DTConf, 100);
    QVERIFY(!Rig.Config().CellChangedSinceBaseline(tidLoadable, 6, 6));
    const QString Said = Rig.Window->StatusText()->Text();
    // A second discard finds nothing to change and sets a different status text.
    Rig.Key(Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(Rig.Window->StatusText()->Text() != Said); // "nothing changed"
    // The discard itself is undone: 111 comes back.
    Rig.Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Table.Cell(6, 6).DTConf, 111);
}

void TestWindowGrids::ctrlTabAndHistoryStayInSight() {
    TGridRig Rig(Prefs());
    QTabWidget* Pages = Rig.Window->Pages();
    QCOMPARE(Rig.Config().ChartKind(), int(kd3D));
    // Ctrl+Tab from "Загружаемый график 3D" onwards, and back: only tabs the kind shows.
    Rig.ShowPage(kpConfig);
    QStringList Visited;
    // Forward with Ctrl+Tab, then back with Ctrl+Shift+Tab, one step more than there are tabs, so
    // each direction wraps around at least once.
    for (Qt::KeyboardModifiers Mods :
         {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::ControlModifier | Qt::ShiftModifier})
        for (int I = 0; I < Pages->count() + 1; ++I) {
            // Ctrl+Shift+Tab arrives as Key_Backtab, not as Key_Tab with Shift.
            Rig.Key(Mods & Qt::ShiftModifier ? Qt::Key_Backtab : Qt::Key_Tab, Mods);
            QVERIFY2(Pages->isTabVisible(Pages->currentIndex()),
                     qPrintable(Pages->tabText(Pages->currentIndex())));
            Visited << Pages->currentWidget()->objectName();
        }
    QVERIFY(!Visited.contains("tsSaveChart1D"));
    QVERIFY(!Visited.contains("tsSaveChart2DRound"));
    QVERIFY(Visited.contains("tsGrid") && Visited.contains("tsSettings"));

    // One history for every table and curve: an undo brings its page to the front...
    Rig.Config().EditCurve(ck2DRound, QString::fromUtf8("Кривая"), [](TLimitCurve& C) {
        C.SetPoint(2, {40, 150});
    });
    Rig.Config().EditTable(tidLoadable, QString::fromUtf8("Ввод"), [](TTable& T) { T.CommitValue(2, 2, 7); });
    Rig.ShowPage(kpGrid);
    // Undo is taken from the grid page: the table edit is undone and its config page is brought
    // forward.
    Rig.Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Rig.Config().Loadable().Cell(2, 2).DTConf, 100);
    QCOMPARE(Pages->currentWidget(), Rig.Window->KindPage(kpConfig));
    QCOMPARE(Rig.Window->StatusText()->Text(), QString::fromUtf8("Отменено: Ввод"));
    // ...and a page the kind hides stays hidden, but the status names what changed there.
    Rig.Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Rig.Config().Curve(ck2DRound).Mas()[2].Y, 100);
    QCOMPARE(Pages->currentWidget(), Rig.Window->KindPage(kpConfig));
    QVERIFY2(Rig.Window->StatusText()->Text().startsWith(
                 QString::fromUtf8("Отменено: Кривая (на странице, скрытой")),
             qPrintable(Rig.Window->StatusText()->Text()));
    Rig.Key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(Rig.Config().Curve(ck2DRound).Mas()[2].Y, 150);
    QVERIFY(Rig.Window->StatusText()->Text().startsWith(QString::fromUtf8("Повторено: Кривая")));
}

void TestWindowGrids::liveMarkerReachesBothGrids() {
    TGridRig Rig(Prefs());
    TLiveParamsPanel* Panel = Rig.Window->LiveParams();
    // Yellow 50 %, 600 rpm: column 0, row 5.
    Panel->ShowCurrentParams(QByteArray::fromHex("0002CD010000660232E80302004B"));
    // Both grids follow the same live point.
    QCOMPARE(Rig.Window->DraftGrid()->CurrentTablePosition(), (TTablePoint{0, 5}));
    QCOMPARE(Rig.Window->LoadableGrid()->CurrentTablePosition(), (TTablePoint{0, 5}));
    // On the 600 - 3800 scale 2151 rpm is column 15; 89 % is the top row.
    QVERIFY(Rig.Config().ConfigDataSource().SetItemValue(5, true));
    TCurrentParams Params;
    Params.YellowPercent = 89;
    Params.RpmPeriod = 279; // 600000 / 279 = 2150.5 -> 2151
    Panel->ShowCurrentParams(EncodeCurrentParams(Params));
    // Both grids move together to column 15, row 0.
    QCOMPARE(Rig.Window->DraftGrid()->CurrentTablePosition(), (TTablePoint{15, 0}));
    QCOMPARE(Rig.Window->LoadableGrid()->CurrentTablePosition(), (TTablePoint{15, 0}));
}

void TestWindowGrids::tableWrittenToTheDeviceComesBack() {
    TGridRig Rig(Prefs());
    // The write and read below need a found device.
    QVERIFY(QTest::qWaitFor([&] { return Rig.Window->Connection().IsFoundDevice(); }, 5000));
    TfrGrid* Grid = Rig.Window->LoadableGrid();
    Rig.ShowPage(kpConfig);
    QTRY_VERIFY(Grid->Grid()->hasFocus());
    Rig.CtrlClick(Grid, 3, 4);
    Rig.CtrlClick(Grid, 30, 10);
    // Five steps of 10 take both selected cells from 100 to 50.
    for (int I = 0; I < 5; ++I)
        Rig.Key(Qt::Key_PageDown, Qt::ControlModifier);
    const TTable& Table = Rig.Config().Loadable();
    QCOMPARE(Table.Cell(3, 4).DTConf, 50);
    QVERIFY(Rig.Config().CellChangedSinceBaseline(tidLoadable, 30, 10));

    // An edit made while the write runs was not sent: it stays marked.
    Rig.Host.SetLatencyMs(60);
    Rig.Window->WriteSettingsCommand();
    // Waits until the write is the connection's running action, so the edit below lands during it
    // and not before.
    QVERIFY(QTest::qWaitFor([&] { return Rig.Window->Connection().Scenario().MyAction() == aWrite; }, 5000));
    Rig.Config().EditTable(tidLoadable, "late", [](TTable& T) { T.CommitValue(0, 0, 1); });
    QVERIFY(Rig.WaitStatus(dtWriteConfigDone));
    // What was written is the new reference: its cells are not marked any more.
    QVERIFY(!Rig.Config().CellChangedSinceBaseline(tidLoadable, 30, 10));
    QVERIFY(Rig.Config().CellChangedSinceBaseline(tidLoadable, 0, 0));
    Rig.Host.SetLatencyMs(0);
    Rig.Key(Qt::Key_Escape);
    // The local table is reset so that the values below can only come from the read.
    Rig.Config().Loadable().NewTable(true);
    Rig.Window->ReadSettingsCommand();
    QVERIFY(Rig.WaitStatus(dtReadConfigDone));
    QTRY_COMPARE(Table.Cell(3, 4).DTConf, 50);
    // (30,10) comes back at 50 from the device; (4,4) was never edited and (0,0)'s late edit was
    // never sent, so both read back as 100.
    QCOMPARE(Table.Cell(30, 10).DTConf, 50);
    QCOMPARE(Table.Cell(4, 4).DTConf, 100);
    QCOMPARE(Table.Cell(0, 0).DTConf, 100);
    // After a read the table is its own baseline again, so no written cell stays marked.
    QVERIFY(!Rig.Config().CellChangedSinceBaseline(tidLoadable, 3, 4));
}

QTEST_MAIN(TestWindowGrids)
#include "test_window_grids.moc"
