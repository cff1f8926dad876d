// Project, table and last-state files: layout, round trips, zlib interop and damaged files.
#include "AppPaths.h"
#include "ConfigFiles.h"
#include "Configuration.h"
#include "Dictionary.h"
#include "FileAccess.h"
#include "StatFile.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <sys/stat.h>
#include <zlib.h>

namespace {

// Reads a little-endian signed 32-bit word at a byte offset. The caller keeps AOffset + 4 within
// AData. All word checks on file bytes go through this.
int32_t Int32At(const QByteArray& AData, int AOffset) {
    return qFromLittleEndian<int32_t>(AData.constData() + AOffset);
}

// Overwrites one little-endian word in place. This plants a bad length or version word into
// otherwise good file bytes.
void SetInt32At(QByteArray& AData, int AOffset, int32_t AValue) {
    qToLittleEndian<int32_t>(AValue, AData.data() + AOffset);
}

// Packs the values as consecutive little-endian 32-bit words, so Int32s({1, 2}) gives 8 bytes: 01
// 00 00 00 02 00 00 00.
QByteArray Int32s(std::initializer_list<int32_t> AValues) {
    QByteArray Data;
    for (int32_t Value : AValues) {
        char Bytes[4];
        qToLittleEndian<int32_t>(Value, Bytes);
        Data.append(Bytes, 4);
    }
    return Data;
}

// Builds one block the way the readers expect it: a 32-bit length word, then that many bytes. A
// 14-byte block starts with the word 14.
QByteArray Block(const QByteArray& AContents) {
    return Int32s({int32_t(AContents.size())}) + AContents;
}

// Returns an empty array when the file cannot be opened, so an unreadable file compares like an
// empty one.
QByteArray ReadAll(const QString& APath) {
    QFile File(APath);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// Succeeds only if every byte was written, so a short write fails the QVERIFY around the call.
bool WriteAll(const QString& APath, const QByteArray& AData) {
    QFile File(APath);
    return File.open(QIODevice::WriteOnly) && File.write(AData) == AData.size();
}

// A model that differs from the start-up state everywhere a file can carry it.
void Customise(TConfiguration& AConfiguration) {
    TConfigDataSource& Items = AConfiguration.ConfigDataSource();
    Items.SetItemValue(2, true);
    Items.SetItemValue(5, true);
    Items.SetItemValue(7, 1.0);
    Items.SetItemValue(11, true);
    Items.SetItemValue(21, 36);
    Items.SetItemValue(24, QStringLiteral("abc"));
    // Each loadable cell gets a value unique to its place, Col + Row * 32. A word of 352 in a file
    // is therefore column 0, row 11. Every cell is marked set with count 5.
    for (int Col = 0; Col < kTableCols; ++Col)
        for (int Row = 0; Row < kTableRows; ++Row)
            AConfiguration.Loadable().SetCell(Col, Row, {Col + Row * 32, 5, true});
    // Point 3 gets a Y that differs per curve kind, and point 4 moves left by one. This makes
    // every curve differ from its start-up points.
    for (TCurveKind Kind : {ck1D, ck2DYelow, ck2DRound}) {
        TCurvePoints Points = AConfiguration.Curve(Kind).Mas();
        Points[3].Y = 150 + Kind;
        Points[4].X -= 1;
        AConfiguration.Curve(Kind).SetMas(Points);
    }
    // Three draft cells, two of them the corners (0, 0) and (31, 11), let the tests see in which
    // order draft records lie in last-state and table files.
    TTable& Draft = AConfiguration.Draft();
    Draft.SetCell(0, 0, {120, 3, true});
    Draft.SetCell(31, 11, {0, -7, true});
    Draft.SetCell(4, 6, {55, 1234, false});
}

// A cell counts as empty when it equals {100, 0, false}, the record a new configuration holds and
// a project read leaves in the draft.
bool DraftIsEmpty(const TConfiguration& AConfiguration) {
    for (const TValueRecord& Cell : AConfiguration.Table(tidDraft).TableValues())
        if (Cell != TValueRecord{100, 0, false})
            return false;
    return true;
}

} // namespace

// Each slot is one test. A slot ending in _data fills the rows that QFETCH reads in the slot of
// the same name.
class TestModelFiles : public QObject {
    Q_OBJECT

private:
    // Every file the tests write lives in this folder. initTestCase also makes it the data folder.
    QTemporaryDir FDir;
    QString Path(const QString& AName) const { return FDir.filePath(AName); }

private Q_SLOTS:
    // Messages are checked in Russian, so the language is fixed first. The data folder override
    // keeps values.dat and the Project folder inside FDir.
    void initTestCase() {
        QVERIFY(FDir.isValid());
        SetCurrentLang(lRus);
        SetDataDirOverride(FDir.path());
    }
    // Clears the override so nothing after these tests sees FDir as the data folder.
    void cleanupTestCase() { SetDataDirOverride(QString()); }

