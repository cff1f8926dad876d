// tarvel-cli stats: a statistics file as CSV, and hostile files that write nothing.
#include "CliOptions.h"
#include "CliRunner.h"
#include "StatFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {
// Two records: 2024-03-15 12:00:00 and one second later (layout of the .sts file).
const QByteArray kTwoRecords =
    QByteArray::fromHex("00000000d026e640 0000000000005940 0000000000004940 0000000000000000"
                        "0000000000004940 4992244992242140 0000000000005940 0000000000004940"
                        "c9451800d026e640 0000000000000000 0000000000000000 0000000000006940"
                        "0000000000000000 0000000000000000 0000000000005940 0000000000000000");

struct TRun {
    int Exit = -1;
    QString Out;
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
    QTextStream outStream(&run.Out);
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
    void valuesThatRoundToZeroHaveNoSign();
    void halfRpmGoesToEvenAndTheLastMillisecondStays();
    void hostileFileWritesNothing_data();
    void hostileFileWritesNothing();
    void cutTailConvertsTheWholeRecords();
    void cellsAsCsv();
    void cellsInEachSeparator_data();
    void cellsInEachSeparator();
    void ratiosAreFiniteOrEmpty();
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
    // "-": the same lines on standard output, and no file of that name.
    QFile::remove("-");
    const TRun piped = Run({"stats", dir.filePath("two.sts"), "-o", "-"});
    QCOMPARE(piped.Exit, int(exOk));
    file.seek(0);
    QCOMPARE(piped.Out, QString::fromUtf8(file.readAll()));
    QVERIFY(!QFile::exists("-"));
    QLocale::setDefault(QLocale::c());
}

// A stored -0 and small negatives (an engine at rest measures a hair below zero) are 0.
void TestCliStats::valuesThatRoundToZeroHaveNoSign() {
    TStatSample sample;
    sample.Time = 45366.5; // 2024-03-15 12:00
    sample.Values = {-0.0, -0.0001, 0.0, -0.04, -0.0, -0.0, -0.0};
    TStatSample slower = sample;
    slower.Time += 1.0 / 86400;
    slower.Values[ssRPM] = -0.007; // -0.49 rpm
    QTemporaryDir dir;
    const QString out = dir.filePath("out.csv");
    const TRun run = Run({"stats", Write(dir, "zero.sts", EncodeStatRecords({sample, slower})), "-o", out});
    QCOMPARE(run.Exit, int(exOk));
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()),
             QStringLiteral("time,input_v,output_v,adv_out_v,yellow_pct,rpm,blue,gray\n"
                            "2024-03-15T12:00:00.000,0.00,0.00,0.00,0.0,0,0,0\n"
                            "2024-03-15T12:00:01.000,0.00,0.00,0.00,0.0,0,0,0\n"));
}

// The manual's rounding of rpm is half to even: 62.5 -> 62, 63.5 -> 64 (half up gives 63, 64).
void TestCliStats::halfRpmGoesToEvenAndTheLastMillisecondStays() {
    TStatSample sample;
    sample.Time = 2958465.9999; // 9999-12-31 23:59:51.360, the last day that is written
    sample.Values = {0, 0, 0, 0, 62.5 / 70, 0, 0};
    TStatSample next = sample;
    next.Time = 45366.5;
    next.Values[ssRPM] = 63.5 / 70;
    QTemporaryDir dir;
    const TRun run = Run({"stats", Write(dir, "half.sts", EncodeStatRecords({sample, next})), "-o", "-"});
    QCOMPARE(run.Exit, int(exOk));
    QCOMPARE(run.Out, QStringLiteral("time,input_v,output_v,adv_out_v,yellow_pct,rpm,blue,gray\n"
                                     "9999-12-31T23:59:51.360,0.00,0.00,0.00,0.0,62,0,0\n"
                                     "2024-03-15T12:00:00.000,0.00,0.00,0.00,0.0,64,0,0\n"));
}

