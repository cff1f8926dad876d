// The statistics recording without widgets: samples from records, the .sts layout against
// literal bytes, hostile files, the range summary, the time window and the axis labels.
#include "DayNumber.h"
#include "StatFile.h"
#include "StatRecording.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <limits>

namespace {
// A day number: whole days from the day zero of 12/30/1899 (see the sparse-file case), the
// fraction the time of day, so .5 is noon. Every sample time in these tests is built from it,
// which is why the literal file bytes below depend on it.
const double kT1 = 45366.5; // 2024-03-15 12:00:00

// Builds a device record from only the seven fields these tests vary, in the order input, output,
// additional output, yellow percent, rpm period, blue state and gray state.
TCurrentParams Record(uint16_t AIn, uint16_t AOut, uint16_t AAdv, uint8_t AYellow, uint16_t APeriod,
                      uint8_t ABlue, uint8_t AGray) {
    TCurrentParams p;
    p.InputRaw = AIn;
    p.OutputRaw = AOut;
    p.AdvOutRaw = AAdv;
    p.YellowPercent = AYellow;
    p.RpmPeriod = APeriod;
    p.BlueState = ABlue;
    p.GrayState = AGray;
    return p;
}

// Two records: 5 V in, 2.5 V out, 50 % yellow, 600 rpm, blue plus, gray not connected; then
// 10 V additional output, no speed, a blue state the device should never send, gray minus.
TStatRecording TwoRecords() {
    TStatRecording recording;
    // Raw 512 is the 5 V of the comment above and plots as 100, raw 256 as 50; period 1000 gives
    // 600 rpm; blue 2 plots as 100 and gray 0 as 50.
    recording.AddRecord(Record(512, 256, 0, 50, 1000, 2, 0), kT1);
    // Period 0xFFFF is the no-speed case and plots as 0 rpm; raw 1024 is 10 V and plots as 200;
    // gray 1 plots as 0. The time is exactly one second after the first record.
    recording.AddRecord(Record(0, 0, 1024, 0, 0xFFFF, 7, 1), kT1 + kOneSecondDays);
    return recording;
}

// The two records as laid out in a file, eight little-endian doubles each.
const QByteArray kTwoRecordsFile =
    QByteArray::fromHex("00000000d026e640 0000000000005940 0000000000004940 0000000000000000"
                        "0000000000004940 4992244992242140 0000000000005940 0000000000004940"
                        "c9451800d026e640 0000000000000000 0000000000000000 0000000000006940"
                        "0000000000000000 0000000000000000 0000000000005940 0000000000000000");

// Takes the array by value and returns the changed copy, so every data row starts from the
// untouched kTwoRecordsFile. Records are 64 bytes of eight doubles, so offset 64 is the second
// record's time and 64 + 40 is its sixth double.
QByteArray PutDouble(QByteArray AData, int AOffset, double AValue) {
    quint64 bits = 0;
    // memcpy carries the double's bit pattern into an integer, and qToLittleEndian then stores it
    // in file order whatever the host's byte order.
    std::memcpy(&bits, &AValue, sizeof bits);
    qToLittleEndian(bits, AData.data() + AOffset);
    return AData;
}
} // namespace

// Each private slot is a QtTest case run in declaration order; a slot with a _data twin runs once
// per row added there.
class TestStatModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every case. axisLabelsUnderACommaLocale switches the default to Russian, and the
    // other cases expect a dot as the decimal separator.
    void init() { QLocale::setDefault(QLocale::c()); }
    void samplesFromRecords();
    void unknownWireStateKeepsTheSeriesInStep();
    void twoRecordFileHasTheWrittenLayout();
    void saveAndReadBack();
    void hostileFilesAreRefused_data();
    void hostileFilesAreRefused();
    void cutTailKeepsTheWholeRecords_data();
    void cutTailKeepsTheWholeRecords();
    void emptyFileLoadsNothing();
    void sizeCapIsTheLargestFileOpened();
    void freeSpaceRule();
    void rangeSummary();
    void timeWindowAndScrollBar();
    void clockSteppingBackKeepsTheExtremes();
    void axisLabelsUnderACommaLocale();
    void timeLabelsStandApart_data();
    void timeLabelsStandApart();
    void dayNumbersAreWallClock();
};

