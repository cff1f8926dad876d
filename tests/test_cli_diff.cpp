// tarvel-cli diff: projects, table files and the simulated device compared, with the exit
// status of diff and cmp (0 equal, 1 different, 2 bad input).
#include "AppPaths.h"
#include "CliRun.h"
#include "ConfigFiles.h"
#include "Configuration.h"
#include "SimHost.h"

#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

namespace {
QString U(const char16_t* AText) {
    return QString::fromUtf16(AText);
}

QStringList Lines(const QString& AText) {
    return AText.split('\n', Qt::SkipEmptyParts);
}

bool SaveProject(const QString& APath, const std::function<void(TConfiguration&)>& AEdit = {}) {
    TConfiguration Config;
    if (AEdit)
        AEdit(Config);
    return SaveProjectFile(Config, APath).Ok();
}

bool SaveTable(const QString& APath, const std::function<void(TTable&)>& AEdit = {}) {
    TTable Draft;
    Draft.NewTable(false);
    if (AEdit)
        AEdit(Draft);
    return SaveTableFile(Draft, APath).Ok();
}
} // namespace

class TestCliDiff : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void equalProjects();
    void differentProjects();
    void tableFiles();
    void badInputs_data();
    void badInputs();
    void againstTheDevice();
    void deviceOfACurveKind();
    void writtenPasswordIsNoDifference();
    void deviceNotReadIsTroubleOnEveryPath_data();
    void deviceNotReadIsTroubleOnEveryPath();
    void extremeCellsOfAFile();
    void namesAndNumbersFollowTheLanguage_data();
    void namesAndNumbersFollowTheLanguage();

private:
    QString Path(const QString& AName) const { return FDir.filePath(AName); }
    QTemporaryDir FDir;
};

void TestCliDiff::initTestCase() {
    QVERIFY(FDir.isValid());
    qputenv("XDG_RUNTIME_DIR", FDir.path().toLocal8Bit());
    SetDataDirOverride(FDir.filePath("data"));
    QVERIFY(SaveProject(Path("a.bin")));
    QVERIFY(SaveProject(Path("b.bin"), [](TConfiguration& C) {
        C.ConfigDataSource().SetItemValue(7, 0.5);
        C.Loadable().CommitValue(20, 7, 112);
        C.Curve(ck2DRound).SetPoint(2, {32, 90});
    }));
    QVERIFY(SaveTable(Path("a.val")));
    QVERIFY(SaveTable(Path("b.val"), [](TTable& T) {
        T.CommitValue(20, 7, 112);
        T.CommitValue(21, 7, 95);
    }));
    QFile Garbage(Path("garbage.bin"));
    QVERIFY(Garbage.open(QIODevice::WriteOnly));
    Garbage.write("not a project");
}

void TestCliDiff::equalProjects() {
    const TCliRun Run = RunCli({"diff", Path("a.bin"), Path("a.bin")});
    QCOMPARE(Run.Exit, 0);
    QCOMPARE(Run.Out, QString());
}

void TestCliDiff::differentProjects() {
    const TCliRun Run = RunCli({"diff", Path("a.bin"), Path("b.bin")});
    QCOMPARE(Run.Exit, 1);
    QCOMPARE(Lines(Run.Out),
             QStringList({U(u"Уровень, для 0%, В: 0,00 → 0,50"),
                          U(u"таблица: 1 ячейка, больше всего +12 % в (7, 20)"),
                          U(u"Загружаемый график 2D Обороты, точка 3: 2200; 100 % → 2200; 90 %")}));
    // The other way round, in English, a line per cell.
    const TCliRun Back = RunCli({"--lang", "en", "diff", Path("b.bin"), Path("a.bin"), "--cells"});
    QCOMPARE(Back.Exit, 1);
    QCOMPARE(Lines(Back.Out).at(1), QStringLiteral("table (7, 20): 112 → 100"));
}

void TestCliDiff::tableFiles() {
    QCOMPARE(RunCli({"diff", Path("a.val"), Path("a.val")}).Exit, 0);
    const TCliRun Run = RunCli({"diff", Path("a.val"), Path("b.val")});
    QCOMPARE(Run.Exit, 1);
    QCOMPARE(Lines(Run.Out), QStringList{U(u"таблица: 2 ячейки, больше всего +12 % в (7, 20)")});
    const TCliRun Cells = RunCli({"diff", Path("a.val"), Path("b.val"), "--cells"});
    QCOMPARE(Lines(Cells.Out), QStringList({U(u"таблица (7, 20): — → 112"), U(u"таблица (7, 21): — → 95")}));
    // A table file against a project: the values of the project's loadable table.
    const TCliRun Mixed = RunCli({"diff", Path("b.val"), Path("b.bin")});
    QCOMPARE(Mixed.Exit, 1);
    QCOMPARE(Lines(Mixed.Out), QStringList{U(u"таблица: 1 ячейка, больше всего +5 % в (7, 21)")});
}

