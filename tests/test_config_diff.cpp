// Comparison of configurations and draft tables: which parts are compared and the short texts,
// checked on literal fixtures.
#include "ConfigDiff.h"
#include "Configuration.h"
#include "Dictionary.h"

#include <QLocale>
#include <QTest>

#include <limits>

namespace {
// Builds the QString from a UTF-16 literal, so the Cyrillic expected texts don't depend on how
// narrow strings are encoded.
QString U(const char16_t* AText) {
    return QString::fromUtf16(AText);
}

// Every cell gets AValue, a count of 0 and the same set mark.
TTableValues Filled(int AValue, bool AIsSet) {
    TTableValues Values{};
    for (TValueRecord& Cell : Values)
        Cell = TValueRecord{AValue, 0, AIsSet};
    return Values;
}

// The points a freshly initialised curve of that kind holds.
TCurvePoints DefaultPoints(TCurveKind AKind) {
    TLimitCurve Curve(AKind);
    Curve.Init();
    return Curve.Mas();
}

// A project-like content: settings, loadable table of 100, the default curves.
TConfigContent Project() {
    TConfigContent Content;
    TSettings Settings;
    Settings.SetChart = 3;
    Settings.SetupPedal100 = 512;
    Settings.ZubCount = 60;
    // Fields left unset keep their defaults, so tests that change one field see exactly one
    // setting line.
    Content.Settings = Settings;
    Content.Loadable = Filled(100, true);
    for (TCurveKind Kind : {ck1D, ck2DYelow, ck2DRound})
        Content.Curves[Kind] = DefaultPoints(Kind);
    return Content;
}
} // namespace

class TestConfigDiff : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test function, restoring Russian texts and decimal commas after
    // englishTexts switches both to English.
    void init() {
        SetCurrentLang(lRus);
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }
    void equalConfigurationsHaveNoLines();
    void settingsByName_data();
    void settingsByName();
    void passwordIsNeverShown();
    void passwordComparedAsTheDeviceUsesIt_data();
    void passwordComparedAsTheDeviceUsesIt();
    void extremeCellsDoNotOverflow();
    void deviceLabelsNameTheirRows();
    void tableFoldsIntoOneLine();
    void tableCellByCell();
    void curvePointByPoint();
    void programNameOnlyWhenBothHaveOne();
    void deviceComparesItsKindOnly();
    void draftTablesCountSetMarks();
    void pluralForms_data();
    void pluralForms();
    void englishTexts();
    void countsAndFolding();
    void configurationAgainstItsBaseline();
};

void TestConfigDiff::equalConfigurationsHaveNoLines() {
    const TConfigDiff Diff = CompareConfigs(Project(), Project());
    QVERIFY(Diff.Empty());
    QVERIFY(Diff.Lines().isEmpty());
    QCOMPARE(Diff.CountsText(), QString());
}

void TestConfigDiff::settingsByName_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("after");
    QTest::addColumn<QString>("line");
    // Fields: 0 SetupPedal0, 1 BlueGroup, 2 ZubCount, 3 SetChart, 4 AxisType, 5 Signal, 6 Any2.
    QTest::newRow("yellow 0 %") << 0 << 51 << U(u"Уровень, для 0%, В: 0,00 → 0,50");
    QTest::newRow("blue option") << 1 << 2 << U(u"Синий: Включение обмана по плюсу → Постоянное включение");
    // A value outside the named options is printed as its number.
    QTest::newRow("blue outside options") << 1 << 7 << U(u"Синий: Включение обмана по плюсу → 7");
    QTest::newRow("teeth") << 2 << 58 << U(u"Количество зубов: 60 → 58");
    QTest::newRow("kind") << 3 << 0
                          << U(u"График: 3D - выход в % от входа и от желтого и от оборотов → "
                               u"1D - выход в % от входа");
    QTest::newRow("scale") << 4 << 2 << U(u"Шкала оборотов 3D: 600 - 2200 → 600 - 7000");
    QTest::newRow("signal") << 5 << 1 << U(u"Сигнал: с коленвала → с распредвала");
    QTest::newRow("spare voltage") << 6 << 1024 << U(u"Другое 2, В: 0,00 → 10,00");
}

