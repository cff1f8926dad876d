// tarvel-cli and the logbook: what reads, writes and journal clears against the simulated
// device leave in it, history list / show, history:N as a side of diff, and several tarvel-cli
// processes writing into one logbook at once.
#include "AppPaths.h"
#include "CliRun.h"
#include "ConfigFiles.h"
#include "Configuration.h"
#include "Logbook.h"
#include "SimHost.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace {
// Builds a QString from a UTF-16 literal, so the Cyrillic text the listing and show output are
// expected to contain can be written inline.
QString U(const char16_t* AText) {
    return QString::fromUtf16(AText);
}

// Empty parts are skipped, so a trailing newline adds no empty last line and counts such as four
// listed entries come out exact.
QStringList Lines(const QString& AText) {
    return AText.split('\n', Qt::SkipEmptyParts);
}

// A file that cannot be opened reads as an empty array rather than failing the test here.
QByteArray ReadAll(const QString& APath) {
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestCliHistory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    // Runs before each test: the Russian default locale is what makes the listing show operations
    // as "Запись" or "Чтение" and show print "таблица: 1 ячейка".
    void init() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void deviceChangesAreLogged();
    void badHistorySides_data();
    void badHistorySides();
    void parallelWritersShareOneLogbook();

private:
    QString Path(const QString& AName) const { return FDir.filePath(AName); }
    QTemporaryDir FDir;
};

// Points the runtime folder and the data folder into the temporary folder for the whole run.
void TestCliHistory::initTestCase() {
    QVERIFY(FDir.isValid());
    qputenv("XDG_RUNTIME_DIR", FDir.path().toLocal8Bit());
    SetDataDirOverride(FDir.filePath("data"));
}