void TestStatModel::samplesFromRecords() {
    const TStatRecording recording = TwoRecords();
    QCOMPARE(recording.Count(), size_t(2));
    const TStatSample& first = recording.Samples()[0];
    QCOMPARE(first.Values[ssIn], 100.0);
    QCOMPARE(first.Values[ssOut], 50.0);
    QCOMPARE(first.Values[ssYellow], 50.0);
    // The left axis pairs 100 % with 7000 rpm (see LeftAxisLabel(100)), so rpm plots divided by
    // 70.
    QCOMPARE(first.Values[ssRPM], 600.0 / 70);
    QCOMPARE(first.Values[ssBlue], 100.0);
    QCOMPARE(first.Values[ssGray], 50.0);
    // No speed plots 0 and still counts towards the average.
    const TAvarageParams& sums = recording.Sums();
    QCOMPARE(sums.AvarageCount, 2u);
    // 600 plus 0 from the no-speed record. The text 0300 is this sum over AvarageCount 2, padded
    // to four digits.
    QCOMPARE(sums._RPM, 600.0);
    QCOMPARE(sums._AdvOut, 10.0);
    // Blue is 7 and not 2 + 7, so the sums keep the raw state of the latest record rather than
    // adding states.
    QCOMPARE(sums._Blue, uint8_t(7));
    QCOMPARE(sums._Gray, uint8_t(1));
    const TStatTexts texts = AverageTexts(sums);
    // (5 V + 0 V) / 2 with two decimals; yellow below is (50 + 0) / 2 with none.
    QCOMPARE(texts.In, QStringLiteral("2.50"));
    QCOMPARE(texts.AdvOut, QStringLiteral("5.00"));
    QCOMPARE(texts.Yellow, QStringLiteral("25"));
    QCOMPARE(texts.RPM, QStringLiteral("0300"));
    QCOMPARE(texts.Gray, QStringLiteral("1"));
}

void TestStatModel::unknownWireStateKeepsTheSeriesInStep() {
    TStatRecording recording;
    // No wire value plotted yet: 50; afterwards the last value plotted.
    recording.AddRecord(Record(0, 0, 0, 0, 0, 9, 3), kT1);
    recording.AddRecord(Record(0, 0, 0, 0, 0, 1, 2), kT1 + 1 * kOneSecondDays);
    // States 200 and 255 repeat the previous plotted values: blue 1 plotted 0 and gray 2 plotted
    // 100 at sample 1.
    recording.AddRecord(Record(512, 0, 0, 0, 0, 200, 255), kT1 + 2 * kOneSecondDays);
    recording.AddRecord(Record(0, 0, 0, 0, 0, 2, 0), kT1 + 3 * kOneSecondDays);
    const std::vector<TStatSample>& s = recording.Samples();
    QCOMPARE(s[0].Values[ssBlue], 50.0);
    QCOMPARE(s[0].Values[ssGray], 50.0);
    QCOMPARE(s[2].Values[ssBlue], 0.0);
    QCOMPARE(s[2].Values[ssGray], 100.0);
    QCOMPARE(s[3].Values[ssBlue], 100.0);
    // The file pairs every wire value with the input of its own sample.
    const QByteArray file = EncodeStatRecords(s);
    QCOMPARE(file.size(), 4 * kStatRecordSize);
    std::vector<TStatSample> back;
    // The name "x" is used only in messages.
    QVERIFY(DecodeStatRecords(file, "x", &back).Ok());
    // Sample 2 keeps its own input of 100 next to the blue value carried forward, so decoding does
    // not shift a wire value onto a neighbouring sample.
    QCOMPARE(back[2].Values[ssIn], 100.0);
    QCOMPARE(back[2].Values[ssBlue], 0.0);
    QCOMPARE(back[3].Values[ssIn], 0.0);
    QCOMPARE(back[3].Values[ssBlue], 100.0);
}

