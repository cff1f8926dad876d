// tarvel-cli flash against simulated devices: one device, several at once (also the devices of
// one tarvel-sim process), a device that fails part-way among good ones, bad program sizes, no
// loader in time, and the configuration kept in a project file first.
#include "CliOptions.h"
#include "CliRun.h"
#include "CliRunner.h"
#include "ConfigFiles.h"
#include "Configuration.h"
#include "Dictionary.h"
#include "Logbook.h"
#include "PortList.h"
#include "SimHost.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

namespace {
// The device holds the 3D kind with every loadable cell AValue.
void GiveTable(TSimHost& AHost, int AValue) {
    AHost.Model().SetKind(3);
    QByteArray Image = AHost.Model().Image();
    Image.replace(128, 384, QByteArray(384, char(AValue)));
    AHost.Model().SetImage(Image);
}

// A loadable cell of a saved project file, -1 when the file cannot be opened.
int BackupCell(const QString& APath) {
    TConfiguration Saved;
    if (!OpenProjectFile(Saved, APath).Ok())
        return -1;
    return Saved.Loadable().Cell(4, 5).DTConf;
}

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

    // Every listed port gets exactly one line, also one whose loader did not answer in time: a
    // silent port, and a device that takes longer to reboot into its loader than --within.
    void eachListedPortGetsItsLine() {
        TSimHost A, B, Silent, Slow;
        QVERIFY(A.Start() && B.Start() && Silent.Start() && Slow.Start());
        TSimFaults Faults;
        Faults.Silent = true;
        Silent.SetFaults(Faults);
        Slow.Model().SetRebootMs(3000);
        const QByteArray Prog = Program(3000);
        const QStringList Listed{A.DevicePath(), Silent.DevicePath(), B.DevicePath(), Slow.DevicePath()};
        const TCliRun Run = RunCli(
            {"flash", ProgramFile("p.bin", Prog), "--ports", Listed.join(','), "--each", "--within", "2"});
        QCOMPARE(Run.Exit, int(exDevice));
        QCOMPARE(A.Model().AcceptedProgram(), Prog);
        QCOMPARE(B.Model().AcceptedProgram(), Prog);
        QVERIFY(Slow.Model().AcceptedProgram().isEmpty());
        QStringList Lines = Run.Out.split('\n', Qt::SkipEmptyParts);
        Lines.sort();
        QStringList Expected{A.DevicePath() + " ok", B.DevicePath() + " ok",
                             Silent.DevicePath() + " failed: no loader answer within 2 s",
                             Slow.DevicePath() + " failed: no loader answer within 2 s"};
        Expected.sort();
        QCOMPARE(Lines, Expected);
    }

    // Every port answers --each: all ok is exit 0.
    void eachAllOkIsExitZero() {
        TSimHost A, B;
        QVERIFY(A.Start() && B.Start());
        const TCliRun Run = RunCli({"flash", ProgramFile("p.bin", Program(300)), "--ports",
                                    A.DevicePath() + ',' + B.DevicePath(), "--each", "--within", "5"});
        QCOMPARE(Run.Exit, int(exOk));
        QCOMPARE(Run.Out.split('\n', Qt::SkipEmptyParts).size(), 2);
    }

