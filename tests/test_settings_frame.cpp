// The settings grid over the settings record: what it shows at start-up, how its check boxes,
// spin boxes, list and password editor reach the record, and that its categories stay open.
#include "Configuration.h"
#include "SettingsFrame.h"

#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTreeView>
#include <QtTest>

namespace {

// The record field that editor item AItem shows, as a plain number.
int FieldOf(const TSettings& ASettings, int AItem) {
    // Maps a grid item number to the record field it edits, read as a plain int. Items 0-3 share
    // SetChart, 4-6 AxisType, 9-12 BlueGroup, 13-15 GrayGroup and 16-19 AdvOut, so every option of
    // a radio group reads the same field. Items 7 and 8 are the two pedal values. For example,
    // item 10 fails the first two tests and returns BlueGroup from the third.
    if (AItem <= 3)
        return ASettings.SetChart;
    if (AItem <= 6)
        return ASettings.AxisType;
    if (AItem <= 12)
        return AItem == 7   ? ASettings.SetupPedal0
               : AItem == 8 ? ASettings.SetupPedal100
                            : ASettings.BlueGroup;
    if (AItem <= 15)
        return ASettings.GrayGroup;
    if (AItem <= 19)
        return ASettings.AdvOut;
    // Items above 19 each have a field of their own. Item 24 and any higher number return -1, so
    // the password is read through PasswordBytes instead.
    switch (AItem) {
    case 20:
        return ASettings.Signal;
    case 21:
        return ASettings.ZubCount;
    case 22:
        return ASettings.Any1;
    case 23:
        return ASettings.Any2;
    default:
        return -1;
    }
}

// Writes AValue into the field that FieldOf reads for AItem, using the same ranges. Items above 23
// change nothing.
void SetFieldOf(TSettings& ASettings, int AItem, int AValue) {
    // The byte fields keep only the low 8 bits, so 0xFF reaches AdvOut as 255 but 2000 would
    // become 208. For that reason SetupPedal0, SetupPedal100 and Any2 are written through
    // uint16_t, which lets rows store 2000 and 0xFFFF there unchanged.
    const auto Byte = uint8_t(AValue);
    if (AItem <= 3)
        ASettings.SetChart = Byte;
    else if (AItem <= 6)
        ASettings.AxisType = Byte;
    else if (AItem == 7)
        ASettings.SetupPedal0 = uint16_t(AValue);
    else if (AItem == 8)
        ASettings.SetupPedal100 = uint16_t(AValue);
    else if (AItem <= 12)
        ASettings.BlueGroup = Byte;
    else if (AItem <= 15)
        ASettings.GrayGroup = Byte;
    else if (AItem <= 19)
        ASettings.AdvOut = Byte;
    else if (AItem == 20)
        ASettings.Signal = Byte;
    else if (AItem == 21)
        ASettings.ZubCount = Byte;
    else if (AItem == 22)
        ASettings.Any1 = Byte;
    else if (AItem == 23)
        ASettings.Any2 = uint16_t(AValue);
}

// The items of the radio group that AItem belongs to.
QList<int> GroupOf(int AItem) {
    // Each pair is the first and last item of one radio group. For example, GroupOf(17) gives 16,
    // 17, 18, 19.
    for (const auto& [First, Last] : {std::pair{0, 3}, {4, 6}, {9, 12}, {13, 15}, {16, 19}})
        if (AItem >= First && AItem <= Last) {
            QList<int> Items;
            for (int Item = First; Item <= Last; ++Item)
                Items << Item;
            return Items;
        }
    // Items 7, 8 and 20 onwards belong to no group. The empty list makes the group checks in
    // radioClicks do nothing for them.
    return {};
}

// Types AText as key presses; characters outside ASCII carry their text as a real keyboard's do.
void TypeText(QWidget* AWidget, const QString& AText) {
    // Iterates over UTF-16 units of AText.
    for (const QChar Character : AText) {
        // For an ASCII character, keyClick with a char gives the event both the key and the text.
        if (Character.unicode() < 0x80) {
            QTest::keyClick(AWidget, char(Character.unicode()));
            continue;
        }
        // Outside ASCII, the key code comes from the upper-case form of the character while the
        // event text keeps the character itself. An editor that reads the event text therefore
        // receives exactly the character typed, for example "ä".
        const auto Key = Qt::Key(Character.toUpper().unicode());
        QTest::sendKeyEvent(QTest::Press, AWidget, Key, QString(Character), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, AWidget, Key, QString(Character), Qt::NoModifier);
    }
}

// A fresh configuration, as after a start without a last-state file, and the frame over it.
struct TFixture {
    // Config is declared before Frame, so it is built before the frame takes a pointer to its data
    // source and is destroyed after the frame. Swapping the two members would hand the frame a
    // source that does not exist yet.
    TConfiguration Config;
    TfrSettings Frame{&Config.ConfigDataSource()};

    // Each test builds its own fixture, so each test starts from the default record.
    TFixture() {
        // Tall enough that all 33 rows are on screen without scrolling.
        Frame.resize(620, 1000);
        // The frame is shown so that visualRect and grab return real geometry and pixels. The
        // tests still wait for the window to be exposed before they use it.
        Frame.show();
    }