void TestConfigDiff::settingsByName() {
    QFETCH(int, field);
    QFETCH(int, after);
    QFETCH(QString, line);
    TConfigContent Before = Project();
    TConfigContent After = Project();
    // Project always fills Settings, so dereferencing is valid here.
    TSettings& S = *After.Settings;
    switch (field) {
    case 0:
        S.SetupPedal0 = uint16_t(after);
        break;
    case 1:
        S.BlueGroup = uint8_t(after);
        break;
    case 2:
        S.ZubCount = uint8_t(after);
        break;
    case 3:
        S.SetChart = uint8_t(after);
        break;
    case 4:
        S.AxisType = uint8_t(after);
        break;
    case 5:
        S.Signal = uint8_t(after);
        break;
    default:
        S.Any2 = uint16_t(after);
        break;
    }
    const TConfigDiff Diff = CompareConfigs(Before, After);
    QCOMPARE(Diff.Lines(), QStringList{line});
    // A single changed field counts as one setting.
    QCOMPARE(Diff.CountsText(), U(u"1 установка"));
}

void TestConfigDiff::passwordIsNeverShown() {
    TConfigContent After = Project();
    SetPasswordBytes(*After.Settings, "secret1");
    const QStringList Lines = CompareConfigs(Project(), After).Lines();
    // The whole list is compared, so neither the old nor the new password appears; only the word
    // for changed does.
    QCOMPARE(Lines, QStringList{U(u"Пароль до 8 знаков: изменён")});
}

// A write stores the password padded with spaces to 8, and the device pads what it is sent
// the same way: trailing spaces are no part of the password.
void TestConfigDiff::passwordComparedAsTheDeviceUsesIt_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("differs");
    QTest::newRow("as written to a device") << QByteArray("1234") << QByteArray("1234    ") << false;
    QTest::newRow("empty and all spaces") << QByteArray() << QByteArray("        ") << false;
    // Only trailing spaces are ignored: a space inside still makes a different password.
    QTest::newRow("one space more, not at the end") << QByteArray("12 34") << QByteArray("1234") << true;
    QTest::newRow("another password") << QByteArray("1234") << QByteArray("1235    ") << true;
}

void TestConfigDiff::passwordComparedAsTheDeviceUsesIt() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(bool, differs);
    TConfigContent Before = Project();
    TConfigContent After = Project();
    SetPasswordBytes(*Before.Settings, before);
    SetPasswordBytes(*After.Settings, after);
    const QStringList Lines = CompareConfigs(Before, After).Lines();
    QCOMPARE(Lines, differs ? QStringList{U(u"Пароль до 8 знаков: изменён")} : QStringList{});
}

// Files are not range-checked: any 32-bit cell can meet any other.
void TestConfigDiff::extremeCellsDoNotOverflow() {
    TConfigContent Before = Project();
    TConfigContent After = Project();
    (*Before.Loadable)[CellIndex(3, 2)].DTConf = std::numeric_limits<int32_t>::max();
    (*After.Loadable)[CellIndex(3, 2)].DTConf = std::numeric_limits<int32_t>::min();
    (*After.Loadable)[CellIndex(5, 1)].DTConf = std::numeric_limits<int32_t>::min(); // 100 before
    const TConfigDiff Diff = CompareConfigs(Before, After);
    // 2147483647 down to -2147483648 is a fall of 4294967295, beyond 32 bits, hence the 64-bit
    // delta.
    QCOMPARE(Diff.Table.Largest()->Delta(), -4294967295LL);
    // Positions are printed as (row, column): CellIndex(3, 2) is column 3, row 2.
    QCOMPARE(Diff.Lines(), QStringList{U(u"таблица: 2 ячейки, больше всего -4294967295 % в (2, 3)")});
    // The other way, and against a table of 100.
    QCOMPARE(CompareConfigs(After, Before).Lines(),
             QStringList{U(u"таблица: 2 ячейки, больше всего +4294967295 % в (2, 3)")});
    // From 100 both cells fall by 100 + 2147483648 = 2147483748, and the line names (2, 3).
    QCOMPARE(CompareConfigs(Project(), After).Lines(),
             QStringList{U(u"таблица: 2 ячейки, больше всего -2147483748 % в (2, 3)")});
}

