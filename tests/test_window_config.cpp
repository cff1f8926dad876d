// The window's configuration commands against the simulated device: read and write with
// their confirmations, the kind pages, projects, and the last state across a restart.
#include "AppPaths.h"
#include "ConfigFiles.h"
#include "Dictionary.h"
#include "LiveParamsPanel.h"
#include "MainWindow.h"
#include "NestedBoxUi.h"
#include "Scramble.h"
#include "SettingsFrame.h"
#include "SimHost.h"
#include "StatusText.h"
#include "UiServices.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
struct TQuestion {
    QString Caption;
    QString Text;
    QMessageBox::Icon Icon;
};

// Answers questions and file dialogs as the test says, and remembers what was shown.
class TScriptedUi : public TUiServices {
public:
    bool Answer = true;
    QString FileName;
    QList<TQuestion> Questions;
    QStringList Messages;
    void Information(QWidget*, const QString&, const QString& AText) override { Messages << AText; }
    void Critical(QWidget*, const QString&, const QString& AText) override { Messages << AText; }
    bool Confirm(QWidget*, const QString& ACaption, const QString& AText, QMessageBox::Icon AIcon) override {
        Questions << TQuestion{ACaption, AText, AIcon};
        return Answer;
    }
    QString OpenFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return FileName;
    }
    // Like the dialog: the default suffix goes onto a name typed without one.
    QString SaveFileName(QWidget*, const QString&, const QString&, const QString&,
                         const QString& ADefaultSuffix) override {
        Suffixes << ADefaultSuffix;
        return FileName.isEmpty() || !QFileInfo(FileName).suffix().isEmpty()
                   ? FileName
                   : FileName + '.' + ADefaultSuffix;
    }
    QStringList Suffixes;
};

// A window polling one simulated device, with everything it writes in a folder of its own.
struct TWindowRig {
    TSimHost host;
    TScriptedUi ui;
    std::unique_ptr<TfmMain> window;

    explicit TWindowRig(const QString& APrefs) {
        host.Start();
        TMainWindowOptions options;
        options.PortScope = TPortScope::SimulatorsOnly;
        options.PreferencesFile = APrefs;
        options.Ui = &ui;
        options.Arguments = {};
        window = std::make_unique<TfmMain>(options);
        window->Connection().SetSearchPorts({host.DevicePath()});
        window->Connection().SetTimeoutSeconds(1);
        window->show();
    }
    bool WaitFound() {
        return QTest::qWaitFor([&] { return window->Connection().IsFoundDevice(); }, 5000);
    }
    bool WaitStatus(TTextId AText, int AMs = 6000) {
        QStringList seen;
        const bool ok = QTest::qWaitFor(
            [&] {
                if (seen.isEmpty() || seen.last() != window->StatusText()->Text())
                    seen << window->StatusText()->Text();
                return window->StatusText()->Text() == Dict(AText);
            },
            AMs);
        if (!ok)
            qWarning() << seen;
        return ok;
    }
    TConfiguration& Config() { return window->Configuration(); }
    bool TabVisible(TKindPage APage) {
        QTabWidget* pages = window->Pages();
        return pages->isTabVisible(pages->indexOf(window->KindPage(APage)));
    }
};
} // namespace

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
    void boxAfterAReadHoldsNoReplyBack();
    void saveDialogsAskBeforeReplacing();
    void titleNamesOnlyAProjectThatOpened();
    void readBackAfterAnUnconfirmedWrite();
    void readBackFindsAnotherConfiguration();
    void invalidDeviceKeyIsReported();

private:
    QTemporaryDir FDir;
    int FCase = 0;
    QString Prefs() { return FDir.filePath(QStringLiteral("prefs%1.ini").arg(FCase)); }
};

void TestWindowConfig::initTestCase() {
    QVERIFY(FDir.isValid());
    qputenv("XDG_RUNTIME_DIR", FDir.path().toLocal8Bit());
}

void TestWindowConfig::init() {
    SetCurrentLang(lRus);
    ++FCase;
    // Every case starts without a last-state file of an earlier case.
    SetDataDirOverride(FDir.filePath(QStringLiteral("data%1").arg(FCase)));
}