void TestCliDiff::badInputs_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("one side") << QStringList{"diff", "x.bin"};
    QTest::newRow("device twice") << QStringList{"diff", "device", "device"};
    QTest::newRow("three sides") << QStringList{"diff", "a.bin", "b.bin", "c.bin"};
    QTest::newRow("missing file") << QStringList{"diff", Path("a.bin"), Path("missing.bin")};
    QTest::newRow("not a project") << QStringList{"diff", Path("garbage.bin"), Path("a.bin")};
    QTest::newRow("project as table") << QStringList{"diff", Path("a.val"), Path("a.bin.val")};
    QTest::newRow("a folder") << QStringList{"diff", FDir.path(), Path("a.bin")};
}

void TestCliDiff::badInputs() {
    QFETCH(QStringList, args);
    if (QTest::currentDataTag() == QLatin1String("project as table"))
        QVERIFY(QFile::copy(Path("a.bin"), Path("a.bin.val")) || QFile::exists(Path("a.bin.val")));
    const TCliRun Run = RunCli(args);
    QCOMPARE(Run.Exit, 2);
    QCOMPARE(Run.Out, QString());
    QVERIFY(!Run.Err.isEmpty());
}

// The device of the 3D kind holds the settings and the loadable table: a project read from it
// is equal to it, a change of the table differs, a change of a curve does not count.
void TestCliDiff::againstTheDevice() {
    TSimHost Host;
    QVERIFY(Host.Start());
    Host.Model().SetKind(3);
    const QString Read = Path("device.bin");
    QCOMPARE(RunCli({"-p", Host.DevicePath(), "read", "-o", Read}).Exit, 0);
    const TCliRun Same = RunCli({"-p", Host.DevicePath(), "diff", Read, "device"});
    QVERIFY2(Same.Exit == 0, qPrintable(Same.Out + Same.Err));
    QCOMPARE(Same.Out, QString());

    TConfiguration Config;
    QVERIFY(OpenProjectFile(Config, Read).Ok());
    Config.Loadable().CommitValue(0, 0, Config.Loadable().Cell(0, 0).DTConf == 50 ? 60 : 50);
    Config.Curve(ck1D).SetPoint(1, {16, 7});
    QVERIFY(SaveProjectFile(Config, Path("edited.bin")).Ok());
    const TCliRun Differs = RunCli({"-p", Host.DevicePath(), "diff", "device", Path("edited.bin")});
    QCOMPARE(Differs.Exit, 1);
    QCOMPARE(Lines(Differs.Out).size(), 1);
    QVERIFY2(Differs.Out.startsWith(U(u"таблица: 1 ячейка, больше всего ")), qPrintable(Differs.Out));
    QVERIFY(Differs.Out.contains(U(u" в (0, 0)")));

    // No device answering is trouble, not a difference.
    const QString Line = Host.DevicePath();
    Host.Unplug();
    const TCliRun Gone = RunCli({"-t", "1", "-p", Line, "diff", "device", Read});
    QVERIFY2(Gone.Exit == 2, qPrintable(QString::number(Gone.Exit) + Gone.Out + Gone.Err));
}

// A device of a curve kind against a table file shares nothing with it: bad input.
void TestCliDiff::deviceOfACurveKind() {
    TSimHost Host;
    QVERIFY(Host.Start());
    Host.Model().SetKind(0);
    const TCliRun Run = RunCli({"-p", Host.DevicePath(), "diff", "device", Path("a.val")});
    QCOMPARE(Run.Exit, 2);
    const TCliRun Project = RunCli({"-p", Host.DevicePath(), "diff", Path("a.bin"), "device"});
    QCOMPARE(Project.Exit, 1);
    // The kind differs (3D in the project, 1D in the device); the table is not compared.
    QVERIFY2(Lines(Project.Out).first().startsWith(U(u"График: 3D")), qPrintable(Project.Out));
    QVERIFY(!Project.Out.contains(U(u"таблица")));
}

// A production line writes a project and then compares: the write stored the password padded
// to 8 characters, which is the same password to the device.
void TestCliDiff::writtenPasswordIsNoDifference() {
    TSimHost Host;
    QVERIFY(Host.Start());
    QVERIFY(SaveProject(Path("secret.bin"), [](TConfiguration& C) {
        C.ConfigDataSource().SetItemValue(24, QStringLiteral("1234"));
    }));
    QCOMPARE(RunCli({"-p", Host.DevicePath(), "write", Path("secret.bin")}).Exit, 0);
    QCOMPARE(Host.Model().Password(), QByteArray("1234    "));
    const TCliRun Run =
        RunCli({"-p", Host.DevicePath(), "--password", "1234", "diff", Path("secret.bin"), "device"});
    QVERIFY2(Run.Exit == 0, qPrintable(Run.Out + Run.Err));
    QCOMPARE(Run.Out, QString());
}

