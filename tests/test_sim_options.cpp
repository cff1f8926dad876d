// The command line of tarvel-sim: what each fault option turns on, and what is refused.
#include "SimHost.h"
#include "SimOptions.h"

#include <QtTest>
#include <sys/stat.h>

class TestSimOptions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
    void applyToHost();
    void keyFile_data();
    void keyFile();
};

void TestSimOptions::parse_data() {
    // Each row gives the arguments that follow the program name, whether parsing may run, and a
    // summary of what was set.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("expected"); // a summary of what the arguments set

    // With no options, the summary shows Drop and BadSum with code -1 and Once false, and
    // registration on at 57600 baud.
    QTest::newRow("defaults") << QStringList{} << true << "baud 57600 reg 1 drop -1/0 sum -1/0";
    // "0x20:once" is read as hexadecimal 32 with Once set.
    QTest::newRow("drop once, hex") << QStringList{"--drop", "0x20:once"} << true
                                    << "baud 57600 reg 1 drop 32/1 sum -1/0";
    // A leading zero does not make the code octal: "035" gives 35, and with no suffix Once stays
    // false.
    QTest::newRow("bad sum always, decimal")
        << QStringList{"--bad-sum", "035"} << true << "baud 57600 reg 1 drop -1/0 sum 35/0";
    QTest::newRow("line and registration")
        << QStringList{"--baud", "9600", "--no-register"} << true << "baud 9600 reg 0 drop -1/0 sum -1/0";
    // Each row below must be refused: an unknown count word, code 256, kind 4, a nine-character
    // password, zero devices, and a bare positional argument.
    QTest::newRow("drop twice") << QStringList{"--drop", "0x20:twice"} << false << "";
    QTest::newRow("code too big") << QStringList{"--bad-sum", "256"} << false << "";
    QTest::newRow("kind 4") << QStringList{"--kind", "4"} << false << "";
    QTest::newRow("password of 9") << QStringList{"--password", "123456789"} << false << "";
    QTest::newRow("no devices") << QStringList{"--devices", "0"} << false << "";
    QTest::newRow("stray argument") << QStringList{"COM3"} << false << "";
}

void TestSimOptions::parse() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, ok);
    QFETCH(QString, expected);

    TSimOptions options;
    QString text;
    // The program name is put first because ParseSimOptions takes the whole argument list,
    // including the program name.
    const TParseResult result = ParseSimOptions(QStringList{"tarvel-sim"} + arguments, &options, &text);
    // Any result other than Run counts as a refusal, and every refusal must leave some text
    // explaining it.
    QCOMPARE(result == TParseResult::Run, ok);
    if (!ok) {
        QVERIFY(!text.isEmpty());
        return;
    }
    const TSimFaults& f = options.Faults;
    // Building one summary string lets a single comparison check all six parsed values together.
    const QString summary = QStringLiteral("baud %1 reg %2 drop %3/%4 sum %5/%6")
                                .arg(options.Baud)
                                .arg(int(options.Register))
                                .arg(f.Drop.Code)
                                .arg(int(f.Drop.Once))
                                .arg(f.BadSum.Code)
                                .arg(int(f.BadSum.Once));
    QCOMPARE(summary, expected);
}