    // Without -p and --each the program goes to the one device that runs its program; a device
    // that sits in its loader elsewhere on the list is left alone. With none running, the
    // loader search takes the one in its loader (recovery).
    void withoutPortTheAnsweringDeviceIsFlashed_data() {
        QTest::addColumn<bool>("running");
        QTest::newRow("one device runs, another sits in its loader") << true;
        QTest::newRow("none runs: the loader search recovers") << false;
    }
    void withoutPortTheAnsweringDeviceIsFlashed() {
        QFETCH(bool, running);
        TSimHost Running, InLoader;
        QVERIFY(Running.Start() && InLoader.Start());
        TSimFaults Loader;
        Loader.LoaderOnly = true;
        InLoader.SetFaults(Loader);
        if (!running)
            Running.SetFaults(Loader);
        const QByteArray Prog = Program(500);
        const TCliRun Run = RunCli({"flash", ProgramFile("p.bin", Prog), "--ports",
                                    InLoader.DevicePath() + ',' + Running.DevicePath(), "--within", "5"});
        QCOMPARE(Run.Exit, int(exOk));
        if (running) {
            QCOMPARE(Running.Model().AcceptedProgram(), Prog);
            QVERIFY(InLoader.Model().AcceptedProgram().isEmpty());
            QCOMPARE(Run.Out.trimmed(), Running.DevicePath() + " ok");
        } else {
            // One of the two, and only one, took it.
            QVERIFY(Running.Model().AcceptedProgram().isEmpty() !=
                    InLoader.Model().AcceptedProgram().isEmpty());
        }
    }

    // Two devices run their programs: without -p the command refuses before any loader request,
    // with the ports listed or taken from all there are.
    void severalAnsweringDevicesAreRefused_data() {
        QTest::addColumn<bool>("listed");
        QTest::newRow("--ports") << true;
        QTest::newRow("all ports") << false;
    }
    void severalAnsweringDevicesAreRefused() {
        QFETCH(bool, listed);
        TSimHost A, B;
        QVERIFY(A.Start() && B.Start());
        if (!listed)
            QVERIFY(A.Register() && B.Register());
        QStringList Arguments{"flash", ProgramFile("p.bin", Program(300)), "--within", "3"};
        if (listed)
            Arguments << "--ports" << A.DevicePath() + ',' + B.DevicePath();
        const TCliRun Run = RunCli(Arguments, [](TCliRunner& ARunner) {
            ARunner.Connection().SetPortScope(TPortScope::SimulatorsOnly);
        });
        QCOMPARE(Run.Exit, int(exUsage));
        QVERIFY2(Run.Err.contains("several devices answer: name one with -p, or use --each"),
                 qPrintable(Run.Err));
        QVERIFY(Run.Out.isEmpty());
        QTest::qWait(300);
        for (TSimHost* Host : {&A, &B}) {
            const std::vector<uint8_t> Codes = Host->Model().RequestCodes();
            QVERIFY(std::find(Codes.begin(), Codes.end(), uint8_t(0x01)) == Codes.end());
            QCOMPARE(Host->Model().Mode(Host->NowMs()), TDeviceMode::Program);
        }
    }

