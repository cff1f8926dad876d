// tarvel-cli stats: a statistics file as CSV, and hostile files that write nothing.
#include "CliOptions.h"
#include "CliRunner.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Two records: 2024-03-15 12:00:00 and one second later (layout of the .sts file).
const QByteArray kTwoRecords =
    QByteArray::fromHex("00000000d026e640 0000000000005940 0000000000004940 0000000000000000"
                        "0000000000004940 4992244992242140 0000000000005940 0000000000004940"
                        "c9451800d026e640 0000000000000000 0000000000000000 0000000000006940"
                        "0000000000000000 0000000000000000 0000000000005940 0000000000000000");

struct TRun {
    int Exit = -1;
    QString Err;
};

TRun Run(const QStringList& AArguments) {
    TRun run;
    const TCliParseResult parsed = ParseCliArguments(AArguments);
    if (!parsed.Error.isEmpty()) {
        run.Exit = exUsage;
        run.Err = parsed.Error;
        return run;
    }
    QString out;
    QTextStream outStream(&out);
    QTextStream errStream(&run.Err);
    TCliRunner runner(parsed.Options, outStream, errStream);
    run.Exit = runner.Run();
    return run;
}

QString Write(const QTemporaryDir& ADir, const QString& AName, const QByteArray& AData) {
    const QString path = ADir.filePath(AName);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(AData);
    return path;
}
} // namespace

class TestCliStats : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void usage_data();
    void usage();
    void twoRecordsAsCsv();
    void hostileFileWritesNothing_data();
    void hostileFileWritesNothing();
};

void TestCliStats::usage_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no file") << QStringList{"stats", "-o", "x.csv"};
    QTest::newRow("no output") << QStringList{"stats", "a.sts"};
    QTest::newRow("two files") << QStringList{"stats", "a.sts", "b.sts", "-o", "x.csv"};
}

void TestCliStats::usage() {
    QFETCH(QStringList, arguments);
    const TCliParseResult parsed = ParseCliArguments(arguments);
    QVERIFY(!parsed.Error.isEmpty());
}

void TestCliStats::twoRecordsAsCsv() {
    // The locale does not change the machine format.
    QLocale::setDefault(QLocale(QLocale::Russian));
    QTemporaryDir dir;
    const QString out = dir.filePath("out.csv");
    const TRun run = Run({"stats", Write(dir, "two.sts", kTwoRecords), "-o", out});
    QCOMPARE(run.Exit, int(exOk));
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()),
             QStringLiteral("time,input_v,output_v,adv_out_v,yellow_pct,rpm,blue,gray\n"
                            "2024-03-15T12:00:00.000,5.00,2.50,0.00,50.0,600,100,50\n"
                            "2024-03-15T12:00:01.000,0.00,0.00,10.00,0.0,0,100,0\n"));
    QLocale::setDefault(QLocale::c());
}

void TestCliStats::hostileFileWritesNothing_data() {
    QTest::addColumn<QByteArray>("data");
    QByteArray nanTime = kTwoRecords;
    nanTime.replace(64, 8, QByteArray::fromHex("000000000000f87f"));
    QByteArray hugeTime = kTwoRecords;
    hugeTime.replace(0, 8, QByteArray::fromHex("0000000000001045")); // 2^82 days
    QTest::newRow("length 65") << kTwoRecords.left(65);
    QTest::newRow("NaN time") << nanTime;
    QTest::newRow("huge time") << hugeTime;
}

void TestCliStats::hostileFileWritesNothing() {
    QFETCH(QByteArray, data);
    QTemporaryDir dir;
    const QString out = dir.filePath("out.csv");
    const TRun run = Run({"stats", Write(dir, "bad.sts", data), "-o", out});
    QCOMPARE(run.Exit, int(exUsage));
    QVERIFY(run.Err.contains("bad.sts"));
    QVERIFY(!QFile::exists(out));
    QCOMPARE(Run({"stats", dir.filePath("missing.sts"), "-o", out}).Exit, int(exUsage));
    QVERIFY(!QFile::exists(out));
}

QTEST_GUILESS_MAIN(TestCliStats)
#include "test_cli_stats.moc"