// Every flag reaches the host and its device.
void TestSimOptions::applyToHost() {
    TSimOptions options;
    QString text;
    // One list that turns on every fault flag and gives each numeric option a value distinct from
    // its default, so each field below can be checked on its own.
    const QStringList arguments{"tarvel-sim",
                                "--garbage",
                                "--split",
                                "--d1-data",
                                "--silent",
                                "--refuse-password",
                                "--loader-only",
                                "--refuse-checksum",
                                "--lose-first-params",
                                "--clear-on-any-3",
                                "--program-start-ms",
                                "2500",
                                "--late",
                                "0x22:once",
                                "--late-ms",
                                "1500",
                                "--unplug-after",
                                "3",
                                "--unplug-after-bytes",
                                "40",
                                "--password",
                                "пароль",
                                "--kind",
                                "1",
                                "--latency",
                                "20",
                                "--baud",
                                "19200",
                                "--reboot-ms",
                                "0"};
    QCOMPARE(ParseSimOptions(arguments, &options, &text), TParseResult::Run);

    TSimHost host;
    // ApplySimOptions writes the options into the host and its model; the final check shows it
    // does not open the line.
    QVERIFY(ApplySimOptions(options, &host, &text));
    const TSimFaults& f = host.Model().Faults();
    QVERIFY(f.GarbageBytes > 0);
    QVERIFY(f.SplitParts > 1);
    QVERIFY(f.D1InData && f.Silent && f.RefusePassword && f.LoaderOnly && f.RefuseCheckSum);
    QVERIFY(f.LoseFirstParams && f.ClearOnAnyCode3);
    QCOMPARE(f.ProgramStartMs, 2500);
    QCOMPARE(f.Late.Code, 0x22);
    QVERIFY(f.Late.Once);
    QCOMPARE(f.LateMs, 1500);
    QCOMPARE(f.UnplugAfterReplies, 3);
    QCOMPARE(f.UnplugAfterBytes, 40);
    QCOMPARE(host.Model().Password(), QByteArray::fromHex("EFE0F0EEEBFC")); // Windows-1251
    // --kind 1 is expected in byte 21 of the model's image.
    QCOMPARE(int(uint8_t(host.Model().Image()[21])), 1);
    QCOMPARE(host.LatencyMs(), 20);
    QCOMPARE(host.Baud(), 19200);
    // --loader-only is expected to leave device 0 in Loader mode.
    QCOMPARE(host.Model().Mode(0), TDeviceMode::Loader);
    QVERIFY(!host.IsPlugged()); // options alone open no line
}

// --key takes a [DeviceKey] section from a regular file; anything else is refused at once,
// a FIFO included (reading one would hold the start up until somebody wrote to it).
void TestSimOptions::keyFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error"); // empty: the key is taken
    QTest::newRow("valid key") << "valid"
                               << "";
    QTest::newRow("missing file") << "missing"
                                  << "not a regular file";
    QTest::newRow("fifo") << "fifo"
                          << "not a regular file";
    QTest::newRow("no section") << "empty"
                                << "no usable [DeviceKey]";
}

void TestSimOptions::keyFile() {
    QFETCH(QString, kind);
    QFETCH(QString, error);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("key.ini");
    // P holds 128 entries computed as (5i+3) mod 128, so P[1] is (5+3) mod 128 = 8, the value
    // checked below. Q and K=51 complete the section.
    QString section = "[DeviceKey]\nP=";
    for (int i = 0; i < 128; ++i)
        section += QString::number((5 * i + 3) % 128) + (i < 127 ? "," : "");
    section += "\nQ=7,6,5,4,3,2,1,0\nK=51\n";
    // The fifo row puts a named pipe at the path, the missing row writes nothing, and the empty
    // row writes a file that has only another section.
    if (kind == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind != "missing") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kind == "valid" ? section.toUtf8() : QByteArray("[Other]\nA=1\n"));
    }
    TSimOptions options;
    options.KeyFile = path;
    TSimHost host;
    QString text;
    // Success must match an empty expected error. For the valid row, text.contains("") always
    // holds, so only the success flag is tested there.
    QCOMPARE(ApplySimOptions(options, &host, &text), error.isEmpty());
    QVERIFY2(text.contains(error), qPrintable(text));
    if (error.isEmpty()) {
        // K and P[1] show the values really came from the file.
        QCOMPARE(host.Model().Key().K, uint8_t(51));
        QCOMPARE(host.Model().Key().P[1], 8);
    }
}

QTEST_GUILESS_MAIN(TestSimOptions)
#include "test_sim_options.moc"