void TestCliStats::hostileFileWritesNothing_data() {
    QTest::addColumn<QByteArray>("data");
    QByteArray nanTime = kTwoRecords;
    nanTime.replace(64, 8, QByteArray::fromHex("000000000000f87f"));
    QByteArray hugeTime = kTwoRecords;
    hugeTime.replace(0, 8, QByteArray::fromHex("0000000000001045")); // 2^82 days
    QTest::newRow("NaN time") << nanTime;

    QTest::newRow("huge time") << hugeTime;
    // Below the first day after 9999-12-31 by half a microsecond: its milliseconds round up to
    // 10000-01-01T00:00:00.000, which no day number of the years 1..9999 writes.
    QByteArray roundsToYear10000 = kTwoRecords;
    roundsToYear10000.replace(64, 8, QByteArray::fromHex("ffffffff40924641"));
    QTest::newRow("time that rounds into the year 10000") << roundsToYear10000;
    QTest::newRow("huge time, cut tail") << hugeTime.left(100);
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

// A recording cut by a power loss: the whole records are converted, the cut is said, exit 0.
void TestCliStats::cutTailConvertsTheWholeRecords() {
    QTemporaryDir dir;
    const QString out = dir.filePath("out.csv");
    const TRun run = Run({"--lang", "en", "stats", Write(dir, "cut.sts", kTwoRecords.left(100)), "-o", out});
    QCOMPARE(run.Exit, int(exOk));
    QVERIFY2(run.Err.contains("36 bytes"), qPrintable(run.Err));
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()),
             QStringLiteral("time,input_v,output_v,adv_out_v,yellow_pct,rpm,blue,gray\n"
                            "2024-03-15T12:00:00.000,5.00,2.50,0.00,50.0,600,100,50\n"));
    // The cells of the same file: one record, so no time anywhere.
    const TRun cells = Run({"stats", dir.filePath("cut.sts"), "--cells", "-o", "-"});
    QCOMPARE(cells.Exit, int(exOk));
    QVERIFY(cells.Err.contains("cut.sts"));
    QCOMPARE(cells.Out, (QStringList(32, "0.0").join(',') + '\n').repeated(12));
}

void TestCliStats::cellsAsCsv() {
    // 0.5 s at 650 rpm and 50 % yellow (5 V in, 2.5 V out), then 0.3 s without speed at 0 %
    // (no input), then one more sample that counts nothing.
    auto sample = [](double ASeconds, double AIn, double AOut, double AYellow, double ARpm) {
        TStatSample s;
        s.Time = 45366.5 + ASeconds / 86400;
        s.Values = {AIn * 20, AOut * 20, 0, AYellow, ARpm / 70, 50, 50};
        return s;
    };
    QTemporaryDir dir;
    const QString input = Write(dir, "drive.sts",
                                EncodeStatRecords({sample(0, 5, 2.5, 50, 650), sample(0.5, 0, 0, 0, 0),
                                                   sample(0.8, 5, 5, 100, 7000)}));
    auto table = [](int ACol, int ARow, const QString& AValue, const QString& AEmpty, int ACol2 = -1,
                    const QString& AValue2 = {}) {
        QString text;
        for (int row = 0; row < 12; ++row) {
            QStringList fields(32, AEmpty);
            if (row == ARow)
                fields[ACol] = AValue;
            if (row == 11 && ACol2 >= 0)
                fields[ACol2] = AValue2;
            text += fields.join(',') + '\n';
        }
        return text;
    };
    const QString out = dir.filePath("cells.csv");
    auto cells = [&](const QStringList& AOptions) {
        const TRun run = Run(QStringList{"stats", input, "--cells"} + AOptions + QStringList{"-o", out});
        QFile file(out);
        file.open(QIODevice::ReadOnly);
        return run.Exit == exOk ? QString::fromUtf8(file.readAll()) : QStringLiteral("exit %1").arg(run.Exit);
    };
    // Scale 0 (the default): 650 rpm is column 1; 50 % is row 5.
    QCOMPARE(cells({}), table(1, 5, "0.5", "0.0", 0, "0.3"));
    QCOMPARE(cells({"--scale", "0"}), table(1, 5, "0.5", "0.0", 0, "0.3"));
    // Scales 1 and 2: 650 rpm falls in column 0.
    QCOMPARE(cells({"--scale", "1"}), table(0, 5, "0.5", "0.0", 0, "0.3"));
    QCOMPARE(cells({"--scale=2"}), table(0, 5, "0.5", "0.0", 0, "0.3"));
    // The ratio: 50 % where the input was 5 V; the idle cell had no input, so no ratio.
    QCOMPARE(cells({"--ratio"}), table(1, 5, "50.0", ""));
    // Usage.
    for (const QStringList& bad : {QStringList{"stats", input, "--cells", "--scale", "3", "-o", out},
                                   QStringList{"stats", input, "--ratio", "-o", out},
                                   QStringList{"stats", input, "--scale", "1", "-o", out}})
        QVERIFY2(!ParseCliArguments(bad).Error.isEmpty(), qPrintable(bad.join(' ')));
}