void TestStatModel::twoRecordFileHasTheWrittenLayout() {
    // Compared as hex so that a failing byte shows up readably in the test output.
    QCOMPARE(EncodeStatRecords(TwoRecords().Samples()).toHex(), kTwoRecordsFile.toHex());
    std::vector<TStatSample> samples;
    QVERIFY(DecodeStatRecords(kTwoRecordsFile, "two.sts", &samples).Ok());
    QCOMPARE(samples.size(), size_t(2));
    QCOMPARE(samples[1].Time, kT1 + kOneSecondDays);
    // 1024 raw plots as 200 and gray 1 as 0, so decoding gives back the plotted values and not the
    // raw ones.
    QCOMPARE(samples[1].Values[ssAdvOut], 200.0);
    QCOMPARE(samples[1].Values[ssGray], 0.0);
}

void TestStatModel::saveAndReadBack() {
    QTemporaryDir dir;
    const QString path = dir.filePath("240315_1200.sts");
    const TStatRecording recording = TwoRecords();
    const TStatSaveResult saved = SaveStatFile(recording.Samples(), path);
    QVERIFY(saved.Ok());
    QVERIFY(saved.Written);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The saved file must match the literal layout byte for byte.
    QCOMPARE(file.readAll(), kTwoRecordsFile);
    std::vector<TStatSample> samples;
    const TStatOpenResult read = ReadStatFile(path, &samples);
    QVERIFY(read.Ok() && read.Loaded);
    QCOMPARE(EncodeStatRecords(samples), kTwoRecordsFile);

    // An empty recording writes no file.
    const QString empty = dir.filePath("empty.sts");
    // An empty sample list is a success that writes nothing and creates no file.
    const TStatSaveResult none = SaveStatFile({}, empty);
    QVERIFY(none.Ok());
    QVERIFY(!none.Written);
    QVERIFY(!QFile::exists(empty));
    // A folder that does not exist: an error, no file.
    QVERIFY(!SaveStatFile(recording.Samples(), dir.filePath("no/such/x.sts")).Ok());
}

void TestStatModel::hostileFilesAreRefused_data() {
    QTest::addColumn<QByteArray>("data");
    // Offset 64 is the time of the second record.
    QTest::newRow("NaN time") << PutDouble(kTwoRecordsFile, 64, std::numeric_limits<double>::quiet_NaN());
    QTest::newRow("huge time") << PutDouble(kTwoRecordsFile, 64, 1e300);
    // Offset 0 is the time of the first record.
    QTest::newRow("time past 9999") << PutDouble(kTwoRecordsFile, 0, 2958466.0);
    // Offset 104 is the sixth double of the second record.
    QTest::newRow("infinite value") << PutDouble(kTwoRecordsFile, 64 + 40,
                                                 std::numeric_limits<double>::infinity());
    QTest::newRow("NaN value") << PutDouble(kTwoRecordsFile, 8, std::numeric_limits<double>::quiet_NaN());
    QTest::newRow("huge value") << PutDouble(kTwoRecordsFile, 16, -1e200);
}

// Each row is written to disk and read through ReadStatFile, the path the window uses.
void TestStatModel::hostileFilesAreRefused() {
    QFETCH(QByteArray, data);
    QTemporaryDir dir;
    const QString path = dir.filePath("bad.sts");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
    file.close();
    std::vector<TStatSample> samples = TwoRecords().Samples();
    // One known sample is kept in the vector to prove that a refused file leaves the caller's data
    // as it was.
    samples.resize(1);
    const TStatOpenResult result = ReadStatFile(path, &samples);
    QVERIFY(!result.Ok());
    QVERIFY(!result.Loaded);
    // The error names the file so the user can tell which one was refused.
    QVERIFY(result.Errors.first().contains("bad.sts"));
    QCOMPARE(samples.size(), size_t(1)); // left alone
    QCOMPARE(samples[0].Time, kT1);
}