// Read, write (the device then holds the project), journal clear, a write nobody answers:
// four lines, the kept files are what the device held, and list, show and diff see them.
void TestCliHistory::deviceChangesAreLogged() {
    TSimHost Host;
    QVERIFY(Host.Start());
    Host.Model().SetKind(3);
    Host.Model().SetProgramName(QStringLiteral("MIX-7"));
    const QString History = Path("changes");
    const QString Port = Host.DevicePath();
    const TCliRun Read = RunCli({"--history", History, "-p", Port, "read", "-o", Path("read.bin")});
    QCOMPARE(Read.Exit, 0);

    TConfiguration Edited;
    QVERIFY(OpenProjectFile(Edited, Path("read.bin")).Ok());
    // Flips cell (20, 7) between 140 and 141, so the edited project differs from the one read by
    // exactly one cell whatever value the device held.
    Edited.Loadable().CommitValue(20, 7, Edited.Loadable().Cell(20, 7).DTConf == 140 ? 141 : 140);
    QVERIFY(SaveProjectFile(Edited, Path("edited.bin")).Ok());
    QCOMPARE(RunCli({"-p", Port, "write", Path("edited.bin"), "--history", History}).Exit, 0);
    QCOMPARE(RunCli({"--history", History, "-p", Port, "journal", "clear"}).Exit, 0);
    Host.Unplug();
    // With the device unplugged and a one-second timeout the write gets no answer and exits 1; it
    // must still leave a failed entry.
    QCOMPARE(RunCli({"--history", History, "-t", "1", "-p", Port, "write", Path("edited.bin")}).Exit, 1);

    const TLogIndex Index = TLogbook(History).ReadIndex();
    QCOMPARE(Index.DamagedLines, 0);
    QCOMPARE(Index.Entries.size(), 4);
    // Entries are numbered from the newest: 1 is the failed write, 4 the first read.
    const TLogEntry& ReadEntry = *Index.Numbered(4);
    QCOMPARE(ReadEntry.Operation, TLogOperation::Read);
    QCOMPARE(ReadEntry.Port, Port);
    QCOMPARE(ReadEntry.ProgramName, QStringLiteral("MIX-7"));
    QVERIFY(ReadEntry.Succeeded());
    QCOMPARE(ReadAll(TLogbook(History).EntryPath(ReadEntry)), ReadAll(Path("read.bin")));
    const TLogEntry& WriteEntry = *Index.Numbered(3);
    QCOMPARE(WriteEntry.Operation, TLogOperation::Write);
    QVERIFY(WriteEntry.Succeeded());
    QCOMPARE(ReadAll(TLogbook(History).EntryPath(WriteEntry)), ReadAll(Path("edited.bin")));
    QCOMPARE(Index.Numbered(2)->Operation, TLogOperation::JournalClear);
    QVERIFY(Index.Numbered(2)->Succeeded());
    const TLogEntry& Failed = *Index.Numbered(1);
    QCOMPARE(Failed.Operation, TLogOperation::Write);
    // A failed write keeps no configuration file, so it cannot serve as a side of diff.
    QVERIFY(!Failed.Succeeded() && !Failed.HasConfiguration());
    QVERIFY2(Failed.Outcome.startsWith("failed: "), qPrintable(Failed.Outcome));

    // Newest first, one line each.
    const TCliRun List = RunCli({"history", "--history", History});
    QCOMPARE(List.Exit, 0);
    const QStringList Listed = Lines(List.Out);
    QCOMPARE(Listed.size(), 4);
    QVERIFY2(Listed[0].startsWith("1  ") && Listed[0].contains(U(u"Запись")), qPrintable(Listed[0]));
    QVERIFY(Listed[1].contains(U(u"Очистка журнала ошибок")));
    QVERIFY(Listed[3].startsWith("4  ") && Listed[3].contains(U(u"Чтение")) && Listed[3].contains("MIX-7"));
    const TCliRun Csv = RunCli({"--history", History, "history", "list", "--format", "csv"});
    QCOMPARE(Lines(Csv.Out).first(),
             QStringLiteral("number,time,operation,port,program,outcome,file,changes"));
    QVERIFY(Lines(Csv.Out).at(4).startsWith("4,") &&
            Lines(Csv.Out).at(4).contains(",read," + Port + ",MIX-7,ok,"));
    const TCliRun Json = RunCli({"--history", History, "history", "list", "--format", "json"});
    // JSON output is one object per line, newest first, so the first line parses as entry 1.
    const QJsonObject Newest = QJsonDocument::fromJson(Lines(Json.Out).first().toUtf8()).object();
    QCOMPARE(Newest.value("number").toInt(), 1);
    QCOMPARE(Newest.value("operation").toString(), QStringLiteral("write"));
    QCOMPARE(Newest.value("outcome").toString(), Failed.Outcome);

    // The write's entry against the read before it on that port: the one cell.
    const TCliRun Show = RunCli({"--history", History, "history", "show", "3"});
    QCOMPARE(Show.Exit, 0);
    // The cell committed as (20, 7) is expected to appear in the show output as " (7, 20)".
    QVERIFY2(Show.Out.contains(U(u"таблица: 1 ячейка")) && Show.Out.contains(" (7, 20)"),
             qPrintable(Show.Out));
    // history:N as a side of diff: the kept entries differ by that cell, the read equals its file.
    const TCliRun Diff = RunCli({"--history", History, "diff", "history:4", "history:3"});
    // diff exits 1 on a difference and prints one line for the one changed cell; exit 0 below
    // means the kept read equals read.bin byte for byte.
    QCOMPARE(Diff.Exit, 1);
    QCOMPARE(Lines(Diff.Out).size(), 1);
    QCOMPARE(RunCli({"--history", History, "diff", "history:4", Path("read.bin")}).Exit, 0);
}

void TestCliHistory::badHistorySides_data() {
    QTest::addColumn<QStringList>("args");
    // These rows rely on the logbook badHistorySides builds: entry 1 is a journal clear without a
    // configuration, 2 a read whose file was cut, 3 a sound read, and there is no entry 4 or
    // higher.
    QTest::newRow("no such entry") << QStringList{"diff", "history:9", "history:1"};
    QTest::newRow("entry without a configuration") << QStringList{"diff", "history:1", "history:2"};
    QTest::newRow("damaged entry file") << QStringList{"diff", "history:2", "history:3"};
    QTest::newRow("show beyond the end") << QStringList{"history", "show", "4"};
    QTest::newRow("show a damaged entry") << QStringList{"history", "show", "2"};
    QTest::newRow("not a number") << QStringList{"history", "show", "x"};
}