    void projectLayout() {
        TConfiguration Configuration;
        Customise(Configuration);
        QVERIFY(SaveProjectFile(Configuration, Path("layout.bin")).Ok());
        const QByteArray Data = ReadAll(Path("layout.bin"));
        // The 1751 bytes are the 4-byte version word, then five blocks, each with a 4-byte length
        // word: 1536 bytes for the loadable table, 23 for the settings and 56 for each curve. That
        // is 4 + 1540 + 27 + 3 × 60.
        QCOMPARE(Data.size(), 1751);
        QCOMPARE(Int32At(Data, 0), 1);
        // Each length word sits right after the previous block: 4 + 4 + 1536 = 1544, then 1544 + 4
        // + 23 = 1571, and each 56-byte curve adds 60.
        const int Offsets[5] = {4, 1544, 1571, 1631, 1691};
        // 1536 is 32 × 12 cells of one 4-byte word each. 56 is seven points of two words each.
        const int Lengths[5] = {1536, 23, 56, 56, 56};
        for (int I = 0; I < 5; ++I)
            QCOMPARE(Int32At(Data, Offsets[I]), Lengths[I]);
        // Loadable values from row 11 down, column 0 first.
        QCOMPARE(Int32At(Data, 8), 11 * 32);
        // Word 32 of the block is column 0 of row 10, the next row up the file, whose value is 10
        // * 32 = 320.
        QCOMPARE(Int32At(Data, 8 + 4 * 32), 10 * 32);
        // The password as entered, not padded.
        QCOMPARE(Data.mid(1548 + 12, 4), QByteArray("\x03"
                                                    "abc"));
        // Curve 1D point 4 as two signed 32-bit words.
        QCOMPARE(Int32At(Data, 1575 + 4 * 8), 65);
    }

    // Saved and opened again: settings, loadable values and curves come back; the draft is
    // emptied; kind and scale are switched.
    void projectRoundTrip() {
        TConfiguration Source;
        Customise(Source);
        QVERIFY(SaveProjectFile(Source, Path("round.bin")).Ok());

        TConfiguration Target;
        // Target starts with a set draft cell and a loadable cell with IsSet false and count 44.
        // These show which parts a read replaces.
        Target.Draft().SetCell(1, 1, {9, 9, true});
        Target.Loadable().SetCell(2, 2, {0, 44, false});
        QSignalSpy Kind(&Target, &TConfiguration::ChartKindChanged);
        const TModelResult Result = OpenProjectFile(Target, Path("round.bin"));
        QVERIFY2(Result.Ok(), qPrintable(Result.Text()));
        // LoadedVersion carries the version word as read, here the 1 the save wrote.
        QCOMPARE(Result.LoadedVersion, std::optional<int32_t>(1));
        QCOMPARE(Target.Settings(), Source.Settings());
        QCOMPARE(PasswordBytes(Target.Settings()), QByteArray("abc"));
        // Only DTConf is compared, since the file holds one word per loadable cell. The flag and
        // count of Target's own cell (2, 2) survive the read, as the next two checks show.
        for (int Col = 0; Col < kTableCols; ++Col)
            for (int Row = 0; Row < kTableRows; ++Row)
                QCOMPARE(Target.Loadable().Cell(Col, Row).DTConf, Source.Loadable().Cell(Col, Row).DTConf);
        QCOMPARE(Target.Loadable().Cell(2, 2).IsSet, false);
        QCOMPARE(Target.Loadable().Cell(2, 2).DTConfCount, 44);
        for (TCurveKind Curve : {ck1D, ck2DYelow, ck2DRound})
            QCOMPARE(Target.Curve(Curve).Mas(), Source.Curve(Curve).Mas());
        // The draft cell Target had set before the read is cleared by it.
        QVERIFY(DraftIsEmpty(Target));
        // The read emits ChartKindChanged exactly once, with 2, and sets axis type 1. Both come
        // from the settings block.
        QCOMPARE(Kind.count(), 1);
        QCOMPARE(Kind.at(0).at(0).toInt(), 2);
        QCOMPARE(Target.AxisType(), 1);
    }