void TestConfigDiff::deviceLabelsNameTheirRows() {
    TConfigContent Before = Project();
    TConfigContent After = Project();
    After.DeviceLabels = {"L1", "L2", "L3", U(u"Задержка"), "L5"};
    After.Settings->Any1 = 4;
    After.Settings->AdvOut = 3;
    // The expected lines show a label in place of AdvOut's number and as the title of the Any1
    // line.
    QCOMPARE(
        CompareConfigs(Before, After).Lines(),
        QStringList({U(u"Доп. Выход (коричневый без экрана): Повтор выхода → L3"), U(u"Задержка: 0 → 4")}));
}

// 14 cells changed: the largest change, +12 at row 7 column 20, names the line.
void TestConfigDiff::tableFoldsIntoOneLine() {
    TConfigContent After = Project();
    TTableValues& T = *After.Loadable;
    T[CellIndex(20, 7)].DTConf = 112;
    for (int Col = 0; Col < 13; ++Col)
        T[CellIndex(Col, Col % kTableRows)].DTConf = 100 + (Col % 2 ? -11 : 5);
    const TConfigDiff Diff = CompareConfigs(Project(), After);
    QCOMPARE(Diff.Lines(), QStringList{U(u"таблица: 14 ячеек, больше всего +12 % в (7, 20)")});
    QCOMPARE(Diff.CountsText(), U(u"14 ячеек"));

    // A fall larger than every rise is the largest change.
    T[CellIndex(31, 0)].DTConf = 85;
    // 85 is a fall of 15, larger in size than +12, so it names the line with its sign.
    QCOMPARE(CompareConfigs(Project(), After).Lines(),
             QStringList{U(u"таблица: 15 ячеек, больше всего -15 % в (0, 31)")});
}

void TestConfigDiff::tableCellByCell() {
    TConfigContent After = Project();
    (*After.Loadable)[CellIndex(20, 7)].DTConf = 112;
    (*After.Loadable)[CellIndex(3, 11)].DTConf = 0;
    // The loadable table's set marks are neither in a project nor in a device.
    (*After.Loadable)[CellIndex(5, 5)].IsSet = false;
    const TConfigDiff Diff = CompareConfigs(Project(), After);
    // Lines(false) gives one line per changed cell instead of the folded line; the IsSet change
    // adds none.
    QCOMPARE(Diff.Lines(false),
             QStringList({U(u"таблица (11, 3): 100 → 0"), U(u"таблица (7, 20): 100 → 112")}));
}

void TestConfigDiff::curvePointByPoint() {
    TConfigContent After = Project();
    (*After.Curves[ck1D])[2].Y = 112;
    (*After.Curves[ck2DRound])[2].Y = 90;
    (*After.Curves[ck2DYelow])[6].Y = 150;
    // Points are numbered from 1, [2] being point 3, and the lines come in curve order 1D, yellow,
    // round, not in edit order.
    QCOMPARE(CompareConfigs(Project(), After).Lines(),
             QStringList({U(u"Загружаемый график 1D, точка 3: 1,70; 100 % → 1,70; 112 %"),
                          U(u"Загружаемый график 2D Желтый, точка 7: 100; 100 % → 100; 150 %"),
                          U(u"Загружаемый график 2D Обороты, точка 3: 2200; 100 % → 2200; 90 %")}));
}

