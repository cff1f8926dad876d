// Ports reached through the network: their names, the RFC 2217 client's bytes on the wire
// against a scripted server, and every device operation of tarvel-cli through Debian's real
// ser2net (rfc2217://) in front of the simulator's pseudo-terminal and through the simulator's
// own TCP port (socket://), with connections dropped mid-transfer, a server that says nothing,
// a refused port, a host that does not exist and a slow link. Loopback only.
#include "CliOptions.h"
#include "CliRun.h"
#include "CliRunner.h"
#include "ConfigFiles.h"
#include "Configuration.h"
#include "NetPort.h"
#include "NetPortName.h"
#include "Ser2netRig.h"
#include "SerialPort.h"
#include "SimHost.h"
#include "SimTcp.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace {
const QHostAddress kLoopback(QHostAddress::LocalHost);

QByteArray Hex(const char* AHex) {
    return QByteArray::fromHex(AHex);
}

// The simulated device behind either kind of network port.
struct TNetRig {
    TSimHost Host;
    std::unique_ptr<TSimTcp> Tcp;
    std::unique_ptr<TSer2net> Ser2net;
    QString Name;

    bool Start(bool ARfc2217, const QString& AFolder, int ALineBaud = 57600) {
        if (!Host.Start())
            return false;
        if (ARfc2217) {
            Ser2net = std::make_unique<TSer2net>();
            if (!Ser2net->Start(Host.DevicePath(), AFolder, ALineBaud))
                return false;
            Name = Ser2net->Name();
            return true;
        }
        Tcp = std::make_unique<TSimTcp>(&Host);
        if (!Tcp->Listen(kLoopback, 0))
            return false;
        Name = Tcp->PortName();
        return true;
    }
    // The network between the tool and the device goes away.
    void CutConnection() {
        if (Ser2net)
            Ser2net->Stop();
        else
            Tcp->DropClient();
    }
};

// A server that accepts every connection and never says a word.
class TSilentServer : public QTcpServer {
public:
    TSilentServer() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection())
                s->setParent(this);
        });
        listen(kLoopback, 0);
    }
};

// Forwards bytes both ways, each chunk after ADelayMs: a slow link in front of a server.
class TSlowLink : public QTcpServer {
public:
    TSlowLink(quint16 ATarget, int ADelayMs) : FTarget(ATarget), FDelayMs(ADelayMs) {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* near = nextPendingConnection()) {
                near->setParent(this);
                auto* far = new QTcpSocket(this);
                far->connectToHost(kLoopback, FTarget);
                Forward(near, far);
                Forward(far, near);
            }
        });
        listen(kLoopback, 0);
    }

private:
    void Forward(QTcpSocket* AFrom, QTcpSocket* ATo) {
        connect(AFrom, &QTcpSocket::readyRead, this, [this, AFrom, ATo] {
            const QByteArray bytes = AFrom->readAll();
            QTimer::singleShot(FDelayMs, ATo, [ATo, bytes] {
                ATo->write(bytes);
                ATo->flush();
            });
        });
    }
    quint16 FTarget = 0;
    int FDelayMs = 0;
};

QByteArray Program(int ASize) {
    // Mostly erased flash (0xFF, doubled on the wire), with frame start bytes and IAC pairs.
    QByteArray result(ASize, char(0xFF));
    for (int i = 0; i < ASize; i += 7)
        result[i] = char((i * 31 + 1) & 0xFF);
    for (int i = 3; i < ASize; i += 64)
        result[i] = char(0xD1);
    return result;
}

// The device holds the 3D kind with every loadable cell AValue.
void GiveTable(TSimHost& AHost, int AValue) {
    AHost.Model().SetKind(3);
    QByteArray image = AHost.Model().Image();
    image.replace(128, 384, QByteArray(384, char(AValue)));
    AHost.Model().SetImage(image);
}

int SavedCell(const QString& APath) {
    TConfiguration saved;
    if (!OpenProjectFile(saved, APath).Ok())
        return -1;
    return saved.Loadable().Cell(4, 5).DTConf;
}

// Messages in English, as the assertions read them.
TCliRun RunEn(const QStringList& AArguments) {
    return RunCli(QStringList{"--lang", "en"} + AArguments);
}