void TestStatModel::cutTailKeepsTheWholeRecords_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("records");
    // 65 = 64 + 1, so one whole record and 1 byte cut; 127 = 64 + 63 gives one record and 63 bytes
    // cut; 10 bytes give no record and 10 bytes cut.
    QTest::newRow("one byte past a record") << 65 << 1;
    QTest::newRow("one byte short of two") << 127 << 1;
    QTest::newRow("shorter than a record") << 10 << 0;
}

// A recording cut by a power loss opens up to its last whole record and says what was cut.
void TestStatModel::cutTailKeepsTheWholeRecords() {
    QFETCH(int, length);
    QFETCH(int, records);
    QTemporaryDir dir;
    const QString path = dir.filePath("cut.sts");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(kTwoRecordsFile.left(length));
    file.close();
    // Three default samples differ from both one and two in count, so the check shows whether the
    // vector was replaced or left alone.
    std::vector<TStatSample> samples(3);
    const TStatOpenResult result = ReadStatFile(path, &samples);
    QVERIFY(result.Ok());
    // The cut is whatever follows the last whole 64-byte record.
    QCOMPARE(result.CutBytes, qint64(length % 64));
    QCOMPARE(result.Warnings.size(), 1);
    QVERIFY(result.Warnings.first().contains("cut.sts"));
    QVERIFY(result.Warnings.first().contains(QString::number(length % 64)));
    // Loaded is set only when at least one whole record was read.
    QCOMPARE(result.Loaded, records > 0);
    if (records == 0) {
        QCOMPARE(samples.size(), size_t(3)); // nothing whole: left alone
        return;
    }
    QCOMPARE(samples.size(), size_t(records));
    QCOMPARE(samples[0].Time, kT1);
    QCOMPARE(samples[0].Values[ssIn], 100.0);

    // A hostile whole record still refuses the file, cut tail or not.
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Opening for writing truncates the file. Offset 8 lies inside the first record, which is
    // whole in every row that reaches this point (length of 65 or more).
    file.write(PutDouble(kTwoRecordsFile, 8, std::numeric_limits<double>::quiet_NaN()).left(length));
    file.close();
    // Refilled to three so that an untouched vector can be told from a replaced one.
    samples.resize(3);
    QVERIFY(!ReadStatFile(path, &samples).Ok());
    QCOMPARE(samples.size(), size_t(3));
}

void TestStatModel::emptyFileLoadsNothing() {
    QTemporaryDir dir;
    const QString path = dir.filePath("empty.sts");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    std::vector<TStatSample> samples = TwoRecords().Samples();
    const TStatOpenResult result = ReadStatFile(path, &samples);
    // A zero-byte file is a success that loads nothing and keeps the previous samples.
    QVERIFY(result.Ok());
    QVERIFY(!result.Loaded);
    QCOMPARE(samples.size(), size_t(2));
    // A path that does not exist is an error rather than an empty load.
    QVERIFY(!ReadStatFile(dir.filePath("missing.sts"), &samples).Ok());
}

void TestStatModel::sizeCapIsTheLargestFileOpened() {
    QTemporaryDir dir;
    const QString path = dir.filePath("big.sts");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // Sparse: zero records (12/30/1899, every value 0) are sound ones.
    QVERIFY(QFile::resize(path, kStatFileMaxBytes));
    std::vector<TStatSample> samples;
    TStatOpenResult result = ReadStatFile(path, &samples);
    QVERIFY(result.Ok() && result.Loaded);
    // At the cap the file holds kStatFileMaxBytes / kStatRecordSize records.
    QCOMPARE(qint64(samples.size()), kStatFileMaxBytes / kStatRecordSize);

    samples = TwoRecords().Samples();
    // One record more than the cap refuses the whole file, and the vector keeps its two samples.
    QVERIFY(QFile::resize(path, kStatFileMaxBytes + kStatRecordSize));
    result = ReadStatFile(path, &samples);
    QVERIFY(!result.Ok() && !result.Loaded);
    QCOMPARE(samples.size(), size_t(2));
}