    // Rows 7 and -3 show that the version word is not checked against a known value.
    void anyVersionWordIsAccepted_data() {
        QTest::addColumn<int>("version");
        QTest::newRow("7") << 7;
        QTest::newRow("negative") << -3;
    }
    void anyVersionWordIsAccepted() {
        QFETCH(int, version);
        TConfiguration Source;
        Customise(Source);
        // Only the first word of the in-memory project bytes is replaced.
        QByteArray Data = ProjectFileBytes(Source);
        SetInt32At(Data, 0, version);
        QVERIFY(WriteAll(Path("version.bin"), Data));
        TConfiguration Target;
        const TModelResult Result = OpenProjectFile(Target, Path("version.bin"));
        QVERIFY(Result.Ok());
        QCOMPARE(Result.LoadedVersion, std::optional<int32_t>(version));
        QCOMPARE(Target.Settings(), Source.Settings());
    }

    // A block that does not fit the rest of the file ends the reading with one message; what
    // came before stays applied, nothing after it is touched.
    void damagedProjects_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("draftCleared");
        QTest::addColumn<bool>("loadableApplied");
        QTest::addColumn<bool>("settingsApplied");
        QTest::addColumn<int>("curvesApplied");
        QTest::addColumn<QString>("says");
        TConfiguration Source;
        Customise(Source);
        // Good is a complete project. Each damaged row below changes one length word, cuts the
        // file short or replaces every byte.
        const QByteArray Good = ProjectFileBytes(Source);
        QByteArray Negative = Good;
        // Offset 4 is the loadable block's length word, so reading fails before any block is
        // applied.
        SetInt32At(Negative, 4, -1);
        QByteArray Huge = Good;
        // Offset 1544 is the settings length word. The loadable block before it is already
        // applied.
        SetInt32At(Huge, 1544, 0x7FFFFFFF);
        QByteArray JustTooLong = Good;
        // Offset 1691 is the last curve's length word. 57 is one more than the 56 bytes left, so
        // only two curves are applied.
        SetInt32At(JustTooLong, 1691, 57);
        // Without a whole version word the read stops before the draft is cleared, so nothing
        // changes.
        QTest::newRow("empty file") << QByteArray() << false << false << false << 0 << "обрывается";
        QTest::newRow("only part of the version")
            << QByteArray("\x01\x00", 2) << false << false << false << 0 << "обрывается";
        // The draft is cleared once the version word has been read, even though the first block
        // then fails.
        QTest::newRow("negative first length") << Negative << true << false << false << 0 << "(-1)";
        QTest::newRow("huge settings length") << Huge << true << true << false << 0 << "(2147483647)";
        QTest::newRow("last block one byte too long") << JustTooLong << true << true << true << 2 << "(57)";
        // The second curve's data starts at 1635, so a file cut at 1650 leaves 15 of its 56 bytes,
        // the count the message names.
        QTest::newRow("cut inside the second curve")
            << Good.left(1650) << true << true << true << 1 << "(15 байт)";
        // The second curve's length word spans bytes 1631 to 1634. Cutting at 1633 leaves half of
        // it.
        QTest::newRow("cut inside a length word")
            << Good.left(1633) << true << true << true << 1 << "обрывается";
        // Every byte 0xA5 gives a version word that is accepted and a first length word that
        // cannot fit. The draft is cleared, but loadable values and settings stay untouched.
        QTest::newRow("garbage") << QByteArray(1751, '\xA5') << true << false << false << 0 << "повреждён";
    }
    void damagedProjects() {
        QFETCH(QByteArray, data);
        QFETCH(bool, draftCleared);
        QFETCH(bool, loadableApplied);
        QFETCH(bool, settingsApplied);
        QFETCH(int, curvesApplied);
        QFETCH(QString, says);
        TConfiguration Source;
        Customise(Source);
        QVERIFY(WriteAll(Path("damaged.bin"), data));

        TConfiguration Target;
        // A set draft cell shows whether the read got far enough to clear the draft.
        Target.Draft().SetCell(3, 3, {1, 1, true});
        const TSettings Before = Target.Settings();
        const TModelResult Result = OpenProjectFile(Target, Path("damaged.bin"));
        QVERIFY(!Result.Ok());
        // There is exactly one message, naming the file, whichever block broke the read.
        QCOMPARE(Result.Errors.size(), 1);
        QVERIFY(Result.Errors.first().contains(QStringLiteral("damaged.bin")));
        QVERIFY2(Result.Errors.first().contains(says), qPrintable(Result.Errors.first()));
        QCOMPARE(DraftIsEmpty(Target), draftCleared);
        // Once the loadable block is applied, cell (0, 0) holds 0 and cell (5, 1) holds 5 + 32 =
        // 37. A value of 100 means the table is untouched.
        QCOMPARE(Target.Loadable().Cell(0, 0).DTConf, loadableApplied ? 0 : 100);
        QCOMPARE(Target.Loadable().Cell(5, 1).DTConf, loadableApplied ? 37 : 100);
        QCOMPARE(Target.Settings(), settingsApplied ? Source.Settings() : Before);
        // The first curvesApplied curves must match Source and the rest must still differ, because
        // Customise changed every curve.
        const TCurveKind Curves[3] = {ck1D, ck2DYelow, ck2DRound};
        for (int I = 0; I < 3; ++I)
            QCOMPARE(Target.Curve(Curves[I]).Mas() == Source.Curve(Curves[I]).Mas(), I < curvesApplied);
    }

