// The window's configuration commands against the simulated device: read and write with
// their confirmations, the kind pages, projects, and the last state across a restart.
#include "AppPaths.h"
#include "ConfigFiles.h"
#include "Dictionary.h"
#include "FrameGrid.h"
#include "LiveParamsPanel.h"
#include "MainWindow.h"
#include "NestedBoxUi.h"
#include "Scramble.h"
#include "SettingsFrame.h"
#include "SimHost.h"
#include "StatusText.h"
#include "UiServices.h"
#include "WindowRig.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

namespace {
// Finds the tab index of the page widget for APage and asks whether that tab is shown; pages of
// other kinds stay in the tab widget, so visibility, not presence, tells what the window offers.
bool TabVisible(TWindowRig& ARig, TKindPage APage) {
    QTabWidget* pages = ARig.Window->Pages();
    return pages->isTabVisible(pages->indexOf(ARig.Window->KindPage(APage)));
}
} // namespace

// Runs the main window against a simulated device through TWindowRig; rig.Ui answers questions and
// file dialogs and records messages, so no case needs a real dialog except the save-dialog case.
class TestWindowConfig : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void readShowsTheDevicesConfiguration();
    void writeThenReadBackGivesTheSame();
    void writeQuestionAfterARefusedPassword();
    void commandsWithoutADeviceOnlyAsk();
    void outcomesOfCommandsStayVisible();
    void projectSaveAndOpen();
    void lastStateComesBackAfterARestart();
    void lastStateThatCannotBeWrittenIsReported();
    void discardGoesBackToTheDeviceOnly();
    void boxAfterAReadHoldsNoReplyBack();
    void saveDialogsAskBeforeReplacing();
    void titleNamesOnlyAProjectThatOpened();
    void readBackAfterAnUnconfirmedWrite();
    void readBackFindsAnotherConfiguration();
    void invalidDeviceKeyIsReported();
    void typedEntryIsSettledBeforeTheCommand_data();
    void typedEntryIsSettledBeforeTheCommand();
    void closeKeepsEveryTypedEntry();
    void pageSwitchSettlesFirst();

private:
    // Shared by every case: Start runs once in initTestCase and Next before each case; Prefs and
    // FilePath give the paths the current case uses.
    TWindowCases FCases;
    QString Prefs() const { return FCases.Prefs(); }
    QString FilePath(const QString& AName) const { return FCases.FilePath(AName); }
};

void TestWindowConfig::initTestCase() {
    QVERIFY(FCases.Start());
}

void TestWindowConfig::init() {
    FCases.Next();
}

void TestWindowConfig::readShowsTheDevicesConfiguration() {
    TWindowRig rig(Prefs());
    // The device's kind, label and program name are set before the window finds it, so the read
    // below has to bring them over.
    rig.Host.Model().SetKind(1);
    rig.Host.Model().SetLabel(0, QString::fromUtf8("Режим А"));
    rig.Host.Model().SetProgramName("Tarvel 4.1 test");
    QVERIFY(rig.WaitFound());
    QVERIFY(TabVisible(rig, kpGrid));
    // Index 0 is the settings page; the read must not move away from it.
    rig.Window->Pages()->setCurrentIndex(0);

    rig.Window->ReadSettingsCommand();
    // The read asks first; rig.Ui records the question and answers it, and the read then runs.
    QCOMPARE(rig.Ui.Questions.size(), 1);
    QCOMPARE(rig.Ui.Questions[0].Caption, Dict(dtReadConfirmCaption));
    QCOMPARE(rig.Ui.Questions[0].Text, Dict(dtReadSettingsQuestion));
    QVERIFY(rig.WaitStatus(dtReadConfigDone));
    // Retried until the device's kind 1 reaches the configuration.
    QTRY_COMPARE(rig.Config().ChartKind(), 1);
    // The settings page stays; only the 2D yellow page among the editor pages is offered.
    QCOMPARE(rig.Window->Pages()->currentIndex(), 0);
    QVERIFY(TabVisible(rig, kpSaveChart2DYelow));
    QVERIFY(!TabVisible(rig, kpGrid));
    QVERIFY(!TabVisible(rig, kpSaveChart1D));
    QCOMPARE(rig.Window->LiveParams()->edProgramName->text(), QStringLiteral("Tarvel 4.1 test"));
    // Item 12's caption shows the label set at index 0 on the device; it is trimmed before it is
    // compared.
    QCOMPARE(rig.Config().ConfigDataSource().ItemCaption(12).trimmed(), QString::fromUtf8("Режим А"));
    QVERIFY(rig.Ui.Messages.isEmpty());
}