    // The same through the programs themselves: tarvel-cli against a tarvel-sim of two devices.
    void severalAnsweringDevicesAreRefusedByTheProgram() {
        QProcess Sim;
        Sim.start(QStringLiteral(TARVEL_SIM_PROGRAM), {"--devices", "2"});
        QByteArray Printed;
        QVERIFY(QTest::qWaitFor(
            [&] {
                Printed += Sim.readAllStandardOutput();
                return Printed.count('\n') >= 2;
            },
            10000));
        const QStringList Ports = QString::fromLocal8Bit(Printed).split('\n', Qt::SkipEmptyParts);
        QProcess Cli;
        Cli.start(QStringLiteral(TARVEL_CLI_PROGRAM),
                  {"--lang", "en", "flash", ProgramFile("p.bin", Program(300)), "--ports", Ports.join(',')});
        QVERIFY(Cli.waitForFinished(20000));
        const QString Err = QString::fromLocal8Bit(Cli.readAllStandardError());
        QCOMPARE(Cli.exitCode(), int(exUsage));
        QVERIFY2(Err.contains("several devices answer"), qPrintable(Err));
        // Both still run their programs: a loader request would have rebooted them.
        for (const QString& Port : Ports) {
            QProcess Find;
            Find.start(QStringLiteral(TARVEL_CLI_PROGRAM), {"find", "--ports", Port, "--within", "3"});
            QVERIFY(Find.waitForFinished(10000));
            QCOMPARE(Find.exitCode(), int(exOk));
        }
        Sim.terminate();
        QVERIFY(Sim.waitForFinished(5000));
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
                             NoSum.DevicePath() +
                                 " unknown: the program may be running; read the device to check",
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

    // Success is the device's own word. Every reply comes after the time-out and the loader
    // never takes the checksum: the late reply to the last block must not pass for the
    // checksum's, and with no answer after the checksum the outcome is unknown. The checksum
    // taken but its confirmation lost: the new program answers, the checksum is not sent
    // again (the program would clear its journal), and the line says so. A program that starts
    // only after the checksum time-out (two reply time-outs) and would take a repeated checksum
    // as a journal clear: "unknown", never written, the journal kept.
    void successOnlyOnTheDevicesConfirmation_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("exit");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("taken");
        const QString Unknown = "unknown: the program may be running; read the device to check";
        QTest::newRow("late replies, checksum refused") << "late" << int(exDevice) << Unknown << false;
        QTest::newRow("checksum confirmation lost")
            << "lost" << int(exOk)
            << "ok: Program written: the checksum confirmation was lost, but the device already runs the new "
               "program"
            << true;
        QTest::newRow("program starts after the checksum time-out")
            << "slow" << int(exDevice) << Unknown << true;
    }
    void successOnlyOnTheDevicesConfirmation() {
        QFETCH(QString, setup);
        QFETCH(int, exit);
        QFETCH(QString, result);
        QFETCH(bool, taken);
        TSimHost Host;
        QVERIFY(Host.Start());
        const QByteArray Journal = Host.Model().Journal();
        TSimFaults Faults;
        if (setup == "late") {
            Host.SetLatencyMs(1500);
            Faults.RefuseCheckSum = true;
        } else {
            QVERIFY(ParseCodeFault("0x03:once", &Faults.Drop));
        }
        if (setup == "slow") {
            Faults.ProgramStartMs = 3000;
            Faults.ClearOnAnyCode3 = true;
        }
        Host.SetFaults(Faults);
        const QByteArray Prog = Program(200);
        const TCliRun Run = RunCli({"--lang", "en", "-t", "1", "-p", Host.DevicePath(), "flash",
                                    ProgramFile("c.bin", Prog), "--within", "5"});
        QCOMPARE(Run.Exit, exit);
        QCOMPARE(Run.Out.trimmed(), Host.DevicePath() + " " + result);
        QCOMPARE(Host.Model().AcceptedProgram(), taken ? Prog : QByteArray());
        QCOMPARE(Host.Model().Journal(), Journal);
        const std::vector<uint8_t> Codes = Host.Model().RequestCodes();
        QCOMPARE(std::count(Codes.begin(), Codes.end(), uint8_t(0x03)), 1);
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

    // The backup comes from the port that is flashed, not from whichever device answers a search
    // first: here the other device answers faster.
    void backupComesFromTheFlashedPort() {
        TSimHost Fast, Flashed;
        QVERIFY(Fast.Start() && Flashed.Start());
        QVERIFY(Fast.Register() && Flashed.Register());
        GiveTable(Fast, 150);
        GiveTable(Flashed, 170);
        Flashed.SetLatencyMs(300);
        const QString Backup = FDir.filePath("from-flashed.bin");
        const TCliRun Run = RunCli(
            {"flash", ProgramFile("p.bin", Program(300)), "--ports", Flashed.DevicePath(), "--backup", Backup,
             "--within", "5"},
            [](TCliRunner& ARunner) { ARunner.Connection().SetPortScope(TPortScope::SimulatorsOnly); });
        QCOMPARE(Run.Exit, int(exOk));
        QCOMPARE(BackupCell(Backup), 170);
        QCOMPARE(Flashed.Model().AcceptedProgram(), Program(300));
        QVERIFY(Fast.Model().AcceptedProgram().isEmpty());
    }

    // With --each each port's backup goes into a file of its own, and a port whose backup cannot
    // be read is not flashed.
    void eachPortKeepsItsOwnBackup() {
        TSimHost A, B, Refusing;
        QVERIFY(A.Start() && B.Start() && Refusing.Start());
        GiveTable(A, 150);
        GiveTable(B, 170);
        TSimFaults Faults;
        Faults.RefusePassword = true;
        Refusing.SetFaults(Faults);
        const QString Backup = FDir.filePath("b.bin");
        const QStringList Listed{A.DevicePath(), Refusing.DevicePath(), B.DevicePath()};
        const TCliRun Run = RunCli({"--lang", "en", "flash", ProgramFile("p.bin", Program(300)), "--ports",
                                    Listed.join(','), "--each", "--backup", Backup, "--within", "5"});
        QCOMPARE(Run.Exit, int(exDevice));
        auto FileOf = [&](TSimHost& AHost) {
            return FDir.filePath("b-" + QFileInfo(AHost.DevicePath()).fileName() + ".bin");
        };
        QCOMPARE(BackupCell(FileOf(A)), 150);
        QCOMPARE(BackupCell(FileOf(B)), 170);
        QVERIFY(!QFileInfo::exists(FileOf(Refusing)));
        QVERIFY(!QFileInfo::exists(Backup));
        QCOMPARE(A.Model().AcceptedProgram(), Program(300));
        QCOMPARE(B.Model().AcceptedProgram(), Program(300));
        QVERIFY(Refusing.Model().AcceptedProgram().isEmpty());
        const std::vector<uint8_t> Codes = Refusing.Model().RequestCodes();
        QVERIFY(std::find(Codes.begin(), Codes.end(), uint8_t(0x01)) == Codes.end());
        const QStringList Lines = Run.Out.split('\n', Qt::SkipEmptyParts).filter(Refusing.DevicePath());
        QCOMPARE(Lines.size(), 1);
        QVERIFY2(Lines.first().startsWith(Refusing.DevicePath() + " failed: backup not read"),
                 qPrintable(Lines.first()));
    }

    // Names that lead to one device or one file are refused before anything is sent: two
    // transfers into one device through two names, a backup over the program file, two ports
    // keeping their configuration in one file.
    void namesOfOneDeviceOrFileAreUsageErrors_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        QTest::newRow("--each --ports A,A") << "twice"
                                            << "twice";
        QTest::newRow("--each --ports A,link to A") << "link"
                                                    << "are one device";
        QTest::newRow("--ports A,link to A") << "link-search"
                                             << "are one device";
        QTest::newRow("--backup the program file") << "backup-program"
                                                   << "is the program file";
        QTest::newRow("--backup a link to the program file") << "backup-link"
                                                             << "is the program file";
        QTest::newRow("--each, two ports' backups in one file") << "backup-collide"
                                                                << "would both keep";
    }
    void namesOfOneDeviceOrFileAreUsageErrors() {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        TSimHost A, B;
        QVERIFY(A.Start() && B.Start());
        QTemporaryDir Links;
        QVERIFY(Links.isValid());
        const QByteArray Prog = Program(300);
        const QString ProgFile = ProgramFile("own.bin", Prog);
        const QString LinkToA = Links.filePath("link-a");
        QVERIFY(QFile::link(A.DevicePath(), LinkToA));
        QStringList Args{"--lang", "en", "flash", ProgFile, "--within", "3"};
        if (setup == "twice")
            Args << "--each"
                 << "--ports" << A.DevicePath() + ',' + A.DevicePath();
        else if (setup == "link")
            Args << "--each"
                 << "--ports" << A.DevicePath() + ',' + LinkToA;
        else if (setup == "link-search")
            Args << "--ports" << A.DevicePath() + ',' + LinkToA;
        else if (setup == "backup-program")
            Args << "--ports" << A.DevicePath() << "--backup" << ProgFile;
        else if (setup == "backup-link") {
            const QString LinkToProgram = Links.filePath("kept.bin");
            QVERIFY(QFile::link(ProgFile, LinkToProgram));
            Args << "--ports" << A.DevicePath() << "--backup" << LinkToProgram;
        } else {
            // Two devices whose port names end alike: b-tty.bin for both.
            QVERIFY(QDir(Links.path()).mkpath("one") && QDir(Links.path()).mkpath("two"));
            QVERIFY(QFile::link(A.DevicePath(), Links.filePath("one/tty")));
            QVERIFY(QFile::link(B.DevicePath(), Links.filePath("two/tty")));
            Args << "--each"
                 << "--ports" << Links.filePath("one/tty") + ',' + Links.filePath("two/tty") << "--backup"
                 << Links.filePath("b.bin");
        }
        const TCliRun Run = RunCli(Args);
        QCOMPARE(Run.Exit, int(exUsage));
        QVERIFY2(Run.Err.contains(message), qPrintable(Run.Err));
        QVERIFY(A.Model().RequestCodes().empty());
        QVERIFY(B.Model().RequestCodes().empty());
        QFile File(ProgFile);
        QVERIFY(File.open(QIODevice::ReadOnly));
        QCOMPARE(File.readAll(), Prog);
    }