void TestConfigDiff::programNameOnlyWhenBothHaveOne() {
    TConfigContent Device = Project();
    Device.ProgramName = "Tarvel 1.0";
    TConfigContent Other = Project();
    Other.ProgramName = "Tarvel 1.1";
    QCOMPARE(CompareConfigs(Device, Other).Lines(), QStringList{U(u"Программа: Tarvel 1.0 → Tarvel 1.1")});
    // A project file has none.
    QVERIFY(CompareConfigs(Device, Project()).Empty());
    // Either side lacking a name is enough to skip the comparison.
    QVERIFY(CompareConfigs(Project(), Other).Empty());
}

// A device of the 2D yellow kind holds that curve alone: the table and the other curves of a
// project are not compared with it.
void TestConfigDiff::deviceComparesItsKindOnly() {
    TConfigContent File = Project();
    File.Settings->SetChart = 1;
    (*File.Loadable)[0].DTConf = 7;
    (*File.Curves[ck1D])[1].Y = 7;
    // Project has kind 3, so the device part keeps the table and drops the 1D and round curves.
    TConfigContent Device = DevicePart(Project());
    QVERIFY(Device.Loadable && !Device.Curves[ck1D] && !Device.Curves[ck2DRound]); // kind 3: the table alone
    Device = Project();
    Device.Settings->SetChart = 1;
    Device = DevicePart(Device);
    QVERIFY(!Device.Loadable && !Device.Curves[ck1D] && Device.Curves[ck2DYelow] &&
            !Device.Curves[ck2DRound]);
    // The file's changed table cell and 1D point are absent on the device side, so nothing is
    // reported.
    QVERIFY(CompareConfigs(File, Device).Empty());
    (*Device.Curves[ck2DYelow])[3].Y = 99;
    QCOMPARE(CompareConfigs(File, Device).Lines(),
             QStringList{U(u"Загружаемый график 2D Желтый, точка 4: 50; 100 % → 50; 99 %")});
}

void TestConfigDiff::draftTablesCountSetMarks() {
    TTableValues Before = Filled(100, false);
    TTableValues After = Before;
    After[CellIndex(0, 0)].IsSet = true;
    // true makes set marks count: a cell that only gains its mark is a change.
    const TTableDiff Marks = CompareTables(Before, After, true);
    QCOMPARE(Marks.FoldedText(), U(u"таблица: 1 ячейка (заданы или сняты)"));
    // The dash stands for the unset value before.
    QCOMPARE(Marks.CellTexts(), QStringList{U(u"таблица (0, 0): — → 100")});
    // Without counting marks, the mark alone is no difference.
    QVERIFY(CompareTables(Before, After, false).Empty());
    After[CellIndex(1, 2)] = TValueRecord{130, 0, true};
    QCOMPARE(CompareTables(Before, After, true).FoldedText(),
             U(u"таблица: 2 ячейки, больше всего +30 % в (2, 1)"));
}

void TestConfigDiff::pluralForms_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("cells");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("points");
    // Russian plurals: 1 and 21 take one form, 3 and 104 another, and 5, 11, 14 and 112 a third,
    // teens included.
    QTest::newRow("1") << 1 << U(u"1 ячейка") << U(u"1 установка") << U(u"1 точка");
    QTest::newRow("3") << 3 << U(u"3 ячейки") << U(u"3 установки") << U(u"3 точки");
    QTest::newRow("5") << 5 << U(u"5 ячеек") << U(u"5 установок") << U(u"5 точек");
    QTest::newRow("11") << 11 << U(u"11 ячеек") << U(u"11 установок") << U(u"11 точек");
    QTest::newRow("14") << 14 << U(u"14 ячеек") << U(u"14 установок") << U(u"14 точек");
    QTest::newRow("21") << 21 << U(u"21 ячейка") << U(u"21 установка") << U(u"21 точка");
    QTest::newRow("104") << 104 << U(u"104 ячейки") << U(u"104 установки") << U(u"104 точки");
    QTest::newRow("112") << 112 << U(u"112 ячеек") << U(u"112 установок") << U(u"112 точек");
}

