// tarvel-cli table export / import: tables between table files, projects and spreadsheets.
#include "CliOptions.h"
#include "ConfigFiles.h"
#include "Configuration.h"
#include "Dictionary.h"
#include "TableCommands.h"

#include <QBuffer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <zlib.h>

namespace {
struct TRun {
    int Exit = 0;
    QString Out;
    QString Err;
    QByteArray Binary; // what "-o -" wrote
};

// The command line as typed, through the program's own parser.
TRun Cli(const QStringList& AArgs) {
    // Parses exactly as the program would, so option errors land in Parsed.Error before any table
    // code runs.
    const TCliParseResult Parsed = ParseCliArguments(AArgs);
    TRun Run;
    // -1 is neither 0 nor the 2 the failure rows expect, so a parse error or a command other than
    // table can never pass as a table result.
    if (!Parsed.Error.isEmpty() || Parsed.Options.Command != TCliCommand::Table) {
        Run.Exit = -1;
        Run.Err = Parsed.Error;
        return Run;
    }
    // Sets the language before the command runs, so messages written to Err follow --lang.
    SetCurrentLang(Parsed.Options.Lang);
    QTextStream Out(&Run.Out);
    QTextStream Err(&Run.Err);
    // "-o -" output goes to this in-memory buffer, which must be open for writing before
    // RunTableCommand gets it.
    QBuffer Binary(&Run.Binary);
    Binary.open(QIODevice::WriteOnly);
    Run.Exit = RunTableCommand(Parsed.Options.TableArgs, &Binary, Out, Err);
    return Run;
}

// Gives an empty array when the file can't be opened, so a missing output reads as empty content
// instead of failing here.
QByteArray ReadAll(const QString& APath) {
    QFile File(APath);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// On failure QVERIFY only returns from this helper; the failure is recorded, but the calling test
// keeps running.
void WriteAll(const QString& APath, const QByteArray& AData) {
    QFile File(APath);
    QVERIFY(File.open(QIODevice::WriteOnly));
    File.write(AData);
}

// zlib's uncompress into a fixed 64 KiB buffer: any error, including output that doesn't fit,
// yields an empty array.
QByteArray Inflate(const QByteArray& APacked) {
    QByteArray Out(64 * 1024, '\0');
    // Goes in as the buffer's capacity and comes back as the number of bytes written, which
    // truncate keeps.
    uLongf Length = uLongf(Out.size());
    if (uncompress(reinterpret_cast<Bytef*>(Out.data()), &Length,
                   reinterpret_cast<const Bytef*>(APacked.data()), uLong(APacked.size())) != Z_OK)
        return {};
    Out.truncate(qsizetype(Length));
    return Out;
}

// 12 lines of 32 fields from a rule.
QByteArray Csv(const std::function<QString(int, int)>& AField) {
    // AField gets (column, row), column first like the table calls; every line ends with '\n', so
    // the text ends with a newline.
    QString Text;
    for (int Row = 0; Row < kTableRows; ++Row) {
        QStringList Fields;
        for (int Col = 0; Col < kTableCols; ++Col)
            Fields << AField(Col, Row);
        Text += Fields.join(',') + '\n';
    }
    // UTF-8 bytes, the encoding import reads; the UTF-16 row shows other encodings are refused.
    return Text.toUtf8();
}
} // namespace

// All tests share one temporary directory, so each test uses its own file names.
class TestCliTable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before all tests; without a directory every Path would point nowhere.
    void initTestCase() { QVERIFY(FDir.isValid()); }
    void exportATableFile();
    void exportAProject();
    void importWritesTheTableFileLayout();
    void exportThenImportKeepsEverySetCell();
    void spreadsheetFormsBothWays();
    void unsetLastRowsComeBack();
    void importToStandardOutput();
    void badInputsWriteNothing_data();
    void badInputsWriteNothing();

private:
    QString Path(const QString& AName) const { return FDir.filePath(AName); }
    QTemporaryDir FDir;
};