void TestWindowConfig::writeThenReadBackGivesTheSame() {
    TWindowRig rig(Prefs());
    QVERIFY(rig.WaitFound());
    TConfigDataSource& source = rig.Config().ConfigDataSource();
    // Items 7, 18 and 21 are the pedal level, AdvOut and ZubCount fields; item 7 at 2.35 comes out
    // as 241 in SetupPedal0, which matches 2.35 × 102.4 = 240.64 with 10.00 giving 1024 in the
    // typed-entry case.
    QVERIFY(source.SetItemValue(7, 2.35));
    QVERIFY(source.SetItemValue(18, true));
    QVERIFY(source.SetItemValue(21, 58));
    const TSettings edited = rig.Config().Settings();
    QCOMPARE(int(edited.SetupPedal0), 241);

    rig.Window->WriteSettingsCommand();
    QVERIFY(rig.WaitStatus(dtWriteConfigDone));
    // 241 fits in one byte, so byte 0 of the device image holds all of it; the typed-entry case
    // reads bytes 0 and 1 together for 1024.
    QCOMPARE(int(uint8_t(rig.Host.Model().Image()[0])), 241);

    // Something else in the window, then the device's copy comes back.
    QVERIFY(source.SetItemValue(7, 0.0));
    rig.Window->ReadSettingsCommand();
    QVERIFY(rig.WaitStatus(dtReadConfigDone));
    QTRY_COMPARE(int(rig.Config().Settings().SetupPedal0), 241);
    // Item 18 set to true came back as AdvOut 2; item 21 as ZubCount 58.
    QCOMPARE(int(rig.Config().Settings().AdvOut), 2);
    QCOMPARE(int(rig.Config().Settings().ZubCount), 58);
}

void TestWindowConfig::writeQuestionAfterARefusedPassword() {
    TWindowRig rig(Prefs());
    QVERIFY(rig.WaitFound());
    // With a password on the device the polls are refused, and FinishResult turns to frBadPassword
    // within 3 s.
    rig.Host.Model().SetPassword("key");
    QTRY_COMPARE_WITH_TIMEOUT(rig.Window->Connection().FinishResult(), frBadPassword, 3000);
    // Answering No keeps the write from running; only the question is checked.
    rig.Ui.Answer = false;
    rig.Window->WriteSettingsCommand();
    QCOMPARE(rig.Ui.Questions.last().Caption, Dict(dtWriteConfirmCaption));
    // The question, then what the write changes (here: the device was never read).
    QCOMPARE(rig.Ui.Questions.last().Text,
             QString::fromUtf8("Неверный пароль!\nЗаписать установки в устройство?") + "\n\n" +
                 Dict(dtWriteDeviceUnknown));
    QCOMPARE(rig.Ui.Questions.last().Icon, QMessageBox::Warning);

    // With the right password the plain question comes back.
    QVERIFY(rig.Config().ConfigDataSource().SetItemValue(24, QStringLiteral("key")));
    QTRY_COMPARE_WITH_TIMEOUT(rig.Window->Connection().FinishResult(), frOk, 3000);
    rig.Window->WriteSettingsCommand();
    QVERIFY(rig.Ui.Questions.last().Text.startsWith(Dict(dtWriteSettingsQuestion) + "\n\n"));
    QCOMPARE(rig.Ui.Questions.last().Icon, QMessageBox::Question);
}

void TestWindowConfig::commandsWithoutADeviceOnlyAsk() {
    TWindowRig rig(Prefs());
    // The only port searched is one that does not exist, so after the unplug the device is not
    // found again.
    rig.Window->Connection().SetSearchPorts({"/dev/tarvel-missing"});
    rig.Host.Unplug();
    QTRY_VERIFY(!rig.Window->Connection().IsFoundDevice());
    rig.Window->ReadSettingsCommand();
    rig.Window->WriteSettingsCommand();
    // Both commands still ask their question, then the outcome panel reports no link and no
    // command is queued.
    QCOMPARE(rig.Ui.Questions.size(), 2);
    QCOMPARE(rig.Window->OutcomePanel()->text(), Dict(dtNoLink));
    QCOMPARE(rig.Window->Connection().NextCommand(), aNone);
    // The scenario may still hold the poll, but no command of the two.
    QVERIFY(!rig.Window->Connection().Scenario().Transmission() ||
            rig.Window->Connection().Scenario().MyAction() == aReadCurrentParam);
}