    void missingProjectChangesNothing() {
        TConfiguration Target;
        Target.Draft().SetCell(3, 3, {1, 1, true});
        // A file that cannot be opened leaves the draft set and records no version.
        const TModelResult Result = OpenProjectFile(Target, Path("no-such.bin"));
        QVERIFY(!Result.Ok());
        QVERIFY(Result.Errors.first().contains(QStringLiteral("no-such.bin")));
        QCOMPARE(Target.Draft().Cell(3, 3), (TValueRecord{1, 1, true}));
        QVERIFY(!Result.LoadedVersion);
    }

    // Short blocks change what they cover and are reported one by one; reading goes on, and
    // kind and scale are applied even from a partial settings block.
    void shortBlocksApplyWhatTheyCover() {
        TConfiguration Target;
        // Kind, axis type 2 and ZubCount 33 are set beforehand, so the test can see which settings
        // a partial block keeps.
        Target.SetChartKind(kd2DYelow);
        TSettings Start = Target.Settings();
        Start.AxisType = 2;
        Start.ZubCount = 33;
        Target.ConfigDataSource().SetSettings(Start);
        const TCurvePoints Curve1D = Target.Curve(ck1D).Mas();

        QByteArray File = Int32s({1});
        // This block is 14 bytes. Three whole words fill cells (0, 11) to (2, 11). The two spare
        // bytes are ignored, leaving (3, 11) at 100.
        File += Block(Int32s({7, 8, 9}) + QByteArray("\x01\x02", 2));
        // The word 0x02000100 is stored as bytes 00 01 00 02 and read back as SetupPedal0 0x0100
        // and SetupPedal100 0x0200. The byte 3 becomes BlueGroup, and the block ends before
        // ZubCount.
        File += Block(Int32s({0x02000100}) + QByteArray("\x03", 1)); // pedal levels, blue mode
        // These 20 bytes give points 0 and 1 in full and only the X of point 2. Its Y keeps the
        // old value.
        File += Block(Int32s({0, 10, 20, 30, 40}));                  // point 0, point 1, X of point 2
        // These 64 bytes are 8 more than the seven points a curve holds.
        File += Block(Int32s({0, 1, 10, 2, 20, 3, 30, 4, 40, 5, 50, 6, 100, 7}) + QByteArray(8, 'z'));
        // An empty block leaves the last curve at its default points.
        File += Block(QByteArray());
        QVERIFY(WriteAll(Path("short.bin"), File));

        QSignalSpy Kind(&Target, &TConfiguration::ChartKindChanged);
        const TModelResult Result = OpenProjectFile(Target, Path("short.bin"));
        // Four blocks are short, and each gets its own message; the second message is about the
        // settings. The over-long curve block adds none.
        QCOMPARE(Result.Errors.size(), 4);
        QVERIFY(Result.Errors.at(1).contains(QStringLiteral("Установки")));

        QCOMPARE(Target.Loadable().Cell(0, 11).DTConf, 7);
        QCOMPARE(Target.Loadable().Cell(2, 11).DTConf, 9);
        QCOMPARE(Target.Loadable().Cell(3, 11).DTConf, 100);

        const TSettings After = Target.Settings();
        QCOMPARE(After.SetupPedal0, uint16_t(0x0100));
        QCOMPARE(After.SetupPedal100, uint16_t(0x0200));
        QCOMPARE(After.BlueGroup, uint8_t(3));
        QCOMPARE(After.ZubCount, uint8_t(33));
        // SetChart and the spy show that the kind is applied from the kept settings: one
        // ChartKindChanged with kd2DYelow.
        QCOMPARE(After.SetChart, uint8_t(kd2DYelow));
        QCOMPARE(Kind.count(), 1);
        QCOMPARE(Kind.at(0).at(0).toInt(), int(kd2DYelow));
        QCOMPARE(Target.AxisType(), 2);

        TCurvePoints Expected = Curve1D;
        Expected[0] = {0, 10};
        Expected[1] = {20, 30};
        Expected[2].X = 40;
        QCOMPARE(Target.Curve(ck1D).Mas(), Expected);
        // A longer block is read as far as its contents go; the extra bytes are skipped.
        QCOMPARE(Target.Curve(ck2DYelow).Mas()[6], (TCurvePoint{100, 7}));
        // A new TLimitCurve after Init holds the default points that the empty block left in
        // place.
        TLimitCurve Default(ck2DRound);
        Default.Init();
        QCOMPARE(Target.Curve(ck2DRound).Mas(), Default.Mas());
        QVERIFY(DraftIsEmpty(Target));
    }