void TestCliTable::exportATableFile() {
    TTable Draft;
    Draft.NewTable(false);
    Draft.SetCell(0, 0, {150, 7, true});
    Draft.SetCell(31, 0, {0, 0, true});
    Draft.SetCell(5, 11, {200, 0, true});
    Draft.SetCell(6, 11, {42, 0, false}); // unset: empty whatever it holds
    QVERIFY(SaveTableFile(Draft, Path("draft.val")).Ok());

    // --lang en makes the message naming the written file predictable.
    const TRun Run = Cli({"--lang", "en", "table", "export", Path("draft.val"), "-o", Path("draft.csv")});
    QCOMPARE(Run.Exit, 0);
    QVERIFY(Run.Out.contains("draft.csv"));
    const QStringList Lines = QString::fromUtf8(ReadAll(Path("draft.csv"))).split('\n');
    // 12 rows plus the empty string that split leaves after the final newline.
    QCOMPARE(Lines.size(), 13);
    // Row 0: 150 in column 0 and 0 in column 31, with 30 empty fields between, so 31 commas;
    // DTConfCount 7 is not written.
    QCOMPARE(Lines[0], "150" + QString(",").repeated(31) + "0");
    // Row 5 has no set cell: 32 empty fields, 31 commas.
    QCOMPARE(Lines[5], QString(",").repeated(31));
    // Row 11: 200 after five commas; the unset column 6 stays empty.
    QCOMPARE(Lines[11], QString(",").repeated(5) + "200" + QString(",").repeated(26));
    QCOMPARE(Lines[12], QString());
    // "-": the CSV alone on standard output, and no file of that name.
    QFile::remove("-");
    const TRun Piped = Cli({"table", "export", Path("draft.val"), "-o", "-"});
    QCOMPARE(Piped.Exit, 0);
    // Joining with '\n' rebuilds the file text exactly, since the last element is the empty tail.
    QCOMPARE(Piped.Out, Lines.join('\n'));
    QVERIFY(!QFile::exists("-"));
}

void TestCliTable::exportAProject() {
    TConfiguration Config;
    Config.Loadable().CommitValue(2, 3, 17);
    Config.Loadable().SetCell(3, 3, {250, 0, true}); // kept as the file holds it
    QVERIFY(SaveProjectFile(Config, Path("garage.bin")).Ok());
    const TRun Run = Cli({"table", "export", Path("garage.bin"), "-o", Path("garage.csv")});
    QCOMPARE(Run.Exit, 0);
    const QStringList Lines = QString::fromUtf8(ReadAll(Path("garage.csv"))).split('\n');
    QCOMPARE(Lines.size(), 13);
    // Every cell of a project is written; untouched ones read 100, so unlike a draft this row has
    // no empty fields.
    QCOMPARE(Lines[3], "100,100,17,250," + QStringList(28, "100").join(','));
    QCOMPARE(Lines[0], QStringList(32, "100").join(','));
}

void TestCliTable::importWritesTheTableFileLayout() {
    WriteAll(Path("in.csv"), Csv([](int Col, int Row) {
                 if (Col == 0 && Row == 11)
                     return QStringLiteral("199");
                 if (Col == 1 && Row == 11)
                     return QString();
                 if (Col == 31 && Row == 0)
                     return QStringLiteral("5");
                 return QStringLiteral("100");
             }));
    const TRun Run = Cli({"table", "import", Path("in.csv"), "-o", Path("out.val")});
    QCOMPARE(Run.Exit, 0);
    // The table file is a zlib stream of 12-byte records.
    const QByteArray Records = Inflate(ReadAll(Path("out.val")));
    QCOMPARE(Records.size(), kTableCells * 12);
    // The table file holds rows 11 down to 0, 32 records each: the first record is column 0 of
    // row 11, the last column 31 of row 0. Each: DTConf, DTConfCount, IsSet, 3 reserved bytes.
    QCOMPARE(Records.left(12).toHex(), QByteArray("c70000000000000001000000"));
    // The empty field: a cleared draft cell, 100 and not set, never a 0 ready for the device.
    QCOMPARE(Records.mid(12, 12).toHex(), QByteArray("640000000000000000000000"));
    // The third record, column 2 of row 11: an ordinary 100 field, which imports as set, unlike
    // the empty field above.
    QCOMPARE(Records.mid(24, 12).toHex(), QByteArray("640000000000000001000000"));
    // Column 31 of row 0, the 5 written on the first line.
    QCOMPARE(Records.right(12).toHex(), QByteArray("050000000000000001000000"));
}

void TestCliTable::exportThenImportKeepsEverySetCell() {
    TTable Draft;
    TTableValues Values{};
    for (int I = 0; I < kTableCells; ++I)
        Values[size_t(I)] = {I % 201, I * 3, I % 3 != 0};
    Draft.SetTableValues(Values);
    QVERIFY(SaveTableFile(Draft, Path("a.val")).Ok());
    QCOMPARE(Cli({"table", "export", Path("a.val"), "-o", Path("a.csv")}).Exit, 0);
    QCOMPARE(Cli({"table", "import", Path("a.csv"), "-o", Path("b.val")}).Exit, 0);
    TTable Back;
    QVERIFY(LoadTableFile(Back, Path("b.val")).Ok());
    for (int I = 0; I < kTableCells; ++I) {
        const TValueRecord& Record = Back.TableValues()[size_t(I)];
        QCOMPARE(Record.IsSet, Values[size_t(I)].IsSet);
        // Unset cells export as empty fields and import as cleared cells, so they come back as
        // 100.
        QCOMPARE(Record.DTConf, Record.IsSet ? Values[size_t(I)].DTConf : 100);
        // The CSV has no count, so every imported cell has 0 whatever was saved.
        QCOMPARE(Record.DTConfCount, 0);
    }
}