// The end of each command stays on screen while the polls go on, then goes away by itself.
void TestWindowConfig::outcomesOfCommandsStayVisible() {
    TWindowRig rig(Prefs());
    QVERIFY(rig.WaitFound());
    QLabel* outcome = rig.Window->OutcomePanel();
    // Hidden until a command has ended.
    QVERIFY(!outcome->isVisible());

    rig.Window->ReadSettingsCommand();
    QTRY_COMPARE_WITH_TIMEOUT(outcome->text(), Dict(dtReadConfigDone), 6000);
    QVERIFY(outcome->isVisible());
    QVERIFY(rig.WaitStatus(dtReadCurrentParamDone)); // panel 3 is the poll's again
    // A second after the poll has taken panel 3 back, the command's outcome is still shown; it
    // hides within kOutcomeShownMs, with 2 s of margin.
    QTest::qWait(1000);
    QCOMPARE(outcome->text(), Dict(dtReadConfigDone));
    QVERIFY(outcome->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!outcome->isVisible(), TfmMain::kOutcomeShownMs + 2000);

    rig.Window->WriteSettingsCommand();
    QTRY_COMPARE_WITH_TIMEOUT(outcome->text(), Dict(dtWriteConfigDone), 6000);

    // A refused password ends the command as a poll would; it is still the command's outcome.
    rig.Host.Model().SetPassword("key");
    QTRY_COMPARE_WITH_TIMEOUT(rig.Window->Connection().FinishResult(), frBadPassword, 3000);
    // Refused polls alone do not write to the outcome panel; only the read command that follows
    // shows the refusal.
    QVERIFY(outcome->text() != Dict(dtBadPassword)); // refused polls are no command's end
    rig.Window->ReadSettingsCommand();
    QTRY_COMPARE_WITH_TIMEOUT(outcome->text(), Dict(dtBadPassword), 6000);
    // Restores the matching password, so the file commands below run with the polls working.
    QVERIFY(rig.Config().ConfigDataSource().SetItemValue(24, QStringLiteral("key")));

    // rig.Ui.FileName stands for what the installer picks; each outcome names only the file, not
    // its folder.
    rig.Ui.FileName = FilePath("outcome.val");
    rig.Window->SaveTableCommand();
    QCOMPARE(outcome->text(), Dict(dtTableSaved).arg("outcome.val"));
    rig.Window->LoadTableCommand();
    QCOMPARE(outcome->text(), Dict(dtTableLoaded).arg("outcome.val"));
    rig.Ui.FileName = FilePath("outcome.bin");
    rig.Window->SaveProjectCommand();
    QCOMPARE(outcome->text(), Dict(dtProjectSaved).arg("outcome.bin"));
    rig.Window->OpenProjectCommand();
    QCOMPARE(outcome->text(), Dict(dtProjectOpened).arg("outcome.bin"));
    QVERIFY(outcome->isVisible());
    QVERIFY(rig.Ui.Messages.isEmpty());
}