void TestWindowConfig::readShowsTheDevicesConfiguration() {
    TWindowRig rig(Prefs());
    rig.host.Model().SetKind(1);
    rig.host.Model().SetLabel(0, QString::fromUtf8("Режим А"));
    rig.host.Model().SetProgramName("Tarvel 4.1 test");
    QVERIFY(rig.WaitFound());
    QVERIFY(rig.TabVisible(kpGrid));
    rig.window->Pages()->setCurrentIndex(0);

    rig.window->ReadSettingsCommand();
    QCOMPARE(rig.ui.Questions.size(), 1);
    QCOMPARE(rig.ui.Questions[0].Caption, Dict(dtReadConfirmCaption));
    QCOMPARE(rig.ui.Questions[0].Text, Dict(dtReadSettingsQuestion));
    QVERIFY(rig.WaitStatus(dtReadConfigDone));
    QTRY_COMPARE(rig.Config().ChartKind(), 1);
    // The settings page stays; only the 2D yellow page among the editor pages is offered.
    QCOMPARE(rig.window->Pages()->currentIndex(), 0);
    QVERIFY(rig.TabVisible(kpSaveChart2DYelow));
    QVERIFY(!rig.TabVisible(kpGrid));
    QVERIFY(!rig.TabVisible(kpSaveChart1D));
    QCOMPARE(rig.window->LiveParams()->edProgramName->text(), QStringLiteral("Tarvel 4.1 test"));
    QCOMPARE(rig.Config().ConfigDataSource().ItemCaption(12).trimmed(), QString::fromUtf8("Режим А"));
    QVERIFY(rig.ui.Messages.isEmpty());
}

void TestWindowConfig::writeThenReadBackGivesTheSame() {
    TWindowRig rig(Prefs());
    QVERIFY(rig.WaitFound());
    TConfigDataSource& source = rig.Config().ConfigDataSource();
    QVERIFY(source.SetItemValue(7, 2.35));
    QVERIFY(source.SetItemValue(18, true));
    QVERIFY(source.SetItemValue(21, 58));
    const TSettings edited = rig.Config().Settings();
    QCOMPARE(int(edited.SetupPedal0), 241);

    rig.window->WriteSettingsCommand();
    QVERIFY(rig.WaitStatus(dtWriteConfigDone));
    QCOMPARE(int(uint8_t(rig.host.Model().Image()[0])), 241);

    // Something else in the window, then the device's copy comes back.
    QVERIFY(source.SetItemValue(7, 0.0));
    rig.window->ReadSettingsCommand();
    QVERIFY(rig.WaitStatus(dtReadConfigDone));
    QTRY_COMPARE(int(rig.Config().Settings().SetupPedal0), 241);
    QCOMPARE(int(rig.Config().Settings().AdvOut), 2);
    QCOMPARE(int(rig.Config().Settings().ZubCount), 58);
}

void TestWindowConfig::writeQuestionAfterARefusedPassword() {
    TWindowRig rig(Prefs());
    QVERIFY(rig.WaitFound());
    rig.host.Model().SetPassword("key");
    QTRY_COMPARE_WITH_TIMEOUT(rig.window->Connection().FinishResult(), frBadPassword, 3000);
    rig.ui.Answer = false;
    rig.window->WriteSettingsCommand();
    QCOMPARE(rig.ui.Questions.last().Caption, Dict(dtWriteConfirmCaption));
    QCOMPARE(rig.ui.Questions.last().Text,
             QString::fromUtf8("Неверный пароль!\nЗаписать установки в устройство?"));
    QCOMPARE(rig.ui.Questions.last().Icon, QMessageBox::Warning);

    // With the right password the plain question comes back.
    QVERIFY(rig.Config().ConfigDataSource().SetItemValue(24, QStringLiteral("key")));
    QTRY_COMPARE_WITH_TIMEOUT(rig.window->Connection().FinishResult(), frOk, 3000);
    rig.window->WriteSettingsCommand();
    QCOMPARE(rig.ui.Questions.last().Text, Dict(dtWriteSettingsQuestion));
    QCOMPARE(rig.ui.Questions.last().Icon, QMessageBox::Question);
}