    // Out-of-order points in a file are repaired with a warning, not refused.
    void brokenCurveInAFile() {
        TConfiguration Source;
        QByteArray Data = ProjectFileBytes(Source);
        const QByteArray Zeros(56, '\0');
        // 1695 is the first data byte of the third curve block, the last 56 bytes of the file.
        Data.replace(1695, 56, Zeros); // the engine-speed curve: every point (0, 0)
        QVERIFY(WriteAll(Path("broken.bin"), Data));
        TConfiguration Target;
        const TModelResult Result = OpenProjectFile(Target, Path("broken.bin"));
        // The read succeeds with one warning, and the stored curve passes CurvePointsValid
        // afterwards.
        QVERIFY(Result.Ok());
        QCOMPARE(Result.Warnings.size(), 1);
        QVERIFY(CurvePointsValid(Target.Curve(ck2DRound).Mas(), 128));
    }

    void lastStateRoundTrip() {
        TConfiguration Source;
        Customise(Source);
        // With the data folder overridden, values.dat goes straight into FDir.
        const QString Written = LastStateWritePath();
        QCOMPARE(Written, Path("values.dat"));
        QVERIFY(SaveLastState(Source, Written).Ok());
        const QByteArray Data = ReadAll(Written);
        // The 6363 bytes are the 1751 project bytes, a 4-byte length word and 4608 bytes of draft,
        // that is 384 cells of 12 bytes.
        QCOMPARE(Data.size(), 6363);
        // Offset 1751 is where the project part ends and the draft block's length word begins.
        QCOMPARE(Int32At(Data, 1751), 4608);
        // The draft block runs from row 0 up: its first record is column 0, row 0.
        QCOMPARE(Data.mid(1755, 9), Int32s({120, 3}) + QByteArray("\x01", 1));

        TConfiguration Target;
        QCOMPARE(LastStateReadPath(), Written);
        const TModelResult Result = LoadLastState(Target, LastStateReadPath());
        QVERIFY2(Result.Ok(), qPrintable(Result.Text()));
        // Unlike a project read, a last-state read restores the draft too.
        QCOMPARE(Target.Draft().TableValues(), Source.Draft().TableValues());
        QCOMPARE(Target.Settings(), Source.Settings());
        // CellIndex(7, 3) picks loadable cell (7, 3), whose value is 7 + 3 * 32 = 103.
        QCOMPARE(Target.Loadable().TableValues()[CellIndex(7, 3)].DTConf, 7 + 3 * 32);
        QCOMPARE(Target.ChartKind(), 2);
        // The file is removed so later tests do not find a values.dat in FDir.
        QFile::remove(Written);
    }

    void lastStateMissingIsNoError() {
        TConfiguration Target;
        const TSettings Before = Target.Settings();
        // A values.dat that does not exist is not an error and leaves the settings alone.
        const TModelResult Result = LoadLastState(Target, Path("absent/values.dat"));
        QVERIFY(Result.Ok());
        QVERIFY(Result.Errors.isEmpty());
        QCOMPARE(Target.Settings(), Before);
    }

    void lastStateShortDraft() {
        TConfiguration Source;
        Customise(Source);
        Source.Draft().SetCell(2, 0, {77, 1, true});
        QByteArray Data = LastStateFileBytes(Source);
        // Keeps the project part and replaces the draft block with one of 29 bytes: two whole
        // 12-byte records and 5 bytes of a third.
        Data.truncate(1751);
        Data += Block(LastStateFileBytes(Source).mid(1755, 12 * 2 + 5));
        QVERIFY(WriteAll(Path("short.dat"), Data));
        TConfiguration Target;
        const TModelResult Result = LoadLastState(Target, Path("short.dat"));
        QCOMPARE(Result.Errors.size(), 1);
        // Record 0 is cell (0, 0). The third record, cell (2, 0), is cut after 5 bytes and keeps
        // the default, although Source set it to 77.
        QCOMPARE(Target.Draft().Cell(0, 0), (TValueRecord{120, 3, true}));
        QCOMPARE(Target.Draft().Cell(2, 0), (TValueRecord{100, 0, false}));
        // The short draft yields one message, while the project part before it is fully applied.
        QCOMPARE(Target.Settings(), Source.Settings());
    }