// No device answering is trouble (2), never "different" (1): with a port named, and with the
// port searched.
void TestCliDiff::deviceNotReadIsTroubleOnEveryPath_data() {
    QTest::addColumn<bool>("named");
    QTest::newRow("-p PORT") << true;
    QTest::newRow("port searched") << false;
}

void TestCliDiff::deviceNotReadIsTroubleOnEveryPath() {
    QFETCH(bool, named);
    TSimHost Host;
    QVERIFY(Host.Start());
    TSimFaults Faults;
    Faults.Silent = true;
    Host.SetFaults(Faults);
    const QString Port = Host.DevicePath();
    QStringList Args{"-t", "1", "diff", Path("a.bin"), "device", "--within", "2"};
    if (named)
        Args = QStringList{"-p", Port} + Args.mid(0, 5);
    const TCliRun Run =
        RunCli(Args, [&](TCliRunner& ARunner) { ARunner.Connection().SetSearchPorts({Port}); });
    QVERIFY2(Run.Exit == 2, qPrintable(QString::number(Run.Exit) + Run.Out + Run.Err));
    QCOMPARE(Run.Out, QString());
    QVERIFY(!Run.Err.isEmpty());
}

// Table files are not range-checked: a cell of -2147483648 against 100 is a fall of 2147483748,
// said as such (no overflow, no abort under the sanitizers).
void TestCliDiff::extremeCellsOfAFile() {
    QVERIFY(SaveTable(Path("low.val"), [](TTable& T) {
        TTableValues Values = T.TableValues();
        Values[CellIndex(4, 2)] = TValueRecord{std::numeric_limits<int32_t>::min(), 0, true};
        T.SetTableValues(Values);
    }));
    QVERIFY(SaveTable(Path("high.val"), [](TTable& T) {
        TTableValues Values = T.TableValues();
        Values[CellIndex(4, 2)] = TValueRecord{std::numeric_limits<int32_t>::max(), 0, true};
        T.SetTableValues(Values);
    }));
    TTable Plain;
    Plain.NewTable(false);
    const qint64 Base = Plain.TableValues()[CellIndex(4, 2)].DTConf;
    const TCliRun Run = RunCli({"diff", Path("a.val"), Path("low.val")});
    QCOMPARE(Run.Exit, 1);
    QCOMPARE(Lines(Run.Out), QStringList{U(u"таблица: 1 ячейка, больше всего %1 % в (2, 4)")
                                             .arg(qint64(std::numeric_limits<int32_t>::min()) - Base)});
    const TCliRun Wide = RunCli({"diff", Path("low.val"), Path("high.val")});
    QCOMPARE(Wide.Exit, 1);
    QCOMPARE(Lines(Wide.Out), QStringList{U(u"таблица: 1 ячейка, больше всего +4294967295 % в (2, 4)")});
}

// The language chosen, not the system's locale, decides the numbers; in English the names are
// the English window's (the real program, which finds the window's language module).
void TestCliDiff::namesAndNumbersFollowTheLanguage_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("ru") << "ru"
                        << QStringList(
                               {U(u"Уровень, для 0%, В: 0,00 → 0,50"),
                                U(u"таблица: 1 ячейка, больше всего +12 % в (7, 20)"),
                                U(u"Загружаемый график 2D Обороты, точка 3: 2200; 100 % → 2200; 90 %")});
    QTest::newRow("en") << "en"
                        << QStringList({U(u"Level for 0%, V: 0.00 → 0.50"),
                                        U(u"table: 1 cell, largest +12 % at (7, 20)"),
                                        U(u"Loadable chart 2D Speed, point 3: 2200; 100 % → 2200; 90 %")});
}

void TestCliDiff::namesAndNumbersFollowTheLanguage() {
    QFETCH(QString, lang);
    QFETCH(QStringList, expected);
    // The system's locale is the other language's.
    QProcess Cli;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert("LC_ALL", lang == "en" ? "ru_RU.UTF-8" : "C.UTF-8");
    Env.insert("LANG", lang == "en" ? "ru_RU.UTF-8" : "C.UTF-8");
    Cli.setProcessEnvironment(Env);
    Cli.start(QStringLiteral(TARVEL_CLI_PROGRAM), {"--lang", lang, "diff", Path("a.bin"), Path("b.bin")});
    QVERIFY(Cli.waitForFinished(20000));
    QCOMPARE(Cli.exitCode(), 1);
    QCOMPARE(Lines(QString::fromUtf8(Cli.readAllStandardOutput())), expected);
    // In this process too, whatever the default locale is.
    QLocale::setDefault(lang == "en" ? QLocale(QLocale::Russian, QLocale::Russia) : QLocale::c());
    const TCliRun Run = RunCli({"--lang", lang, "diff", Path("a.bin"), Path("b.bin")});
    QVERIFY2(Lines(Run.Out).first().endsWith(lang == "en" ? "0.00 → 0.50" : U(u"0,00 → 0,50")),
             qPrintable(Run.Out));
}

QTEST_GUILESS_MAIN(TestCliDiff)
#include "test_cli_diff.moc"
