// tarvel-cli flash against simulated devices: one device, several at once, bad program
// sizes, no loader in time, and the configuration kept in a project file first.
#include "CliOptions.h"
#include "CliRun.h"
#include "CliRunner.h"
#include "SimHost.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
QByteArray Program(int ASize) {
    QByteArray Result(ASize, '\0');
    for (int I = 0; I < ASize; ++I)
        Result[I] = char((I * 31 + 1) & 0xFF);
    return Result;
}
} // namespace

class TestCliFlash : public QObject {
    Q_OBJECT

private:
    QTemporaryDir FDir;

    QString ProgramFile(const QString& AName, const QByteArray& AData) {
        QFile File(FDir.filePath(AName));
        if (!File.open(QIODevice::WriteOnly))
            return {};
        File.write(AData);
        return File.fileName();
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(FDir.isValid());
        qputenv("XDG_RUNTIME_DIR", FDir.path().toLocal8Bit());
    }

    void flashesOneDevice() {
        TSimHost Host;
        QVERIFY(Host.Start());
        const QByteArray Prog = Program(700);
        const TCliRun Run =
            RunCli({"-p", Host.DevicePath(), "flash", ProgramFile("p.bin", Prog), "--within", "5"});
        QCOMPARE(Run.Exit, int(exOk));
        QCOMPARE(Host.Model().AcceptedProgram(), Prog);
        QCOMPARE(Run.Out.trimmed(), Host.DevicePath() + " ok");
        QVERIFY(Run.Err.contains(Host.DevicePath() + ": 100%"));
    }

    void badSizesSendNothing_data() {
        QTest::addColumn<int>("size");
        QTest::newRow("0") << 0;
        QTest::newRow("65536") << 65536;
    }
    void badSizesSendNothing() {
        QFETCH(int, size);
        TSimHost Host;
        QVERIFY(Host.Start());
        int Requests = 0;
        connect(&Host, &TSimHost::RequestReceived, [&] { ++Requests; });
        const TCliRun Run =
            RunCli({"-p", Host.DevicePath(), "flash", ProgramFile("bad.bin", QByteArray(size, 'x'))});
        QCOMPARE(Run.Exit, int(exUsage));
        QTest::qWait(200);
        QCOMPARE(Requests, 0);
        QVERIFY(Host.Model().AcceptedProgram().isEmpty());
    }

    void logThatCannotBeWrittenSendsNothing() {
        TSimHost Host;
        QVERIFY(Host.Start());
        int Requests = 0;
        connect(&Host, &TSimHost::RequestReceived, [&] { ++Requests; });
        const TCliRun Run = RunCli({"-p", Host.DevicePath(), "--log", FDir.filePath("no/such/folder/out.txt"),
                                    "flash", ProgramFile("p.bin", Program(10))});
        QCOMPARE(Run.Exit, int(exUsage));
        QTest::qWait(200);
        QCOMPARE(Requests, 0);
    }

    void noLoaderInTimeIsADeviceFailure() {
        TSimHost Host;
        QVERIFY(Host.Start());
        TSimFaults Faults;
        Faults.Silent = true;
        Host.SetFaults(Faults);
        const TCliRun Run =
            RunCli({"-p", Host.DevicePath(), "flash", ProgramFile("p.bin", Program(10)), "--within", "1"});
        QCOMPARE(Run.Exit, int(exDevice));
        QVERIFY(!Run.Err.isEmpty());
    }

    void eachAnsweringPortGetsTheProgram() {
        TSimHost A, B, Silent;
        QVERIFY(A.Start() && B.Start() && Silent.Start());
        TSimFaults Faults;
        Faults.Silent = true;
        Silent.SetFaults(Faults);
        const QByteArray Prog = Program(3000);
        const TCliRun Run =
            RunCli({"flash", ProgramFile("p.bin", Prog), "--ports",
                    QStringList{A.DevicePath(), Silent.DevicePath(), B.DevicePath()}.join(','), "--each",
                    "--within", "2"});
        QCOMPARE(Run.Exit, int(exOk));
        QCOMPARE(A.Model().AcceptedProgram(), Prog);
        QCOMPARE(B.Model().AcceptedProgram(), Prog);
        QStringList Lines = Run.Out.split('\n', Qt::SkipEmptyParts);
        Lines.sort();
        QStringList Expected{A.DevicePath() + " ok", B.DevicePath() + " ok"};
        Expected.sort();
        QCOMPARE(Lines, Expected);
    }

    void backupReadsTheConfigurationFirst() {
        TSimHost Host;
        QVERIFY(Host.Start());
        const QString Backup = FDir.filePath("kept.bin");
        const TCliRun Run = RunCli(
            {"-p", Host.DevicePath(), "flash", ProgramFile("p.bin", Program(300)), "--backup", Backup});
        QCOMPARE(Run.Exit, int(exOk));
        QVERIFY(QFileInfo(Backup).isFile());
        QCOMPARE(Host.Model().AcceptedProgram(), Program(300));
    }
};

QTEST_GUILESS_MAIN(TestCliFlash)
#include "test_cli_flash.moc"