void TestWindowConfig::projectSaveAndOpen() {
    TWindowRig rig(Prefs());
    const QString project = FilePath("garage");
    TConfigDataSource& source = rig.Config().ConfigDataSource();
    // Item 0 selects the 1D kind and item 22 sets Any1; both are what the project must bring back.
    QVERIFY(source.SetItemValue(0, true)); // 1D kind
    QVERIFY(source.SetItemValue(22, 77));
    rig.Ui.FileName = project;
    rig.Window->SaveProjectCommand();
    QVERIFY(rig.Ui.Messages.isEmpty());
    // The save adds ".bin" to the chosen name, and the title shows the saved project.
    QVERIFY(QFileInfo::exists(project + ".bin"));
    QVERIFY(rig.Window->windowTitle().contains("garage.bin"));
    QVERIFY(QDir(DataFilePath("Project")).exists());

    // Items 3 and 22 are changed after the save, so the open has to restore kind 0 and Any1 77.
    QVERIFY(source.SetItemValue(3, true));
    QVERIFY(source.SetItemValue(22, 1));
    rig.Ui.FileName = project + ".bin";
    rig.Window->OpenProjectCommand();
    QCOMPARE(rig.Config().ChartKind(), 0);
    QCOMPARE(int(rig.Config().Settings().Any1), 77);
    QVERIFY(TabVisible(rig, kpSaveChart1D));

    // A damaged project says so and keeps what it had applied.
    QFile broken(FilePath("broken.bin"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray::fromHex("01000000 00100000"));
    broken.close();
    rig.Ui.FileName = broken.fileName();
    rig.Window->OpenProjectCommand();
    QCOMPARE(rig.Ui.Messages.size(), 1);
}

void TestWindowConfig::lastStateComesBackAfterARestart() {
    {
        // The inner scope ends this window before the second one starts, so the second loads what
        // the close wrote.
        TWindowRig rig(Prefs());
        TConfigDataSource& source = rig.Config().ConfigDataSource();
        // Items 2 and 5 give ChartKind 2 and AxisType 1 after the restart.
        QVERIFY(source.SetItemValue(2, true)); // 2D engine-speed kind
        QVERIFY(source.SetItemValue(5, true)); // 600 - 3800
        rig.Config().Draft().CommitValue(4, 7, 150);
        rig.Window->close();
        // The close writes the last state, and the file has exactly kLastStateFileSize bytes.
        QVERIFY(QFileInfo(LastStateWritePath()).size() == kLastStateFileSize);
    }
    TWindowRig again(Prefs());
    QCOMPARE(again.Config().ChartKind(), 2);
    QCOMPARE(again.Config().AxisType(), 1);
    QVERIFY(TabVisible(again, kpSaveChart2DRound));
    QVERIFY(!TabVisible(again, kpGrid));
    QCOMPARE(int(again.Config().Draft().Cell(4, 7).DTConf), 150);
    QVERIFY(again.Config().Draft().Cell(4, 7).IsSet);
}

void TestWindowConfig::discardGoesBackToTheDeviceOnly() {
    {
        TWindowRig rig(Prefs());
        // The first window leaves a draft cell and a loadable cell for the second to load at its
        // start.
        rig.Config().Draft().CommitValue(4, 7, 150);
        rig.Config().Loadable().CommitValue(2, 2, 30);
        rig.Window->close();
    }
    TWindowRig rig(Prefs());
    // The keys reach the window's shortcuts only while it is the active window.
    rig.Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(rig.Window.get()));
    QAction* discard = rig.Window->findChild<QAction*>("acDiscardChanges");
    QVERIFY(discard);
    // Disabled at start: nothing has been read from or written to the device yet.
    QVERIFY(!discard->isEnabled());
    // Right after the start with the last session's work: the key says why it does nothing.
    QTest::keyClick(rig.Window.get(), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(rig.Window->StatusText()->Text(),
             QString::fromUtf8(
                 "Отменять нечего: из устройства ещё ничего не прочитано и в него ничего не записано"));
    QCOMPARE(int(rig.Config().Draft().Cell(4, 7).DTConf), 150);
    QCOMPARE(int(rig.Config().Loadable().Cell(2, 2).DTConf), 30);
    QCOMPARE(rig.Config().UndoStack().count(), 0);

    // After a read the device's loadable table, curves and settings come back; the draft stays.
    QVERIFY(rig.WaitFound());
    rig.Window->ReadSettingsCommand();
    QVERIFY(rig.WaitStatus(dtReadConfigDone));
    // After the read there is a device copy to go back to, and the action is enabled.
    QVERIFY(discard->isEnabled());
    const TTableValues readTable = rig.Config().Loadable().TableValues();
    const TSettings readSettings = rig.Config().Settings();
    // The loadable table, the draft and item 21 are changed after the read; discard must restore
    // the first and last but keep the draft at 190.
    rig.Config().EditTable(tidLoadable, "edit", [](TTable& table) { table.CommitValue(2, 2, 7); });
    rig.Config().EditTable(tidDraft, "edit", [](TTable& table) { table.CommitValue(4, 7, 190); });
    QVERIFY(rig.Config().ConfigDataSource().SetItemValue(21, 58));
    QTest::keyClick(rig.Window.get(), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(rig.Config().Loadable().TableValues() == readTable);
    QVERIFY(rig.Config().Settings() == readSettings);
    QCOMPARE(int(rig.Config().Draft().Cell(4, 7).DTConf), 190);
    QVERIFY2(rig.Window->StatusText()->Text().endsWith(QString::fromUtf8("черновик не изменён")),
             qPrintable(rig.Window->StatusText()->Text()));
    rig.Window->close();
}

void TestWindowConfig::lastStateThatCannotBeWrittenIsReported() {
    // A directory at the last-state path makes writing the file fail at close, and that failure
    // gives one message.
    QVERIFY(QDir().mkpath(LastStateWritePath())); // a folder where the file should go
    TWindowRig rig(Prefs());
    rig.Window->close();
    QCOMPARE(rig.Ui.Messages.size(), 1);
}

// A read whose curve had to be repaired says so in a box. While the installer reads it the
// device goes on answering: no poll may fail and the device is not searched for.
void TestWindowConfig::boxAfterAReadHoldsNoReplyBack() {
    // Uses its own host and window, not TWindowRig, so the image can be changed before the window
    // finds the device and a nested-box UI can be given.
    TSimHost host;
    QVERIFY(host.Start());
    // The engine-speed curve, its points never written.
    QByteArray image = host.Model().Image();
    image.replace(128, 384, QByteArray(384, char(0xFF)));
    image[21] = 2;
    host.Model().SetImage(image);
    TNestedBoxUi ui;
    // No box delay during the search; the 2500 ms delay is set only after the read command has
    // been issued.
    ui.BoxMs = 0;
    TMainWindowOptions options;
    options.PortScope = TPortScope::SimulatorsOnly;
    options.PreferencesFile = Prefs();
    options.Ui = &ui;
    {
        QSettings ini(options.PreferencesFile, QSettings::IniFormat);
        // Written before the window is built, so its reply time-out is 1 s.
        ini.setValue("fmMain/Timeout", 1);
    }
    TfmMain window(options);
    window.Connection().SetSearchPorts({host.DevicePath()});
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(window.Connection().IsFoundDevice(), 5000);
    QTRY_COMPARE(window.StatusText()->Text(), Dict(dtReadCurrentParamDone));

    QList<QPair<TMyAction, TFinishResult>> finishes;
    connect(&window.Connection(), &TDeviceConnection::Finished,
            [&](TMyAction a, TFinishResult r) { finishes << qMakePair(a, r); });
    QSignalSpy records(&window.Connection(), &TDeviceConnection::CurrentParamsRead);
    int recordsAtOpen = -1, recordsAtClose = -1;
    // Counts of current-parameter records when the box opens and closes; their difference shows
    // the polls went on meanwhile.
    ui.OnBoxOpened = [&] { recordsAtOpen = int(records.count()); };
    ui.OnBoxClosed = [&] { recordsAtClose = int(records.count()); };
    window.ReadSettingsCommand();
    // Longer than a poll's two reply time-outs.
    ui.BoxMs = 2500;
    // Two boxes shown and none left open; the second one names the repaired curve.
    QTRY_VERIFY_WITH_TIMEOUT(ui.Shown.size() == 2 && ui.OpenBoxes == 0, 10000);
    QTest::qWait(300);
    QVERIFY(ui.Shown[1].contains(QString::fromUtf8("Загружаемый график 2D Обороты")));
    // Never more than one box open at a time.
    QCOMPARE(ui.MostOpenBoxes, 1);
    QVERIFY(finishes.contains(qMakePair(aProgName, frOk)));
    // Every command and poll that finished did so with frOk; the failing action is printed by
    // number.
    for (const auto& finish : finishes)
        QVERIFY2(finish.second == frOk, qPrintable(QString::number(finish.first)));
    QVERIFY(window.Connection().IsFoundDevice());
    QVERIFY(!window.Connection().Searching());
    // The polls went on while the box was open.
    QVERIFY2(recordsAtClose - recordsAtOpen >= 3,
             qPrintable(QStringLiteral("%1 %2").arg(recordsAtOpen).arg(recordsAtClose)));
}

// The real save dialog adds the default suffix before it looks for the file, so "proj" with
// "proj.bin" present brings the question whether to replace it.
void TestWindowConfig::saveDialogsAskBeforeReplacing() {
    {
        TWindowRig rig(Prefs());
        // rig.Ui records the default suffix each save dialog is given: bin for a project, val for
        // a table.
        rig.Window->SaveProjectCommand();
        rig.Window->SaveTableCommand();
        QCOMPARE(rig.Ui.Suffixes, (QStringList{"bin", "val"}));
    }
    const QString folder = FilePath("dialog");
    QVERIFY(QDir().mkpath(folder));
    QFile existing(QDir(folder).filePath("proj.bin"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();
    // question receives the replacement question's text; dialogSeen tells the first sight of the
    // file dialog from the second.
    QString question;
    bool dialogSeen = false;
    // Types "proj" and accepts; then answers the question No and cancels the dialog.
    std::function<void()> step = [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // The replacement question: its text is kept and it is rejected, which answers No.
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            question = box->text();
            box->reject();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            // The first sight: types "proj" and accepts, arming the next step first because the
            // replacement question can open from inside accept and block there.
            if (!dialogSeen) {
                dialogSeen = true;
                auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
                QVERIFY(name);
                name->setText("proj");
                QTimer::singleShot(200, step);
                QMetaObject::invokeMethod(dialog, "accept");
                return;
            }
            // The second sight, after No: the dialog is cancelled, so SaveFileName returns an
            // empty name.
            dialog->reject();
            return;
        }
        QTimer::singleShot(100, step);
    };
    QTimer::singleShot(100, step);
    TWidgetUiServices services;
    const QString chosen =
        services.SaveFileName(nullptr, "Save", folder, "Binary file (*.bin);;Any file (*.*)", "bin");
    QVERIFY(dialogSeen);
    QVERIFY2(question.contains("proj.bin"), qPrintable(question));
    QVERIFY(chosen.isEmpty());
}

void TestWindowConfig::titleNamesOnlyAProjectThatOpened() {
    TWindowRig rig(Prefs());
    const QString title = rig.Window->windowTitle();
    QFile random(FilePath("random.bin"));
    QVERIFY(random.open(QIODevice::WriteOnly));
    // A 10-byte file that does not open as a project: one message and no change of title.
    random.write(QByteArray::fromHex("01000000 00100000 4142"));
    random.close();
    rig.Ui.FileName = random.fileName();
    rig.Window->OpenProjectCommand();
    QCOMPARE(rig.Ui.Messages.size(), 1);
    QVERIFY2(!rig.Window->windowTitle().contains("random.bin"), qPrintable(rig.Window->windowTitle()));
    // A missing file leaves the title as it was at the start.
    rig.Ui.FileName = FilePath("missing.bin");
    rig.Window->OpenProjectCommand();
    QVERIFY(!rig.Window->windowTitle().contains("missing.bin"));
    QCOMPARE(rig.Window->windowTitle(), title);

    // A project saved by the window opens, and only then does the title name it.
    rig.Ui.FileName = FilePath("good");
    rig.Window->SaveProjectCommand();
    rig.Ui.FileName = FilePath("good.bin");
    rig.Window->OpenProjectCommand();
    QVERIFY(rig.Window->windowTitle().contains("good.bin"));
}

namespace {
// The two texts the read-back after an unconfirmed write can give: the device holds what was sent,
// or something else.
const char* const kSameText = "Устройство содержит записанную конфигурацию.";
const char* const kOtherText = "Устройство содержит другую конфигурацию: запись не состоялась, или на этом "
                               "порту теперь отвечает другое устройство.";
} // namespace

// The window with a reply time-out of 1 s from its preferences.
QString FastPrefs(const QString& APath) {
    // Writes a preferences file with a 1 s reply time-out; if the file cannot be opened the path
    // is still returned, and the window then starts without this setting.
    QFile file(APath);
    if (file.open(QIODevice::WriteOnly))
        file.write("[fmMain]\nTimeout=1\n");
    return APath;
}

void TestWindowConfig::readBackAfterAnUnconfirmedWrite() {
    TWindowRig rig(FastPrefs(Prefs()));
    QVERIFY(rig.WaitFound());
    QVERIFY(rig.Config().ConfigDataSource().SetItemValue(21, 58));
    // The device stores the image; its confirmation of the checksum is lost.
    TSimFaults faults;
    // Drops the device's replies to request code 0x24, the checksum whose confirmation the comment
    // above says is lost.
    QVERIFY(ParseCodeFault("0x24", &faults.Drop));
    rig.Host.SetFaults(faults);
    rig.Window->WriteSettingsCommand();
    QVERIFY(rig.WaitStatus(dtNoCrcAnswer, 20000));
    // Byte 8 of the image holds ZubCount: the device stored the write even though its confirmation
    // was dropped.
    QCOMPARE(int(uint8_t(rig.Host.Model().Image()[8])), 58);
    rig.Host.SetFaults({});
    // The second question offers to read the configuration back; rig.Ui answers it and the read
    // runs once the faults are cleared.
    QTRY_COMPARE_WITH_TIMEOUT(rig.Ui.Questions.size(), 2, 5000);
    QVERIFY(rig.Ui.Questions[1].Text.contains(QString::fromUtf8("Прочитать её из устройства")));
    QTRY_VERIFY_WITH_TIMEOUT(rig.Ui.Messages.contains(QString::fromUtf8(kSameText)), 15000);
    // The window's own settings were not replaced by the read-back.
    QCOMPARE(int(rig.Config().Settings().ZubCount), 58);
}

void TestWindowConfig::readBackFindsAnotherConfiguration() {
    TWindowRig rig(FastPrefs(Prefs()));
    QVERIFY(rig.WaitFound());
    QVERIFY(rig.Config().ConfigDataSource().SetItemValue(21, 58));
    TSimFaults faults;
    QVERIFY(ParseCodeFault("0x24", &faults.Drop));
    rig.Host.SetFaults(faults);
    // A device that loses what it was sent: it holds something else once the checksum arrives.
    const QByteArray before = rig.Host.Model().Image();
    // On each request, if the last code received is 0x24, the one whose reply is dropped, the kind
    // is changed, so the device holds another image by then.
    connect(&rig.Host, &TSimHost::RequestReceived, &rig.Host, [&rig] {
        const std::vector<uint8_t> codes = rig.Host.Model().RequestCodes();
        if (!codes.empty() && codes.back() == 0x24)
            rig.Host.Model().SetKind(1);
    });
    rig.Window->WriteSettingsCommand();
    QVERIFY(rig.WaitStatus(dtNoCrcAnswer, 20000));
    rig.Host.SetFaults({});
    QTRY_VERIFY_WITH_TIMEOUT(rig.Ui.Messages.contains(QString::fromUtf8(kOtherText)), 15000);
    // The image really differs from the one before the write.
    QVERIFY(rig.Host.Model().Image() != before);
}

void TestWindowConfig::invalidDeviceKeyIsReported() {
    QFile prefs(Prefs());
    QVERIFY(prefs.open(QIODevice::WriteOnly));
    // A [DeviceKey] entry the window rejects.
    prefs.write("[DeviceKey]\nQ=0,1,2,3,4,5,6,6\n");
    prefs.close();
    TWindowRig rig(Prefs());
    // The rejection gives one message naming the section, and the active key's Q stays the
    // default.
    QTRY_COMPARE(rig.Ui.Messages.size(), 1);
    QVERIFY2(rig.Ui.Messages[0].contains("[DeviceKey]"), qPrintable(rig.Ui.Messages[0]));
    QCOMPARE(ActiveScrambleKey().Q, TScrambleKey::Default().Q);
}

// The three ways the write command is given while an entry is still being typed.
void TestWindowConfig::typedEntryIsSettledBeforeTheCommand_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("bar button") << "button";
    QTest::newRow("short-cut") << "key";
    QTest::newRow("menu Команды") << "menu";
}

// "12" typed into "Уровень, для 0%, В" (0..10 V) and, without Enter, "Записать в устройство":
// the box once said 0.00 -> 1.00 while the device got 10.00. The command ends the entry first,
// with its message, so the box, the grid and the device tell the same.
void TestWindowConfig::typedEntryIsSettledBeforeTheCommand() {
    QFETCH(QString, how);
    TWindowRig rig(Prefs());
    QVERIFY(rig.WaitFound());
    rig.Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(rig.Window.get()));
    // The box lists the changes against what the device holds: read it first.
    rig.Window->ReadSettingsCommand();
    QVERIFY(rig.WaitStatus(dtReadConfigDone));
    // The question lists changes only against a known device baseline, so the case waits for it
    // and then drops the read's question.
    QTRY_VERIFY(rig.Config().DeviceBaselineKnown());
    rig.Ui.Questions.clear();
    rig.Window->Pages()->setCurrentIndex(0);
    TfrSettings* settings = rig.Window->SettingsFrame();
    TConfigDataSource& source = rig.Config().ConfigDataSource();
    // Item 7 is the 0..10 V level; its editor is the widget the settings grid shows at that index.
    settings->Grid()->setCurrentIndex(source.ItemIndex(7));
    QWidget* editor = settings->Grid()->indexWidget(source.ItemIndex(7));
    QVERIFY(editor);
    editor->setFocus();
    QTest::keyClicks(editor, "12");
    // The typed "12" is not in the settings yet.
    QCOMPARE(int(rig.Config().Settings().SetupPedal0), 0); // the value before the entry

    QAction* write = rig.Window->findChild<QAction*>("mnuWriteSettings");
    QVERIFY(write);
    if (how == "button") {
        QWidget* button = rig.Window->SettingsBar()->widgetForAction(write);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    } else if (how == "key") {
        // Ctrl+Shift+W is sent to the editor itself, since the shortcut must work while the entry
        // has focus.
        QTest::keyClick(editor, Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    } else {
        QMenu* commands = rig.Window->CommandMenu();
        QAction* entry = nullptr;
        // The menu entry is matched by prefix, since its text can go on past the action's own; the
        // last match is kept.
        for (QAction* action : commands->actions())
            if (action->text().startsWith(write->text()))
                entry = action;
        QVERIFY(entry);
        rig.Window->menuBar()->setActiveAction(commands->menuAction());
        QTRY_VERIFY(commands->isVisible());
        commands->setActiveAction(entry);
        QTest::keyClick(commands, Qt::Key_Return);
    }
    QTRY_COMPARE(rig.Ui.Questions.size(), 1);
    const QString question = rig.Ui.Questions[0].Text;
    // Formatted by the locale, as the question shows it.
    const QString ten = QLocale().toString(10.0, 'f', 2);
    QVERIFY2(question.contains(QStringLiteral("→ ") + ten), qPrintable(question));
    QVERIFY2(!question.contains(QStringLiteral("→ ") + QLocale().toString(1.0, 'f', 2)),
             qPrintable(question));
    // 12 is out of 0..10, so 10.00 is taken, stored as 1024, and the refusal line names 12.
    QCOMPARE(int(rig.Config().Settings().SetupPedal0), 1024);
    QVERIFY2(settings->RefusalLine()->text().contains(QStringLiteral("12 вне пределов")),
             qPrintable(settings->RefusalLine()->text()));
    QVERIFY(rig.WaitStatus(dtWriteConfigDone));
    const QByteArray held = rig.Host.Model().Image();
    // Bytes 0 and 1 read low byte first give the 1024 that reached the device.
    QCOMPARE(int(uint8_t(held[0])) | int(uint8_t(held[1])) << 8, 1024);
}

// A value typed and not confirmed was lost at close: the number editor of a table was
// committed only by Enter or a press on the cells, and a settings field kept the number cut
// short ("300" typed stored 30). The close ends every entry and keeps what it gave.
void TestWindowConfig::closeKeepsEveryTypedEntry() {
    // Both editors in turn, each with its own window; the second window loads the last state the
    // first one wrote at its close.
    for (const bool inTable : {true, false}) {
        TWindowRig rig(Prefs());
        rig.Window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(rig.Window.get()));
        TConfigDataSource& source = rig.Config().ConfigDataSource();
        if (inTable) {
            rig.Window->Pages()->setCurrentWidget(rig.Window->KindPage(kpGrid));
            TfrGrid* draft = rig.Window->DraftGrid();
            draft->Grid()->SetCurrentCell(3, 4);
            draft->Grid()->setFocus();
            QTest::keyClick(draft->Grid(), Qt::Key_Return);
            QTRY_VERIFY(draft->EditorOpen());
            QTest::keyClicks(draft->Editor(), "123");
            // 100 is the cell's value before the entry ends.
            QCOMPARE(int(rig.Config().Draft().Cell(3, 4).DTConf), 100);
        } else {
            rig.Window->Pages()->setCurrentIndex(0);
            QTreeView* grid = rig.Window->SettingsFrame()->Grid();
            grid->setCurrentIndex(source.ItemIndex(21));
            QWidget* teeth = grid->indexWidget(source.ItemIndex(21));
            QVERIFY(teeth);
            teeth->setFocus();
            QTest::keyClicks(teeth, "300");
            // ZubCount is still 0 while "300" is only typed.
            QCOMPARE(int(rig.Config().Settings().ZubCount), 0);
        }
        rig.Window->close();
        TConfiguration restored;
        // Loads the file the close wrote into a separate configuration.
        QVERIFY(LoadLastState(restored, LastStateReadPath()).Ok());
        // In the settings round the draft cell still holds 123, since the first round's last state
        // was loaded and written again.
        QCOMPARE(int(restored.Draft().Cell(3, 4).DTConf), 123);
        QCOMPARE(int(restored.Draft().Cell(3, 4).IsSet), 1);
        if (!inTable)
            QCOMPARE(int(restored.Settings().ZubCount), 255);
    }
}

// Another page is a command too: by the time it shows, the entry has ended with its message.
void TestWindowConfig::pageSwitchSettlesFirst() {
    TWindowRig rig(Prefs());
    rig.Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(rig.Window.get()));
    QTabWidget* pages = rig.Window->Pages();
    pages->setCurrentIndex(0);
    TConfigDataSource& source = rig.Config().ConfigDataSource();
    QTreeView* grid = rig.Window->SettingsFrame()->Grid();
    grid->setCurrentIndex(source.ItemIndex(21));
    QWidget* teeth = grid->indexWidget(source.ItemIndex(21));
    QVERIFY(teeth);
    teeth->setFocus();
    QTest::keyClicks(teeth, "300");
    int teethWhenShown = -1;
    // Takes ZubCount at the moment the new page becomes current, so the check shows the entry had
    // ended before the switch.
    connect(pages, &QTabWidget::currentChanged, this,
            [&] { teethWhenShown = rig.Config().Settings().ZubCount; });
    QTabBar* bar = pages->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    QCOMPARE(pages->currentIndex(), 1);
    // 300 was refused and 255 kept before page 1 showed, with the refusal in the settings frame's
    // line.
    QCOMPARE(teethWhenShown, 255);
    QVERIFY(rig.Window->SettingsFrame()->RefusalLine()->text().contains(QStringLiteral("300 вне пределов")));
}

QTEST_MAIN(TestWindowConfig)
#include "test_window_config.moc"