void TestStatModel::freeSpaceRule() {
    // A free space of -1 marks a failed query, and the rule then lets any size through.
    QVERIFY(FreeSpaceError(-1, 1 << 30).isEmpty()); // the query failed: unlimited
    // Free space equal to the size needed is enough; one byte less gives the message.
    QVERIFY(FreeSpaceError(128, 128).isEmpty());
    QCOMPARE(FreeSpaceError(127, 128), QStringLiteral("Can't enought free space disk"));
    // Checks only that the query returns a positive amount for an existing folder.
    QVERIFY(FreeSpaceFor(QDir::tempPath() + "/x.sts") > 0);
}

void TestStatModel::rangeSummary() {
    TStatRecording recording;
    // Input 2.5, 5, 7.5, 10 V at seconds 0..3; speed 600 rpm, then none.
    for (int i = 0; i < 4; ++i)
        recording.AddRecord(
            Record(uint16_t(256 * (i + 1)), 0, 0, uint8_t(10 * i), i < 2 ? 1000 : 0, uint8_t(i % 3), 1),
            kT1 + i * kOneSecondDays);
    // Seconds 1..2 inclusive.
    TRangeSummary summary =
        SummarizeRange(recording.Samples(), kT1 + 1 * kOneSecondDays, kT1 + 2 * kOneSecondDays);
    // Both ends are inclusive: inputs 512 and 768 at seconds 1 and 2, that is 5 V and 7.5 V.
    QCOMPARE(summary.Count, 2);
    TStatTexts texts = RangeAverageTexts(summary);
    // (5 + 7.5) / 2 = 6.25.
    QCOMPARE(texts.In, QStringLiteral("6.25"));
    QCOMPARE(texts.Yellow, QStringLiteral("15")); // 10 and 20: 15
    // 600 and 0 average to 300, so a record with no speed still counts.
    QCOMPARE(texts.RPM, QStringLiteral("0300"));
    QCOMPARE(texts.Blue, QStringLiteral("2")); // state of the last sample counted
    QCOMPARE(texts.Gray, QStringLiteral("1"));
    const TStatTexts extremes = RangeExtremeTexts(summary);
    QCOMPARE(extremes.In, QString::fromUtf8("5.00 … 7.50"));
    // The extremes use the same formats as the averages, joined by an ellipsis.
    QCOMPARE(extremes.RPM, QString::fromUtf8("0000 … 0600"));
    // Halves of the yellow average go to the even neighbour: 12.5 -> 12.
    recording.Reset();
    recording.AddRecord(Record(0, 0, 0, 10, 0, 0, 0), kT1);
    recording.AddRecord(Record(0, 0, 0, 15, 0, 0, 0), kT1 + kOneSecondDays);
    summary = SummarizeRange(recording.Samples(), kT1, kT1 + kOneSecondDays);
    // 12.5 rounds to the even 12, not up to 13.
    QCOMPARE(RangeAverageTexts(summary).Yellow, QStringLiteral("12"));
    // Nothing in range: no texts.
    summary = SummarizeRange(recording.Samples(), kT1 + 5 * kOneSecondDays, kT1 + 6 * kOneSecondDays);
    QCOMPARE(summary.Count, 0);
    // A null string, not merely an empty one, lets the caller leave the field showing what it had.
    QVERIFY(RangeAverageTexts(summary).In.isNull());
    // Unknown plotted wire values leave the field alone.
    QVERIFY(PlottedWireText(37).isNull());
}

