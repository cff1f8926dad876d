// The 512-byte configuration image: layout of a built image, and the decoding of a read one.
#include "Configuration.h"
#include "Dictionary.h"
#include "Scramble.h"

#include <QSignalSpy>
#include <QtTest>

#include <vector>

namespace {

using TBuffer = std::vector<uint8_t>;

// Copies ALength bytes starting at AFrom into a QByteArray, so regions of an image can be compared
// with QCOMPARE. There is no bounds check, so callers keep AFrom + ALength inside the buffer.
QByteArray Slice(const TBuffer& ABuffer, int AFrom, int ALength) {
    return QByteArray(reinterpret_cast<const char*>(ABuffer.data()) + AFrom, ALength);
}

// Builds the unscrambled image into a zero-filled buffer of kReadSize bytes. QVERIFY returns from
// the function it sits in, which must return void, so it is wrapped in a lambda. If the build
// fails, the test is marked failed and the buffer is still returned.
TBuffer PlainImage(const TConfiguration& AConfiguration) {
    TBuffer Buffer(kReadSize, 0);
    [&] { QVERIFY(AConfiguration.BuildPlainConfigImage(Buffer.data(), int(Buffer.size()))); }();
    return Buffer;
}

// Writes the kind into SetChart of a copy of the settings and hands the copy back through the data
// source, the same route a stored value takes. There is no range check here, so kind 7 reaches the
// model as given.
void SetKind(TConfiguration& AConfiguration, int AKind) {
    TSettings S = AConfiguration.Settings();
    S.SetChart = uint8_t(AKind);
    AConfiguration.ConfigDataSource().SetSettings(S);
}

// Loadable table with a distinct value per cell.
void FillLoadable(TConfiguration& AConfiguration) {
    // Each value is (Col * 7 + Row * 13) % 256, so it always fits in one byte. For example, column
    // 0, row 11 gives 143, and column 31, row 0 gives 217.
    for (int Col = 0; Col < kTableCols; ++Col)
        for (int Row = 0; Row < kTableRows; ++Row)
            AConfiguration.Loadable().SetCell(Col, Row, {(Col * 7 + Row * 13) % 256, 0, true});
}

// Overwrites bytes in place from AOffset and never grows the buffer. The buffers used extend up to
// byte 664, since the program name at 640 takes 24 bytes, so kReadSize must cover that.
void PutText(TBuffer& ABuffer, int AOffset, const QByteArray& AText) {
    std::copy(AText.begin(), AText.end(), ABuffer.begin() + AOffset);
}

} // namespace