void TestWindowConfig::commandsWithoutADeviceOnlyAsk() {
    TWindowRig rig(Prefs());
    rig.window->Connection().SetSearchPorts({"/dev/tarvel-missing"});
    rig.host.Unplug();
    QTRY_VERIFY(!rig.window->Connection().IsFoundDevice());
    rig.window->ReadSettingsCommand();
    rig.window->WriteSettingsCommand();
    QCOMPARE(rig.ui.Questions.size(), 2);
    QCOMPARE(rig.window->OutcomePanel()->text(), Dict(dtNoLink));
    QCOMPARE(rig.window->Connection().NextCommand(), aNone);
    QVERIFY(!rig.window->Connection().Scenario().Transmission() ||
            rig.window->Connection().Scenario().MyAction() == aReadCurrentParam);
}

// The end of each command stays on screen while the polls go on, then goes away by itself.
void TestWindowConfig::outcomesOfCommandsStayVisible() {
    TWindowRig rig(Prefs());
    QVERIFY(rig.WaitFound());
    QLabel* outcome = rig.window->OutcomePanel();
    QVERIFY(!outcome->isVisible());

    rig.window->ReadSettingsCommand();
    QTRY_COMPARE_WITH_TIMEOUT(outcome->text(), Dict(dtReadConfigDone), 6000);
    QVERIFY(outcome->isVisible());
    QVERIFY(rig.WaitStatus(dtReadCurrentParamDone)); // panel 3 is the poll's again
    QTest::qWait(1000);
    QCOMPARE(outcome->text(), Dict(dtReadConfigDone));
    QVERIFY(outcome->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!outcome->isVisible(), TfmMain::kOutcomeShownMs + 2000);

    rig.window->WriteSettingsCommand();
    QTRY_COMPARE_WITH_TIMEOUT(outcome->text(), Dict(dtWriteConfigDone), 6000);

    // A refused password ends the command as a poll would; it is still the command's outcome.
    rig.host.Model().SetPassword("key");
    QTRY_COMPARE_WITH_TIMEOUT(rig.window->Connection().FinishResult(), frBadPassword, 3000);
    QVERIFY(outcome->text() != Dict(dtBadPassword)); // refused polls are no command's end
    rig.window->ReadSettingsCommand();
    QTRY_COMPARE_WITH_TIMEOUT(outcome->text(), Dict(dtBadPassword), 6000);
    QVERIFY(rig.Config().ConfigDataSource().SetItemValue(24, QStringLiteral("key")));

    rig.ui.FileName = FDir.filePath("outcome.val");
    rig.window->SaveTableCommand();
    QCOMPARE(outcome->text(), Dict(dtTableSaved).arg("outcome.val"));
    rig.window->LoadTableCommand();
    QCOMPARE(outcome->text(), Dict(dtTableLoaded).arg("outcome.val"));
    rig.ui.FileName = FDir.filePath("outcome.bin");
    rig.window->SaveProjectCommand();
    QCOMPARE(outcome->text(), Dict(dtProjectSaved).arg("outcome.bin"));
    rig.window->OpenProjectCommand();
    QCOMPARE(outcome->text(), Dict(dtProjectOpened).arg("outcome.bin"));
    QVERIFY(outcome->isVisible());
    QVERIFY(rig.ui.Messages.isEmpty());
}