void TestStatModel::timeWindowAndScrollBar() {
    const TTimeWindow window = FollowWindow(kT1);
    // The follow window ends one second after the latest time and spans one minute.
    QCOMPARE(window.Max, kT1 + kOneSecondDays);
    QCOMPARE(window.Min, window.Max - kOneMinuteDays);
    // Ten minutes of data, the window at its start, middle and end.
    const double end = kT1 + 10 * kOneMinuteDays;
    // The position is the window's minimum as a percentage of the data span: 5 of 10 minutes gives
    // 50.
    QCOMPARE(ScrollPosition(kT1, end, {kT1, kT1 + kOneMinuteDays}), 0);
    QCOMPARE(ScrollPosition(kT1, end, {kT1 + 5 * kOneMinuteDays, kT1 + 6 * kOneMinuteDays}), 50);
    // FollowWindow(end) starts at 9 min 1 s, about 90.17 % of the span, which is reported as 90.
    QCOMPARE(ScrollPosition(kT1, end, FollowWindow(end)), 90);
    // The data start after the window's minimum: the bar is disabled.
    QCOMPARE(ScrollPosition(kT1, kT1 + 10 * kOneSecondDays, FollowWindow(kT1 + 10 * kOneSecondDays)), -1);
    // The reverse mapping: 30 % of 10 minutes puts the minimum at 3 minutes, with the window one
    // minute wide.
    const TTimeWindow moved = WindowFromScroll(30, kT1, end);
    QCOMPARE(moved.Min, kT1 + 3 * kOneMinuteDays);
    QCOMPARE(moved.Max, moved.Min + kOneMinuteDays);
}

void TestStatModel::clockSteppingBackKeepsTheExtremes() {
    TStatRecording recording;
    // 03:00 becomes 02:00 again: the latest time stays the largest seen.
    recording.AddRecord(Record(0, 0, 0, 0, 0, 0, 0), kT1 + 3.0 / 24);
    recording.AddRecord(Record(0, 0, 0, 0, 0, 0, 0), kT1 + 2.0 / 24);
    recording.AddRecord(Record(0, 0, 0, 0, 0, 0, 0), kT1 + 2.5 / 24);
    // MaxTime and MinTime are the largest and smallest times seen, not the times of the last and
    // first samples.
    QCOMPARE(recording.MaxTime(), kT1 + 3.0 / 24);
    QCOMPARE(recording.MinTime(), kT1 + 2.0 / 24);
    QVERIFY(!recording.Sorted());
    // Only index 1 falls below the sample before it; index 2 (2:30) is below the maximum of 3:00
    // yet is not listed, so each step back is measured against the previous sample.
    QCOMPARE(recording.StepsBack(), std::vector<size_t>{1});
    recording.AddRecord(Record(0, 0, 0, 0, 0, 0, 0), kT1 + 1.0 / 24);
    QCOMPARE(recording.StepsBack(), (std::vector<size_t>{1, 3}));
    std::vector<TStatSample> copy = recording.Samples();
    // Replace recomputes the order flags and extremes from the samples it is given, and they equal
    // those built record by record.
    recording.Replace(std::move(copy));
    QVERIFY(!recording.Sorted());
    QCOMPARE(recording.StepsBack(), (std::vector<size_t>{1, 3}));
    QCOMPARE(recording.MaxTime(), kT1 + 3.0 / 24);
    // The range walk stops at the first sample after the end.
    QCOMPARE(SummarizeRange(recording.Samples(), kT1, kT1 + 2.9 / 24).Count, 0);
    recording.Reset();
    QVERIFY(recording.Sorted() && recording.StepsBack().empty());
}