    void backupReadsTheConfigurationFirst() {
        TSimHost Host;
        QVERIFY(Host.Start());
        const QString Backup = FDir.filePath("kept.bin");
        const QString History = FDir.filePath("history");
        const TCliRun Run = RunCli({"--history", History, "-p", Host.DevicePath(), "flash",
                                    ProgramFile("p.bin", Program(300)), "--backup", Backup});
        QCOMPARE(Run.Exit, int(exOk));
        QVERIFY(QFileInfo(Backup).isFile());
        QCOMPARE(Host.Model().AcceptedProgram(), Program(300));
        // The logbook: the backup as read (the same bytes as the backup file), then the replacement.
        const TLogIndex Index = TLogbook(History).ReadIndex();
        QCOMPARE(Index.Entries.size(), 2);
        QCOMPARE(Index.Numbered(2)->Operation, TLogOperation::Backup);
        QFile Kept(TLogbook(History).EntryPath(*Index.Numbered(2))), Saved(Backup);
        QVERIFY(Kept.open(QIODevice::ReadOnly) && Saved.open(QIODevice::ReadOnly));
        QCOMPARE(Kept.readAll(), Saved.readAll());
        const TLogEntry& Replaced = *Index.Numbered(1);
        QCOMPARE(Replaced.Operation, TLogOperation::Replacement);
        QCOMPARE(Replaced.Port, Host.DevicePath());
        QCOMPARE(Replaced.ProgramName, QStringLiteral("p.bin"));
        QVERIFY2(Replaced.Succeeded(), qPrintable(Replaced.Outcome));
    }

    // A checksum the loader refuses leaves a failed replacement line, nothing kept.
    void failedReplacementIsLogged() {
        TSimHost Host;
        QVERIFY(Host.Start());
        const QString History = FDir.filePath("failed-history");
        TSimFaults Faults;
        Faults.RefuseCheckSum = true;
        Host.SetFaults(Faults);
        const TCliRun Run = RunCli({"--history", History, "-t", "1", "-p", Host.DevicePath(), "flash",
                                    ProgramFile("p.bin", Program(700))});
        QCOMPARE(Run.Exit, int(exDevice));
        const TLogIndex Index = TLogbook(History).ReadIndex();
        QCOMPARE(Index.Entries.size(), 1);
        QCOMPARE(Index.Numbered(1)->Operation, TLogOperation::Replacement);
        QVERIFY(!Index.Numbered(1)->Succeeded() && !Index.Numbered(1)->HasConfiguration());
    }
};

QTEST_GUILESS_MAIN(TestCliFlash)
#include "test_cli_flash.moc"