namespace {
TStatSample CellSample(double ASeconds, double AInPlotted, double AOutPlotted) {
    TStatSample s;
    s.Time = 45366.5 + ASeconds / 86400;
    s.Values = {AInPlotted, AOutPlotted, 0, 50, 650.0 / 70, 50, 50};
    return s;
}

QStringList Fields(const QString& ACsv, QChar ASeparator) {
    QStringList fields;
    for (const QString& line : ACsv.split('\n', Qt::SkipEmptyParts))
        fields += line.split(ASeparator);
    return fields;
}
} // namespace

// 0.5 s in cell (1, 5) at a ratio of 50 %: ',' and a tab with decimal points, ';' with
// decimal commas, each with 12 lines of 32 fields.
void TestCliStats::cellsInEachSeparator_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<QString>("ratio");
    QTest::newRow("comma") << "," << QChar(',') << "0.5" << "50.0";
    QTest::newRow("semicolon") << ";" << QChar(';') << "0,5" << "50,0";
    QTest::newRow("tab") << "tab" << QChar('\t') << "0.5" << "50.0";
}

void TestCliStats::cellsInEachSeparator() {
    QFETCH(QString, option);
    QFETCH(QChar, separator);
    QFETCH(QString, seconds);
    QFETCH(QString, ratio);
    QTemporaryDir dir;
    const QString input =
        Write(dir, "drive.sts", EncodeStatRecords({CellSample(0, 100, 50), CellSample(0.5, 100, 50)}));
    for (bool withRatio : {false, true}) {
        QStringList arguments{"stats", input, "--cells", "--separator", option, "-o", "-"};
        if (withRatio)
            arguments << "--ratio";
        const TRun run = Run(arguments);
        QCOMPARE(run.Exit, int(exOk));
        QCOMPARE(run.Out.count('\n'), 12);
        const QStringList fields = Fields(run.Out, separator);
        QCOMPARE(fields.size(), 12 * 32);
        QCOMPARE(fields[5 * 32 + 1], withRatio ? ratio : seconds);
        QCOMPARE(fields[0], withRatio ? QString() : QString(seconds).replace('5', '0'));
    }
    QVERIFY(!ParseCliArguments({"stats", input, "--cells", "--separator", "|", "-o", "-"}).Error.isEmpty());
    QVERIFY(!ParseCliArguments({"stats", input, "--separator", ";", "-o", "-"}).Error.isEmpty());
}

// Inputs the reader takes but no device gives (5e-324 V, 1e-300 V, 0.001 V under 50000 V out):
// the ratio of such a cell is empty, never "inf" or a number of hundreds of digits.
void TestCliStats::ratiosAreFiniteOrEmpty() {
    QTemporaryDir dir;
    const QString input = Write(
        dir, "odd.sts",
        EncodeStatRecords({CellSample(0, 5e-324 * 20, 50), CellSample(0.5, 1e-300 * 20, 50),
                           CellSample(1.0, 0.02, 1e6), CellSample(1.5, 100, 50)}));
    const TRun run = Run({"stats", input, "--cells", "--ratio", "-o", "-"});
    QCOMPARE(run.Exit, int(exOk));
    for (const QString& field : Fields(run.Out, ',')) {
        QVERIFY2(field.size() <= 9, qPrintable(field));
        if (!field.isEmpty())
            QVERIFY2(std::isfinite(field.toDouble()), qPrintable(field));
    }
    QCOMPARE(Fields(run.Out, ',')[5 * 32 + 1], QString());
}

QTEST_GUILESS_MAIN(TestCliStats)
#include "test_cli_stats.moc"