void TestConfigDiff::pluralForms() {
    QFETCH(int, count);
    QFETCH(QString, cells);
    QFETCH(QString, settings);
    QFETCH(QString, points);
    QCOMPARE(CellCountText(count), cells);
    QCOMPARE(SettingCountText(count), settings);
    QCOMPARE(PointCountText(count), points);
}

void TestConfigDiff::englishTexts() {
    SetCurrentLang(lEng);
    // Both are restored by init before the next test.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TConfigContent After = Project();
    (*After.Loadable)[CellIndex(20, 7)].DTConf = 112;
    After.Settings->SetupPedal0 = 51;
    const TConfigDiff Diff = CompareConfigs(Project(), After);
    QCOMPARE(Diff.Lines().last(), QStringLiteral("table: 1 cell, largest +12 % at (7, 20)"));
    // Settings are counted before cells.
    QCOMPARE(Diff.CountsText(), QStringLiteral("1 setting, 1 cell"));
    // The English locale prints a decimal point.
    QVERIFY2(Diff.Lines().first().endsWith(": 0.00 → 0.50"), qPrintable(Diff.Lines().first()));
}

void TestConfigDiff::countsAndFolding() {
    TConfigContent After = Project();
    After.Settings->ZubCount = 1;
    After.Settings->SetupPedal0 = 1;
    After.Settings->GrayGroup = 1;
    for (int Col = 0; Col < 14; ++Col)
        (*After.Loadable)[CellIndex(Col, 0)].DTConf = 101;
    (*After.Curves[ck1D])[1].Y = 1;
    (*After.Curves[ck1D])[2].Y = 1;
    const TConfigDiff Diff = CompareConfigs(Project(), After);
    // Three settings, a row of 14 cells at 101, and two 1D points.
    QCOMPARE(Diff.CountsText(), U(u"3 установки, 14 ячеек, 2 точки"));
    // The 14 cells fold into one line.
    QCOMPARE(Diff.Lines().size(), 3 + 1 + 2);
    QCOMPARE(Diff.Lines(false).size(), 3 + 14 + 2);
    // Four lines: three kept and a last line counting the other 16 of 19.
    const QStringList Folded = FoldLines(Diff.Lines(false), 4);
    QCOMPARE(Folded.size(), 4);
    QCOMPARE(Folded.last(), U(u"… и ещё 16"));
    // Six lines at a limit of 6 are returned unchanged.
    QCOMPARE(FoldLines(Diff.Lines(), 6), Diff.Lines());
}

// What a write would send against what the device held at the last read or write.
void TestConfigDiff::configurationAgainstItsBaseline() {
    TConfiguration Config;
    // Records the current content as what the device holds, so the comparison right after is
    // empty.
    Config.MarkDeviceBaseline();
    QVERIFY(CompareConfigs(BaselineDeviceContent(Config), DeviceContent(Config)).Empty());
    Config.EditTable(tidLoadable, "edit", [](TTable& T) { T.CommitValue(20, 7, 112); });
    Config.EditTable(tidDraft, "edit", [](TTable& T) { T.CommitValue(1, 1, 150); });
    Config.EditCurve(ck1D, "edit", [](TLimitCurve& C) { C.SetPoint(2, {34, 120}); });
    // The 3D kind: the loadable table counts, the draft and the 1D curve do not.
    QCOMPARE(CompareConfigs(BaselineDeviceContent(Config), DeviceContent(Config)).Lines(),
             QStringList{U(u"таблица: 1 ячейка, больше всего +12 % в (7, 20)")});
}

QTEST_GUILESS_MAIN(TestConfigDiff)
#include "test_config_diff.moc"
