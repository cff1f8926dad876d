// tarvel-cli flash against simulated devices: one device, several at once (also the devices of
// one tarvel-sim process), a device that fails part-way among good ones, bad program sizes, no
// loader in time, and the configuration kept in a project file first.
#include "CliOptions.h"
#include "CliRun.h"
#include "CliRunner.h"
#include "Dictionary.h"
#include "PortList.h"
#include "SimHost.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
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

    // The loader of each answers; then one device refuses the checksum and another stops
    // answering (it confirms no block). Each port ends on its own line of standard output,
    // the good one takes its program, and the run as a whole failed.
    void eachFailedPortIsNamedWhileAnotherSucceeds() {
        TSimHost Good, NoSum, Mute;
        QVERIFY(Good.Start() && NoSum.Start() && Mute.Start());
        TSimFaults Refusing;
        Refusing.RefuseCheckSum = true;
        NoSum.SetFaults(Refusing);
        TSimFaults Dropping;
        QVERIFY(ParseCodeFault("2", &Dropping.Drop));
        Mute.SetFaults(Dropping);
        const QByteArray Prog = Program(1000);
        const TCliRun Run =
            RunCli({"--lang", "en", "flash", ProgramFile("p.bin", Prog), "--ports",
                    QStringList{Good.DevicePath(), NoSum.DevicePath(), Mute.DevicePath()}.join(','), "--each",
                    "--within", "5"});
        QCOMPARE(Run.Exit, int(exDevice));
        QCOMPARE(Good.Model().AcceptedProgram(), Prog);
        QVERIFY(NoSum.Model().AcceptedProgram().isEmpty());
        QVERIFY(Mute.Model().AcceptedProgram().isEmpty());
        QStringList Lines = Run.Out.split('\n', Qt::SkipEmptyParts);
        Lines.sort();
        QStringList Expected{Good.DevicePath() + " ok",
                             NoSum.DevicePath() + " failed: " + Dict(dtNoCrcAnswer),
                             Mute.DevicePath() + " failed: " + Dict(dtNoAnswer)};
        Expected.sort();
        QCOMPARE(Lines, Expected);
    }

    // -t sets the time-out of each block: a device that stops confirming blocks is given up
    // after two of them, not after the loader's own two times five seconds.
    void timeoutOptionSetsTheBlockTimeOut() {
        TSimHost Mute;
        QVERIFY(Mute.Start());
        TSimFaults Dropping;
        QVERIFY(ParseCodeFault("2", &Dropping.Drop));
        Mute.SetFaults(Dropping);
        QElapsedTimer Clock;
        Clock.start();
        const TCliRun Run = RunCli({"--lang", "en", "-t", "1", "-p", Mute.DevicePath(), "flash",
                                    ProgramFile("t.bin", Program(500)), "--within", "5"});
        const qint64 Elapsed = Clock.elapsed();
        QCOMPARE(Run.Exit, int(exDevice));
        QCOMPARE(Run.Out.trimmed(), Mute.DevicePath() + " failed: " + Dict(dtNoAnswer));
        QVERIFY2(Elapsed < 7000, qPrintable(QString::number(Elapsed)));
    }

    // One tarvel-sim process with two devices: both answer, and flash --each without a port
    // list takes every port there is (in a test: every simulated one).
    void eachWithoutPortsTakesBothDevicesOfOneSimulator() {
        QProcess Sim;
        Sim.start(QStringLiteral(TARVEL_SIM_PROGRAM), {"--devices", "2"});
        QByteArray Printed;
        QVERIFY(QTest::qWaitFor(
            [&] {
                Printed += Sim.readAllStandardOutput();
                return Printed.count('\n') >= 2;
            },
            10000));
        QStringList Ports = QString::fromLocal8Bit(Printed).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(Ports.size(), 2);
        QVERIFY(Ports[0] != Ports[1]);
        QCOMPARE(SerialPortNames(TPortScope::SimulatorsOnly).size(), 2);

        const TCliRun Run = RunCli(
            {"flash", ProgramFile("p.bin", Program(2000)), "--each", "--within", "5"},
            [](TCliRunner& ARunner) { ARunner.Connection().SetPortScope(TPortScope::SimulatorsOnly); });
        Sim.terminate();
        QVERIFY(Sim.waitForFinished(5000));
        QCOMPARE(Run.Exit, int(exOk));
        QStringList Lines = Run.Out.split('\n', Qt::SkipEmptyParts);
        Lines.sort();
        Ports.sort();
        QCOMPARE(Lines, (QStringList{Ports[0] + " ok", Ports[1] + " ok"}));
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