class TestModelImage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The language is set once before every test; the warning text matched in
    // brokenPointsFromTheDevice is in Russian.
    void initTestCase() { SetCurrentLang(lRus); }

    // Where each kind puts its characteristic, and the 0xFF left around it.
    void layoutByKind_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("rasterLength");
        QTest::addColumn<int>("unusedFrom");
        // With kinds 0 and 1, the raster occupies 128..228 and 0xFF starts at 257, leaving 28
        // bytes for the points. Kind 2 has the same 28-byte gap, from 257 to 285. A kind with no
        // characteristic leaves everything from 128 onwards at 0xFF.
        QTest::newRow("1D") << 0 << 101 << 257;
        QTest::newRow("2D yellow") << 1 << 101 << 257;
        QTest::newRow("2D engine speed") << 2 << 129 << 285;
        QTest::newRow("other kind") << 7 << 0 << 128;
    }
    void layoutByKind() {
        QFETCH(int, kind);
        QFETCH(int, rasterLength);
        QFETCH(int, unusedFrom);
        TConfiguration Configuration;
        SetKind(Configuration, kind);
        const TBuffer Image = PlainImage(Configuration);
        // Bytes 23..127 are 0xFF for every kind.
        QCOMPARE(Slice(Image, 23, 105), QByteArray(105, '\xFF'));
        // The raster is rasterLength bytes of 'd'. For kind 7 the length is 0, and comparing two
        // empty arrays passes.
        QCOMPARE(Slice(Image, 128, rasterLength), QByteArray(rasterLength, 'd'));
        if (rasterLength > 0) {
            const int Points = 128 + rasterLength;
            // Only the first 12 of the 28 point bytes are checked. The expected bytes for kind 2
            // and for kinds 0 and 1 differ only in the ninth byte.
            const QByteArray Expected =
                kind == 2 ? QByteArray("\x00\x00\x64\x00\x10\x00\x64\x00\x20\x00\x64\x00", 12)
                          : QByteArray("\x00\x00\x64\x00\x10\x00\x64\x00\x22\x00\x64\x00", 12);
            QCOMPARE(Slice(Image, Points, 12), Expected);
        }
        // Everything from the end of the point area up to byte 511 must stay 0xFF.
        QCOMPARE(Slice(Image, unusedFrom, 512 - unusedFrom), QByteArray(512 - unusedFrom, '\xFF'));
    }

    // Kind 3 fills 128..511 with the loadable table, row 11 first, low byte of each value.
    void tableArea() {
        // No kind is set, so this relies on the default kind being the table kind.
        TConfiguration Configuration;
        FillLoadable(Configuration);
        // 0x1C8 does not fit in a byte; the image keeps only its low byte 0xC8, which the last
        // check reads at 511.
        Configuration.Loadable().SetCell(31, 0, {0x1C8, 0, true});
        const TBuffer Image = PlainImage(Configuration);
        // Cell (Col, Row) lands at 128 + (11 - Row) * 32 + Col. Row 11 therefore fills 128..159
        // and row 0 fills 480..511.
        for (int Row = 0; Row < kTableRows; ++Row)
            for (int Col = 0; Col < kTableCols; ++Col)
                QCOMPARE(Image[128 + (11 - Row) * 32 + Col],
                         uint8_t(Configuration.Loadable().Cell(Col, Row).DTConf));
        // Column 0, row 11 holds 11 * 13 = 143 from FillLoadable.
        QCOMPARE(Image[128], uint8_t(11 * 13 % 256)); // column 0, row 11
        QCOMPARE(Image[511], uint8_t(0xC8));          // column 31, row 0
    }

    void passwordPaddedInTheImageOnly_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("field");
        // The field is 9 bytes at offset 12: a leading 0x08, then eight characters padded with
        // spaces. Cyrillic text takes one byte per character.
        QTest::newRow("4 characters") << "abcd"
                                      << QByteArray("\x08"
                                                    "abcd    ");
        QTest::newRow("empty") << "" << QByteArray("\x08        ");
        QTest::newRow("8 Cyrillic") << "Тарвелик" << QByteArray("\x08\xD2\xE0\xF0\xE2\xE5\xEB\xE8\xEA");
    }
    void passwordPaddedInTheImageOnly() {
        QFETCH(QString, password);
        QFETCH(QByteArray, field);
        TConfiguration Configuration;
        TConfigDataSource& Source = Configuration.ConfigDataSource();
        Source.SetItemValue(TConfigDataSource::kPasswordItem, password);
        const TSettings Before = Configuration.Settings();
        const TBuffer Image = PlainImage(Configuration);
        QCOMPARE(Slice(Image, 12, 9), field);
        // The padding appears in the image only; the password held in the settings is unchanged.
        QCOMPARE(Configuration.Settings(), Before);
    }

    void voltagesAsWords() {
        TConfiguration Configuration;
        // Two voltage items are set, and their encoded words are compared at offsets 0..3 and
        // 10..11.
        Configuration.ConfigDataSource().SetItemValue(7, 2.35);
        Configuration.ConfigDataSource().SetItemValue(23, 10.0);
        const TBuffer Image = PlainImage(Configuration);
        QCOMPARE(Slice(Image, 0, 4), QByteArray("\xF1\x00\x00\x02", 4));
        QCOMPARE(Slice(Image, 10, 2), QByteArray("\x00\x04", 2));
    }

    void bufferTooShort() {
        TConfiguration Configuration;
        // 511 bytes is one short of the 512-byte image.
        TBuffer Buffer(511, 0x11);
        QVERIFY(!Configuration.BuildConfigImage(Buffer.data(), 511));
        // A failed build writes nothing: every byte still holds the 0x11 fill.
        QCOMPARE(Buffer, TBuffer(511, 0x11));
        const TSettings Before = Configuration.Settings();
        const TModelResult Result = Configuration.DecodeConfigImage(Buffer.data(), 511);
        QVERIFY(!Result.Ok());
        // A failed decode also leaves the settings untouched.
        QCOMPARE(Configuration.Settings(), Before);
    }

    // Written, scrambled, descrambled and decoded into another model: the settings (password
    // padded to 8) and the characteristic come back.
    void roundTrip_data() {
        QTest::addColumn<int>("kind");
        for (int Kind = 0; Kind < 4; ++Kind)
            QTest::addRow("kind %d", Kind) << Kind;
    }
    void roundTrip() {
        QFETCH(int, kind);
        TConfiguration Source;
        TConfigDataSource& Items = Source.ConfigDataSource();
        // Items 0..3 are the kind checkboxes, so checking item `kind` selects that kind.
        Items.SetItemValue(kind, true);
        // Items 4..6 choose the engine-speed scale, so item 6 gives axis type 2, which is checked
        // further down.
        Items.SetItemValue(6, true);
        Items.SetItemValue(8, 4.5);
        Items.SetItemValue(10, true);
        Items.SetItemValue(15, true);
        Items.SetItemValue(18, true);
        Items.SetItemValue(20, QStringLiteral("с распредвала"));
        Items.SetItemValue(21, 60);
        Items.SetItemValue(22, 200);
        Items.SetItemValue(23, 1.25);
        Items.SetItemValue(24, QStringLiteral("pw1"));
        FillLoadable(Source);
        for (TCurveKind Curve : {ck1D, ck2DYelow, ck2DRound}) {
            TCurvePoints Points = Source.Curve(Curve).Mas();
            for (int I = 0; I < kCurvePointCount; ++I)
                Points[I].Y = 20 * I + Curve;
            Source.Curve(Curve).SetMas(Points);
        }

        // The buffer is far larger than the image and pre-filled with 0xFF.
        TBuffer Buffer(65536, 0xFF);
        QVERIFY(Source.BuildConfigImage(Buffer.data(), int(Buffer.size())));
        // The first 23 bytes of the written image differ from the plain image, so BuildConfigImage
        // scrambles at least that region.
        QVERIFY(Slice(Buffer, 0, 23) != Slice(PlainImage(Source), 0, 23));

        TConfiguration Target;
        // The target's cell (5, 5) starts unset with a count of 77, so the check at the end can
        // show that decoding leaves flags and counts alone.
        Target.Loadable().SetCell(5, 5, {1, 77, false});
        QSignalSpy Password(&Target, &TConfiguration::PasswordChanged);
        QVERIFY(Target.DecodeConfigImage(Buffer.data(), int(Buffer.size())).Ok());

        TSettings Expected = Source.Settings();
        Expected.Password = PaddedPassword(Expected);
        QCOMPARE(Target.Settings(), Expected);
        // The signal carries the padded 8-byte form: "pw1" followed by five spaces.
        QCOMPARE(Password.last().at(0).toByteArray(), QByteArray("pw1     "));
        // The value 2 comes from item 6 set on the source.
        QCOMPARE(Target.AxisType(), 2);
        // Kinds 0..2 are cast directly to TCurveKind, so only kind 3 compares the table.
        if (kind < 3) {
            QCOMPARE(Target.Curve(TCurveKind(kind)).Mas(), Source.Curve(TCurveKind(kind)).Mas());
        } else {
            for (int Col = 0; Col < kTableCols; ++Col)
                for (int Row = 0; Row < kTableRows; ++Row)
                    QCOMPARE(Target.Loadable().Cell(Col, Row).DTConf,
                             Source.Loadable().Cell(Col, Row).DTConf);
            // Decoding sets values only: set flags and counts stay.
            QCOMPARE(Target.Loadable().Cell(5, 5).IsSet, false);
            // The count of 77 set before decoding survives it.
            QCOMPARE(Target.Loadable().Cell(5, 5).DTConfCount, 77);
        }
    }

    void labelsAndProgramName() {
        TConfiguration Configuration;
        // The buffer is kReadSize bytes, large enough for the five 25-byte labels at 512, 537,
        // 562, 587 and 612 and the 24-byte name at 640.
        TBuffer Buffer(kReadSize, 0xFF);
        QVERIFY(Configuration.BuildPlainConfigImage(Buffer.data(), int(Buffer.size())));
        // The label is five characters plus twenty spaces, 25 bytes in all. The expected string
        // keeps every trailing space, so labels are not trimmed of spaces.
        PutText(Buffer, 512, QByteArray("\xCC\xE0\xF1\xF1\xE0 ") + QByteArray(19, ' ')); // "Масса" + spaces
        // The NUL padding does not reach the label: only "Label2" is expected.
        PutText(Buffer, 537, QByteArray("Label2") + QByteArray(19, '\0'));
        PutText(Buffer, 562, QByteArray(25, 'x'));
        PutText(Buffer, 587, QByteArray(25, ' '));
        // Only the length of this label is checked, and it stays at the full 25.
        PutText(Buffer, 612, QByteArray("5") + QByteArray(24, ' '));
        // The name is 17 bytes plus 7 NULs, filling the 24-byte field. The tab, the spaces and the
        // CR/LF at the ends are trimmed away.
        PutText(Buffer, 640, QByteArray("\t  Tarvel v2.1 \r\n") + QByteArray(7, '\0'));
        QSignalSpy Name(&Configuration, &TConfiguration::ProgramNameChanged);
        QVERIFY(Configuration.ApplyPlainConfigImage(Buffer.data(), int(Buffer.size())).Ok());
        const QStringList Labels = Configuration.DeviceLabels();
        QCOMPARE(Labels.at(0), QStringLiteral("Масса") + QString(20, QLatin1Char(' ')));
        QCOMPARE(Labels.at(1), QStringLiteral("Label2"));
        QCOMPARE(Labels.at(2), QString(25, QLatin1Char('x')));
        QCOMPARE(Labels.at(3), QString(25, QLatin1Char(' ')));
        QCOMPARE(Labels.at(4).size(), 25);
        QCOMPARE(Configuration.ProgramName(), QStringLiteral("Tarvel v2.1"));
        // The name is set once per apply, so one ProgramNameChanged is expected.
        QCOMPARE(Name.count(), 1);
    }

    // The 24 bytes of the program name lose control characters and spaces at both ends,
    // NULs in front included; what follows a NUL inside the name is not shown.
    void programNameTrimmed_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("NULs in front") << QByteArray("\0\0Tarvel 3.2", 12) << QStringLiteral("Tarvel 3.2");
        QTest::newRow("controls both ends")
            << QByteArray("\x01 \x1F\tTarvel 3.2\x7F\r\n") << QStringLiteral("Tarvel 3.2");
        QTest::newRow("NUL inside") << QByteArray("\0Tarvel \0junk", 14) << QStringLiteral("Tarvel");
        QTest::newRow("only NULs") << QByteArray(24, '\0') << QString();
    }
    void programNameTrimmed() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        TConfiguration Configuration;
        TBuffer Buffer(kReadSize, 0xFF);
        QVERIFY(Configuration.BuildPlainConfigImage(Buffer.data(), int(Buffer.size())));
        // Pads each row to the 24-byte field with spaces, so bytes.size() must not exceed 24.
        PutText(Buffer, 640, bytes + QByteArray(24 - bytes.size(), ' '));
        // The result is not checked; only the shown name matters here.
        Configuration.ApplyPlainConfigImage(Buffer.data(), int(Buffer.size()));
        QCOMPARE(Configuration.ProgramName(), shown);
    }

    // Kind 3 from the device switches to the 3D pages; the scale follows the image.
    void kindAndScaleFollowTheImage() {
        TConfiguration Configuration;
        // Starts on 1D so that a switch to kind 3 must raise one ChartKindChanged.
        Configuration.SetChartKind(kd1D);
        TConfiguration Device;
        // Item 5 selects axis type 1, from items 4..6 mapping to types 0..2.
        Device.ConfigDataSource().SetItemValue(5, true);
        TBuffer Buffer(kReadSize, 0xFF);
        // BuildConfigImage scrambles the image and DecodeConfigImage below unscrambles it. The
        // device's kind is left at its default, which the check at Kind.at(0) expects to be 3.
        QVERIFY(Device.BuildConfigImage(Buffer.data(), int(Buffer.size())));
        QSignalSpy Kind(&Configuration, &TConfiguration::ChartKindChanged);
        QSignalSpy Axis(&Configuration, &TConfiguration::ChartAxisChanged);
        Configuration.DecodeConfigImage(Buffer.data(), int(Buffer.size()));
        QCOMPARE(Kind.count(), 1);
        QCOMPARE(Kind.at(0).at(0).toInt(), 3);
        QCOMPARE(Axis.count(), 1);
        QCOMPARE(Configuration.AxisType(), 1);
        QCOMPARE(Configuration.Loadable().AxisType(), 1);
        QCOMPARE(Configuration.Draft().AxisType(), 1);
        // Axis type 1 steps 100 per column, so the surface ends one step past column 31: 600 + 32
        // * 100 = 3800.
        QCOMPARE(Configuration.SurfaceRpmHigh(), 3800);
    }

    // A kind above 3 decodes no characteristic and switches nothing; the value is kept.
    void unknownKindDecodesNothing() {
        TConfiguration Configuration;
        TBuffer Buffer(kReadSize, 0xFF);
        QVERIFY(Configuration.BuildPlainConfigImage(Buffer.data(), int(Buffer.size())));
        // Byte 21 holds the kind, as ChartKind() reading back 9 shows.
        Buffer[21] = 9;
        // Zeroing 128..511 means any curve or table decoded from this area would change the model
        // and raise a signal.
        std::fill(Buffer.begin() + 128, Buffer.begin() + 512, uint8_t(0));
        QSignalSpy Kind(&Configuration, &TConfiguration::ChartKindChanged);
        QSignalSpy Curve(&Configuration, &TConfiguration::CurveChanged);
        QSignalSpy Table(&Configuration, &TConfiguration::TableChanged);
        QVERIFY(Configuration.ApplyPlainConfigImage(Buffer.data(), int(Buffer.size())).Ok());
        QCOMPARE(Configuration.ChartKind(), 9);
        QCOMPARE(Kind.count(), 0);
        QCOMPARE(Curve.count(), 0);
        QCOMPARE(Table.count(), 0);
    }

    // A blank device's points (all 0xFFFF) must not crash the next write: the curve is
    // repaired and the decode says so.
    void brokenPointsFromTheDevice() {
        TConfiguration Configuration;
        TBuffer Buffer(kReadSize, 0xFF);
        // Kind 2 with every other byte left at 0xFF mimics a blank device.
        Buffer[21] = 2;
        const TModelResult Result = Configuration.ApplyPlainConfigImage(Buffer.data(), int(Buffer.size()));
        QVERIFY(Result.Ok());
        QCOMPARE(Result.Warnings.size(), 1);
        // The single warning names the repaired curve, in the language set by initTestCase.
        QVERIFY(Result.Warnings.first().contains(QStringLiteral("Загружаемый график 2D Обороты")));
        const TLimitCurve& Curve = Configuration.Curve(ck2DRound);
        QVERIFY(CurvePointsValid(Curve.Mas(), 128));
        // The first point keeps its Y of 65535 after the repair.
        QCOMPARE(Curve.Mas()[0].Y, 65535);

        TBuffer Again(kImageSize, 0);
        QVERIFY(Configuration.BuildPlainConfigImage(Again.data(), kImageSize));
        // Rebuilding from the repaired curve succeeds and the raster byte at 128 comes out as
        // 0xFF.
        QCOMPARE(Again[128], uint8_t(0xFF));
    }
};

// No GUI is needed; the signal spies work under the core application that this macro creates.
QTEST_GUILESS_MAIN(TestModelImage)
#include "test_model_image.moc"