    // Every cell, check and field lookup below goes through this data source.
    TConfigDataSource& Source() { return Config.ConfigDataSource(); }
    // The grid is reached through the frame's own accessor.
    QTreeView* Grid() { return Frame.Grid(); }
    // Column 1 is the value cell. Column 0, which some tests pass, is the caption.
    QModelIndex Cell(int AItem, int AColumn = 1) { return Source().ItemIndex(AItem, AColumn); }
    // The rectangle is in viewport coordinates, which is what the mouse clicks and grabs use.
    QRect Rect(int AItem, int AColumn = 1) { return Grid()->visualRect(Cell(AItem, AColumn)); }
    // Reads the check mark the model reports, independent of how it is painted.
    bool Checked(int AItem) { return Cell(AItem).data(Qt::CheckStateRole).toInt() == Qt::Checked; }
    // Reads the field straight from the record, not from the editor or the cell text.
    int Field(int AItem) { return FieldOf(Source().Settings(), AItem); }

    // The cell as the viewport paints it now.
    QImage Picture(const QRect& ARect) { return Grid()->viewport()->grab(ARect).toImage(); }

    // Makes the cell current, which opens its editor as a click would.
    template <typename TEditor> TEditor* OpenEditor(int AItem) {
        // The editor is looked up as the cell's index widget.
        Grid()->setCurrentIndex(Cell(AItem));
        // qobject_cast returns null both when no editor opened and when the editor is of another
        // type. startupView relies on this to see that item 3 has no editor.
        return qobject_cast<TEditor*>(Grid()->indexWidget(Cell(AItem)));
    }
    // Moving the current cell away commits and closes the editor, as the installer leaving it.
    void LeaveEditor() { Grid()->setCurrentIndex(Source().index(0, 0)); }
};

} // namespace

