// The settings record and the item model behind the settings grid.
#include "ConfigDataSource.h"
#include "Configuration.h"
#include "Dictionary.h"
#include "Settings.h"

#include <QLocale>
#include <QSignalSpy>
#include <QtTest>
#include <cmath>

namespace {

// Reads one role of a settings item through its model index; the default EditRole gives the stored
// value rather than the display text.
QVariant ValueOf(const TConfigDataSource& ASource, int AItem, int ARole = Qt::EditRole) {
    return ASource.data(ASource.ItemIndex(AItem), ARole);
}

// True only when the check-state role reads exactly Qt::Checked; an invalid variant converts to 0,
// which is Qt::Unchecked, so rows without a box read as false.
bool Checked(const TConfigDataSource& ASource, int AItem) {
    return ValueOf(ASource, AItem, Qt::CheckStateRole).toInt() == Qt::Checked;
}

} // namespace

class TestModelSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The C locale and Russian are set once so texts such as "5.00" and the Russian captions
    // compare exactly; tests that switch locale set C back themselves.
    void initTestCase() {
        QLocale::setDefault(QLocale::c());
        SetCurrentLang(lRus);
    }

    // The record is 23 bytes: the two 16-bit pedal words little-endian first (0x0102 gives 02 01),
    // then one byte each for blue, gray, output, signal, teeth and Any1, Any2 little-endian at
    // bytes 10 and 11, the password length at 12 with eight character bytes at 13 to 20, then
    // SetChart at 21 and AxisType at 22.
    void recordLayout() {
        TSettings S;
        S.SetupPedal0 = 0x0102;
        S.SetupPedal100 = 0x0304;
        S.BlueGroup = 5;
        S.GrayGroup = 6;
        S.AdvOut = 7;
        S.Signal = 8;
        S.ZubCount = 9;
        S.Any1 = 10;
        S.Any2 = 0x0B0C;
        SetPasswordBytes(S, "abc");
        S.SetChart = 13;
        S.AxisType = 14;
        const auto Bytes = SettingsToBytes(S);
        // "abc" becomes its length 3, the three characters, and five zero bytes padding the
        // eight-byte field.
        const std::array<uint8_t, 23> Expected = {0x02, 0x01, 0x04, 0x03, 5, 6, 7, 8, 9, 10, 0x0C, 0x0B,
                                                  3,    'a',  'b',  'c',  0, 0, 0, 0, 0, 13, 14};
        QCOMPARE(Bytes, Expected);
        QCOMPARE(SettingsFromBytes(Bytes), S);
    }

    // The field holds at most 8 characters; a longer length byte from elsewhere counts as 8.
    void passwordLengthAbove8() {
        // All bytes start at zero, so only the length byte (200) and the eight digits differ from
        // an empty record.
        std::array<uint8_t, 23> Bytes{};
        Bytes[12] = 200;
        for (int I = 0; I < 8; ++I)
            Bytes[13 + I] = uint8_t('1' + I);
        const TSettings S = SettingsFromBytes(Bytes);
        // The length read back is capped at 8 and the password is the eight digits, with nothing
        // beyond them.
        QCOMPARE(S.Password.Length, uint8_t(8));
        QCOMPARE(PasswordBytes(S), QByteArray("12345678"));
    }

    // A typed voltage is stored as volts times 102.4, rounded half to even and clamped to 0..1024;
    // the shown text is the stored word divided back, with two decimals, so 241 / 102.4 = 2.353
    // shows "2.35".
    void voltageEntry_data() {
        QTest::addColumn<double>("entered");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("5 V") << 5.0 << 512 << "5.00";
        QTest::newRow("10 V") << 10.0 << 1024 << "10.00";
        // 2.35 x 102.4 = 240.64, which rounds up to 241.
        QTest::newRow("2.35 V rounds 240.64 up") << 2.35 << 241 << "2.35";
        QTest::newRow("0 V") << 0.0 << 0 << "0.00";
        // 0.0048828125 V x 102.4 = 0.5 exactly: half to even.
        QTest::newRow("half to even, down") << 0.0048828125 << 0 << "0.00";
        // 0.0146484375 x 102.4 = 1.5, which goes to the even 2; 2 / 102.4 = 0.0195 then shows as
        // "0.02".
        QTest::newRow("1.5 steps, to even 2") << 0.0146484375 << 2 << "0.02";
        // 12 x 102.4 = 1228.8 is clamped to 1024, which shows as 10.00.
        QTest::newRow("beyond the editor's 10 V") << 12.0 << 1024 << "10.00";
        // A negative product clamps to 0.
        QTest::newRow("negative") << -1.0 << 0 << "0.00";
    }
    void voltageEntry() {
        QFETCH(double, entered);
        QFETCH(int, stored);
        QFETCH(QString, shown);
        TConfigRecord Record;
        TConfigDataSource Source(&Record);
        // Items 7, 8 and 23 all use the volts editor; the checks below show they write
        // SetupPedal0, SetupPedal100 and Any2 in that order.
        for (int Item : {7, 8, 23}) {
            QVERIFY(Source.setData(Source.ItemIndex(Item), entered));
            QCOMPARE(ValueOf(Source, Item, Qt::DisplayRole).toString(), shown);
        }
        QCOMPARE(int(Record.Settings.SetupPedal0), stored);
        QCOMPARE(int(Record.Settings.SetupPedal100), stored);
        QCOMPARE(int(Record.Settings.Any2), stored);
    }

    // Typed texts take a dot or a comma in every locale; what is no number changes nothing.
    void voltageTexts_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QVariant>("entered");
        QTest::addColumn<int>("stored"); // -1: refused, the word keeps 512
        QTest::newRow("dot, C") << "C" << QVariant(QStringLiteral("2.35")) << 241;
        QTest::newRow("comma, C") << "C" << QVariant(QStringLiteral("2,35")) << 241;
        QTest::newRow("dot, Russian") << "ru_RU" << QVariant(QStringLiteral("2.35")) << 241;
        QTest::newRow("comma, Russian") << "ru_RU" << QVariant(QStringLiteral("2,35")) << 241;
        QTest::newRow("dot, German") << "de_DE" << QVariant(QStringLiteral("2.35")) << 241;
        // Surrounding spaces are trimmed, so " 10 " is read as 10 V and stored as 1024.
        QTest::newRow("spaces around") << "C" << QVariant(QStringLiteral(" 10 ")) << 1024;
        QTest::newRow("trailing letters") << "C" << QVariant(QStringLiteral("2.35V")) << -1;
        QTest::newRow("two separators") << "ru_RU" << QVariant(QStringLiteral("2.3,5")) << -1;
        QTest::newRow("empty") << "C" << QVariant(QString()) << -1;
        // A NaN double is refused just as the text "nan" is.
        QTest::newRow("not a number") << "C" << QVariant(std::nan("")) << -1;
        QTest::newRow("nan text") << "C" << QVariant(QStringLiteral("nan")) << -1;
    }
    void voltageTexts() {
        QFETCH(QString, locale);
        QFETCH(QVariant, entered);
        QFETCH(int, stored);
        // The locale is switched only around setData and set back before any check, so a failing
        // compare cannot leave a foreign locale for later tests.
        QLocale::setDefault(QLocale(locale));
        TConfigRecord Record;
        // A known prior value, so a refused entry can be seen to leave the word untouched.
        Record.Settings.SetupPedal100 = 512;
        TConfigDataSource Source(&Record);
        // An accepted entry emits SettingsChanged exactly once; a refused one emits nothing.
        QSignalSpy Changes(&Source, &TConfigDataSource::SettingsChanged);
        const bool Accepted = Source.setData(Source.ItemIndex(8), entered);
        QLocale::setDefault(QLocale::c());
        QCOMPARE(Accepted, stored >= 0);
        QCOMPARE(int(Record.Settings.SetupPedal100), stored >= 0 ? stored : 512);
        QCOMPARE(Changes.count(), stored >= 0 ? 1 : 0);
    }

    // Display text follows the default locale's decimal separator: 241 shows as "2,35" under
    // German.
    void voltageShownInUserLocale() {
        QLocale::setDefault(QLocale(QLocale::German));
        TConfigRecord Record;
        Record.Settings.SetupPedal0 = 241;
        TConfigDataSource Source(&Record);
        QCOMPARE(ValueOf(Source, 7, Qt::DisplayRole).toString(), QStringLiteral("2,35"));
        QLocale::setDefault(QLocale::c());
    }

    // Eight category rows whose child counts sum to 25, the items 0 to 24 addressed throughout
    // these tests.
    void treeShape() {
        TConfigRecord Record;
        TConfigDataSource Source(&Record);
        QCOMPARE(Source.rowCount(), 8);
        const int Children[8] = {4, 3, 2, 4, 3, 4, 4, 1};
        QStringList Categories;
        for (int C = 0; C < 8; ++C) {
            const QModelIndex Category = Source.index(C, 0);
            QCOMPARE(Source.rowCount(Category), Children[C]);
            // Categories are marked by srIsCategory and are never editable.
            QVERIFY(Source.data(Category, srIsCategory).toBool());
            QVERIFY(!(Source.flags(Category) & Qt::ItemIsEditable));
            Categories << Source.data(Category).toString();
        }
        QCOMPARE(Categories.first(), QStringLiteral("График"));
        QCOMPARE(Categories.last(), QStringLiteral("Пароль чтения и записи в устройство"));
        // Every item round-trips through ItemIndex, ItemOfIndex and srItemIndex, sits two levels
        // deep (its parent's parent is the root) and is editable.
        for (int Item = 0; Item < TConfigDataSource::kItemCount; ++Item) {
            const QModelIndex Index = Source.ItemIndex(Item);
            QCOMPARE(TConfigDataSource::ItemOfIndex(Index), Item);
            QCOMPARE(Source.data(Index, srItemIndex).toInt(), Item);
            QCOMPARE(Source.parent(Index).parent(), QModelIndex());
            QVERIFY(Source.flags(Index) & Qt::ItemIsEditable);
        }
        // The second argument picks the column; column 0 holds the item's caption.
        QCOMPARE(Source.data(Source.ItemIndex(3, 0)).toString(),
                 QStringLiteral("3D - выход в % от входа и от желтого и от оборотов"));
        QCOMPARE(Source.data(Source.ItemIndex(24, 0)).toString(), QStringLiteral("Пароль до 8 знаков"));
    }

    // Check boxes of a group act as radio buttons: true stores the option, false changes
    // nothing (so a click on the checked option leaves it checked).
    void radioGroups_data() {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("offset");
        // Each row gives the group's first item, its option count and the byte offset of the
        // TSettings field it writes: scale items 4..6 write AxisType, blue 9..12, gray 13..15 and
        // output 16..19.
        QTest::newRow("scale") << 4 << 3 << int(offsetof(TSettings, AxisType));
        QTest::newRow("blue") << 9 << 4 << int(offsetof(TSettings, BlueGroup));
        QTest::newRow("gray") << 13 << 3 << int(offsetof(TSettings, GrayGroup));
        QTest::newRow("additional output") << 16 << 4 << int(offsetof(TSettings, AdvOut));
    }
    void radioGroups() {
        QFETCH(int, first);
        QFETCH(int, count);
        QFETCH(int, offset);
        TConfigRecord Record;
        TConfigDataSource Source(&Record);
        // Reads the one byte at the field's offset, so the same test body serves all four groups;
        // each field must be a single byte.
        const auto Field = [&] { return *(reinterpret_cast<const uint8_t*>(&Record.Settings) + offset); };
        // Walks from the last option down, so each check after the first moves the field to a
        // different value.
        for (int Option = count - 1; Option >= 0; --Option) {
            // Checking an option stores its position within the group, and only that box then
            // reads as checked.
            QVERIFY(Source.setData(Source.ItemIndex(first + Option), Qt::Checked, Qt::CheckStateRole));
            QCOMPARE(int(Field()), Option);
            for (int Other = 0; Other < count; ++Other)
                QCOMPARE(Checked(Source, first + Other), Other == Option);
            // Unchecking the checked box, or any other, changes nothing.
            QSignalSpy Changed(&Source, &TConfigDataSource::SettingsChanged);
            // A plain false on every member of the group, the checked one included; the return
            // values are not checked here.
            for (int Other = 0; Other < count; ++Other)
                Source.setData(Source.ItemIndex(first + Other), false);
            QCOMPARE(int(Field()), Option);
            QVERIFY(Checked(Source, first + Option));
            // None of those unchecks emitted SettingsChanged.
            QCOMPARE(Changed.count(), 0);
        }
    }

    // In a full configuration, item 16 (output option 0) starts checked; unchecking it through the
    // check-state role leaves AdvOut at 0 and the box still checked.
    void clickOnCheckedRepeatOutput() {
        TConfiguration Configuration;
        TConfigDataSource& Source = Configuration.ConfigDataSource();
        QVERIFY(Checked(Source, 16));
        Source.setData(Source.ItemIndex(16), Qt::Unchecked, Qt::CheckStateRole);
        QCOMPARE(Configuration.Settings().AdvOut, uint8_t(0));
        QVERIFY(Checked(Source, 16));
    }

    // Items 0..3 run the kind switch whatever the box's new state.
    void kindItemsRunTheKindSwitch_data() {
        QTest::addColumn<int>("item");
        QTest::addColumn<bool>("value");
        QTest::newRow("check 1D") << 0 << true;
        QTest::newRow("uncheck 2D yellow") << 1 << false;
        QTest::newRow("check 2D engine speed") << 2 << true;
        QTest::newRow("uncheck the checked 3D") << 3 << false;
    }
    // Whether true or false is written, items 0..3 set SetChart to the item's number and emit
    // ChartKindChanged once with it; afterwards exactly one of the four boxes is checked.
    void kindItemsRunTheKindSwitch() {
        QFETCH(int, item);
        QFETCH(bool, value);
        TConfiguration Configuration;
        QSignalSpy Kind(&Configuration, &TConfiguration::ChartKindChanged);
        TConfigDataSource& Source = Configuration.ConfigDataSource();
        QVERIFY(Source.setData(Source.ItemIndex(item), value));
        QCOMPARE(Kind.count(), 1);
        QCOMPARE(Kind.at(0).at(0).toInt(), item);
        QCOMPARE(int(Configuration.Settings().SetChart), item);
        for (int Other = 0; Other < 4; ++Other)
            QCOMPARE(Checked(Source, Other), Other == item);
    }

    // Values outside a group's options (a blank device's 0xFF) stay as they are.
    void outOfRangeValuesKept() {
        // Every value lies beyond its group's options (blue 0xFF of 4, gray 3 of 3, output 4 of 4,
        // scale 5 of 3, signal 7 of 2), so no box in 4..19 reads as checked; 7 and 8 are skipped
        // because they are volts items, not boxes.
        TConfiguration Configuration;
        TSettings S = Configuration.Settings();
        S.BlueGroup = 0xFF;
        S.GrayGroup = 3;
        S.AdvOut = 4;
        S.AxisType = 5;
        S.Signal = 7;
        Configuration.ConfigDataSource().SetSettings(S);
        const TConfigDataSource& Source = Configuration.ConfigDataSource();
        for (int Item = 4; Item <= 19; ++Item)
            if (Item < 7 || Item > 8)
                QVERIFY2(!Checked(Source, Item), qPrintable(QString::number(Item)));
        // A signal value of 7 is shown as the second list text.
        QCOMPARE(ValueOf(Source, 20).toString(), QStringLiteral("с распредвала"));
        // Reading the rows leaves the out-of-range settings exactly as they were set.
        QCOMPARE(Configuration.Settings(), S);

        // The image carries the same bytes at the record's offsets: blue at 4, gray at 5, output
        // at 6, signal at 7 and AxisType at 22.
        std::array<uint8_t, kImageSize> Image{};
        QVERIFY(Configuration.BuildPlainConfigImage(Image.data(), kImageSize));
        QCOMPARE(Image[4], uint8_t(0xFF));
        QCOMPARE(Image[5], uint8_t(3));
        QCOMPARE(Image[6], uint8_t(4));
        QCOMPARE(Image[7], uint8_t(7));
        QCOMPARE(Image[22], uint8_t(5));
    }

    // Only the crankshaft text stores 0; any other text, even "x", stores 1, and integers are
    // taken as a list index.
    void signalText_data() {
        QTest::addColumn<QVariant>("entered");
        QTest::addColumn<int>("stored");
        QTest::newRow("crankshaft text") << QVariant(QStringLiteral("с коленвала")) << 0;
        QTest::newRow("camshaft text") << QVariant(QStringLiteral("с распредвала")) << 1;
        QTest::newRow("any other text") << QVariant(QStringLiteral("x")) << 1;
        QTest::newRow("list index 0") << QVariant(0) << 0;
        QTest::newRow("list index 1") << QVariant(1) << 1;
    }
    void signalText() {
        QFETCH(QVariant, entered);
        QFETCH(int, stored);
        TConfigRecord Record;
        // 9 is a prior value outside the list, so every row's write shows.
        Record.Settings.Signal = 9;
        TConfigDataSource Source(&Record);
        QVERIFY(Source.setData(Source.ItemIndex(20), entered));
        QCOMPARE(int(Record.Settings.Signal), stored);
        // The edit value is the text at the stored index of SignalItems.
        QCOMPARE(ValueOf(Source, 20).toString(), Source.SignalItems().at(stored));
        QCOMPARE(Source.data(Source.ItemIndex(20), srListItems).toStringList(),
                 QStringList({QStringLiteral("с коленвала"), QStringLiteral("с распредвала")}));
    }

    // Item 21 writes ZubCount and item 22 writes Any1; 300 is accepted but clamped to 255, and
    // non-numeric text is refused, leaving 60 in place.
    void integerItemsClampToByte() {
        TConfigRecord Record;
        TConfigDataSource Source(&Record);
        QVERIFY(Source.setData(Source.ItemIndex(21), 60));
        QVERIFY(Source.setData(Source.ItemIndex(22), 300));
        QVERIFY(!Source.setData(Source.ItemIndex(21), QStringLiteral("many")));
        QCOMPARE(Record.Settings.ZubCount, uint8_t(60));
        QCOMPARE(Record.Settings.Any1, uint8_t(255));
        QCOMPARE(ValueOf(Source, 21).toInt(), 60);
    }

    // The device keeps single Windows-1251 bytes: a character without one is refused whole,
    // never stored as a substitute byte.
    void passwordOutsideTheCodePage_data() {
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QByteArray>("stored"); // empty: refused, "old" stays
        QTest::newRow("Latin and Cyrillic") << QStringLiteral("abЖ1")
                                            << QByteArray("ab\xC6"
                                                          "1");
        QTest::newRow("euro sign is in the page") << QStringLiteral("€5")
                                                  << QByteArray("\x88"
                                                                "5");
        QTest::newRow("umlaut") << QStringLiteral("abä") << QByteArray();
        QTest::newRow("Chinese") << QStringLiteral("密码") << QByteArray();
        // The emoji takes two UTF-16 units and has no single byte in the page, so the whole text
        // is refused, including the 'a'.
        QTest::newRow("emoji, a surrogate pair") << QStringLiteral("a\U0001F600") << QByteArray();
    }
    void passwordOutsideTheCodePage() {
        QFETCH(QString, entered);
        QFETCH(QByteArray, stored);
        TConfigRecord Record;
        SetPasswordBytes(Record.Settings, "old");
        TConfigDataSource Source(&Record);
        QSignalSpy Changes(&Source, &TConfigDataSource::SettingsChanged);
        // setData returns true only for texts that encode; a refused text keeps "old" and emits no
        // change.
        QCOMPARE(Source.setData(Source.ItemIndex(24), entered), !stored.isEmpty());
        QCOMPARE(PasswordBytes(Record.Settings), stored.isEmpty() ? QByteArray("old") : stored);
        QCOMPARE(Changes.count(), stored.isEmpty() ? 0 : 1);
    }

    // The exchange's copy follows on every fetch of the row, its assignment and every change.
    void passwordReachesTheExchange() {
        TConfigRecord Record;
        TConfigDataSource Source(&Record);
        QSignalSpy Password(&Source, &TConfigDataSource::PasswordChanged);

        // Nine characters are given, but only the first eight are kept: "Пароль12" as single
        // Windows-1251 bytes.
        QVERIFY(Source.setData(Source.ItemIndex(24), QStringLiteral("Пароль123")));
        QCOMPARE(PasswordBytes(Record.Settings), QByteArray("\xCF\xE0\xF0\xEE\xEB\xFC\x31\x32"));
        QCOMPARE(Password.count(), 1);
        // PasswordChanged carries the stored bytes, not the typed text.
        QCOMPARE(Password.last().at(0).toByteArray(), PasswordBytes(Record.Settings));
        // Each fetch of row 24 emits PasswordChanged as well, so the two reads here raise the
        // count from 1 to 3; the edit value is the plain text, while the display shows one
        // asterisk per character.
        QCOMPARE(ValueOf(Source, 24).toString(), QStringLiteral("Пароль12"));
        QCOMPARE(ValueOf(Source, 24, Qt::DisplayRole).toString(), QStringLiteral("********"));
        QCOMPARE(Password.count(), 3);

        TSettings S = Record.Settings;
        SetPasswordBytes(S, "new");
        // Assigning whole settings re-emits the password with the new bytes, and the later change
        // to item 21 brings the count to 5.
        Source.SetSettings(S);
        QCOMPARE(Password.last().at(0).toByteArray(), QByteArray("new"));
        QVERIFY(Source.setData(Source.ItemIndex(21), 4));
        QCOMPARE(Password.count(), 5);
        // The password editor is limited to 8 characters and masks its echo.
        QCOMPARE(Source.data(Source.ItemIndex(24), srMaxLength).toInt(), 8);
        QVERIFY(Source.data(Source.ItemIndex(24), srEchoMasked).toBool());
    }

    // SetSettings copies the record in, emits SettingsChanged once and emits dataChanged once per
    // category, eight in all.
    void settingsPropertyCopiesAndNotifies() {
        TConfigRecord Record;
        TConfigDataSource Source(&Record);
        QSignalSpy Rows(&Source, &QAbstractItemModel::dataChanged);
        QSignalSpy Changed(&Source, &TConfigDataSource::SettingsChanged);
        TSettings S;
        S.ZubCount = 58;
        Source.SetSettings(S);
        QCOMPARE(Record.Settings, S);
        QCOMPARE(Changed.count(), 1);
        QCOMPARE(Rows.count(), 8); // every category's rows re-read
    }

    // A fresh start without a last-state file.
    void startupValues() {
        // On a fresh start these items are checked: 3D kind (3), scale option 0 (4), blue 0 (9),
        // gray 0 (13) and output 0 (16).
        TConfiguration Configuration;
        const TConfigDataSource& Source = Configuration.ConfigDataSource();
        for (int Item : {3, 4, 9, 13, 16})
            QVERIFY(Checked(Source, Item));
        for (int Item : {0, 1, 2, 5, 6, 10, 11, 12, 14, 15, 17, 18, 19})
            QVERIFY(!Checked(Source, Item));
        // The pedal words start at 0 and 512, shown as 0.00 V and 5.00 V.
        QCOMPARE(ValueOf(Source, 7, Qt::DisplayRole).toString(), QStringLiteral("0.00"));
        QCOMPARE(ValueOf(Source, 8, Qt::DisplayRole).toString(), QStringLiteral("5.00"));
        QCOMPARE(Configuration.Settings().SetupPedal100, uint16_t(512));
        QCOMPARE(ValueOf(Source, 20).toString(), QStringLiteral("с коленвала"));
        QCOMPARE(ValueOf(Source, 21).toInt(), 0);
        QCOMPARE(ValueOf(Source, 24).toString(), QString());
        QCOMPARE(Configuration.ChartKind(), 3);
        QCOMPARE(Configuration.AxisType(), 0);
    }

    // Five default labels; SetDeviceLabels emits once and replaces the captions of items 12, 15,
    // 19, 22 and 23 in order, keeping text as given, trailing space included.
    void deviceLabelsReplaceCaptions() {
        TConfiguration Configuration;
        QSignalSpy Labels(&Configuration, &TConfiguration::DeviceLabelsChanged);
        const TConfigDataSource& Source = Configuration.ConfigDataSource();
        QCOMPARE(Configuration.DeviceLabels(),
                 QStringList({"Другое", "Другое", "Другое", "Другое1", "Другое 2, В"}));
        Configuration.SetDeviceLabels({"L1 ", "L2", "L3", "L4", "L5"});
        QCOMPARE(Labels.count(), 1);
        const int Items[5] = {12, 15, 19, 22, 23};
        for (int I = 0; I < 5; ++I)
            QCOMPARE(Source.data(Source.ItemIndex(Items[I], 0)).toString(),
                     Configuration.DeviceLabels().at(I));
        QCOMPARE(Configuration.DeviceLabels().first(), QStringLiteral("L1 "));
    }

    // Each row gives an item's editor kind and its maximum and step; rows without them expect
    // invalid variants.
    void editorDescription_data() {
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("maximum");
        QTest::addColumn<QVariant>("step");
        QTest::newRow("kind box") << 0 << int(ekCheckBox) << QVariant() << QVariant();
        QTest::newRow("yellow level") << 7 << int(ekVolts) << QVariant(10.0) << QVariant(0.1);
        QTest::newRow("signal") << 20 << int(ekList) << QVariant() << QVariant();
        QTest::newRow("teeth") << 21 << int(ekInteger) << QVariant(255) << QVariant(1);
        QTest::newRow("other 2") << 23 << int(ekVolts) << QVariant(10.0) << QVariant(0.1);
        QTest::newRow("password") << 24 << int(ekPassword) << QVariant() << QVariant();
    }
    void editorDescription() {
        QFETCH(int, item);
        QFETCH(int, kind);
        QFETCH(QVariant, maximum);
        QFETCH(QVariant, step);
        TConfigRecord Record;
        TConfigDataSource Source(&Record);
        const QModelIndex Index = Source.ItemIndex(item);
        QCOMPARE(Source.data(Index, srEditorKind).toInt(), kind);
        QCOMPARE(Source.data(Index, srMaximum), maximum);
        QCOMPARE(Source.data(Index, srSingleStep), step);
        // Only check-box items are user-checkable.
        QCOMPARE(bool(Source.flags(Index) & Qt::ItemIsUserCheckable), kind == ekCheckBox);
        // Volts editors also report two decimals and a large step of 1 V.
        if (kind == ekVolts) {
            QCOMPARE(Source.data(Index, srDecimals).toInt(), 2);
            QCOMPARE(Source.data(Index, srLargeStep).toDouble(), 1.0);
        }
    }
};

// Runs the tests under a QCoreApplication, with no GUI application.
QTEST_GUILESS_MAIN(TestModelSettings)
#include "test_model_settings.moc"