QByteArray FileBytes(const QString& APath) {
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestNetPort : public QObject {
    Q_OBJECT

private:
    QTemporaryDir FDir;

    QString WriteFile(const QString& AName, const QByteArray& AData) {
        QFile file(FDir.filePath(AName));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(AData);
        return file.fileName();
    }
    bool HaveSer2net() const { return !TSer2net::Program().isEmpty(); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(FDir.isValid());
        qputenv("XDG_RUNTIME_DIR", FDir.path().toLocal8Bit());
        SetCurrentLang(lEng);
    }

    void portNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("network");
        QTest::addColumn<bool>("wellFormed");
        QTest::addColumn<QString>("canonical");
        QTest::newRow("local") << "/dev/ttyUSB0" << false << false << "/dev/ttyUSB0";
        QTest::newRow("rfc2217") << "rfc2217://127.0.0.1:3333" << true << true << "rfc2217://127.0.0.1:3333";
        QTest::newRow("socket name") << "socket://Bridge-7.local:23" << true << true
                                     << "socket://bridge-7.local:23";
        QTest::newRow("scheme case") << "RFC2217://localhost:1" << true << true << "rfc2217://localhost:1";
        QTest::newRow("ipv6") << "rfc2217://[::1]:65535" << true << true << "rfc2217://[::1]:65535";
        QTest::newRow("no port") << "rfc2217://host" << true << false << "";
        QTest::newRow("port 0") << "socket://host:0" << true << false << "";
        QTest::newRow("port too big") << "socket://host:65536" << true << false << "";
        QTest::newRow("no host") << "rfc2217://:3333" << true << false << "";
        QTest::newRow("path after") << "rfc2217://host:3333/x" << true << false << "";
        QTest::newRow("other scheme") << "tcp://host:3333" << true << false << "";
        QTest::newRow("space") << "socket://my host:23" << true << false << "";
    }
    void portNames() {
        QFETCH(QString, name);
        QFETCH(bool, network);
        QFETCH(bool, wellFormed);
        QFETCH(QString, canonical);
        QCOMPARE(IsNetPortName(name), network);
        QCOMPARE(ParseNetPortName(name, nullptr), wellFormed);
        QCOMPARE(PortNameProblem(name).isEmpty(), !network || wellFormed);
        if (!canonical.isEmpty())
            QCOMPARE(CanonicalPortName(name), canonical);
    }

    void malformedNamesAreUsageErrors_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("-p") << QStringList{"-p", "rfc2217://host", "params"};
        QTest::newRow("--ports") << QStringList{"find", "--ports", "/dev/ttyS0,socket://h:99999"};
        QTest::newRow("flash --each --ports")
            << QStringList{"flash", "p.bin", "--each", "--ports", "rfc2217://h:1,rfc2217:/h:2"};
    }
    void malformedNamesAreUsageErrors() {
        QFETCH(QStringList, args);
        const TCliRun run = RunEn(args);
        QCOMPARE(run.Exit, int(exUsage));
        QVERIFY2(run.Err.contains("rfc2217://HOST:PORT or socket://HOST:PORT"), qPrintable(run.Err));
    }

    void wireFormat() {
        QCOMPARE(TNetPort::EscapeData(Hex("01ffff02")), Hex("01ffffffff02"));
        // 57600 = 0x0000E100; then 8 data bits, no parity (1), one stop bit (1), no flow control
        // (1), DTR on (8), RTS on (11), both state masks 0, purge both buffers (3).
        QCOMPARE(TNetPort::SettingsCommands(57600), Hex("fffa2c010000e100fff0"
                                                        "fffa2c0208fff0"
                                                        "fffa2c0301fff0"
                                                        "fffa2c0401fff0"
                                                        "fffa2c0501fff0"
                                                        "fffa2c0508fff0"
                                                        "fffa2c050bfff0"
                                                        "fffa2c0a00fff0"
                                                        "fffa2c0b00fff0"
                                                        "fffa2c0c03fff0"));
        // A speed with a 0xFF byte has it doubled inside the subnegotiation.
        QCOMPARE(TNetPort::ComPortCommand(1, Hex("000000ff")), Hex("fffa2c01000000fffffff0"));
    }

    // A scripted server: the option answer comes in pieces, notifications and option requests
    // are mixed into the data, DTR/RTS are never confirmed.
    void rfc2217ClientOnTheWire() {
        QTcpServer server;
        QVERIFY(server.listen(kLoopback, 0));
        QTcpSocket* peer = nullptr;
        QByteArray fromClient;
        connect(&server, &QTcpServer::newConnection, this, [&] {
            peer = server.nextPendingConnection();
            connect(peer, &QTcpSocket::readyRead, this, [&] { fromClient += peer->readAll(); });
        });
        TSerialPort port;
        port.SetPortName(QStringLiteral("rfc2217://127.0.0.1:%1").arg(server.serverPort()));
        QByteArray data;
        port.SetRxCharHandler([&](int ACount) { data += port.Read(ACount); }, this);
        QVERIFY(port.Open());
        QVERIFY(port.IsNetwork());
        // Written before the connection is ready: it goes out after the settings.
        QVERIFY(port.Write(Hex("d1ff02")));
        QTRY_VERIFY(peer != nullptr);
        QTRY_VERIFY(fromClient.contains(Hex("fffb2c")));
        // Data of the line from before the negotiation is nobody's reply.
        peer->write(Hex("aabbffff"));
        peer->flush();
        QTest::qWait(30);
        peer->write(Hex("fffd"));
        peer->flush();
        QTest::qWait(30);
        peer->write(Hex("2c"));
        peer->flush();
        QTRY_VERIFY(fromClient.contains(Hex("fffa2c0c03fff0")));
        const int purge = int(fromClient.indexOf(Hex("fffa2c0c03fff0")));
        QVERIFY(fromClient.indexOf(Hex("fffa2c010000e100fff0")) < purge);
        QVERIFY(fromClient.indexOf(Hex("fffa2c0508fff0")) < purge);
        QVERIFY(fromClient.indexOf(Hex("fffa2c050bfff0")) < purge);
        QTRY_VERIFY(fromClient.indexOf(Hex("d1ffff02"), purge) > purge);
        // Replies to the settings, a modem-state notification split in two, an IAC pair split
        // across chunks, and an option request: only AA FF BB CC is data.
        for (const char* chunk : {"fffa2c6500", "00e100fff0fffa2c6b", "b0fff0aaff", "ffbbfffb01cc"}) {
            peer->write(Hex(chunk));
            peer->flush();
            QTest::qWait(20);
        }
        QTRY_COMPARE(data, Hex("aaffbbcc"));
        // Echo refused: the client does not want its frames back.
        QTRY_VERIFY(fromClient.contains(Hex("fffe01")));
        QVERIFY(port.ExtraWaitMs() >= 0);
        port.ClearRxCharHandler(this);
    }

    void operations_data() {
        QTest::addColumn<bool>("rfc2217");
        QTest::newRow("rfc2217 via ser2net") << true;
        QTest::newRow("socket via tarvel-sim --tcp's bridge") << false;
    }
    void operations() {
        QFETCH(bool, rfc2217);
        if (rfc2217 && !HaveSer2net())
            QSKIP("ser2net is not installed (./test.sh installs it)");
        TNetRig rig;
        QVERIFY(rig.Start(rfc2217, FDir.path()));
        const QString name = rig.Name;
        GiveTable(rig.Host, 77);

        TCliRun run = RunEn({"find", "--ports", "/dev/tarvel-no-such-port," + name, "--within", "5"});
        QCOMPARE(run.Exit, int(exOk));
        QCOMPARE(run.Out.trimmed(), name);

        run = RunEn({"-p", name, "params", "-n", "3", "--format", "csv"});
        QVERIFY2(run.Exit == exOk, qPrintable(run.Err));
        // A header and a line per sample.
        const QStringList lines = run.Out.trimmed().split('\n');
        QVERIFY2(lines.size() == 4, qPrintable(run.Out + run.Err));

        const QString read = FDir.filePath("read.bin");
        QCOMPARE(RunEn({"-p", name, "read", "-o", read}).Exit, int(exOk));
        QCOMPARE(SavedCell(read), 77);

        // The file goes back over a device that holds something else; the check read agrees.
        GiveTable(rig.Host, 99);
        run = RunEn({"-p", name, "write", read, "--verify"});
        QVERIFY2(run.Exit == exOk, qPrintable(run.Err));
        QCOMPARE(rig.Host.Model().Image().mid(128, 384), QByteArray(384, char(77)));

        QByteArray journal(1536, '\0');
        for (int i = 0; i < journal.size(); ++i)
            journal[i] = char(i % 3 == 0 ? 0xFF : i & 0xFF);
        rig.Host.Model().SetJournal(journal);
        const QString journalFile = FDir.filePath("journal.bin");
        QCOMPARE(RunEn({"-p", name, "journal", "read", "-o", journalFile}).Exit, int(exOk));
        QCOMPARE(FileBytes(journalFile), rig.Host.Model().Journal());

        const QString scope = FDir.filePath("scope.csv");
        QCOMPARE(RunEn({"-p", name, "scope", "--base", "1", "-o", scope}).Exit, int(exOk));
        QVERIFY(FileBytes(scope).count('\n') > 100);

        const QByteArray program = Program(5000);
        QVERIFY(program.count(char(0xFF)) > 4000);
        run = RunEn({"-p", name, "flash", WriteFile("ff.bin", program), "--within", "10"});
        QVERIFY2(run.Exit == exOk, qPrintable(run.Out + run.Err));
        QCOMPARE(run.Out.trimmed(), name + " ok");
        QCOMPARE(rig.Host.Model().AcceptedProgram(), program);
    }

    // The speed goes to the server: a device at 19200 answers through a ser2net set up for
    // 57600 only when the client asks for 19200.
    void speedIsSetThroughRfc2217() {
        if (!HaveSer2net())
            QSKIP("ser2net is not installed (./test.sh installs it)");
        TNetRig rig;
        rig.Host.SetBaud(19200);
        QVERIFY(rig.Start(true, FDir.path(), 57600));
        QCOMPARE(RunEn({"-p", rig.Name, "-b", "19200", "params"}).Exit, int(exOk));
        QCOMPARE(rig.Host.LineBaud(), 19200);
        QCOMPARE(RunEn({"-p", rig.Name, "-b", "57600", "-t", "1", "params"}).Exit, int(exDevice));
    }

    // The connection goes away part-way: the outcome of a pulled cable, the port named.
    void droppedConnection_data() {
        QTest::addColumn<bool>("rfc2217");
        QTest::addColumn<QString>("operation");
        QTest::newRow("flash at 40 %, rfc2217") << true << "flash";
        QTest::newRow("flash at 40 %, socket") << false << "flash";
        QTest::newRow("settings write, rfc2217") << true << "write";
        QTest::newRow("settings read, socket") << false << "read";
    }
    void droppedConnection() {
        QFETCH(bool, rfc2217);
        QFETCH(QString, operation);
        if (rfc2217 && !HaveSer2net())
            QSKIP("ser2net is not installed (./test.sh installs it)");
        TNetRig rig;
        QVERIFY(rig.Start(rfc2217, FDir.path()));
        const QString name = rig.Name;
        GiveTable(rig.Host, 55);
        const QString project = FDir.filePath("drop.bin");
        QCOMPARE(RunEn({"-p", name, "read", "-o", project}).Exit, int(exOk));
        GiveTable(rig.Host, 66);
        const QByteArray before = rig.Host.Model().Image();

        // Cut at the request that reaches the point (program blocks: code 2; write blocks:
        // code 0x22; read blocks: code 0x23).
        const QByteArray program = Program(64 * 128);
        const uint8_t code = operation == "flash" ? 0x02 : operation == "write" ? 0x22 : 0x23;
        const int cutAt = operation == "flash" ? 64 * 40 / 100 : 2;
        int seen = 0;
        connect(&rig.Host, &TSimHost::RequestReceived, this, [&](const QByteArray& AFrame) {
            if (AFrame.size() > 3 && uint8_t(AFrame[3]) == code && ++seen == cutAt)
                rig.CutConnection();
        });
        QStringList args{"-t", "2", "-p", name};
        if (operation == "flash")
            args << "flash" << WriteFile("drop-prog.bin", program) << "--within"
                 << "10";
        else if (operation == "write")
            args << "write" << project;
        else
            args << "read"
                 << "-o" << FDir.filePath("drop-read.bin");
        QElapsedTimer clock;
        clock.start();
        const TCliRun run = RunEn(args);
        QCOMPARE(seen, cutAt);
        QCOMPARE(run.Exit, int(exDevice));
        const QString said = run.Out + run.Err;
        QVERIFY2(said.contains(name + ": the connection was dropped"), qPrintable(said));
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        if (operation == "flash") {
            QVERIFY(run.Out.contains(name + " failed: "));
            QVERIFY(rig.Host.Model().AcceptedProgram().isEmpty());
        } else if (operation == "write") {
            QVERIFY(!said.contains("Finish write", Qt::CaseInsensitive));
            QCOMPARE(rig.Host.Model().Image(), before); // a cut write changes nothing in the device
        } else {
            QVERIFY(!QFile::exists(FDir.filePath("drop-read.bin")));
        }
    }

    // A server that accepts and says nothing: told, in time, never a hang.
    void silentServer_data() {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("expected");
        QTest::newRow("rfc2217") << "rfc2217"
                                 << "did not complete the RFC 2217 negotiation within 2000 ms";
        QTest::newRow("socket") << "socket"
                                << "No answer";
    }
    void silentServer() {
        QFETCH(QString, scheme);
        QFETCH(QString, expected);
        TSilentServer server;
        const QString name = QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(server.serverPort());
        QElapsedTimer clock;
        clock.start();
        TCliRun run = RunEn({"-t", "1", "-p", name, "params"});
        QCOMPARE(run.Exit, int(exDevice));
        QVERIFY2(run.Err.contains(expected, Qt::CaseInsensitive), qPrintable(run.Err));
        QVERIFY2(clock.elapsed() < 4500, qPrintable(QString::number(clock.elapsed())));
        if (scheme == "rfc2217") {
            // The loader search ends too, long before its 30 s.
            clock.restart();
            run = RunEn({"-t", "1", "-p", name, "flash", WriteFile("silent.bin", Program(300))});
            QCOMPARE(run.Exit, int(exDevice));
            QVERIFY2(run.Out.contains(name + " failed: " + name + ": the server accepted"),
                     qPrintable(run.Out));
            QVERIFY2(clock.elapsed() < 4500, qPrintable(QString::number(clock.elapsed())));
        }
    }

    void refusedAndUnknownHosts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        const quint16 closed = FreeTcpPort();
        QTest::newRow("refused rfc2217")
            << QStringLiteral("rfc2217://127.0.0.1:%1").arg(closed)
            << QStringLiteral("connection refused: nothing accepts connections on "
                              "127.0.0.1 port %1")
                   .arg(closed);
        QTest::newRow("refused socket")
            << QStringLiteral("socket://127.0.0.1:%1").arg(closed) << QStringLiteral("connection refused");
        // A label longer than 63 characters cannot be a host name: no query leaves the machine.
        const QString host = QString(70, 'a') + ".invalid";
        QTest::newRow("host not found")
            << QStringLiteral("rfc2217://%1:3333").arg(host) << QStringLiteral("host %1 not found").arg(host);
    }
    void refusedAndUnknownHosts() {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QElapsedTimer clock;
        clock.start();
        TCliRun run = RunEn({"-p", name, "read", "-o", FDir.filePath("refused.bin")});
        QCOMPARE(run.Exit, int(exDevice));
        QVERIFY2(run.Err.contains(name + ": " + expected), qPrintable(run.Err));
        run = RunEn({"flash", WriteFile("refused.bin", Program(300)), "--each", "--ports", name});
        QCOMPARE(run.Exit, int(exDevice));
        QVERIFY2(run.Out.contains(name + " failed: " + name + ": " + expected), qPrintable(run.Out));
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        // A search that ends without a device says why the network port failed.
        run = RunEn({"find", "--ports", name, "--within", "2"});
        QCOMPARE(run.Exit, int(exDevice));
        QVERIFY2(run.Err.contains("No answer") && run.Err.contains(name + ": " + expected),
                 qPrintable(run.Err));
    }

    // The program itself: tarvel-sim --tcp 0 prints the name to use, on the loopback.
    void simulatorServesTcp() {
        QProcess sim;
        sim.start(TARVEL_SIM_PROGRAM, {"--no-register", "--tcp", "0"});
        QVERIFY(sim.waitForStarted(5000));
        QVERIFY(sim.waitForReadyRead(5000));
        const QString name = QString::fromUtf8(sim.readLine()).trimmed();
        QVERIFY2(name.startsWith("socket://127.0.0.1:"), qPrintable(name));
        const TCliRun run = RunEn({"-p", name, "params", "-n", "2"});
        sim.terminate();
        sim.waitForFinished(3000);
        QVERIFY2(run.Exit == exOk, qPrintable(run.Err));
        QProcess bad;
        bad.start(TARVEL_SIM_PROGRAM, {"--no-register", "--tcp", "0", "--tcp-address", "localhost"});
        QVERIFY(bad.waitForFinished(5000));
        QCOMPARE(bad.exitCode(), 2);
    }

    // 600 ms each way: a reply comes 1.2 s after its request, past a 1 s reply wait on a cable.
    // The round trip measured at connect stretches the waits, so the link works, only later.
    void slowLinkGivesTheCableResults() {
        if (!HaveSer2net())
            QSKIP("ser2net is not installed (./test.sh installs it)");
        TNetRig rig;
        QVERIFY(rig.Start(true, FDir.path()));
        TSlowLink link(rig.Ser2net->Port(), 600);
        const QString name = QStringLiteral("rfc2217://127.0.0.1:%1").arg(link.serverPort());
        const TCliRun run = RunEn({"-t", "1", "-p", name, "params", "-n", "2"});
        QVERIFY2(run.Exit == exOk, qPrintable(run.Err));
        QCOMPARE(run.Out.trimmed().split('\n').size(), 2);
    }
};

QTEST_MAIN(TestNetPort)
#include "test_netport.moc"