    // The table file is a plain zlib stream that zlib itself reads and writes.
    void tableFileIsPlainZlib() {
        TConfiguration Source;
        Customise(Source);
        QVERIFY(SaveTableFile(Source.Draft(), Path("t.val")).Ok());
        const QByteArray Packed = ReadAll(Path("t.val"));
        // A zlib stream written at the default level begins with the header bytes 78 9C.
        QCOMPARE(Packed.left(2), QByteArray("\x78\x9C"));
        // The buffer is exactly the unpacked size of a table, 384 records of 12 bytes.
        QByteArray Plain(4608, '\0');
        uLongf Length = uLongf(Plain.size());
        QCOMPARE(uncompress(reinterpret_cast<Bytef*>(Plain.data()), &Length,
                            reinterpret_cast<const Bytef*>(Packed.constData()), uLong(Packed.size())),
                 Z_OK);
        QCOMPARE(int(Length), 4608);
        // TableFileContents gives the same plain bytes the file packs.
        QCOMPARE(Plain, TableFileContents(Source.Draft()));
        // Rows 11 down to 0: column 31 of row 11 is the 32nd record.
        QCOMPARE(Plain.mid(31 * 12, 9), Int32s({0, -7}) + QByteArray("\x01", 1));

        // A stream that zlib itself packs at level 9 must load just the same.
        uLongf OurLength = compressBound(uLong(Plain.size()));
        QByteArray Ours(qsizetype(OurLength), '\0');
        QCOMPARE(compress2(reinterpret_cast<Bytef*>(Ours.data()), &OurLength,
                           reinterpret_cast<const Bytef*>(Plain.constData()), uLong(Plain.size()), 9),
                 Z_OK);
        Ours.truncate(qsizetype(OurLength));
        QVERIFY(WriteAll(Path("zlib.val"), Ours));
        TConfiguration Target;
        QVERIFY(LoadTableFile(Target.Draft(), Path("zlib.val")).Ok());
        QCOMPARE(Target.Draft().TableValues(), Source.Draft().TableValues());
    }

    // Whatever is wrong with a table file, the draft stays as it was.
    void damagedTableFiles_data() {
        QTest::addColumn<QByteArray>("data");
        TConfiguration Source;
        Customise(Source);
        const QByteArray Plain = TableFileContents(Source.Draft());
        uLongf Length = compressBound(uLong(Plain.size()));
        QByteArray Packed(qsizetype(Length), '\0');
        compress(reinterpret_cast<Bytef*>(Packed.data()), &Length,
                 reinterpret_cast<const Bytef*>(Plain.constData()), uLong(Plain.size()));
        Packed.truncate(qsizetype(Length));
        // ShortPacked is a correct zlib stream of only the first 100 plain bytes.
        QByteArray ShortPacked(qsizetype(compressBound(100)), '\0');
        uLongf ShortLength = uLongf(ShortPacked.size());
        compress(reinterpret_cast<Bytef*>(ShortPacked.data()), &ShortLength,
                 reinterpret_cast<const Bytef*>(Plain.constData()), 100);
        ShortPacked.truncate(qsizetype(ShortLength));
        QByteArray BadSum = Packed;
        // Flipping bits of the last byte spoils the Adler-32 trailer at the end of the stream.
        BadSum[BadSum.size() - 1] = char(BadSum.back() ^ 0x55);

        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("this is not a table\n");
        // A 4-byte big-endian size, 0x1200 = 4608, in front of the stream means the file no longer
        // starts with a zlib header.
        QTest::newRow("qCompress framing") << (QByteArray("\x00\x00\x12\x00", 4) + Packed);
        QTest::newRow("truncated stream") << Packed.left(Packed.size() / 2);
        QTest::newRow("bad checksum") << BadSum;
        QTest::newRow("valid stream, 100 bytes") << ShortPacked;
        // One byte more than 1 MiB.
        QTest::newRow("too large to be a table") << QByteArray((1 << 20) + 1, '\0');
    }
    void damagedTableFiles() {
        QFETCH(QByteArray, data);
        QVERIFY(WriteAll(Path("bad.val"), data));
        TConfiguration Target;
        Target.Draft().SetCell(6, 6, {42, 2, true});
        const TTableValues Before = Target.Draft().TableValues();
        // The spy shows that a refused file emits no Changed signal, not just that the values
        // still match.
        QSignalSpy Changed(&Target.Draft(), &TTable::Changed);
        const TModelResult Result = LoadTableFile(Target.Draft(), Path("bad.val"));
        QVERIFY(!Result.Ok());
        QVERIFY(Result.Errors.first().contains(QStringLiteral("bad.val")));
        QCOMPARE(Target.Draft().TableValues(), Before);
        QCOMPARE(Changed.count(), 0);
    }