// A side that is not a kept, sound entry is bad input (2), never a difference.
void TestCliHistory::badHistorySides() {
    QFETCH(QStringList, args);
    const QString History = Path("bad");
    TLogbook Logbook(History);
    TConfiguration Config;
    // The logbook is built only for the first data row; later rows find its index and reuse it
    // unchanged.
    if (!QFile::exists(Logbook.IndexPath())) {
        QCOMPARE(Logbook.AddConfiguration(TLogOperation::Read, "p", {}, Config, 1), QString());
        TLogEntry Damaged;
        // Passing &Damaged gives back the new entry, so its kept file can be overwritten with
        // three bytes.
        QCOMPARE(Logbook.AddConfiguration(TLogOperation::Read, "p", {}, Config, 1, &Damaged), QString());
        QFile File(Logbook.EntryPath(Damaged));
        QVERIFY(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
        File.write("cut");
        File.close();
        QCOMPARE(Logbook.AddEvent(TLogOperation::JournalClear, "p", {}, kLogOutcomeOk), QString());
    }
    const TCliRun Run = RunCli(QStringList{"--history", History} + args);
    // Exit 2 is expected for every row; stdout and stderr are printed to show what came back
    // instead.
    QVERIFY2(Run.Exit == 2, qPrintable(QString::number(Run.Exit) + Run.Out + Run.Err));
    QVERIFY(!Run.Err.isEmpty());
}

// A production line: four tarvel-cli processes write four devices at once into one logbook.
void TestCliHistory::parallelWritersShareOneLogbook() {
    constexpr int kDevices = 4;
    TConfiguration Config;
    QVERIFY(SaveProjectFile(Config, Path("line.bin")).Ok());
    const QString History = Path("line");
    // Each writer gets its own simulated host and port, so the only thing the processes share is
    // the logbook.
    std::vector<std::unique_ptr<TSimHost>> Hosts;
    std::vector<std::unique_ptr<QProcess>> Writers;
    for (int i = 0; i < kDevices; ++i) {
        Hosts.push_back(std::make_unique<TSimHost>());
        QVERIFY(Hosts.back()->Start());
    }
    for (int i = 0; i < kDevices; ++i) {
        Writers.push_back(std::make_unique<QProcess>());
        // All writers are started before any is waited on, so their writes into the logbook
        // overlap.
        Writers.back()->start(TARVEL_CLI_PROGRAM, {"--history", History, "-p", Hosts[size_t(i)]->DevicePath(),
                                                   "write", Path("line.bin")});
    }
    // QTRY_VERIFY_WITH_TIMEOUT keeps processing events while it polls, which lets the simulated
    // hosts in this process keep answering until every writer has finished or 60 s pass.
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(Writers.begin(), Writers.end(),
                                         [](const auto& W) { return W->state() == QProcess::NotRunning; }),
                             60000);
    QSet<QString> Ports, Files;
    for (const auto& Writer : Writers)
        QVERIFY2(Writer->exitCode() == 0, Writer->readAllStandardError().constData());
    // No damaged lines and exactly four entries show that the concurrent appends neither
    // interleaved nor lost a line.
    const TLogIndex Index = TLogbook(History).ReadIndex();
    QCOMPARE(Index.DamagedLines, 0);
    QCOMPARE(Index.Entries.size(), kDevices);
    for (const TLogEntry& Entry : Index.Entries) {
        Ports.insert(Entry.Port);
        Files.insert(Entry.FileName);
        QCOMPARE(ReadAll(TLogbook(History).EntryPath(Entry)), ReadAll(Path("line.bin")));
    }
    // Four distinct ports and four distinct file names show each write got its own entry and kept
    // file, with none overwriting another.
    QCOMPARE(Ports.size(), kDevices);
    QCOMPARE(Files.size(), kDevices);
}

// Tests run without a GUI application.
QTEST_GUILESS_MAIN(TestCliHistory)
#include "test_cli_history.moc"