void TestWindowConfig::projectSaveAndOpen() {
    TWindowRig rig(Prefs());
    const QString project = FDir.filePath("garage");
    TConfigDataSource& source = rig.Config().ConfigDataSource();
    QVERIFY(source.SetItemValue(0, true)); // 1D kind
    QVERIFY(source.SetItemValue(22, 77));
    rig.ui.FileName = project;
    rig.window->SaveProjectCommand();
    QVERIFY(rig.ui.Messages.isEmpty());
    QVERIFY(QFileInfo::exists(project + ".bin"));
    QVERIFY(rig.window->windowTitle().contains("garage.bin"));
    QVERIFY(QDir(DataFilePath("Project")).exists());

    QVERIFY(source.SetItemValue(3, true));
    QVERIFY(source.SetItemValue(22, 1));
    rig.ui.FileName = project + ".bin";
    rig.window->OpenProjectCommand();
    QCOMPARE(rig.Config().ChartKind(), 0);
    QCOMPARE(int(rig.Config().Settings().Any1), 77);
    QVERIFY(rig.TabVisible(kpSaveChart1D));

    // A damaged project says so and keeps what it had applied.
    QFile broken(FDir.filePath("broken.bin"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray::fromHex("01000000 00100000"));
    broken.close();
    rig.ui.FileName = broken.fileName();
    rig.window->OpenProjectCommand();
    QCOMPARE(rig.ui.Messages.size(), 1);
}

void TestWindowConfig::lastStateComesBackAfterARestart() {
    {
        TWindowRig rig(Prefs());
        TConfigDataSource& source = rig.Config().ConfigDataSource();
        QVERIFY(source.SetItemValue(2, true)); // 2D engine-speed kind
        QVERIFY(source.SetItemValue(5, true)); // 600 - 3800
        rig.Config().Draft().CommitValue(4, 7, 150);
        rig.window->close();
        QVERIFY(QFileInfo(LastStateWritePath()).size() == kLastStateFileSize);
    }
    TWindowRig again(Prefs());
    QCOMPARE(again.Config().ChartKind(), 2);
    QCOMPARE(again.Config().AxisType(), 1);
    QVERIFY(again.TabVisible(kpSaveChart2DRound));
    QVERIFY(!again.TabVisible(kpGrid));
    QCOMPARE(int(again.Config().Draft().Cell(4, 7).DTConf), 150);
    QVERIFY(again.Config().Draft().Cell(4, 7).IsSet);
}

void TestWindowConfig::lastStateThatCannotBeWrittenIsReported() {
    QVERIFY(QDir().mkpath(LastStateWritePath())); // a folder where the file should go
    TWindowRig rig(Prefs());
    rig.window->close();
    QCOMPARE(rig.ui.Messages.size(), 1);
}

// A read whose curve had to be repaired says so in a box. While the installer reads it the
// device goes on answering: no poll may fail and the device is not searched for.
void TestWindowConfig::boxAfterAReadHoldsNoReplyBack() {
    TSimHost host;
    QVERIFY(host.Start());
    // The engine-speed curve, its points never written.
    QByteArray image = host.Model().Image();
    image.replace(128, 384, QByteArray(384, char(0xFF)));
    image[21] = 2;
    host.Model().SetImage(image);
    TNestedBoxUi ui;
    ui.BoxMs = 0;
    TMainWindowOptions options;
    options.PortScope = TPortScope::SimulatorsOnly;
    options.PreferencesFile = Prefs();
    options.Ui = &ui;
    {
        QSettings ini(options.PreferencesFile, QSettings::IniFormat);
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
    ui.OnBoxOpened = [&] { recordsAtOpen = int(records.count()); };
    ui.OnBoxClosed = [&] { recordsAtClose = int(records.count()); };
    window.ReadSettingsCommand();
    // Longer than a poll's two reply time-outs.
    ui.BoxMs = 2500;
    QTRY_VERIFY_WITH_TIMEOUT(ui.Shown.size() == 2 && ui.OpenBoxes == 0, 10000);
    QTest::qWait(300);
    QVERIFY(ui.Shown[1].contains(QString::fromUtf8("Загружаемый график 2D Обороты")));
    QCOMPARE(ui.MostOpenBoxes, 1);
    QVERIFY(finishes.contains(qMakePair(aProgName, frOk)));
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
        rig.window->SaveProjectCommand();
        rig.window->SaveTableCommand();
        QCOMPARE(rig.ui.Suffixes, (QStringList{"bin", "val"}));
    }
    const QString folder = FDir.filePath("dialog");
    QVERIFY(QDir().mkpath(folder));
    QFile existing(QDir(folder).filePath("proj.bin"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();
    QString question;
    bool dialogSeen = false;
    // Types "proj" and accepts; then answers the question No and cancels the dialog.
    std::function<void()> step = [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            question = box->text();
            box->reject();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (!dialogSeen) {
                dialogSeen = true;
                auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
                QVERIFY(name);
                name->setText("proj");
                QTimer::singleShot(200, step);
                QMetaObject::invokeMethod(dialog, "accept");
                return;
            }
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
    const QString title = rig.window->windowTitle();
    QFile random(FDir.filePath("random.bin"));
    QVERIFY(random.open(QIODevice::WriteOnly));
    random.write(QByteArray::fromHex("01000000 00100000 4142"));
    random.close();
    rig.ui.FileName = random.fileName();
    rig.window->OpenProjectCommand();
    QCOMPARE(rig.ui.Messages.size(), 1);
    QVERIFY2(!rig.window->windowTitle().contains("random.bin"), qPrintable(rig.window->windowTitle()));
    rig.ui.FileName = FDir.filePath("missing.bin");
    rig.window->OpenProjectCommand();
    QVERIFY(!rig.window->windowTitle().contains("missing.bin"));
    QCOMPARE(rig.window->windowTitle(), title);

    rig.ui.FileName = FDir.filePath("good");
    rig.window->SaveProjectCommand();
    rig.ui.FileName = FDir.filePath("good.bin");
    rig.window->OpenProjectCommand();
    QVERIFY(rig.window->windowTitle().contains("good.bin"));
}

namespace {
const char* const kSameText = "Устройство содержит записанную конфигурацию.";
const char* const kOtherText = "Устройство содержит другую конфигурацию: запись не состоялась.";
} // namespace

// The window with a reply time-out of 1 s from its preferences.
QString FastPrefs(const QString& APath) {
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
    QVERIFY(ParseCodeFault("0x24", &faults.Drop));
    rig.host.SetFaults(faults);
    rig.window->WriteSettingsCommand();
    QVERIFY(rig.WaitStatus(dtNoCrcAnswer, 20000));
    QCOMPARE(int(uint8_t(rig.host.Model().Image()[8])), 58);
    rig.host.SetFaults({});
    QTRY_COMPARE_WITH_TIMEOUT(rig.ui.Questions.size(), 2, 5000);
    QVERIFY(rig.ui.Questions[1].Text.contains(QString::fromUtf8("Прочитать её из устройства")));
    QTRY_VERIFY_WITH_TIMEOUT(rig.ui.Messages.contains(QString::fromUtf8(kSameText)), 15000);
    // The window's own settings were not replaced by the read-back.
    QCOMPARE(int(rig.Config().Settings().ZubCount), 58);
}

void TestWindowConfig::readBackFindsAnotherConfiguration() {
    TWindowRig rig(FastPrefs(Prefs()));
    QVERIFY(rig.WaitFound());
    QVERIFY(rig.Config().ConfigDataSource().SetItemValue(21, 58));
    TSimFaults faults;
    QVERIFY(ParseCodeFault("0x24", &faults.Drop));
    rig.host.SetFaults(faults);
    // A device that loses what it was sent: it holds something else once the checksum arrives.
    const QByteArray before = rig.host.Model().Image();
    connect(&rig.host, &TSimHost::RequestReceived, &rig.host, [&rig] {
        const std::vector<uint8_t> codes = rig.host.Model().RequestCodes();
        if (!codes.empty() && codes.back() == 0x24)
            rig.host.Model().SetKind(1);
    });
    rig.window->WriteSettingsCommand();
    QVERIFY(rig.WaitStatus(dtNoCrcAnswer, 20000));
    rig.host.SetFaults({});
    QTRY_VERIFY_WITH_TIMEOUT(rig.ui.Messages.contains(QString::fromUtf8(kOtherText)), 15000);
    QVERIFY(rig.host.Model().Image() != before);
}

void TestWindowConfig::invalidDeviceKeyIsReported() {
    QFile prefs(Prefs());
    QVERIFY(prefs.open(QIODevice::WriteOnly));
    prefs.write("[DeviceKey]\nQ=0,1,2,3,4,5,6,6\n");
    prefs.close();
    TWindowRig rig(Prefs());
    QTRY_COMPARE(rig.ui.Messages.size(), 1);
    QVERIFY2(rig.ui.Messages[0].contains("[DeviceKey]"), qPrintable(rig.ui.Messages[0]));
    QCOMPARE(ActiveScrambleKey().Q, TScrambleKey::Default().Q);
}

QTEST_MAIN(TestWindowConfig)
#include "test_window_config.moc"
