// The page "Замена программы" against the simulated device: the program file rules, the
// whole replacement with the window's polling stopped and resumed, and the configuration
// kept in a project file across it.
#include "ConfigFiles.h"
#include "Dictionary.h"
#include "ForbiddenPort.h"
#include "LiveParamsPanel.h"
#include "MainWindow.h"
#include "MessageHistory.h"
#include "Packet.h"
#include "ProgramPage.h"
#include "SimHost.h"
#include "StatusText.h"
#include "Trans.h"
#include "UiServices.h"
#include "WindowRig.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <algorithm>
#include <functional>

#include <sys/stat.h>

namespace {
// Answers in the order given (then Yes), picks the file given, and records every message.
class TAnsweringUi : public TUiServices {
public:
    QList<bool> Answers;
    QStringList Questions;
    QList<QMessageBox::Icon> Icons;
    QStringList Messages;
    QString FileName;
    int SaveDialogs = 0;
    // Called as a box opens, before it is answered.
    std::function<void()> OnBox;
    QStringList Kinds; // "information" or "critical", one per message
    void Information(QWidget*, const QString&, const QString& AText) override {
        if (OnBox)
            OnBox();
        Messages << AText;
        Kinds << "information";
    }
    void Critical(QWidget*, const QString&, const QString& AText) override {
        if (OnBox)
            OnBox();
        Messages << AText;
        Kinds << "critical";
    }
    bool Confirm(QWidget* AParent, const QString& ACaption, const QString& AText,
                 QMessageBox::Icon AIcon) override {
        if (!RealBoxKey.isEmpty()) {
            Questions << AText;
            AnswerRealBox();
            return FReal.Confirm(AParent, ACaption, AText, AIcon);
        }
        return Scripted(AText, AIcon);
    }
    // The first question is always answered from the script.
    bool ConfirmIrreversible(QWidget*, const QString&, const QString& AText,
                             QMessageBox::Icon AIcon) override {
        return Scripted(AText, AIcon);
    }
    TSaveAnswer AskYesNoCancel(QWidget* AParent, const QString& ACaption, const QString& AText,
                               QMessageBox::Icon AIcon) override {
        if (RealBoxKey.isEmpty())
            return Scripted(AText, AIcon) ? TSaveAnswer::Yes : TSaveAnswer::No;
        Questions << AText;
        AnswerRealBox();
        return FReal.AskYesNoCancel(AParent, ACaption, AText, AIcon);
    }
    // "esc" or "close": the questions after the first open the real boxes, answered so.
    QString RealBoxKey;
    QString OpenFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return FileName;
    }
    QString SaveFileName(QWidget*, const QString&, const QString&, const QString&, const QString&) override {
        ++SaveDialogs;
        return FileName;
    }

    // Called while a scripted question is open, before it is answered.
    std::function<void(const QString&)> OnQuestion;

private:
    bool Scripted(const QString& AText, QMessageBox::Icon AIcon) {
        if (OnQuestion)
            OnQuestion(AText);
        Questions << AText;
        Icons << AIcon;
        return Answers.isEmpty() ? true : Answers.takeFirst();
    }
    // Answers the box about to open with the key (or the close) asked for.
    void AnswerRealBox() {
        auto* Poll = new QTimer;
        Poll->setInterval(20);
        QObject::connect(Poll, &QTimer::timeout, [this, Poll] {
            auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!Box)
                return;
            Poll->stop();
            Poll->deleteLater();
            if (RealBoxKey == "esc")
                QTest::keyClick(Box, Qt::Key_Escape);
            else
                Box->close();
        });
        Poll->start();
    }
    TWidgetUiServices FReal;
};

QString WriteFile(const QString& APath, const QByteArray& AData) {
    QFile File(APath);
    if (!File.open(QIODevice::WriteOnly))
        return {};
    File.write(AData);
    return APath;
}

QByteArray Program(int ASize) {
    QByteArray Result(ASize, '\0');
    for (int I = 0; I < ASize; ++I)
        Result[I] = char((I * 13 + 5) & 0xFF);
    return Result;
}

struct TRig {
    QTemporaryDir dir;
    TSimHost host;
    TAnsweringUi ui;
    std::unique_ptr<TfmMain> window;

    // AOtherPorts are searched before the simulated device's port.
    explicit TRig(const QStringList& AOtherPorts = {}, int ALatencyMs = 0) {
        host.Start();
        host.SetLatencyMs(ALatencyMs);
        TMainWindowOptions Options;
        Options.PortScope = TPortScope::SimulatorsOnly;
        Options.PreferencesFile = dir.filePath("tarvel.ini");
        Options.Ui = &ui;
        window = std::make_unique<TfmMain>(Options);
        window->Connection().SetSearchPorts(AOtherPorts + QStringList{host.DevicePath()});
        window->Connection().SetTimeoutSeconds(1);
        window->show();
    }
    TProgramPage& Page() { return *window->ProgramPage(); }
    bool WaitFound() {
        return QTest::qWaitFor([&] { return window->Connection().IsFoundDevice(); }, 8000);
    }
    TConfiguration& Config() { return window->Configuration(); }
    QString Outcome() const { return window->OutcomePanel()->text(); }
};

// The device holds the 3D kind with a loadable table of its own: every cell 150 or more,
// unlike any the window holds.
void GiveDeviceItsOwnTable(TSimHost& AHost) {
    AHost.Model().SetKind(3);
    QByteArray Image = AHost.Model().Image();
    for (int I = 128; I < 512; ++I)
        Image[I] = char(150 + I % 50);
    AHost.Model().SetImage(Image);
}

// The page without the window: a device connection and a configuration of its own, the
// window's part played by a host that records what the page asks of it.
class TRecordingHost : public TProgramPageHost {
public:
    TRecordingHost(TUiServices& AUi, TDeviceConnection& AConnection, TConfiguration& AConfig)
        : FUi(AUi), FConnection(AConnection), FConfig(AConfig) {}
    TUiServices& Ui() override { return FUi; }
    TDeviceConnection& Connection() override { return FConnection; }
    TConfiguration& Configuration() override { return FConfig; }
    void ShowOutcome(const QString& AText) override { Outcomes << AText; }
    void StatusMessage(const QString&) override {}
    void HidePageBars() override {}
    void ShowPort(const QString& APort) override { Ports << APort; }
    QStringList Outcomes;
    QStringList Ports;

private:
    TUiServices& FUi;
    TDeviceConnection& FConnection;
    TConfiguration& FConfig;
};