    // Failures to write come back as texts; the earlier file is kept.
    void writeFailuresAreReported() {
        TConfiguration Configuration;
        // A file inside a folder that does not exist cannot be created by any of the three savers.
        const QString Missing = Path("no-folder/x");
        for (const TModelResult& Result : {SaveProjectFile(Configuration, Missing + ".bin"),
                                           SaveTableFile(Configuration.Draft(), Missing + ".val"),
                                           SaveLastState(Configuration, Missing + ".dat")}) {
            QVERIFY(!Result.Ok());
            QVERIFY(Result.Errors.first().startsWith(QStringLiteral("Не удалось записать файл")));
        }
        // A folder in the way of the file.
        QVERIFY(QDir(FDir.path()).mkpath("taken.bin"));
        // A folder named taken.bin stands where the file would go.
        QVERIFY(!SaveProjectFile(Configuration, Path("taken.bin")).Ok());

        // The language is switched only around one save and set back before the check, so the
        // remaining tests keep Russian messages.
        SetCurrentLang(lEng);
        const TModelResult English = SaveProjectFile(Configuration, Missing + ".bin");
        SetCurrentLang(lRus);
        QVERIFY(English.Errors.first().startsWith(QStringLiteral("Cannot write the file")));
    }

    // A FIFO would block the open for ever, /dev/zero never ends and a folder has no content:
    // each reader refuses at once, names the file and changes nothing.
    void readersTakeRegularFilesOnly_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("fifo") << Path("fifo.bin");
        QTest::newRow("/dev/zero") << QStringLiteral("/dev/zero");
        QTest::newRow("folder") << FDir.path();
    }
    void readersTakeRegularFilesOnly() {
        QFETCH(QString, path);
        // The FIFO is made again for each row, after removing any earlier one, so mkfifo returns 0
        // every time.
        QFile::remove(Path("fifo.bin"));
        QCOMPARE(::mkfifo(QFile::encodeName(Path("fifo.bin")).constData(), 0600), 0);
        TConfiguration Target;
        Customise(Target);
        // These are the bytes of the whole state before the reads. Comparing them afterwards shows
        // that no reader changed Target.
        const QByteArray Before = LastStateFileBytes(Target);
        QElapsedTimer Clock;
        Clock.start();
        // One sample goes in. If ReadStatFile refuses the path, the vector still holds exactly
        // one.
        std::vector<TStatSample> Samples(1);
        for (const TModelResult& Result :
             {OpenProjectFile(Target, path), LoadTableFile(Target.Draft(), path), LoadLastState(Target, path),
              TModelResult(ReadStatFile(path, &Samples))}) {
            QCOMPARE(Result.Errors.size(), 1);
            QVERIFY2(Result.Errors.first().contains(QStringLiteral("не является обычным файлом")),
                     qPrintable(Result.Errors.first()));
            // The path appears with native separators.
            QVERIFY(Result.Errors.first().contains(QDir::toNativeSeparators(path)));
        }
        QCOMPARE(LastStateFileBytes(Target), Before);
        QCOMPARE(Samples.size(), size_t(1));
        // Five seconds bound a read that would hang on the FIFO or read /dev/zero without end.
        QVERIFY(Clock.elapsed() < 5000);
    }

    // Saving writes aside and renames over the target: a FIFO (like a device node) must stay.
    void writersReplaceRegularFilesOnly() {
        const QString Fifo = Path("out-fifo.bin");
        QCOMPARE(::mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
        TConfiguration Configuration;
        TModelResult Written;
        // WriteReplacing is called directly with a few bytes. Its error is wrapped in a
        // TModelResult so it is checked alongside the savers.
        Written.Errors << WriteReplacing(Fifo, "bytes");
        for (const TModelResult& Result :
             {SaveProjectFile(Configuration, Fifo), SaveTableFile(Configuration.Draft(), Fifo),
              SaveLastState(Configuration, Fifo),
              TModelResult(SaveStatFile(std::vector<TStatSample>(2), Fifo)), Written}) {
            QVERIFY(!Result.Ok());
            QVERIFY(Result.Errors.first().contains(QStringLiteral("не является обычным файлом")));
        }
        // After all five attempts the path is still a FIFO, so nothing was renamed over it.
        struct stat Info {};
        QCOMPARE(::stat(QFile::encodeName(Fifo).constData(), &Info), 0);
        QVERIFY(S_ISFIFO(Info.st_mode));
        // Device nodes are refused by the same check (only asked here: nothing is written).
        for (const char* Device : {"/dev/null", "/dev/full", "/dev/zero"})
            QVERIFY(!OutputTargetProblem(QString::fromLatin1(Device)).isEmpty());
        // An empty problem text means the target may be written. A file that does not exist yet is
        // allowed.
        QVERIFY(OutputTargetProblem(Path("new-file.bin")).isEmpty());
        // An existing regular file is still replaced.
        QVERIFY(WriteAll(Path("old.bin"), "old"));
        QVERIFY(SaveProjectFile(Configuration, Path("old.bin")).Ok());
        // The old 3-byte file now has the project's size.
        QCOMPARE(QFileInfo(Path("old.bin")).size(), qint64(kProjectFileSize));
    }

    // A file name is put into a message whole: "%3" in it is not a place for a number.
    void fileNamesInMessagesStayAsTheyAre() {
        QVERIFY(QDir(FDir.path()).mkpath("a%3b"));
        const QString TooLong = Path("a%3b/x%1%4.bin");
        // The second word, 5000, is far beyond the 0 bytes that follow, so the read fails on the
        // first block.
        QVERIFY(WriteAll(TooLong, Int32s({1, 5000})));
        const QString Short = Path("a%3b/s%2%4.bin");
        // The first block has length 4 and holds one word, far short of the 1536 bytes the
        // loadable table takes.
        QVERIFY(WriteAll(Short, Int32s({1, 4}) + Int32s({7})));
        TConfiguration Target;
        // Both messages must hold the path unchanged. A marker such as %1 or %3 in it that got
        // filled with another argument would break the match.
        for (const QString& File : {TooLong, Short}) {
            const TModelResult Result = OpenProjectFile(Target, File);
            QVERIFY(!Result.Ok());
            QVERIFY2(Result.Errors.first().contains(QDir::toNativeSeparators(File)),
                     qPrintable(Result.Errors.first()));
        }
    }

    // "values.dat" is read from where it was last written and written there again, also when
    // the program's folder could be written too.
    void lastStateReadAndWrittenInOnePlace() {
        const QString DataHome = Path("xdg-data");
        const QByteArray OldDataHome = qgetenv("XDG_DATA_HOME");
        // Points the user data folder into FDir through XDG_DATA_HOME and drops the override, so
        // the real choice of path runs.
        qputenv("XDG_DATA_HOME", QFile::encodeName(DataHome));
        SetDataDirOverride(QString());
        QVERIFY(TestWritable(ProgramDir()));
        QVERIFY(QDir().mkpath(UserDataDir()));
        QVERIFY(UserDataDir().startsWith(DataHome));
        const QString UserCopy = QDir(UserDataDir()).filePath("values.dat");
        // A values.dat now exists in the user folder, while the program folder is writable as
        // well.
        QVERIFY(WriteAll(UserCopy, "x"));
        const QString Read = LastStateReadPath();
        const QString Written = LastStateWritePath();
        // The environment and the override are restored before the QCOMPAREs. A failing QCOMPARE
        // returns from the test and would leave them changed for later tests.
        if (OldDataHome.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", OldDataHome);
        SetDataDirOverride(FDir.path());
        QCOMPARE(Read, UserCopy);
        QCOMPARE(Written, UserCopy);
    }

    void nameHelpers() {
        const QDateTime At(QDate(2026, 12, 10), QTime(7, 14, 16));
        // The name is the time as two-digit year, month, day, hour, minute and second: 26 12 10 07
        // 14 16.
        QCOMPARE(ProposedTableFileName(At), QStringLiteral("261210071416.val"));
        // Only the file name of the path goes into the brackets. An empty path leaves them empty.
        QCOMPARE(ProjectWindowTitle("1.0.0.1", "/x/Project/car.bin"),
                 QStringLiteral("Настройка Tarvel «Зорвит» 1.0.0.1 - [car.bin]"));
        QCOMPARE(ProjectWindowTitle("1.0.0.1", QString()),
                 QStringLiteral("Настройка Tarvel «Зорвит» 1.0.0.1 - []"));
        SetCurrentLang(lEng);
        QCOMPARE(ProjectWindowTitle("2.0.0.0", "car.bin"),
                 QStringLiteral("Tarvel setup 2.0.0.0 - [car.bin]"));
        SetCurrentLang(lRus);
        // With the override set, the project folder is created under FDir as "Project".
        const QString Folder = EnsureProjectFolder();
        QCOMPARE(Folder, Path("Project"));
        QVERIFY(QFileInfo(Folder).isDir());
    }
};

QTEST_GUILESS_MAIN(TestModelFiles)
#include "test_model_files.moc"