// Each test builds a fresh TFixture, so no record change or open editor carries over from one test
// to the next.
class TestSettingsFrame : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Several data rows set a default locale. Resetting it to C before and after every test keeps
    // decimal text such as "0.00" predictable in the tests that set none.
    void init() { QLocale::setDefault(QLocale::c()); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // Checks the grid's name and column widths, the painted check boxes, and the value each editor
    // shows at start-up.
    void startupView() {
        TFixture F;
        QVERIFY(QTest::qWaitForWindowExposed(&F.Frame));
        QCOMPARE(F.Grid()->objectName(), QStringLiteral("grid"));
        QCOMPARE(F.Grid()->columnWidth(0), TfrSettings::kCaptionWidth);
        QCOMPARE(F.Grid()->columnWidth(1), TfrSettings::kValueWidth);

        // The painted boxes: every checked cell looks like every other checked one, and unlike
        // the unchecked ones.
        F.Grid()->setCurrentIndex({});
        // The start-up record checks one option in each radio group: 3 in 0-3, 4 in 4-6, 9 in
        // 9-12, 13 in 13-15 and 16 in 16-19. The current index is cleared just above so that no
        // cell is drawn highlighted and the pictures compare equal.
        const QList<int> CheckedItems = {3, 4, 9, 13, 16};
        // Two reference pictures are taken, and every box is compared pixel for pixel with one of
        // them.
        const QImage CheckedBox = F.Picture(F.Rect(3));
        const QImage UncheckedBox = F.Picture(F.Rect(0));
        QVERIFY(CheckedBox != UncheckedBox);
        // Items 7 and 8 are left out because they hold spin boxes, not check boxes.
        for (int Item : {0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}) {
            const bool Expected = CheckedItems.contains(Item);
            QVERIFY2(F.Picture(F.Rect(Item)) == (Expected ? CheckedBox : UncheckedBox),
                     qPrintable(QStringLiteral("item %1").arg(Item)));
        }

        // The pedal values show in volts. Across the rows of this file the stored value is volts ×
        // 102.4, rounded: 0 V gives 0, 5 V gives 512 and 10 V gives 1024.
        auto* Pedal0 = F.OpenEditor<QDoubleSpinBox>(7);
        QVERIFY(Pedal0);
        QCOMPARE(Pedal0->text(), QStringLiteral("0.00"));
        auto* Pedal100 = F.OpenEditor<QDoubleSpinBox>(8);
        QVERIFY(Pedal100);
        QCOMPARE(Pedal100->text(), QStringLiteral("5.00"));
        // The signal list has exactly two fixed entries, and the start-up record selects entry 0.
        auto* Signal = F.OpenEditor<QComboBox>(20);
        QVERIFY(Signal);
        QVERIFY(!Signal->isEditable());
        QCOMPARE(Signal->count(), 2);
        QCOMPARE(Signal->itemText(1), QStringLiteral("с распредвала"));
        QCOMPARE(Signal->currentText(), QStringLiteral("с коленвала"));
        auto* Teeth = F.OpenEditor<QSpinBox>(21);
        QVERIFY(Teeth);
        QCOMPARE(Teeth->text(), QStringLiteral("0"));
        // Item 24 is the password, which starts empty.
        auto* Password = F.OpenEditor<QLineEdit>(24);
        QVERIFY(Password);
        QCOMPARE(Password->text(), QString());
        // A check box has no editor to open.
        QCOMPARE(F.OpenEditor<QWidget>(3), nullptr);
    }

    // Expected is the clicked item's position within its group, and that position becomes the
    // field value. For example, item 18 in group 16-19 gives 2, and item 5 in group 4-6 gives 1.
    void radioClicks_data() {
        QTest::addColumn<int>("Item");
        QTest::addColumn<int>("Initial"); // the group's field before the click; -1 = start-up value
        QTest::addColumn<QString>("How");
        QTest::addColumn<int>("Expected");

        // Item 16 is checked at start-up. Clicking it again keeps the value at 0 rather than
        // clearing the check.
        QTest::newRow("checked Повтор выхода stays checked") << 16 << -1 << "box" << 0;
        QTest::newRow("another option takes the check") << 18 << -1 << "box" << 2;
        QTest::newRow("right end of the value cell") << 17 << -1 << "right" << 1;
        QTest::newRow("Space on the current cell") << 10 << -1 << "space" << 1;
        QTest::newRow("Space on the checked cell") << 13 << -1 << "space" << 0;
        // AdvOut set to 0xFF matches no option in 16-19, so the test first confirms that no box
        // shows checked. Clicking item 19 then stores 3.
        QTest::newRow("value outside the group") << 19 << 0xFF << "box" << 3;
        QTest::newRow("gray Другое") << 15 << -1 << "right" << 2;
        QTest::newRow("scale 600 - 3800") << 5 << -1 << "box" << 1;
        QTest::newRow("kind 1D") << 0 << -1 << "box" << 0;
        QTest::newRow("checked kind 3D") << 3 << -1 << "box" << 3;
    }

    // Clicks or presses Space on one option of a radio group, then checks the stored value and
    // that exactly that option shows checked.
    void radioClicks() {
        QFETCH(int, Item);
        QFETCH(int, Initial);
        QFETCH(QString, How);
        QFETCH(int, Expected);

        TFixture F;
        QVERIFY(QTest::qWaitForWindowExposed(&F.Frame));
        // Initial of -1 keeps the start-up record. Any other value is written into the group's
        // field before the click.
        if (Initial >= 0) {
            TSettings S = F.Source().Settings();
            SetFieldOf(S, Item, Initial);
            F.Source().SetSettings(S);
            // Confirms that the chosen Initial value leaves every option of the group unchecked.
            for (int Other : GroupOf(Item))
                QVERIFY(!F.Checked(Other));
        }
        // The spy is attached after any setup write, so it counts only what the click or key press
        // sends.
        QSignalSpy KindSpy(&F.Config, &TConfiguration::ChartKindChanged);

        const QRect Rect = F.Rect(Item);
        QVERIFY(!Rect.isEmpty());
        // Space is sent to the grid itself, with the option made current first.
        if (How == QLatin1String("space")) {
            F.Grid()->setCurrentIndex(F.Cell(Item));
            QTest::keyClick(F.Grid(), Qt::Key_Space);
        } else {
            // "box" clicks 8 px inside the left edge of the value cell and "right" 2 px inside its
            // right edge, both at mid-height. Both spots must toggle the option.
            const QPoint At = How == QLatin1String("box") ? QPoint(Rect.left() + 8, Rect.center().y())
                                                          : QPoint(Rect.right() - 2, Rect.center().y());
            QTest::mouseClick(F.Grid()->viewport(), Qt::LeftButton, {}, At);
        }

        // Checks the stored value and that exactly one option of the group shows checked.
        QCOMPARE(F.Field(Item), Expected);
        for (int Other : GroupOf(Item))
            QCOMPARE(F.Checked(Other), Other == Item);
        // For items 0-3, the row "checked kind 3D" clicks the kind that is already chosen and
        // still expects exactly one emission, carrying the kind's number.
        if (Item <= 3) {
            // The kind goes through the kind switch, which the window listens to.
            QCOMPARE(KindSpy.count(), 1);
            QCOMPARE(KindSpy.at(0).at(0).toInt(), Expected);
        }
        // The axis choice must also be visible through the configuration's own AxisType, not only
        // in the record.
        if (Item >= 4 && Item <= 6)
            QCOMPARE(F.Config.AxisType(), Expected);
    }

    // A click on a caption is not a click on the box.
    void captionClickLeavesBox() {
        // Clicks the caption column of item 17. AdvOut staying 0 shows that item 16 is still the
        // chosen option.
        TFixture F;
        QVERIFY(QTest::qWaitForWindowExposed(&F.Frame));
        QTest::mouseClick(F.Grid()->viewport(), Qt::LeftButton, {}, F.Rect(17, 0).center());
        QCOMPARE(F.Source().Settings().AdvOut, uint8_t(0));
    }

    // Each row types into a spin box, optionally presses one key after the typing, and gives the
    // field value expected at the end.
    void spinKeys_data() {
        QTest::addColumn<QString>("Locale");
        QTest::addColumn<int>("Item");
        QTest::addColumn<QString>("Typed");
        QTest::addColumn<int>("Key"); // pressed after the typing (which then needs no Enter), 0 = none
        QTest::addColumn<int>("Expected");

        // 2.35 V × 102.4 = 240.64, which rounds to 241. The next rows show that either decimal
        // sign is accepted whatever the locale.
        QTest::newRow("2.35 V is 241") << "C" << 7 << "2.35" << 0 << 241;
        QTest::newRow("2,35 V in a comma locale") << "ru_RU" << 7 << "2,35" << 0 << 241;
        QTest::newRow("2.35 V in a comma locale") << "ru_RU" << 7 << "2.35" << 0 << 241;
        QTest::newRow("2.35 V in a German locale") << "de_DE" << 8 << "2.35" << 0 << 241;
        QTest::newRow("2,35 V in a dot locale") << "C" << 23 << "2,35" << 0 << 241;
        // 10 × 102.4 = 1024, the top of the range. 5 V gives 512.
        QTest::newRow("10 V is 1024") << "C" << 8 << "10" << 0 << 1024;
        QTest::newRow("5 V into Другое 2") << "C" << 23 << "5" << 0 << 512;
        // Once "11" on screen stored 102 (1 V), and "300" stored 30.
        QTest::newRow("11 V ends held at 10 V") << "C" << 7 << "11" << 0 << 1024;
        // Item 8 starts at 5 V. Page Up goes to 6 V, stored as 614.4 rounded to 614. Page Down
        // goes to 4 V, stored as 409.6 rounded to 410.
        QTest::newRow("PageUp adds 1 V") << "C" << 8 << "" << int(Qt::Key_PageUp) << 614;
        QTest::newRow("PageDown takes 1 V") << "C" << 8 << "" << int(Qt::Key_PageDown) << 410;
        // One Up step is 0.1 V, stored as 10.24 rounded to 10. Down from 0 V stays at 0.
        QTest::newRow("Up adds 0.1 V") << "C" << 7 << "" << int(Qt::Key_Up) << 10;
        QTest::newRow("Down stops at 0 V") << "C" << 7 << "" << int(Qt::Key_Down) << 0;
        QTest::newRow("teeth") << "C" << 21 << "60" << 0 << 60;
        // The teeth count is held to 0..255, so 300 is stored as 255.
        QTest::newRow("300 teeth end held at 255") << "C" << 21 << "300" << 0 << 255;
        QTest::newRow("Другое1 Up") << "C" << 22 << "" << int(Qt::Key_Up) << 1;
        // A step goes from what is typed.
        QTest::newRow("3 V typed, then PageUp") << "C" << 8 << "3" << int(Qt::Key_PageUp) << 410;
        QTest::newRow("3 V typed, then Up") << "C" << 8 << "3" << int(Qt::Key_Up) << 317;
    }

    // A step (arrows, Page Up / Down) reaches the record at once. A typed number reaches it when
    // the entry ends (Enter): until then the record holds the value from before the entry, not
    // the number cut short that the keys so far make, and its echo does not disturb the typing.
    void spinKeys() {
        // Reads one row: the locale, the item, the typed text, the key pressed after it and the
        // expected value.
        QFETCH(QString, Locale);
        QFETCH(int, Item);
        QFETCH(QString, Typed);
        QFETCH(int, Key);
        QFETCH(int, Expected);

        // The locale is set before the fixture exists, so the editors are created under it.
        QLocale::setDefault(QLocale(Locale));
        TFixture F;
        QVERIFY(QTest::qWaitForWindowExposed(&F.Frame));
        // The value is read before the editor opens, as the baseline for "not yet stored".
        const int Before = F.Field(Item);
        auto* Editor = F.OpenEditor<QAbstractSpinBox>(Item);
        QVERIFY(Editor);
        // With a step key, typing and the key together must reach the record at once, and the same
        // editor must still be open.
        if (Key != 0) {
            QTest::keyClicks(Editor, Typed);
            QTest::keyClick(Editor, Qt::Key(Key));
            QCOMPARE(F.Field(Item), Expected);
            QCOMPARE(F.Grid()->indexWidget(F.Cell(Item)), Editor);
            return;
        }
        // With no key, the typing alone is checked.
        QTest::keyClicks(Editor, Typed);
        // Every typed character must stay on screen, not reformatted by an echo from the record.
        QCOMPARE(Editor->text(), Typed);
        QCOMPARE(F.Field(Item), Before);
        // The same editor object must still be the cell's widget, so no echo replaced it.
        QCOMPARE(F.Grid()->indexWidget(F.Cell(Item)), Editor);
        // Return ends the entry, and only then does the record change.
        QTest::keyClick(Editor, Qt::Key_Return);
        QCOMPARE(F.Field(Item), Expected);
    }

    // Each row types keys into one editor, ends the entry in one of three ways, and gives the
    // stored value and the cell text that must follow.
    void entryEnds_data() {
        QTest::addColumn<int>("Item");
        QTest::addColumn<QString>("Keys"); // "\b" is Backspace
        QTest::addColumn<QString>("End");  // "esc", "leave" or "settle"
        QTest::addColumn<int>("Expected"); // the field afterwards; -1: the password, checked apart
        QTest::addColumn<QString>("Shown");

        // Item 8 starts at 5 V (512). Esc drops the typed 7 and shows "5.00" again.
        QTest::newRow("Esc takes 7 V back") << 8 << "7"
                                            << "esc" << 512 << "5.00";
        QTest::newRow("Esc takes 60 teeth back") << 21 << "60"
                                                 << "esc" << 0 << "0";
        QTest::newRow("Esc takes a password back") << 24 << "abc"
                                                   << "esc" << -1 << "";
        // An emptied field that is left keeps the value it had before the entry.
        QTest::newRow("emptied volts left keep 5 V") << 8 << "\b"
                                                     << "leave" << 512 << "5.00";
        QTest::newRow("60 typed, emptied, left: 0 teeth kept") << 21 << "60\b\b"
                                                               << "leave" << 0 << "0";
        // Settling takes what is there: an emptied field becomes 0, shown as "0.00".
        QTest::newRow("emptied and settled") << 23 << "3\b"
                                             << "settle" << 0 << "0.00";
        QTest::newRow("password settled") << 24 << "abc"
                                          << "settle" << -1 << "***";
        // A settled 3 V becomes 3 × 102.4 = 307.2, stored as 307.
        QTest::newRow("3 V settled") << 23 << "3"
                                     << "settle" << 307 << "3.00";
    }

    // Esc takes the entry back to the value before it; a field emptied and left keeps its value;
    // a command's settling takes what is typed.
    void entryEnds() {
        // Reads one row: the item, the keys, how the entry ends, the expected value and the
        // expected cell text.
        QFETCH(int, Item);
        QFETCH(QString, Keys);
        QFETCH(QString, End);
        QFETCH(int, Expected);
        QFETCH(QString, Shown);

        TFixture F;
        QVERIFY(QTest::qWaitForWindowExposed(&F.Frame));
        // The spy counts every record write from the start of the entry, so a value that only
        // returns to where it was must not produce one.
        QSignalSpy Changes(&F.Source(), &TConfigDataSource::SettingsChanged);
        QWidget* Editor = F.OpenEditor<QWidget>(Item);
        QVERIFY(Editor);
        const QStringList Parts = Keys.split(QStringLiteral("\\b"));
        for (qsizetype I = 0; I < Parts.size(); ++I) {
            if (I > 0)
                QTest::keyClick(Editor, Qt::Key_Backspace);
            QTest::keyClicks(Editor, Parts[I]);
        }
        // Esc must close the editor. QTRY waits in case it closes later.
        if (End == QLatin1String("esc")) {
            QTest::keyClick(Editor, Qt::Key_Escape);
            QTRY_COMPARE(F.Grid()->indexWidget(F.Cell(Item)), nullptr);
        } else if (End == QLatin1String("leave")) {
            F.LeaveEditor();
        } else {
            // SettleEntry is the frame's own call to commit the entry.
            F.Frame.SettleEntry();
        }
        if (Expected >= 0) {
            QCOMPARE(F.Field(Item), Expected);
            // A separate default TConfiguration supplies the start-up value. When the expected
            // value equals it, the test also requires that no write happened.
            if (Expected == FieldOf(TConfiguration().Settings(), Item))
                QCOMPARE(Changes.count(), 0);
        } else {
            // The password is empty after Esc and "abc" in the other rows.
            QCOMPARE(PasswordBytes(F.Source().Settings()),
                     End == QLatin1String("esc") ? QByteArray() : QByteArray("abc"));
        }
        // The cell's display text is checked as well: a number in the locale format, or asterisks
        // for the password.
        QCOMPARE(F.Cell(Item).data().toString(), Shown);
    }

    // Each row types or pastes input that an editor may refuse, and gives the stored value and a
    // part of the message expected under the grid.
    void refusedInputIsSaid_data() {
        QTest::addColumn<QString>("Locale");
        QTest::addColumn<int>("Item");
        QTest::addColumn<QString>("Typed");
        QTest::addColumn<QString>("Pasted");
        QTest::addColumn<int>("Expected"); // the field afterwards
        QTest::addColumn<QString>("Said"); // a part of the message; empty: nothing said

        // The letter is refused and the 2 stays. Settling stores 2 × 102.4 = 204.8, rounded to
        // 205, and the message names the limit in comma form.
        QTest::newRow("a letter in a voltage") << "ru_RU" << 8 << "2x"
                                               << "" << 205 << "10,00";
        // The third decimal is refused, so 2.35 stays and is stored as 241.
        QTest::newRow("third decimal") << "ru_RU" << 7 << "2.356"
                                       << "" << 241 << "0,00";
        // A pasted value with too many decimals is refused whole, not shortened, so the field
        // stays 0.
        QTest::newRow("pasted 2.356 is not cut to 2.35") << "C" << 7 << ""
                                                         << "2.356" << 0 << "точкой";
        QTest::newRow("pasted 2.35 in a comma locale") << "ru_RU" << 7 << ""
                                                       << "2.35" << 241 << "";
        // The umlaut is refused, and the password keeps "ab".
        QTest::newRow("password umlaut") << "C" << 24 << "abä"
                                         << "" << -1 << "«ä»";
        QTest::newRow("password emoji pasted") << "C" << 24 << "ab"
                                               << "\U0001F600" << -1 << "Windows-1251";
        // A ninth character is dropped with no message, so the password keeps the first 8.
        QTest::newRow("password 9th character, silently") << "C" << 24 << "123456789"
                                                          << "" << -1 << "";
    }

    // What an editor refuses is said under the grid and nothing of it reaches the record.
    void refusedInputIsSaid() {
        // Reads one row: the locale, the item, the typed and pasted text, the expected value and
        // the expected message part.
        QFETCH(QString, Locale);
        QFETCH(int, Item);
        QFETCH(QString, Typed);
        QFETCH(QString, Pasted);
        QFETCH(int, Expected);
        QFETCH(QString, Said);

        // The locale is set before the fixture exists, so the editors are created under it.
        QLocale::setDefault(QLocale(Locale));
        TFixture F;
        QVERIFY(QTest::qWaitForWindowExposed(&F.Frame));
        // The spy counts refusals. The refusal line must be hidden at start.
        QSignalSpy Refusals(&F.Frame, &TfrSettings::InputRefused);
        QVERIFY(!F.Frame.RefusalLine()->isVisible());
        QWidget* Editor = F.OpenEditor<QWidget>(Item);
        QVERIFY(Editor);
        // If the editor passes its focus to a child widget, the keys go to that child.
        QWidget* Keys = Editor->focusProxy() ? Editor->focusProxy() : Editor;
        TypeText(Keys, Typed);
        if (!Pasted.isEmpty()) {
            // Pasting goes through the system clipboard and Ctrl+V, the same way an installer
            // pastes.
            QGuiApplication::clipboard()->setText(Pasted);
            QTest::keyClick(Keys, Qt::Key_V, Qt::ControlModifier);
        }

        // Nothing of the entry is in the record before it ends.
        if (Item == 24)
            QCOMPARE(PasswordBytes(F.Source().Settings()), QByteArray());
        else
            QCOMPARE(F.Field(Item), FieldOf(TConfiguration().Settings(), Item));
        // The message and the refusal count are taken before settling. The message is checked from
        // this copy, and settling must add no refusal of its own.
        const QString SaidBefore = F.Frame.RefusalLine()->text();
        const int RefusalsBefore = Refusals.count();
        F.Frame.SettleEntry();
        QCOMPARE(Refusals.count(), RefusalsBefore);
        if (Item == 24) {
            const QByteArray Stored = PasswordBytes(F.Source().Settings());
            // On failure, the stored bytes are printed in hex.
            QVERIFY2(!Stored.contains('\x1A'), Stored.toHex().constData());
            // The expected password is "ab" when "ä" was typed. Otherwise it is the first 8
            // characters as Latin-1: "123456789" gives "12345678", and "ab" followed by the
            // refused paste gives "ab".
            QCOMPARE(Stored,
                     Typed.contains(QStringLiteral("ä")) ? QByteArray("ab") : Typed.left(8).toLatin1());
        } else {
            QCOMPARE(F.Field(Item), Expected);
        }
        // When no message is expected, no refusal may have been signalled and the line stays
        // hidden.
        if (Said.isEmpty()) {
            QCOMPARE(Refusals.count(), 0);
            QVERIFY(!F.Frame.RefusalLine()->isVisible());
        } else {
            QVERIFY(Refusals.count() >= 1);
            QVERIFY(F.Frame.RefusalLine()->isVisible());
            QVERIFY2(SaidBefore.contains(Said), qPrintable(SaidBefore));
            // The editor stays open for the next try.
            QCOMPARE(F.Grid()->indexWidget(F.Cell(Item)), Editor);
        }
    }

    // Each row types a number into a spin box and gives the stored value and the message end
    // expected once the editor is left.
    void beyondTheLimitIsHeldThereWhenLeft_data() {
        QTest::addColumn<QString>("Locale");
        QTest::addColumn<int>("Item");
        QTest::addColumn<QString>("Typed");
        QTest::addColumn<int>("Expected");
        QTest::addColumn<QString>("Said");
        // "Уровень, для 0%, В": "12" once stored 1,00 (the 2 dropped in silence).
        QTest::newRow("12 V") << "ru_RU" << 7 << "12" << 1024 << "12 вне пределов 0,00..10,00: взято 10,00";
        // "Количество зубов": "300" once stored 30.
        QTest::newRow("300 teeth") << "C" << 21 << "300" << 255 << "300 вне пределов 0..255: взято 255";
        // A negative count is held at the bottom limit, 0.
        QTest::newRow("-3 teeth") << "C" << 21 << "-3" << 0 << "-3 вне пределов 0..255: взято 0";
        // A value within the limits is stored as typed, and nothing is said.
        QTest::newRow("in range, nothing said") << "C" << 21 << "200" << 200 << "";
    }

    void beyondTheLimitIsHeldThereWhenLeft() {
        // Reads one row: the locale, the item, the typed text, the expected value and the expected
        // message end.
        QFETCH(QString, Locale);
        QFETCH(int, Item);
        QFETCH(QString, Typed);
        QFETCH(int, Expected);
        QFETCH(QString, Said);
        QLocale::setDefault(QLocale(Locale));
        TFixture F;
        QVERIFY(QTest::qWaitForWindowExposed(&F.Frame));
        auto* Editor = F.OpenEditor<QAbstractSpinBox>(Item);
        QVERIFY(Editor);
        // Selecting all first makes the typing replace the start-up text instead of adding to it.
        Editor->selectAll();
        QTest::keyClicks(Editor, Typed);
        QCOMPARE(Editor->text(), Typed); // every keystroke kept on screen
        // Leaving the cell commits the entry. That is when an out-of-range value is held at the
        // limit and the message appears.
        F.LeaveEditor();
        QCOMPARE(F.Field(Item), Expected);
        if (Said.isEmpty())
            QVERIFY(!F.Frame.RefusalLine()->isVisible());
        else
            QVERIFY2(F.Frame.RefusalLine()->text().endsWith(Said), qPrintable(F.Frame.RefusalLine()->text()));
    }

    // A choice in the signal list is stored at once, with no Enter and no leaving of the cell.
    void signalPickedAtOnce() {
        TFixture F;
        QVERIFY(QTest::qWaitForWindowExposed(&F.Frame));
        auto* Combo = F.OpenEditor<QComboBox>(20);
        QVERIFY(Combo);
        QTest::keyClick(Combo, Qt::Key_Down);
        QCOMPARE(F.Source().Settings().Signal, uint8_t(1));
        QTest::keyClick(Combo, Qt::Key_Up);
        QCOMPARE(F.Source().Settings().Signal, uint8_t(0));
    }

    // Each row gives a stored value that the editor cannot show exactly.
    void untouchedEditorKeepsValue_data() {
        QTest::addColumn<int>("Item");
        QTest::addColumn<int>("Value");

        // The list holds only entries 0 and 1, and the row name says a 5 is shown as entry 1.
        QTest::newRow("Signal 5 shown as camshaft") << 20 << 5;
        // 0xFFFF and 2000 both lie above the 1024 that 10 V stands for.
        QTest::newRow("Другое 2 above 10 V") << 23 << 0xFFFF;
        QTest::newRow("yellow 0% above 10 V") << 7 << 2000;
    }

    // Opening and leaving a cell (or posting at close) must not rewrite a value that the
    // editor can only show approximately.
    void untouchedEditorKeepsValue() {
        // Reads one row: the item and the value stored before the editor opens.
        QFETCH(int, Item);
        QFETCH(int, Value);

        TFixture F;
        QVERIFY(QTest::qWaitForWindowExposed(&F.Frame));
        // The record is set before the spy is attached, so only the open, settle and leave steps
        // are counted.
        TSettings S = F.Source().Settings();
        SetFieldOf(S, Item, Value);
        F.Source().SetSettings(S);
        QSignalSpy Changes(&F.Source(), &TConfigDataSource::SettingsChanged);

        QVERIFY(F.OpenEditor<QWidget>(Item));
        F.Frame.SettleEntry();
        F.LeaveEditor();
        // The editor must be closed, the odd value kept, and no write made.
        QCOMPARE(F.Grid()->indexWidget(F.Cell(Item)), nullptr);
        QCOMPARE(F.Field(Item), Value);
        QCOMPARE(Changes.count(), 0);
    }

    // An open editor must pick up a record change made elsewhere, here a teeth count set to 42.
    void openEditorFollowsRecord() {
        TFixture F;
        QVERIFY(QTest::qWaitForWindowExposed(&F.Frame));
        auto* Teeth = F.OpenEditor<QSpinBox>(21);
        QVERIFY(Teeth);
        TSettings S = F.Source().Settings();
        S.ZubCount = 42;
        F.Source().SetSettings(S);
        QCOMPARE(Teeth->value(), 42);
    }

    // The password reaches the record only when the entry ends. Editing in the middle of it works,
    // and the editor keeps at most 8 characters, shown masked.
    void passwordEditor() {
        TFixture F;
        QVERIFY(QTest::qWaitForWindowExposed(&F.Frame));
        auto* Edit = F.OpenEditor<QLineEdit>(24);
        QVERIFY(Edit);
        // This spy watches the password signal, which is separate from SettingsChanged.
        QSignalSpy Passwords(&F.Source(), &TConfigDataSource::PasswordChanged);

        // The password reaches the record (and the exchange) when the entry ends.
        QTest::keyClicks(Edit, "abc");
        // Typed but not settled: the record still holds no password, and no signal has gone out.
        QCOMPARE(PasswordBytes(F.Source().Settings()), QByteArray());
        QVERIFY(Passwords.isEmpty());
        F.Frame.SettleEntry();
        QCOMPARE(PasswordBytes(F.Source().Settings()), QByteArray("abc"));
        QVERIFY(!Passwords.isEmpty());
        // The last emission carries the password bytes.
        QCOMPARE(Passwords.last().at(0).toByteArray(), QByteArray("abc"));
        // Typing in the middle stays in the middle.
        QTest::keyClick(Edit, Qt::Key_Left);
        QTest::keyClicks(Edit, "X");
        // The character goes in at the cursor, in the middle of the text.
        QCOMPARE(Edit->text(), QStringLiteral("abXc"));
        QTest::keyClick(Edit, Qt::Key_Return);
        // Return commits the entry. QTRY waits in case the record changes later.
        QTRY_COMPARE(PasswordBytes(F.Source().Settings()), QByteArray("abXc"));
        F.LeaveEditor();
        // The editor is opened again, since leaving the cell closed it.
        Edit = F.OpenEditor<QLineEdit>(24);
        QVERIFY(Edit);

        // With the cursor at the end, 5 more characters would make 9. Only 4 fit, giving 8 in all.
        QTest::keyClick(Edit, Qt::Key_End);
        QTest::keyClicks(Edit, "12345");
        QCOMPARE(Edit->text(), QStringLiteral("abXc1234"));
        // The editor shows one asterisk per character, 8 here.
        QCOMPARE(Edit->displayText(), QStringLiteral("********"));
        // The record still holds the last committed password until the entry ends.
        QCOMPARE(PasswordBytes(F.Source().Settings()), QByteArray("abXc"));

        F.LeaveEditor();
        // Leaving the cell commits the password, and the cell text is masked with one asterisk per
        // character.
        QCOMPARE(PasswordBytes(F.Source().Settings()), QByteArray("abXc1234"));
        QCOMPARE(F.Cell(24).data().toString(), QStringLiteral("********"));
    }

    // Device labels replace the captions of items 12, 15, 19, 22 and 23, in that order.
    void deviceLabelsReplaceCaptions() {
        TFixture F;
        QVERIFY(QTest::qWaitForWindowExposed(&F.Frame));
        const QList<int> LabelItems = {12, 15, 19, 22, 23};
        QList<QImage> Before;
        for (int Item : LabelItems)
            Before << F.Picture(F.Rect(Item, 0));
        // Item 11's caption is not in the list. Its picture is the control and must not change.
        const QImage Untouched = F.Picture(F.Rect(11, 0));

        const QStringList Labels = {"Метка 1", "Метка 2", "Метка 3", "Метка 4", "Метка 5"};
        // The labels are set on the configuration, and the frame must follow.
        F.Config.SetDeviceLabels(Labels);
        for (int I = 0; I < LabelItems.size(); ++I) {
            // Both the caption text and its painted picture must change.
            QCOMPARE(F.Cell(LabelItems[I], 0).data().toString(), Labels[I]);
            QVERIFY(F.Picture(F.Rect(LabelItems[I], 0)) != Before[I]);
        }
        QCOMPARE(F.Picture(F.Rect(11, 0)), Untouched);
    }

    // Each row tries one way of collapsing a category: mouse, keyboard or a direct call.
    void categoriesStayOpen_data() {
        QTest::addColumn<QString>("Action");
        QTest::newRow("click") << "click";
        QTest::newRow("double click") << "double click";
        QTest::newRow("Left key") << "left";
        QTest::newRow("Minus key") << "minus";
        QTest::newRow("collapse call") << "collapse";
    }

    // Whatever the action, every category must stay expanded and item 16 must still have a visible
    // cell.
    void categoriesStayOpen() {
        QFETCH(QString, Action);

        TFixture F;
        QVERIFY(QTest::qWaitForWindowExposed(&F.Frame));
        // Row 5 at the top level, column 0, is one of the category rows.
        const int Category = 5;
        const QModelIndex Index = F.Source().index(Category, 0);
        const QPoint At = F.Grid()->visualRect(Index).center();
        // The category is made current first, so the Left and Minus key rows act on it.
        F.Grid()->setCurrentIndex(Index);
        if (Action == QLatin1String("click"))
            QTest::mouseClick(F.Grid()->viewport(), Qt::LeftButton, {}, At);
        else if (Action == QLatin1String("double click"))
            QTest::mouseDClick(F.Grid()->viewport(), Qt::LeftButton, {}, At);
        else if (Action == QLatin1String("left"))
            QTest::keyClick(F.Grid(), Qt::Key_Left);
        else if (Action == QLatin1String("minus"))
            QTest::keyClick(F.Grid(), Qt::Key_Minus);
        else
            F.Grid()->collapse(Index);

        // Every category row up to kCategoryCount must still be expanded.
        for (int Row = 0; Row < TConfigDataSource::kCategoryCount; ++Row)
            QVERIFY(F.Grid()->isExpanded(F.Source().index(Row, 0)));
        // A non-empty rectangle for item 16 shows that its row is still laid out, not hidden under
        // a collapsed category.
        QVERIFY(!F.Rect(16).isEmpty());
    }
};

// QTEST_MAIN builds the application object that the shown widgets need and runs every slot above
// in order.
QTEST_MAIN(TestSettingsFrame)
#include "test_settings_frame.moc"
