// The statistics file written as the recording goes: forced to the disk at most every 5 s
// (counted against a clock the test turns), whole records after a write cut short by a full
// disk, and a side file that takes the target's place only with the first record.
#include "DayNumber.h"
#include "FileSizeLimit.h"
#include "LeftRecordings.h"
#include "StatAppendFile.h"
#include "StatFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {
TStatSample Numbered(int AIndex) {
    TStatSample sample;
    sample.Time = 45366.5 + AIndex * kOneSecondDays;
    sample.Values[ssYellow] = AIndex;
    return sample;
}

} // namespace

class TestStatAppend : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void forcedToDiskAtMostEveryFiveSeconds();
    void shortWriteLeavesWholeRecords();
    void sideFileTakesThePlaceWithTheFirstRecord();
    void leftRecordingStaysUntilSaved();

private:
    QTemporaryDir FDir;
};

// Ten records a second for 12 s: forced at 5 and 10 s, not with each record.
void TestStatAppend::forcedToDiskAtMostEveryFiveSeconds() {
    TStatAppendFile file;
    qint64 now = 1000;
    file.SetClock([&now] { return now; });
    QVERIFY(file.Open(FDir.filePath("sync.sts"), nullptr));
    for (int i = 0; i < 120; ++i) {
        now += 100;
        QVERIFY(file.Append(Numbered(i)));
    }
    QCOMPARE(file.Syncs(), 2);
    now += 4000; // the window's timer: 4 s after the last one forced is not yet due
    file.Close();
    QCOMPARE(file.Syncs(), 3); // the close forces what is left
}

// A limit of 3 records and 10 bytes: the fourth record goes in only in part and is cut back;
// once there is room again the next record follows the third, whole, without a gap.
void TestStatAppend::shortWriteLeavesWholeRecords() {
    const QString path = FDir.filePath("short.sts");
    TStatAppendFile file;
    QVERIFY(file.Open(path, nullptr));
    for (int i = 0; i < 3; ++i)
        QVERIFY(file.Append(Numbered(i)));
    {
        TFileSizeLimit limit(3 * kStatRecordSize + 10);
        QVERIFY(limit.Set());
        QVERIFY(!file.Append(Numbered(3)));
        QVERIFY(!file.Error().isEmpty());
        limit.Lift();
        QCOMPARE(QFileInfo(path).size(), qint64(3 * kStatRecordSize));
    }
    QVERIFY(file.Append(Numbered(4)));
    QVERIFY(file.Append(Numbered(5)));
    file.Close();
    QCOMPARE(QFileInfo(path).size(), qint64(5 * kStatRecordSize));
    std::vector<TStatSample> samples;
    const TStatOpenResult read = ReadStatFile(path, &samples);
    QVERIFY(read.Ok());
    QCOMPARE(read.CutBytes, qint64(0));
    std::vector<double> numbers;
    for (const TStatSample& sample : samples)
        numbers.push_back(sample.Values[ssYellow]);
    QCOMPARE(numbers, (std::vector<double>{0, 1, 2, 4, 5}));
}

void TestStatAppend::sideFileTakesThePlaceWithTheFirstRecord() {
    QTemporaryDir dir;
    const QString target = dir.filePath("drive.sts");
    const QByteArray before = EncodeStatRecords({Numbered(7)});
    auto content = [&target] {
        QFile file(target);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    auto files = [&dir] { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); };
    {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(before);
    }
    TStatAppendFile file;
    QVERIFY(file.OpenBeside(target, nullptr));
    QCOMPARE(content(), before);
    QCOMPARE(files().size(), 2);
    file.Close(); // nothing recorded: the side file goes, the old file stays
    QCOMPARE(content(), before);
    QCOMPARE(files(), QStringList{"drive.sts"});

    QVERIFY(file.OpenBeside(target, nullptr));
    QVERIFY(file.Append(Numbered(1)));
    // In place from the first record on, and each record there at once.
    QCOMPARE(files(), QStringList{"drive.sts"});
    QCOMPARE(content(), EncodeStatRecords({Numbered(1)}));
    QCOMPARE(file.Path(), QFileInfo(target).absoluteFilePath());
    QVERIFY(file.Append(Numbered(2)));
    QCOMPARE(content(), EncodeStatRecords({Numbered(1), Numbered(2)}));
    file.Close();
    QCOMPARE(content(), EncodeStatRecords({Numbered(1), Numbered(2)}));

    // A folder that cannot take the side file is said at the open.
    QString error;
    QVERIFY(!file.OpenBeside(dir.filePath("no-such-folder/x.sts"), &error));
    QVERIFY(error.contains("x.sts"));
}

// Recovery files taken aside never replace one another; a recording whose save fails stays
// where it is (offered again next time) and goes only once saved.
void TestStatAppend::leftRecordingStaysUntilSaved() {
    QTemporaryDir dir;
    const QString recovery = dir.filePath("recording.sts.part");
    auto write = [](const QString& APath, const QByteArray& AData) {
        QFile file(APath);
        return file.open(QIODevice::WriteOnly) && file.write(AData) == AData.size();
    };
    QVERIFY(write(recovery, EncodeStatRecords({Numbered(1)})));
    QCOMPARE(TakeAsideLeftRecording(recovery), recovery + ".found");
    QVERIFY(write(recovery, EncodeStatRecords({Numbered(2), Numbered(3)})));
    QCOMPARE(TakeAsideLeftRecording(recovery), recovery + ".2.found");
    QVERIFY(TakeAsideLeftRecording(recovery).isEmpty()); // nothing left to take
    const QStringList left = LeftRecordings(recovery);
    QCOMPARE(left.size(), 2);

    // A folder that is a file: the save fails, the recording stays.
    QVERIFY(write(dir.filePath("not-a-folder"), "x"));
    const TLeftSave failed = SaveLeftRecording(left[0], dir.filePath("not-a-folder"));
    QVERIFY(!failed.Result.Ok());
    QVERIFY(QFileInfo::exists(left[0]));
    QCOMPARE(LeftRecordings(recovery).size(), 2);

    QVERIFY(QDir(dir.path()).mkpath("Stat"));
    for (const QString& found : left) {
        const TLeftSave saved = SaveLeftRecording(found, dir.filePath("Stat"));
        QVERIFY(saved.Result.Ok());
        QVERIFY(QFileInfo(saved.SavedPath).isFile());
        QVERIFY(!QFileInfo::exists(found));
    }
    QCOMPARE(QDir(dir.filePath("Stat")).entryList(QDir::Files).size(), 2);
    QVERIFY(LeftRecordings(recovery).isEmpty());
}

QTEST_GUILESS_MAIN(TestStatAppend)
#include "test_stat_append.moc"