void TestStatModel::axisLabelsUnderACommaLocale() {
    QLocale::setDefault(QLocale(QLocale::Russian));
    // A zero value or a value slightly below zero shows the units instead of a number.
    QCOMPARE(LeftAxisLabel(0), QStringLiteral("0, % / RPM"));
    QCOMPARE(LeftAxisLabel(-1.02), QStringLiteral("0, % / RPM"));
    // Percent on the left and rpm as 70 times the percent.
    QCOMPARE(LeftAxisLabel(50), QStringLiteral("50 / 3500"));
    QCOMPARE(LeftAxisLabel(100), QStringLiteral("100 / 7000"));
    QCOMPARE(RightAxisLabel(0), QString::fromUtf8("0, В"));
    // The right axis shows volts as the plotted value divided by 20: 5 gives 0,25 and 100 gives
    // 5,00, with the locale's comma.
    QCOMPARE(RightAxisLabel(5), QStringLiteral("0,25"));
    QCOMPARE(RightAxisLabel(100), QStringLiteral("5,00"));
    QCOMPARE(AverageTexts(TwoRecords().Sums()).In, QStringLiteral("2,50"));
    // After a reset (or with nothing recorded) the zeros keep the same separator.
    const TStatTexts zeros = AverageTexts(TAvarageParams{});
    // Default sums with no records still format as zeros with the locale's separator.
    QCOMPARE(zeros.In, QStringLiteral("0,00"));
    QCOMPARE(ResetTexts().Out, QStringLiteral("0,00"));
    QCOMPARE(ResetTexts().AdvOut, QStringLiteral("0,00"));
    // Only the fraction counts, shown as 24-hour hh:mm:ss.
    QCOMPARE(TimeAxisLabel(45366 + (14 * 3600 + 27 * 60 + 5) / 86400.0), QStringLiteral("14:27:05"));
}

void TestStatModel::timeLabelsStandApart_data() {
    QTest::addColumn<double>("pixels");
    QTest::addColumn<int>("seconds");
    // At 700 px a 10 s step puts labels 116.7 px apart. At 400 px, 10 s would give only 66.7 px,
    // so 15 s (100 px) is expected. At 60 px even 60 s gives only 60 px, so 120 s is expected.
    QTest::newRow("700 px") << 700.0 << 10;
    QTest::newRow("400 px") << 400.0 << 15;
    QTest::newRow("300 px") << 300.0 << 15;
    QTest::newRow("200 px") << 200.0 << 30;
    QTest::newRow("60 px") << 60.0 << 120;
}

void TestStatModel::timeLabelsStandApart() {
    QFETCH(double, pixels);
    QFETCH(int, seconds);
    const double step = TimeTickStep(kOneMinuteDays, pixels);
    // The step is a fraction of a day, so it is converted to whole seconds before comparing.
    QCOMPARE(std::lround(step / kOneSecondDays), long(seconds));
    // The label spacing in pixels is the step's share of the one-minute window times the window
    // width.
    QVERIFY(step / kOneMinuteDays * pixels >= 70);
}

void TestStatModel::dayNumbersAreWallClock() {
    const double t = DayNumber(QDate(2024, 3, 15), QTime(14, 27, 5, 250));
    // The 250 ms appear as 5.25 seconds in the fraction.
    QCOMPARE(t, 45366 + (14 * 3600 + 27 * 60 + 5.25) / 86400);
    QCOMPARE(DayNumberDate(t), QDate(2024, 3, 15));
    QCOMPARE(DayNumberTime(t), QTime(14, 27, 5, 250));
    // Two-digit year, month, day, then hour and minute; the seconds are dropped.
    QCOMPARE(ProposedStatFileName(t), QStringLiteral("240315_1427.sts"));
    // A fraction that rounds up to midnight belongs to the next day.
    QCOMPARE(DayNumberDate(45366.9999999999), QDate(2024, 3, 16));
    QCOMPARE(DayNumberTime(45366.9999999999), QTime(0, 0));
    // Before the day zero the whole part counts the date, the fraction the time.
    QCOMPARE(DayNumberDate(-1.25), QDate(1899, 12, 29));
    QCOMPARE(DayNumberTime(-1.25), QTime(6, 0));
    // NaN is not a valid day number.
    QVERIFY(!IsValidDayNumber(std::numeric_limits<double>::quiet_NaN()));
    // A day number far beyond the date range yields an invalid date instead of a wrapped one.
    QVERIFY(!DayNumberDate(1e300).isValid());
}

// Runs the cases without creating a GUI application, since nothing here uses widgets.
QTEST_GUILESS_MAIN(TestStatModel)
#include "test_stat_model.moc"
