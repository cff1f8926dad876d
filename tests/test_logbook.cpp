// The logbook of device changes: its index lines as written, entries that keep what a device
// held, the differences to the entry before in the same device epoch, and writers in parallel.
#include "ConfigFiles.h"
#include "Configuration.h"
#include "Dictionary.h"
#include "Logbook.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <thread>
#include <vector>

namespace {
// Parses only the "yyyy-MM-dd HH:mm:ss" form; the fixed clocks below use it so that every entry
// falls into one known second and the expected file names can be spelled out.
QDateTime At(const char* AText) {
    return QDateTime::fromString(QLatin1String(AText), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// An unopenable or missing file gives an empty array, so a missing entry file fails the comparison
// instead of stopping the test.
QByteArray ReadAll(const QString& APath) {
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestLogbook : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init before each test function, so every test runs in Russian and the expected
    // summaries can be compared as Russian text.
    void init() { SetCurrentLang(lRus); }
    void indexLineAsWritten();
    void indexLinesReadBack_data();
    void indexLinesReadBack();
    void entriesKeepTheConfiguration();
    void summaryWithinOneEpoch();
    void damagedIndexKeepsTheRest();
    void parallelWritersNeverCollide();
};

// Known answer: the header, then fields in order, a comma-holding text quoted, quotes doubled.
void TestLogbook::indexLineAsWritten() {
    TLogEntry entry;
    entry.Time = At("2026-03-05 09:07:02");
    entry.Operation = TLogOperation::Write;
    entry.Port = QStringLiteral("/dev/ttyUSB0");
    // The inner quotes must come back doubled inside a quoted field, as in "MIX ""v2""".
    entry.ProgramName = QStringLiteral("MIX \"v2\"");
    entry.Outcome = QStringLiteral("ok");
    entry.FileName = QStringLiteral("20260305-090702-write-ttyUSB0.bin");
    entry.Summary = QString::fromUtf8("3 установки, 14 ячеек");
    QCOMPARE(
        LogIndexLine(entry),
        QByteArray(
            "2026-03-05 09:07:02,write,/dev/ttyUSB0,\"MIX \"\"v2\"\"\",ok,20260305-090702-write-ttyUSB0.bin,"
            "\"3 установки, 14 ячеек\"\n"));
    // Seven header names match the seven fields of each index line.
    QCOMPARE(LogIndexHeader(), QByteArray("time,operation,port,program,outcome,file,changes\n"));
}

void TestLogbook::indexLinesReadBack_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "2026-03-05 09:07:02,read,COM3,MIX,ok,a.bin," << true;
    QTest::newRow("quoted comma") << "2026-03-05 09:07:02,flash,COM3,x.hex,\"failed: a, b\",," << true;
    QTest::newRow("journal clear") << "2026-03-05 09:07:02,journal-clear,COM3,,ok,," << true;
    QTest::newRow("unknown operation") << "2026-03-05 09:07:02,erase,COM3,,ok,," << false;
    QTest::newRow("bad time") << "yesterday,read,COM3,,ok,," << false;
    QTest::newRow("too few fields") << "2026-03-05 09:07:02,read,COM3" << false;
    QTest::newRow("open quote") << "2026-03-05 09:07:02,read,\"COM3,,ok,," << false;
    QTest::newRow("file outside the folder") << "2026-03-05 09:07:02,read,COM3,,ok,../x.bin," << false;
}

void TestLogbook::indexLinesReadBack() {
    QFETCH(QString, line);
    QFETCH(bool, valid);
    const std::optional<TLogEntry> entry = ParseLogIndexLine(line);
    QCOMPARE(entry.has_value(), valid);
    // Each valid row must be written back unchanged apart from the trailing newline, so valid rows
    // have to be given in the form the writer itself produces.
    if (entry)
        QCOMPARE(QString::fromUtf8(LogIndexLine(*entry)).trimmed(), line);
}

// A read keeps exactly the configuration as a project file; a failed write only its line.
void TestLogbook::entriesKeepTheConfiguration() {
    QTemporaryDir dir;
    TLogbook logbook(dir.filePath("History"));
    // With the clock fixed, both reads below fall into the same second on the same port, which
    // forces the "-2" name.
    logbook.SetClock([] { return At("2026-03-05 09:07:02"); });
    TConfiguration read;
    read.Loadable().CommitValue(20, 7, 112);
    TLogEntry added;
    // An empty returned text means the entry was added; the fifth argument is the device epoch
    // that the summaries are compared within.
    QCOMPARE(logbook.AddConfiguration(TLogOperation::Read, "/dev/ttyS4", "MIX", read, 1, &added), QString());
    QCOMPARE(added.FileName, QStringLiteral("20260305-090702-read-ttyS4.bin"));
    QCOMPARE(ReadAll(logbook.EntryPath(added)), ProjectFileBytes(read));
    QCOMPARE(logbook.AddEvent(TLogOperation::Write, "/dev/ttyS4", {}, LogFailedOutcome("no answer")),
             QString());
    // Same second, same port: the second read gets a name of its own.
    QCOMPARE(logbook.AddConfiguration(TLogOperation::Read, "/dev/ttyS4", "MIX", read, 1, &added), QString());
    QCOMPARE(added.FileName, QStringLiteral("20260305-090702-read-ttyS4-2.bin"));

    // Numbered counts from one, newest first: 1 is the second read, 2 the failed write, 3 the
    // first read, and 0 or 4 give null.
    const TLogIndex index = logbook.ReadIndex();
    QCOMPARE(index.DamagedLines, 0);
    QCOMPARE(index.Entries.size(), 3);
    QCOMPARE(index.Numbered(1)->FileName, added.FileName);
    const TLogEntry* failed = index.Numbered(2);
    QVERIFY(!failed->Succeeded() && !failed->HasConfiguration());
    QCOMPARE(failed->Outcome, QStringLiteral("failed: no answer"));
    QVERIFY(!index.Numbered(0) && !index.Numbered(4));
    TConfiguration loaded;
    QVERIFY(logbook.LoadEntry(*index.Numbered(3), loaded).Ok());
    QCOMPARE(loaded.Loadable().Cell(20, 7).DTConf, 112);
    // The failed write has no configuration file, so loading it cannot succeed.
    QVERIFY(!logbook.LoadEntry(*failed, loaded).Ok());
}

// The summary compares with the kept entry before it in the same epoch; a new epoch starts
// without one.
void TestLogbook::summaryWithinOneEpoch() {
    QTemporaryDir dir;
    TLogbook logbook(dir.path());
    TConfiguration config;
    TLogEntry added;
    logbook.AddConfiguration(TLogOperation::Read, "p", "MIX", config, 7, &added);
    // The first entry of epoch 7 has nothing to compare with, so its summary is empty.
    QCOMPARE(added.Summary, QString());
    logbook.AddConfiguration(TLogOperation::Read, "p", "MIX", config, 7, &added);
    QCOMPARE(added.Summary, QString::fromUtf8("без изменений"));
    config.Loadable().CommitValue(20, 7, 112);
    config.Loadable().CommitValue(21, 7, 113);
    config.ConfigDataSource().SetItemValue(7, 0.5);
    logbook.AddConfiguration(TLogOperation::Write, "p", "MIX", config, 7, &added);
    // The expected counts follow from the two cell commits and the one item value set since the
    // previous entry of epoch 7.
    QCOMPARE(added.Summary, QString::fromUtf8("1 установка, 2 ячейки"));
    config.Loadable().CommitValue(22, 7, 113);
    logbook.AddConfiguration(TLogOperation::Read, "p", "MIX", config, 8, &added);
    // The cell changed, but epoch 8 has no earlier entry, so no differences are reported.
    QCOMPARE(added.Summary, QString());
}

void TestLogbook::damagedIndexKeepsTheRest() {
    QTemporaryDir dir;
    TLogbook logbook(dir.path());
    logbook.AddEvent(TLogOperation::JournalClear, "p", {}, kLogOutcomeOk);
    QFile index(logbook.IndexPath());
    QVERIFY(index.open(QIODevice::Append));
    // One line with too few fields and one with an open quote; the next AddEvent appends after
    // them, and its line must still be read.
    index.write("garbage\n\"unclosed,\n");
    index.close();
    logbook.AddEvent(TLogOperation::Replacement, "p", "x.hex", kLogOutcomeOk);
    const TLogIndex read = logbook.ReadIndex();
    QCOMPARE(read.DamagedLines, 2);
    QCOMPARE(read.Entries.size(), 2);
    QCOMPARE(read.Numbered(1)->Operation, TLogOperation::Replacement);
}

// Eight writers in one folder at the same second on the same port: every entry gets a file of
// its own holding its own configuration, and every index line stays whole.
void TestLogbook::parallelWritersNeverCollide() {
    // Each thread makes its own TLogbook on the same folder, so the writers share nothing but the
    // files themselves.
    QTemporaryDir dir;
    constexpr int kWriters = 8;
    constexpr int kEach = 25;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&dir, w] {
            TLogbook logbook(dir.path());
            // One second and one port for all 200 entries means every writer asks for the same
            // base file name.
            logbook.SetClock([] { return At("2026-03-05 09:07:02"); });
            TConfiguration config;
            for (int i = 0; i < kEach; ++i) {
                // Writer w stores 100 to 124 in cell (w, 0) in turn, so any file kept for that
                // writer holds at least 100 there.
                config.Loadable().CommitValue(w, 0, 100 + i);
                logbook.AddConfiguration(TLogOperation::Write, "/dev/ttyUSB0", QStringLiteral("W%1").arg(w),
                                         config, 1);
            }
        });
    for (std::thread& writer : writers)
        writer.join();
    // A fresh logbook reads back only what reached the disk.
    const TLogIndex index = TLogbook(dir.path()).ReadIndex();
    QCOMPARE(index.DamagedLines, 0);
    QCOMPARE(index.Entries.size(), kWriters * kEach);
    QSet<QString> names;
    for (const TLogEntry& entry : index.Entries) {
        names.insert(entry.FileName);
        TConfiguration kept;
        QVERIFY(TLogbook(dir.path()).LoadEntry(entry, kept).Ok());
        // The program name "W5" gives writer 5, the cell that writer changed.
        const int writer = entry.ProgramName.mid(1).toInt();
        QVERIFY(kept.Loadable().Cell(writer, 0).DTConf >= 100);
    }
    QCOMPARE(names.size(), kWriters * kEach);
    // One header, written by whoever came first; no temporary files left behind.
    QCOMPARE(ReadAll(TLogbook(dir.path()).IndexPath()).count("time,operation"), 1);
    // Hidden files are listed too, so a leftover temporary file would raise the count above 200
    // entry files plus the index.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), kWriters * kEach + 1);
}

QTEST_GUILESS_MAIN(TestLogbook)
#include "test_logbook.moc"