struct TPageRig {
    QTemporaryDir dir;
    TSimHost host;
    TAnsweringUi ui;
    TConfiguration config;
    TDeviceConnection connection;
    TRecordingHost* recorded = nullptr; // owned by the page
    std::unique_ptr<TProgramPage> page;

    TPageRig() {
        host.Start();
        connection.SetPortScope(TPortScope::SimulatorsOnly);
        connection.SetSearchPorts({host.DevicePath()});
        connection.SetTimeoutSeconds(1);
        // What the window does with the exchanges: reads go into the configuration, writes
        // send it.
        QObject::connect(&connection, &TDeviceConnection::ConfigRead, [this] {
            config.DecodeConfigImage(connection.Buffer().Data(), TExchangeBuffer::kSize);
        });
        connection.SetConfigImageBuilder(
            [this](uint8_t* ABuffer) { config.BuildConfigImage(ABuffer, TExchangeBuffer::kSize); });
        auto Host = std::make_unique<TRecordingHost>(ui, connection, config);
        recorded = Host.get();
        page = std::make_unique<TProgramPage>(std::move(Host));
        connection.Begin();
    }
    ~TPageRig() {
        page.reset();
        connection.Shutdown();
    }
    bool WaitFound() {
        return QTest::qWaitFor([&] { return connection.IsFoundDevice(); }, 8000);
    }
    QString LastOutcome() const {
        return recorded->Outcomes.isEmpty() ? QString() : recorded->Outcomes.last();
    }
};

// The codes of the requests the device receives from now on.
struct TRequestCodes {
    QList<int> Codes;
    explicit TRequestCodes(TSimHost& AHost) {
        QObject::connect(&AHost, &TSimHost::RequestReceived,
                         [this](const QByteArray& AFrame) { Codes << DataToPacket(AFrame).FCode; });
    }
};
} // namespace

class TestProgramPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every case has a data folder of its own: no window starts with what an earlier one left.
    void initTestCase() { QVERIFY(FCases.Start()); }
    void init() { FCases.Next(); }

    void onlyRegularFilesOfOneTo65535BytesAreTaken() {
        TRig Rig;
        QPushButton* Button = Rig.Page().WriteButton();
        QVERIFY(!Button->isEnabled());
        const QString Good = WriteFile(Rig.dir.filePath("good.bin"), Program(300));
        QVERIFY(Rig.Page().LoadProgramFile(Good));
        QVERIFY(Button->isEnabled());
        QCOMPARE(Rig.Page().ProgFileSize(), 300);
        // The field shows the file, cannot be typed into, and its label says where it comes from.
        auto* Field = Rig.Page().findChild<QLineEdit*>("beFileName");
        QVERIFY(Field && Field->isReadOnly());
        QCOMPARE(Field->text(), QDir::toNativeSeparators(Good));
        QTest::keyClicks(Field, "x");
        QCOMPARE(Field->text(), QDir::toNativeSeparators(Good));
        auto* Label = Rig.Page().findChild<QLabel*>("beFileNameLabel");
        QVERIFY(Label && Label->text().contains(QString::fromUtf8("«…»")));
        QCOMPARE(Rig.window->OutcomePanel()->text(), QString::fromUtf8("good.bin: 300 байт"));

        const QString Fifo = Rig.dir.filePath("fifo");
        QCOMPARE(::mkfifo(Fifo.toLocal8Bit().constData(), 0600), 0);
        for (const QString& Bad : {WriteFile(Rig.dir.filePath("empty.bin"), {}),
                                   WriteFile(Rig.dir.filePath("big.bin"), QByteArray(65536, 'x')), Fifo,
                                   Rig.dir.filePath("missing.bin"), Rig.dir.path()}) {
            const int Messages = int(Rig.ui.Messages.size());
            QVERIFY2(!Rig.Page().LoadProgramFile(Bad), qPrintable(Bad));
            QCOMPARE(int(Rig.ui.Messages.size()), Messages + 1);
            QCOMPARE(Rig.Page().ProgFileSize(), 300);
            QCOMPARE(Rig.Page().Program(), Program(300));
        }
    }

    void replacementStopsPollingAndResumesIt() {
        TRig Rig;
        QVERIFY(Rig.WaitFound());
        const QByteArray Prog = Program(1000);
        QVERIFY(Rig.Page().LoadProgramFile(WriteFile(Rig.dir.filePath("new.bin"), Prog)));
        Rig.ui.Answers = {true, false}; // write: yes; keep the configuration: no
        bool Ended = false;
        bool Ok = false;
        connect(&Rig.Page(), &TProgramPage::TransferEnded, [&](bool AOk) {
            Ended = true;
            Ok = AOk;
            // While the window was open nothing else used the line.
            QVERIFY(!Rig.window->Connection().Scenario().Transmission());
        });
        Rig.Page().WriteProgramCommand();
        QVERIFY(QTest::qWaitFor([&] { return Ended; }, 20000));
        QVERIFY(Ok);
        QCOMPARE(Rig.host.Model().AcceptedProgram(), Prog);
        // The device, running its new program, is found and polled again; the outcome stays.
        QVERIFY(Rig.WaitFound());
        QSignalSpy Polls(&Rig.window->Connection(), &TDeviceConnection::CurrentParamsRead);
        QVERIFY(QTest::qWaitFor([&] { return Polls.size() >= 3; }, 5000));
        QCOMPARE(Rig.Outcome(), Dict(dtProgramWritten));
        QCOMPARE(Rig.ui.Questions.size(), 2);
        // Longer than any other outcome is shown: the replacement's stays until the next one.
        QTest::qWait(TfmMain::kOutcomeShownMs + 500);
        QCOMPARE(Rig.Outcome(), Dict(dtProgramWritten));
        QVERIFY(Rig.window->OutcomePanel()->isVisible());
    }

    void configurationIsKeptAcrossTheReplacement() {
        TRig Rig;
        QVERIFY(Rig.WaitFound());
        // The device's own 3D table; the window has not read it.
        Rig.host.Model().SetKind(3);
        QByteArray Image = Rig.host.Model().Image();
        for (int I = 128; I < 512; ++I)
            Image[I] = char(I % 201);
        Rig.host.Model().SetImage(Image);
        const QString Backup = Rig.dir.filePath("backup.bin");
        Rig.ui.FileName = Backup;
        QByteArray NewProgram = Program(200);
        NewProgram.replace(60, 19, "TARVEL:Tarvel 4.0\0");
        QVERIFY(Rig.Page().LoadProgramFile(WriteFile(Rig.dir.filePath("new.bin"), NewProgram)));
        bool Ended = false;
        connect(&Rig.Page(), &TProgramPage::TransferEnded, [&](bool) { Ended = true; });
        Rig.Page().WriteProgramCommand(); // yes to everything
        QVERIFY(QTest::qWaitFor([&] { return Ended; }, 20000));
        QCOMPARE(Rig.Page().BackupPath(), Backup);
        QVERIFY(QFileInfo(Backup).isFile());
        // The name shown belonged to the program just replaced.
        QVERIFY(Rig.window->LiveParams()->edProgramName->text().isEmpty());

        // The new program comes up with other settings; the offer writes the kept ones back.
        QByteArray Reset = Image;
        Reset.replace(128, 384, QByteArray(384, char(100)));
        Rig.host.Model().SetImage(Reset);
        QVERIFY(QTest::qWaitFor([&] { return Rig.ui.Questions.size() == 3; }, 10000));
        QVERIFY(Rig.ui.Questions.last().contains("backup.bin"));
        QVERIFY(QTest::qWaitFor([&] { return Rig.host.Model().Image().mid(128) == Image.mid(128); }, 10000));
        // A read names the program the device now runs.
        Rig.window->ReadSettingsCommand();
        QTRY_COMPARE_WITH_TIMEOUT(Rig.window->LiveParams()->edProgramName->text().trimmed(),
                                  QStringLiteral("Tarvel 4.0"), 10000);
    }

    // The device goes away while the write-back's question is open and a device answers again on
    // the port: the Yes was for a device that is gone, so nothing is written back.
    void writeBackAgreedForAGoneDeviceIsDropped() {
        TRig Rig;
        QVERIFY(Rig.WaitFound());
        GiveDeviceItsOwnTable(Rig.host);
        const QString Backup = Rig.dir.filePath("backup.bin");
        Rig.ui.FileName = Backup;
        QVERIFY(Rig.Page().LoadProgramFile(WriteFile(Rig.dir.filePath("new.bin"), Program(200))));
        Rig.ui.OnQuestion = [&](const QString& AText) {
            if (!AText.contains("backup.bin"))
                return;
            TSimFaults Silent;
            Silent.Silent = true;
            Rig.host.SetFaults(Silent);
            QVERIFY(QTest::qWaitFor([&] { return !Rig.window->Connection().IsFoundDevice(); }, 8000));
            Rig.host.SetFaults(TSimFaults{});
            QVERIFY(Rig.WaitFound());
        };
        bool Ended = false;
        connect(&Rig.Page(), &TProgramPage::TransferEnded, [&](bool) { Ended = true; });
        Rig.Page().WriteProgramCommand(); // yes to everything
        QVERIFY(QTest::qWaitFor([&] { return Ended; }, 20000));
        QVERIFY(QFileInfo(Backup).isFile());
        QByteArray Reset = Rig.host.Model().Image();
        Reset.replace(128, 384, QByteArray(384, char(100)));
        Rig.host.Model().SetImage(Reset);
        QVERIFY(QTest::qWaitFor([&] { return Rig.ui.Questions.size() == 3; }, 10000));
        QTRY_VERIFY2(Rig.Outcome().startsWith(QStringLiteral("Конфигурация не записана обратно: ")),
                     qPrintable(Rig.Outcome()));
        QTest::qWait(1000);
        QCOMPARE(Rig.host.Model().Image(), Reset);
    }

    // The backup read goes into the window as one undoable step; the question before it says
    // so when the window holds something the device does not.
    void backupQuestionTellsOfEditsTheReadReplaces_data() {
        QTest::addColumn<QString>("edits");
        QTest::newRow("nothing edited") << "none";
        QTest::newRow("edits not written") << "unwritten";
        QTest::newRow("edits written to the device") << "written";
    }
    void backupQuestionTellsOfEditsTheReadReplaces() {
        QFETCH(QString, edits);
        TRig Rig;
        QVERIFY(Rig.WaitFound());
        GiveDeviceItsOwnTable(Rig.host);
        if (edits != "none") {
            Rig.Config().EditTable(tidLoadable, "edit", [](TTable& T) { T.CommitValue(4, 5, 7); });
            QVERIFY(Rig.Config().ConfigDataSource().SetItemValue(7, 1.5));
        }
        if (edits == "written") {
            QSignalSpy Finished(&Rig.window->Connection(), &TDeviceConnection::Finished);
            Rig.window->Connection().StartWriteSettings();
            QVERIFY(QTest::qWaitFor(
                [&] { return !Finished.isEmpty() && Finished.last().at(0).value<TMyAction>() == aWrite; },
                10000));
            QCOMPARE(Finished.last().at(1).value<TFinishResult>(), frOk);
        }
        const TSettings Edited = Rig.Config().Settings();
        Rig.ui.FileName = Rig.dir.filePath("backup.bin");
        Rig.ui.Answers = {true, true, false}; // write, keep the configuration, but not back
        QByteArray NewProgram = Program(200);
        NewProgram.replace(60, 19, "TARVEL:Tarvel 4.0\0");
        QVERIFY(Rig.Page().LoadProgramFile(WriteFile(Rig.dir.filePath("new.bin"), NewProgram)));
        bool Ended = false;
        connect(&Rig.Page(), &TProgramPage::TransferEnded, [&](bool) { Ended = true; });
        Rig.Page().WriteProgramCommand();
        QVERIFY(QTest::qWaitFor([&] { return Ended; }, 20000));
        QCOMPARE(Rig.Page().BackupPath(), Rig.ui.FileName);

        const QString Plain = DictShown(dtBackupBeforeProgram);
        const QString Asked = Rig.ui.Questions.at(1);
        if (edits == "unwritten") {
            QVERIFY2(Asked.startsWith(Plain + "\n\n") && Asked.contains(QStringLiteral("Ctrl+Z")),
                     qPrintable(Asked));
            QCOMPARE(Rig.ui.Icons.at(1), QMessageBox::Warning);
        } else {
            QCOMPARE(Asked, Plain);
            QCOMPARE(Rig.ui.Icons.at(1), QMessageBox::Question);
        }
        // What the device held is in the window, and in the file.
        const int Cell = Rig.Config().Loadable().Cell(4, 5).DTConf;
        if (edits == "written")
            QCOMPARE(Cell, 7);
        else
            QVERIFY2(Cell >= 150, qPrintable(QString::number(Cell)));
        TConfiguration Saved;
        QVERIFY(OpenProjectFile(Saved, Rig.ui.FileName).Ok());
        QVERIFY(Saved.Loadable().TableValues() == Rig.Config().Loadable().TableValues());
        if (edits != "unwritten")
            return;
        QVERIFY(!(Rig.Config().Settings() == Edited));
        // One undo brings every edit back: the table cell and the setting.
        QVERIFY(QTest::qWaitFor([&] { return Rig.ui.Questions.size() == 3; }, 10000));
        Rig.Config().UndoStack().undo();
        QCOMPARE(int(Rig.Config().Loadable().Cell(4, 5).DTConf), 7);
        QVERIFY(Rig.Config().Settings() == Edited);
    }

    // After a backup that did not come about, the question says what went wrong; "No" keeps
    // the device's program.
    void backupFailureIsToldAsItHappened_data() {
        QTest::addColumn<QString>("failure");
        QTest::newRow("save dialog cancelled") << "cancel";
        QTest::newRow("file not written") << "save";
    }
    void backupFailureIsToldAsItHappened() {
        QFETCH(QString, failure);
        TRig Rig;
        QVERIFY(Rig.WaitFound());
        const QString BadPath = Rig.dir.filePath("no-such-folder/backup.bin");
        Rig.ui.FileName = failure == "save" ? BadPath : QString();
        Rig.ui.Answers = {true, true, false}; // write, keep the configuration, replace anyway: no
        QVERIFY(Rig.Page().LoadProgramFile(WriteFile(Rig.dir.filePath("new.bin"), Program(200))));
        Rig.Page().WriteProgramCommand();
        QVERIFY(QTest::qWaitFor([&] { return Rig.ui.Questions.size() == 3; }, 20000));
        const QString Asked = Rig.ui.Questions.last();
        // The configuration was read: the text must not say otherwise.
        QVERIFY2(!Asked.contains(QStringLiteral("не прочитана")), qPrintable(Asked));
        QVERIFY2(Asked.contains(QStringLiteral("прочитана из устройства")), qPrintable(Asked));
        if (failure == "cancel") {
            QVERIFY2(Asked.contains(QStringLiteral("отменено")), qPrintable(Asked));
        } else {
            QVERIFY2(Asked.contains(QDir::toNativeSeparators(BadPath)), qPrintable(Asked));
            QCOMPARE(Rig.ui.Messages.size(), 1); // the save error
        }
        QTest::qWait(300);
        QVERIFY(Rig.host.Model().AcceptedProgram().isEmpty());
        // "No" is answered with a line saying nothing was replaced.
        QVERIFY2(Rig.Outcome().contains(QStringLiteral("Программа не заменена")), qPrintable(Rig.Outcome()));
        Rig.host.SetFaults({});
        QVERIFY(Rig.WaitFound());
    }

    // The backup read either completes or cancels the replacement: whatever else ends it (the
    // device drops the read, refuses the password part-way, the poll before it fails, another
    // command takes its place) says "Программа не заменена", and no later read sets it off.
    // The page runs here without the window.
    void backupReadEndingOtherwiseCancelsTheReplacement_data() {
        QTest::addColumn<QString>("ending");
        QTest::newRow("configuration blocks dropped") << "dropped";
        QTest::newRow("password refused part-way") << "password";
        QTest::newRow("the poll before it fails") << "poll";
        QTest::newRow("another command takes its place") << "command";
    }
    void backupReadEndingOtherwiseCancelsTheReplacement() {
        QFETCH(QString, ending);
        TPageRig Rig;
        QVERIFY(Rig.WaitFound());
        QVERIFY(Rig.page->LoadProgramFile(WriteFile(Rig.dir.filePath("new.bin"), Program(300))));
        Rig.ui.FileName = Rig.dir.filePath("backup.bin");
        TRequestCodes Requests(Rig.host);
        bool Started = false;
        auto StartWrite = [&] {
            if (Started)
                return;
            Started = true;
            Rig.page->WriteProgramCommand(); // write: yes; keep the configuration: yes
            if (ending == "command")
                Rig.connection.StartWriteSettings();
        };
        TSimFaults Faults;
        bool Refusing = false;
        if (ending == "dropped" || ending == "password") {
            if (ending == "dropped")
                Faults.Drop.Code = 0x23; // configuration blocks
            // The first block is answered, the next ones are refused.
            QObject::connect(&Rig.host, &TSimHost::RequestReceived, [&](const QByteArray& AFrame) {
                if (ending == "password" && DataToPacket(AFrame).FCode == 0x23 && !Refusing) {
                    Refusing = true;
                    Faults.RefusePassword = true;
                    Rig.host.SetFaults(Faults);
                }
            });
            Rig.host.SetFaults(Faults);
            StartWrite();
        } else {
            // The read is given while a poll is on the line, so it waits behind it.
            Rig.host.SetLatencyMs(300);
            if (ending == "poll") {
                TSimFaults Faults;
                Faults.Drop.Code = 0x20;
                Rig.host.SetFaults(Faults);
            }
            QObject::connect(
                &Rig.host, &TSimHost::RequestReceived, Rig.page.get(), [&](const QByteArray& AFrame) {
                    if (DataToPacket(AFrame).FCode == 0x20)
                        QMetaObject::invokeMethod(Rig.page.get(), StartWrite, Qt::QueuedConnection);
                });
        }
        QVERIFY(QTest::qWaitFor([&] { return Started && !Rig.ui.Messages.isEmpty(); }, 20000));
        QVERIFY(!Rig.page->AwaitingBackupRead());
        QVERIFY2(Rig.LastOutcome().startsWith(QStringLiteral("Программа не заменена: ")),
                 qPrintable(Rig.LastOutcome()));
        QVERIFY(Rig.ui.Messages.contains(Rig.LastOutcome()));
        QCOMPARE(Rig.ui.Questions.size(), 2); // nothing asked after the read
        QCOMPARE(Rig.ui.SaveDialogs, 0);

        // A later ordinary read completes, and sets nothing off.
        Rig.host.SetFaults({});
        Rig.host.SetLatencyMs(0);
        QVERIFY(Rig.WaitFound());
        QSignalSpy Finished(&Rig.connection, &TDeviceConnection::Finished);
        Rig.connection.StartReadSettings();
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (const QList<QVariant>& F : Finished)
                    if (F.at(0).value<TMyAction>() == aProgName)
                        return true;
                return false;
            },
            10000));
        QTest::qWait(500);
        QCOMPARE(Rig.ui.SaveDialogs, 0);
        QCOMPARE(Rig.ui.Questions.size(), 2);
        QVERIFY(!Requests.Codes.contains(0x01));
        QVERIFY(Rig.host.Model().AcceptedProgram().isEmpty());
    }

    // The configuration written back after the replacement is the device's part of the window:
    // settings, loadable table and curves come from the backup, the draft stays the installer's.
    void writeBackRestoresTheDevicePartAndKeepsTheDraft() {
        TPageRig Rig;
        QVERIFY(Rig.WaitFound());
        GiveDeviceItsOwnTable(Rig.host);
        const QByteArray Image = Rig.host.Model().Image();
        const QByteArray CfgImage = Rig.host.Model().CfgImage();
        Rig.config.EditTable(tidDraft, "draft", [](TTable& T) { T.CommitValue(2, 3, 77); });
        const TTableValues Draft = Rig.config.Draft().TableValues();
        Rig.ui.FileName = Rig.dir.filePath("backup.bin");
        QVERIFY(Rig.page->LoadProgramFile(WriteFile(Rig.dir.filePath("new.bin"), Program(200))));
        bool Ok = false;
        connect(Rig.page.get(), &TProgramPage::TransferEnded, [&](bool AOk) {
            Ok = AOk;
            // The new program comes up with its factory configuration.
            Rig.host.Model().ResetToFactory();
        });
        Rig.page->WriteProgramCommand(); // yes to everything
        QVERIFY(QTest::qWaitFor([&] { return Ok; }, 20000));
        QVERIFY(QTest::qWaitFor([&] { return Rig.ui.Questions.size() == 3; }, 10000));
        // Byte 12, the password's length, is written as the window keeps the password (padded).
        auto DevicePart = [](QByteArray AImage) { return AImage.remove(12, 1); };
        QVERIFY(QTest::qWaitFor(
            [&] {
                return DevicePart(Rig.host.Model().Image()) == DevicePart(Image) &&
                       Rig.host.Model().CfgImage() == CfgImage;
            },
            10000));
        QVERIFY(Rig.config.Draft().TableValues() == Draft);
        QCOMPARE(int(Rig.config.Draft().Cell(2, 3).DTConf), 77);
    }

    // The configuration goes back only to the device that was flashed, and only soon after.
    void restoreOfferOnlyForTheFlashedPortInTime_data() {
        QTest::addColumn<QString>("after");
        QTest::newRow("a device on another port answers") << "other";
        QTest::newRow("the flashed device answers too late") << "late";
    }
    void restoreOfferOnlyForTheFlashedPortInTime() {
        QFETCH(QString, after);
        TRig Rig;
        TSimHost Other;
        QVERIFY(Other.Start());
        const QByteArray OtherImage = Other.Model().Image();
        QVERIFY(Rig.WaitFound());
        Rig.Page().SetRestoreWindow(after == "late" ? 500 : TProgramPage::kRestoreWindowMs);
        const QString Backup = Rig.dir.filePath("backup.bin");
        Rig.ui.FileName = Backup;
        QByteArray NewProgram = Program(200);
        NewProgram.replace(60, 19, "TARVEL:Tarvel 4.0\0");
        QVERIFY(Rig.Page().LoadProgramFile(WriteFile(Rig.dir.filePath("new.bin"), NewProgram)));
        bool Ended = false;
        connect(&Rig.Page(), &TProgramPage::TransferEnded, [&](bool AOk) {
            Ended = AOk;
            if (after == "other") {
                Rig.host.Unplug();
                Rig.window->Connection().SetSearchPorts({Rig.host.DevicePath(), Other.DevicePath()});
            } else {
                TSimFaults Faults;
                Faults.Silent = true;
                Rig.host.SetFaults(Faults);
            }
        });
        Rig.Page().WriteProgramCommand(); // yes to everything
        QVERIFY(QTest::qWaitFor([&] { return Ended; }, 20000));
        QCOMPARE(Rig.Page().BackupPath(), Backup);
        QVERIFY(Rig.Page().AwaitingRestore());
        const QByteArray Flashed = Rig.host.Model().Image();

        if (after == "other") {
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return Rig.window->Connection().Port().PortName() == Other.DevicePath() &&
                           Rig.window->Connection().IsFoundDevice();
                },
                15000));
            QVERIFY(QTest::qWaitFor([&] { return !Rig.Page().AwaitingRestore(); }, 3000));
            QVERIFY2(Rig.Outcome().contains(Other.DevicePath()), qPrintable(Rig.Outcome()));
        } else {
            QVERIFY(QTest::qWaitFor([&] { return !Rig.Page().AwaitingRestore(); }, 3000));
            QVERIFY2(Rig.Outcome().contains(Rig.host.DevicePath()), qPrintable(Rig.Outcome()));
            Rig.host.SetFaults({});
            QVERIFY(Rig.WaitFound());
            QCOMPARE(Rig.window->Connection().Port().PortName(), Rig.host.DevicePath());
        }
        QVERIFY2(Rig.Outcome().contains(QDir::toNativeSeparators(Backup)), qPrintable(Rig.Outcome()));
        // Quietly: no box, no question; and nothing written to either device.
        QSignalSpy Polls(&Rig.window->Connection(), &TDeviceConnection::CurrentParamsRead);
        QVERIFY(QTest::qWaitFor([&] { return Polls.size() >= 3; }, 8000));
        QCOMPARE(Rig.ui.Questions.size(), 2);
        QVERIFY(Rig.ui.Messages.isEmpty());
        QCOMPARE(Other.Model().Image(), OtherImage);
        if (after == "late")
            QCOMPARE(Rig.host.Model().Image(), Flashed);
    }

    // Two devices: the window has found X; Y, in the search list before it, sits in its loader
    // and would answer a loader request at once. The program goes to X alone, and the
    // configuration is offered back to X, naming its port and the file.
    void programGoesToTheFoundDeviceOnly() {
        TSimHost Other;
        QVERIFY(Other.Start());
        TSimFaults InLoader;
        InLoader.LoaderOnly = true;
        Other.SetFaults(InLoader);
        TRequestCodes OtherRequests(Other);
        TRig Rig({Other.DevicePath()});
        QVERIFY(Rig.WaitFound());
        QCOMPARE(Rig.window->Connection().Port().PortName(), Rig.host.DevicePath());
        const QString Backup = Rig.dir.filePath("backup.bin");
        Rig.ui.FileName = Backup;
        const QByteArray Prog = Program(700);
        QVERIFY(Rig.Page().LoadProgramFile(WriteFile(Rig.dir.filePath("new.bin"), Prog)));
        bool Ended = false;
        QString Title;
        connect(&Rig.Page(), &TProgramPage::TransferEnded, [&](bool) {
            Ended = true;
            if (auto* Trans = Rig.window->findChild<TfrmTrans*>())
                Title = Trans->windowTitle();
        });
        Rig.window->Pages()->setCurrentWidget(&Rig.Page());
        QTest::mouseClick(Rig.Page().WriteButton(), Qt::LeftButton); // yes to everything
        QVERIFY(QTest::qWaitFor([&] { return Ended; }, 20000));
        QCOMPARE(Rig.host.Model().AcceptedProgram(), Prog);
        QVERIFY(Other.Model().AcceptedProgram().isEmpty());
        QVERIFY(!OtherRequests.Codes.contains(0x01));
        QCOMPARE(Rig.Page().BackupPort(), Rig.host.DevicePath());
        QVERIFY2(Title.endsWith(Rig.host.DevicePath()), qPrintable(Title));
        // The offer names the port and the file.
        QVERIFY(QTest::qWaitFor([&] { return Rig.ui.Questions.size() == 3; }, 10000));
        QVERIFY2(Rig.ui.Questions.last().contains(Rig.host.DevicePath()),
                 qPrintable(Rig.ui.Questions.last()));
        QVERIFY2(Rig.ui.Questions.last().contains(QDir::toNativeSeparators(Backup)),
                 qPrintable(Rig.ui.Questions.last()));
        QVERIFY(Other.Model().AcceptedProgram().isEmpty());
    }

    // The backup question has a Cancel: Esc and the box's close are Cancel, and Cancel sends
    // nothing (no read, no loader request); the device keeps its program and is polled on.
    void backupQuestionCancelSendsNothing_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Esc") << "esc";
        QTest::newRow("the box's close") << "close";
    }
    void backupQuestionCancelSendsNothing() {
        QFETCH(QString, how);
        TRig Rig;
        QVERIFY(Rig.WaitFound());
        TRequestCodes Requests(Rig.host);
        QVERIFY(Rig.Page().LoadProgramFile(WriteFile(Rig.dir.filePath("new.bin"), Program(300))));
        Rig.ui.Answers = {true}; // write: yes
        Rig.ui.RealBoxKey = how;
        bool Ended = false;
        connect(&Rig.Page(), &TProgramPage::TransferEnded, [&] { Ended = true; });
        Rig.Page().WriteProgramCommand();
        QTest::qWait(800);
        QCOMPARE(Rig.ui.Questions.size(), 2);
        QVERIFY(!Ended);
        QVERIFY(!Requests.Codes.contains(0x01));
        QVERIFY(!Requests.Codes.contains(0x23));
        QVERIFY(Rig.host.Model().AcceptedProgram().isEmpty());
        QVERIFY2(Rig.Outcome().startsWith(QStringLiteral("Программа не заменена")),
                 qPrintable(Rig.Outcome()));
        QVERIFY(Rig.window->Connection().IsFoundDevice());
        QVERIFY(Requests.Codes.contains(0x20)); // still polled
    }

    // The first question names the port and the device to be replaced: its program once read,
    // and says so when the device answering is not the one read.
    void firstQuestionNamesPortAndDevice() {
        TSimHost Second;
        QVERIFY(Second.Start());
        TRig Rig;
        QVERIFY(Rig.WaitFound());
        const QString Port = Rig.host.DevicePath();
        QVERIFY(Rig.Page().LoadProgramFile(WriteFile(Rig.dir.filePath("new.bin"), Program(300))));
        auto Ask = [&] {
            Rig.ui.Questions.clear();
            Rig.ui.Answers = {false}; // write: no
            Rig.Page().WriteProgramCommand();
            return Rig.ui.Questions.value(0);
        };
        QString Asked = Ask();
        QVERIFY2(Asked.startsWith(DictShown(dtWriteProgramQuestion)), qPrintable(Asked));
        QVERIFY2(Asked.contains(Port) && Asked.contains(QStringLiteral("ещё не прочитана")),
                 qPrintable(Asked));
        // After a read: the program's name.
        bool Read = false;
        connect(&Rig.window->Connection(), &TDeviceConnection::ConfigRead, [&] { Read = true; });
        Rig.window->Connection().StartReadSettings();
        QVERIFY(QTest::qWaitFor([&] { return Read; }, 10000));
        Asked = Ask();
        QVERIFY2(Asked.contains(Port) && Asked.contains(QStringLiteral("«Tarvel 3.2 sim»")),
                 qPrintable(Asked));
        // Another device answers (on another port): not named after the one read.
        Rig.window->Connection().UsePort(Second.DevicePath(), 57600);
        QVERIFY(QTest::qWaitFor(
            [&] {
                return Rig.window->Connection().IsFoundDevice() &&
                       Rig.window->Connection().Port().PortName() == Second.DevicePath();
            },
            8000));
        Asked = Ask();
        QVERIFY2(Asked.contains(Second.DevicePath()) && Asked.contains(QStringLiteral("другое устройство")) &&
                     !Asked.contains(QStringLiteral("Tarvel 3.2 sim")),
                 qPrintable(Asked));
        QVERIFY(Rig.host.Model().AcceptedProgram().isEmpty() && Second.Model().AcceptedProgram().isEmpty());
    }

    // A single failed poll drops "found" for a moment: "Записать программу" then asks for the
    // loader on the device's own port only, never on every port (which would put another running
    // device into its loader). A device missing for longer than the search interval: every port
    // only after the question, and nothing when the installer says no.
    void loaderOnEveryPortOnlyForADeviceMissingLong() {
        TSimHost Other;
        QVERIFY(Other.Start());
        TRequestCodes OtherRequests(Other);
        TRig Rig({Other.DevicePath()});
        // The window's device is found on its own port: the other one answers far later (it
        // still hears every request, a loader request included).
        Other.SetLatencyMs(2500);
        QVERIFY(QTest::qWaitFor(
            [&] {
                return Rig.window->Connection().IsFoundDevice() &&
                       Rig.window->Connection().Port().PortName() == Rig.host.DevicePath();
            },
            8000));
        const QByteArray Prog = Program(300);
        QVERIFY(Rig.Page().LoadProgramFile(WriteFile(Rig.dir.filePath("new.bin"), Prog)));
        // One poll lost (with its repeat): the device counts as missing for a moment.
        TSimFaults Faults;
        QVERIFY(ParseCodeFault("0x20", &Faults.Drop));
        Rig.host.SetFaults(Faults);
        QVERIFY(QTest::qWaitFor([&] { return !Rig.window->Connection().IsFoundDevice(); }, 8000));
        Rig.host.SetFaults(TSimFaults{});
        OtherRequests.Codes.clear();
        Rig.ui.Questions.clear();
        Rig.ui.Answers = {true}; // write: yes
        bool Ended = false;
        connect(&Rig.Page(), &TProgramPage::TransferEnded, [&] { Ended = true; });
        Rig.Page().WriteProgramCommand();
        QVERIFY(QTest::qWaitFor([&] { return Ended; }, 20000));
        QCOMPARE(Rig.host.Model().AcceptedProgram(), Prog);
        QVERIFY2(Rig.ui.Questions.size() == 1,
                 qPrintable(Rig.ui.Questions.join(" / "))); // no question about every port
        QVERIFY(!OtherRequests.Codes.contains(0x01));
        QCOMPARE(Other.Model().Mode(Other.NowMs()), TDeviceMode::Program);

        // Missing for longer: the question, and No sends nothing.
        TSimFaults Mute;
        Mute.Silent = true;
        Rig.host.SetFaults(Mute);
        Other.SetFaults(Mute); // nor is the other one found instead
        QVERIFY(QTest::qWaitFor([&] { return !Rig.window->Connection().IsFoundDevice(); }, 8000));
        QTest::qWait(1500);
        OtherRequests.Codes.clear();
        Rig.ui.Questions.clear();
        Rig.ui.Answers = {true, false}; // write: yes; look on every port: no
        Ended = false;
        Rig.Page().WriteProgramCommand();
        QCOMPARE(Rig.ui.Questions.size(), 2);
        QCOMPARE(Rig.ui.Questions.last(),
                 QStringLiteral("устройство не отвечает: искать загрузчик на всех портах?"));
        QVERIFY(!Ended);
        QTest::qWait(300);
        QVERIFY(!OtherRequests.Codes.contains(0x01));
    }

    // The configuration read before the replacement leaves the page where it is, though the
    // device holds another characteristic kind than the window.
    void backupReadKeepsTheProgramPage() {
        TRig Rig;
        QVERIFY(Rig.WaitFound());
        Rig.host.Model().SetKind(0);
        QVERIFY(Rig.Config().ChartKind() != 0);
        Rig.ui.FileName = Rig.dir.filePath("backup.bin");
        Rig.ui.Answers = {true, true, false}; // write, keep the configuration, not back
        QVERIFY(Rig.Page().LoadProgramFile(WriteFile(Rig.dir.filePath("new.bin"), Program(200))));
        Rig.window->Pages()->setCurrentWidget(&Rig.Page());
        QList<QWidget*> Shown;
        connect(Rig.window->Pages(), &QTabWidget::currentChanged,
                [&] { Shown << Rig.window->Pages()->currentWidget(); });
        bool Ended = false;
        connect(&Rig.Page(), &TProgramPage::TransferEnded, [&](bool) { Ended = true; });
        QTest::mouseClick(Rig.Page().WriteButton(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return Ended; }, 20000));
        QCOMPARE(Rig.Config().ChartKind(), 0);
        QCOMPARE(Rig.window->Pages()->currentWidget(), &Rig.Page());
        QVERIFY(Shown.isEmpty());
    }

    // The device lost part-way: the transfer window goes before its box opens, and the first
    // thing the installer reads, in an error box, is that the program was not written and what
    // to do (the port's own error only as the reason); the history files it as an error, and
    // the outcome panel keeps it.
    void lostDeviceClosesTheTransferWindowFirst() {
        TRig Rig;
        QVERIFY(Rig.WaitFound());
        connect(&Rig.host, &TSimHost::RequestReceived, Rig.window.get(), [&](const QByteArray& AFrame) {
            const TPacket Packet = DataToPacket(AFrame);
            if (Packet.FCode == 0x02 && Packet.FAddrTo == 384)
                QMetaObject::invokeMethod(
                    Rig.window.get(), [&] { Rig.host.Unplug(); }, Qt::QueuedConnection);
        });
        QList<bool> TransferShownAtBox;
        Rig.ui.OnBox = [&] {
            auto* Trans = Rig.window->findChild<TfrmTrans*>();
            TransferShownAtBox << (Trans && Trans->isVisible());
        };
        Rig.ui.Answers = {true, false}; // write: yes; keep the configuration: no
        QVERIFY(Rig.Page().LoadProgramFile(WriteFile(Rig.dir.filePath("new.bin"), Program(1000))));
        QList<bool> Ends;
        connect(&Rig.Page(), &TProgramPage::TransferEnded, [&](bool AOk) { Ends << AOk; });
        Rig.Page().WriteProgramCommand();
        QVERIFY(QTest::qWaitFor([&] { return !Ends.isEmpty(); }, 20000));
        QCOMPARE(Ends, QList<bool>{false});
        QVERIFY(!TransferShownAtBox.isEmpty());
        QVERIFY(!TransferShownAtBox.contains(true));
        const QString Outcome = Rig.Outcome();
        QVERIFY2(Outcome.startsWith(QStringLiteral("Программа не записана: ")), qPrintable(Outcome));
        QVERIFY2(Outcome.contains(QStringLiteral("Запустите запись снова")), qPrintable(Outcome));
        QCOMPARE(Rig.ui.Messages, QStringList{Outcome});
        QCOMPARE(Rig.ui.Kinds, QStringList{"critical"});
        const TMessageHistory::TEntry Filed = Rig.window->History()->Entries().last();
        QCOMPARE(Filed.Text, Outcome);
        QCOMPARE(Filed.Kind, TMessageHistory::mkError);
        // Still there a moment later, while the window looks for the device again.
        QTest::qWait(1000);
        QCOMPARE(Rig.Outcome(), Outcome);
    }

    // The checksum went out, its confirmation was lost, and the new program starts only after
    // the checksum time-out: neither "written" nor "not written" but unknown, in an error box
    // from the text table; the checksum never goes again (the program would clear its journal).
    void uncertainEndIsToldAsUnknown() {
        TRig Rig;
        QVERIFY(Rig.WaitFound());
        const QByteArray Journal = Rig.host.Model().Journal();
        TSimFaults Faults;
        QVERIFY(ParseCodeFault("3:once", &Faults.Drop));
        Faults.ProgramStartMs = 12000;
        Faults.ClearOnAnyCode3 = true;
        Rig.host.SetFaults(Faults);
        const QByteArray Prog = Program(300);
        QVERIFY(Rig.Page().LoadProgramFile(WriteFile(Rig.dir.filePath("new.bin"), Prog)));
        Rig.ui.Answers = {true, false}; // write: yes; keep the configuration: no
        QList<bool> Ends;
        connect(&Rig.Page(), &TProgramPage::TransferEnded, [&](bool AOk) { Ends << AOk; });
        Rig.Page().WriteProgramCommand();
        QVERIFY(QTest::qWaitFor([&] { return !Ends.isEmpty(); }, 30000));
        QCOMPARE(Ends, QList<bool>{false});
        QCOMPARE(Rig.ui.Messages, QStringList{Dict(dtProgramStateUnknown)});
        QCOMPARE(Rig.ui.Kinds, QStringList{"critical"});
        QCOMPARE(Rig.Outcome(), Dict(dtProgramStateUnknown));
        QCOMPARE(Rig.window->History()->Entries().last().Kind, TMessageHistory::mkError);
        QCOMPARE(Rig.host.Model().AcceptedProgram(), Prog);
        QCOMPARE(Rig.host.Model().Journal(), Journal);
        const std::vector<uint8_t> Codes = Rig.host.Model().RequestCodes();
        QCOMPARE(std::count(Codes.begin(), Codes.end(), uint8_t(0x03)), 1);
    }

    // A port refused for lack of permission is told once, though both the port search and
    // the loader search meet it.
    void refusedPortIsToldOnce() {
        TForbiddenPort Forbidden;
        if (!Forbidden.IsValid())
            QSKIP("this process cannot be refused a port");
        // Slow answers keep the port search going until it has met the refused port.
        TRig Rig({Forbidden.Path()}, 1500);
        QVERIFY(Rig.WaitFound());
        const QString Refused = Dict(dtPortPermission).arg(Forbidden.Path());
        QVERIFY(QTest::qWaitFor([&] { return Rig.ui.Messages.contains(Refused); }, 3000));
        Rig.host.SetLatencyMs(0);
        Rig.ui.Answers = {true, false}; // write: yes; keep the configuration: no
        QVERIFY(Rig.Page().LoadProgramFile(WriteFile(Rig.dir.filePath("new.bin"), Program(300))));
        bool Ok = false;
        connect(&Rig.Page(), &TProgramPage::TransferEnded, [&](bool AOk) { Ok = AOk; });
        Rig.Page().WriteProgramCommand();
        QVERIFY(Ok);
        QVERIFY(Rig.WaitFound());
        QTest::qWait(300);
        QCOMPARE(Rig.ui.Messages.count(Refused), 1);
    }

    // "Прервать" with a block in flight: the window polls the device again, and a second
    // attempt replaces the program.
    void abortLeavesTheWindowPolling() {
        TRig Rig;
        QVERIFY(Rig.WaitFound());
        TRequestCodes Requests(Rig.host);
        bool Armed = true;
        connect(&Rig.host, &TSimHost::RequestReceived, Rig.window.get(), [&](const QByteArray& AFrame) {
            const TPacket Packet = DataToPacket(AFrame);
            if (Armed && Packet.FCode == 0x02 && Packet.FAddrTo == 256)
                QMetaObject::invokeMethod(
                    Rig.window.get(),
                    [&] {
                        if (auto* Trans = Rig.window->findChild<TfrmTrans*>(); Trans && Armed) {
                            Armed = false;
                            Trans->StopButton()->click();
                        }
                    },
                    Qt::QueuedConnection);
        });
        const QByteArray Prog = Program(2000);
        QVERIFY(Rig.Page().LoadProgramFile(WriteFile(Rig.dir.filePath("new.bin"), Prog)));
        QList<bool> Ends;
        int SentBeforeEnd = 0;
        connect(&Rig.Page(), &TProgramPage::TransferEnded, [&](bool AOk) {
            Ends << AOk;
            SentBeforeEnd = int(Requests.Codes.size());
        });
        Rig.ui.Answers = {true, false};
        Rig.Page().WriteProgramCommand();
        QCOMPARE(Ends, QList<bool>{false});
        QVERIFY(Rig.host.Model().AcceptedProgram().isEmpty());
        QCOMPARE(Rig.window->StatusText()->Text(), Dict(dtProgrammingBroken));
        QVERIFY2(Rig.Outcome().contains(Dict(dtProgrammingBroken)), qPrintable(Rig.Outcome()));
        // The device sits in its loader and does not answer polls, but it is polled.
        QVERIFY(QTest::qWaitFor([&] { return Requests.Codes.mid(SentBeforeEnd).count(0x20) >= 2; }, 10000));
        QVERIFY(!Requests.Codes.mid(SentBeforeEnd).contains(0x02));

        Rig.ui.Answers = {true};
        Rig.Page().WriteProgramCommand();
        QCOMPARE(Ends, (QList<bool>{false, true}));
        QCOMPARE(Rig.host.Model().AcceptedProgram(), Prog);
        QVERIFY(Rig.WaitFound());
    }

    // The file is read again at the write; when that fails the command stops, nothing is sent
    // and the program read before is kept.
    void writeStopsWhenTheFileCannotBeReadAgain_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("removed") << "removed";
        QTest::newRow("replaced by 70000 bytes") << "oversize";
        QTest::newRow("replaced by a folder") << "folder";
    }
    void writeStopsWhenTheFileCannotBeReadAgain() {
        QFETCH(QString, change);
        TRig Rig;
        QVERIFY(Rig.WaitFound());
        const QString Path = WriteFile(Rig.dir.filePath("new.bin"), Program(300));
        QVERIFY(Rig.Page().LoadProgramFile(Path));
        QVERIFY(QFile::remove(Path));
        if (change == "oversize")
            QVERIFY(!WriteFile(Path, QByteArray(70000, 'x')).isEmpty());
        else if (change == "folder")
            QVERIFY(QDir().mkdir(Path));
        TRequestCodes Requests(Rig.host);
        bool Ended = false;
        connect(&Rig.Page(), &TProgramPage::TransferEnded, [&](bool) { Ended = true; });
        Rig.ui.Answers = {true};
        Rig.Page().WriteProgramCommand();
        QCOMPARE(Rig.ui.Questions.size(), 1);
        QCOMPARE(Rig.ui.Messages.size(), 1);
        QVERIFY(Rig.ui.Messages.last().contains(QDir::toNativeSeparators(Path)));
        QCOMPARE(Rig.Page().Program(), Program(300));
        // Still polling the device, no loader entry requested.
        QVERIFY(QTest::qWaitFor([&] { return Requests.Codes.count(0x20) >= 2; }, 5000));
        QVERIFY(!Requests.Codes.contains(0x01));
        QVERIFY(!Ended);
        QVERIFY(Rig.window->Connection().IsFoundDevice());
    }

private:
    TWindowCases FCases;
};

QTEST_MAIN(TestProgramPage)
#include "test_program_page.moc"
