// The page "Замена программы" against the simulated device: the program file rules, the
// whole replacement with the window's polling stopped and resumed, and the configuration
// kept in a project file across it.
#include "ConfigFiles.h"
#include "Dictionary.h"
#include "MainWindow.h"
#include "ProgramPage.h"
#include "SimHost.h"
#include "UiServices.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {
// Answers in the order given (then Yes), picks the file given, and records every message.
class TScriptedUi : public TUiServices {
public:
    QList<bool> Answers;
    QStringList Questions;
    QStringList Messages;
    QString FileName;
    void Information(QWidget*, const QString&, const QString& AText) override { Messages << AText; }
    void Critical(QWidget*, const QString&, const QString& AText) override { Messages << AText; }
    bool Confirm(QWidget*, const QString&, const QString& AText, QMessageBox::Icon) override {
        Questions << AText;
        return Answers.isEmpty() ? true : Answers.takeFirst();
    }
    QString OpenFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return FileName;
    }
    QString SaveFileName(QWidget*, const QString&, const QString&, const QString&, const QString&) override {
        return FileName;
    }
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
    TScriptedUi ui;
    std::unique_ptr<TfmMain> window;

    TRig() {
        host.Start();
        TMainWindowOptions Options;
        Options.PortScope = TPortScope::SimulatorsOnly;
        Options.PreferencesFile = dir.filePath("tarvel.ini");
        Options.Ui = &ui;
        window = std::make_unique<TfmMain>(Options);
        window->Connection().SetSearchPorts({host.DevicePath()});
        window->Connection().SetTimeoutSeconds(1);
        window->show();
    }
    TProgramPage& Page() { return *window->ProgramPage(); }
    bool WaitFound() {
        return QTest::qWaitFor([&] { return window->Connection().IsFoundDevice(); }, 8000);
    }
};
} // namespace

class TestProgramPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { SetCurrentLang(lRus); }

    void onlyRegularFilesOfOneTo65535BytesAreTaken() {
        TRig Rig;
        QPushButton* Button = Rig.Page().WriteButton();
        QVERIFY(!Button->isEnabled());
        const QString Good = WriteFile(Rig.dir.filePath("good.bin"), Program(300));
        QVERIFY(Rig.Page().LoadProgramFile(Good));
        QVERIFY(Button->isEnabled());
        QCOMPARE(Rig.Page().ProgFileSize(), 300);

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
        QCOMPARE(Rig.window->StatusText() != nullptr, true);
        // The device, running its new program, is found and polled again.
        QVERIFY(Rig.WaitFound());
        QCOMPARE(Rig.ui.Questions.size(), 2);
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
        QVERIFY(Rig.Page().LoadProgramFile(WriteFile(Rig.dir.filePath("new.bin"), Program(200))));
        bool Ended = false;
        connect(&Rig.Page(), &TProgramPage::TransferEnded, [&](bool) { Ended = true; });
        Rig.Page().WriteProgramCommand(); // yes to everything
        QVERIFY(QTest::qWaitFor([&] { return Ended; }, 20000));
        QCOMPARE(Rig.Page().BackupPath(), Backup);
        QVERIFY(QFileInfo(Backup).isFile());

        // The new program comes up with other settings; the offer writes the kept ones back.
        QByteArray Reset = Image;
        Reset.replace(128, 384, QByteArray(384, char(100)));
        Rig.host.Model().SetImage(Reset);
        QVERIFY(QTest::qWaitFor([&] { return Rig.ui.Questions.size() == 3; }, 10000));
        QVERIFY(Rig.ui.Questions.last().contains("backup.bin"));
        QVERIFY(QTest::qWaitFor([&] { return Rig.host.Model().Image().mid(128) == Image.mid(128); }, 10000));
    }
};

QTEST_MAIN(TestProgramPage)
#include "test_program_page.moc"