void TestCliTable::spreadsheetFormsBothWays() {
    // A loadable table read from a device may hold any byte: what export writes, import takes.
    TConfiguration Config;
    // 255 and 201 are above 200, 200 is not: the import below must warn about exactly 2 cells.
    Config.Loadable().SetCell(0, 0, {255, 0, true});
    Config.Loadable().SetCell(1, 0, {201, 0, true});
    Config.Loadable().SetCell(2, 0, {200, 0, true});
    QVERIFY(SaveProjectFile(Config, Path("device.bin")).Ok());
    for (const QString& Separator : {QStringLiteral(";"), QStringLiteral("tab")}) {
        const QString Csv = Path("device-" + Separator + ".csv");
        QCOMPARE(Cli({"table", "export", Path("device.bin"), "--separator", Separator, "-o", Csv}).Exit, 0);
        const QChar Sep = Separator == "tab" ? QChar('\t') : QChar(';');
        QByteArray Text = ReadAll(Csv);
        // Row 0: the three set values, then 29 cells of 100, joined by the chosen separator.
        QCOMPARE(Text.left(Text.indexOf('\n')),
                 (QStringList{"255", "201", "200"} + QStringList(29, "100")).join(Sep).toUtf8());
        // As a spreadsheet saves it: CR LF and an empty line at the end.
        Text.replace("\n", "\r\n").append("\r\n");
        WriteAll(Csv, Text);
        // No --separator here: import reads both forms on its own.
        const TRun Run = Cli({"--lang", "en", "table", "import", Csv, "-o", Path("device.val")});
        QCOMPARE(Run.Exit, 0);
        // A warning only: exit stays 0.
        QVERIFY2(Run.Err.contains("Cells above 200: 2"), qPrintable(Run.Err));
        TTable Back;
        QVERIFY(LoadTableFile(Back, Path("device.val")).Ok());
        // The whole table matches the project's, so values above 200 survive the round trip.
        QVERIFY(Back.TableValues() == Config.Loadable().TableValues());
    }
}

// A draft whose last rows have no set cell: with tabs those rows are lines of separators alone,
// which a spreadsheet keeps; each form is read back as it was written, also with CR LF and an
// empty line or a line of spaces after it.
void TestCliTable::unsetLastRowsComeBack() {
    TTable Draft;
    TTableValues Values = Draft.TableValues();
    for (int Col = 0; Col < kTableCols; ++Col)
        Values[size_t(CellIndex(Col, 0))] = {Col * 5, 0, true};
    Draft.SetTableValues(Values);
    QVERIFY(SaveTableFile(Draft, Path("top.val")).Ok());
    for (const QString& Separator : {QStringLiteral(","), QStringLiteral(";"), QStringLiteral("tab")}) {
        // 3 separators by 3 tails, 9 round trips, each overwriting the same two files.
        for (const QByteArray& Tail : {QByteArray(), QByteArray("\r\n"), QByteArray("   \r\n")}) {
            const QString Csv = Path("top.csv");
            QCOMPARE(Cli({"table", "export", Path("top.val"), "--separator", Separator, "-o", Csv}).Exit, 0);
            QByteArray Text = ReadAll(Csv);
            Text.replace("\n", "\r\n").append(Tail);
            WriteAll(Csv, Text);
            const TRun Run = Cli({"--lang", "en", "table", "import", Csv, "-o", Path("top-back.val")});
            QVERIFY2(Run.Exit == 0, qPrintable(Separator + ": " + Run.Err));
            TTable Back;
            QVERIFY(LoadTableFile(Back, Path("top-back.val")).Ok());
            for (int I = 0; I < kTableCells; ++I)
                QCOMPARE(Back.TableValues()[size_t(I)].IsSet, Values[size_t(I)].IsSet);
        }
    }
}

void TestCliTable::importToStandardOutput() {
    WriteAll(Path("piped.csv"),
             Csv([](int Col, int) { return Col == 7 ? QString() : QStringLiteral("42"); }));
    // The file the separate process must match byte for byte.
    QCOMPARE(Cli({"table", "import", Path("piped.csv"), "-o", Path("piped.val")}).Exit, 0);
    // The program itself: the table file's bytes alone on standard output, no file named "-".
    QProcess Process;
    // The working directory is the temporary one, so a file named "-" would appear where the last
    // check looks.
    Process.setWorkingDirectory(FDir.path());
    // The program's path comes from a build-time macro.
    Process.start(QStringLiteral(TARVEL_CLI_PROGRAM), {"table", "import", Path("piped.csv"), "-o", "-"});
    // False on a timeout after 30 s or if the program can't start.
    QVERIFY(Process.waitForFinished(30000));
    QCOMPARE(Process.exitCode(), 0);
    // Equal to the in-process file, so standard output carries only the table bytes, with no
    // messages mixed in.
    QCOMPARE(Process.readAllStandardOutput(), ReadAll(Path("piped.val")));
    QVERIFY(!QFile::exists(Path("-")));
}

void TestCliTable::badInputsWriteNothing_data() {
    // "IN", "OUT" and "NONE" are placeholders that badInputsWriteNothing replaces with real paths.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("message");
    const QByteArray Good = Csv([](int, int) { return QStringLiteral("1"); });
    QTest::newRow("value above 255") << QStringList{"import", "IN", "-o", "OUT"} << Csv([](int Col, int Row) {
        return Col == 9 && Row == 4 ? QStringLiteral("256") : QStringLiteral("1");
    }) << "line 5, column 10: 256 is outside 0..255";
    QTest::newRow("UTF-16") << QStringList{"import", "IN", "-o", "OUT"}
                            << QByteArray("\xFF\xFE"
                                          "1\0,\0",
                                          6)
                            << "IN: the file is UTF-16, not UTF-8 text";
    QTest::newRow("NUL bytes") << QStringList{"import", "IN", "-o", "OUT"}
                               << Good.left(9) + '\0' + Good.mid(9) << "IN: the file is not text";
    QTest::newRow("unknown separator")
        << QStringList{"export", "IN", "--separator", "|", "-o", "OUT"} << Good << "--separator needs";
    QTest::newRow("not an integer") << QStringList{"import", "IN", "-o", "OUT"} << Csv([](int Col, int Row) {
        return Col == 0 && Row == 0 ? QStringLiteral("1.0") : QStringLiteral("7");
    }) << "line 1, column 1: \"1.0\" is not a whole number";
    QTest::newRow("a line short") << QStringList{"import", "IN", "-o", "OUT"}
                                  << Good.left(Good.lastIndexOf(',')) + "\n"
                                  << "line 12, column 32: the line has 31 fields";
    QTest::newRow("13 lines") << QStringList{"import", "IN", "-o", "OUT"} << Good + "1\n"
                              << "line 13, column 1: the file has 13 lines";
    QTest::newRow("export of a damaged table file")
        << QStringList{"export", "IN", "-o", "OUT"} << QByteArray("not a zlib stream")
        << "IN: it is not a table file";
    QTest::newRow("export of a CSV") << QStringList{"export", "IN", "-o", "OUT"} << Good
                                     << "IN: it is not a table file";
    // The file written from this row is never named; NONE points at a file that doesn't exist.
    QTest::newRow("missing input") << QStringList{"import", "NONE", "-o", "OUT"} << QByteArray() << "NONE";
    QTest::newRow("no output") << QStringList{"import", "IN"} << Good << "-o FILE is required";
    QTest::newRow("unknown verb") << QStringList{"convert", "IN", "-o", "OUT"} << Good << "export or import";
    QTest::newRow("two inputs") << QStringList{"import", "IN", "IN", "-o", "OUT"} << Good
                                << "unexpected argument";
}

void TestCliTable::badInputsWriteNothing() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QString, message);
    // Names come from the row tag with spaces turned into dashes, so each row has its own pair of
    // files.
    const QString In = Path(QString("bad-%1.csv").arg(QTest::currentDataTag()).replace(' ', '-'));
    const QString Out = Path(QString("bad-%1.val").arg(QTest::currentDataTag()).replace(' ', '-'));
    WriteAll(In, input);
    QStringList Args{"--lang", "en", "table"};
    for (const QString& Arg : args)
        Args << (Arg == "IN" ? In : Arg == "OUT" ? Out : Arg == "NONE" ? Path("none.csv") : Arg);
    const TRun Run = Cli(Args);
    QCOMPARE(Run.Exit, 2);
    // replace changes the local copy of message; no expected text holds "IN" or "NONE" except as
    // placeholders.
    QVERIFY2(Run.Err.contains(message.replace("IN", In).replace("NONE", Path("none.csv"))),
             qPrintable(Run.Err));
    // The command line's own words: neither a library's message nor the window's draft.
    QVERIFY2(!Run.Err.contains("header check") && !Run.Err.contains("draft"), qPrintable(Run.Err));
    // No row may leave an output file, even a partial one.
    QVERIFY(!QFile::exists(Out));
}

QTEST_GUILESS_MAIN(TestCliTable)
#include "test_cli_table.moc"
