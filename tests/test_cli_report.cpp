// The installation report from tarvel-cli: the PDF's text read back with pdftotext (every
// setting as the window's settings model shows it, the fields, the numbers of the
// characteristic), its pages rendered with pdftoppm, the device and logbook sources, and the
// inputs that must write nothing.
#include "AppPaths.h"
#include "CliRun.h"
#include "ConfigDataSource.h"
#include "ConfigFiles.h"
#include "Configuration.h"
#include "GridGeometry.h"
#include "InstallReport.h"
#include "Logbook.h"
#include "SimHost.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The PDF's text with its layout kept: a setting's name and value stand on one line.
QString PdfText(const QString& APath) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), APath, QStringLiteral("-")});
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

bool HasLine(const QString& AText, const QString& AName, const QString& AValue) {
    const QRegularExpression line(
        QStringLiteral("(^|\\n)\\s*%1\\s+%2\\s*(\\n|$)")
            .arg(QRegularExpression::escape(AName), QRegularExpression::escape(AValue)));
    return line.match(AText).hasMatch();
}
} // namespace

class TestCliReport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void reportOfA3DProject();
    void reportOfACurve();
    void reportOfTheDeviceAndItsEntry();
    void badInputsWriteNothing_data();
    void badInputsWriteNothing();

private:
    QString Path(const QString& AName) const { return FDir.filePath(AName); }
    QTemporaryDir FDir;
};

void TestCliReport::initTestCase() {
    QVERIFY(FDir.isValid());
    qputenv("XDG_RUNTIME_DIR", FDir.path().toLocal8Bit());
    SetDataDirOverride(FDir.filePath("data"));
    QVERIFY2(!QStandardPaths::findExecutable("pdftotext").isEmpty() &&
                 !QStandardPaths::findExecutable("pdftoppm").isEmpty(),
             "poppler-utils (pdftotext, pdftoppm) is needed; ./test.sh installs it");
}

// Every setting's name and value, the installer's fields and every cell of the 3D table are in
// the text; page 1 renders, and the table's page shows the grid's colours.
void TestCliReport::reportOfA3DProject() {
    TConfiguration Config;
    Config.SetChartKind(kd3D);
    for (int Col = 0; Col < kTableCols; ++Col)
        for (int Row = 0; Row < kTableRows; ++Row)
            Config.Loadable().CommitValue(Col, Row, 40 + (Col * 7 + Row * 13) % 160);
    Config.ConfigDataSource().SetItemValue(7, 0.75);
    QVERIFY(SaveProjectFile(Config, Path("car.bin")).Ok());
    const TCliRun Run = RunCli({"report",      Path("car.bin"),
                                "-o",          Path("car.pdf"),
                                "--vehicle",   "Lada Vesta",
                                "--vin",       "XTA210990Y2765432",
                                "--plate",     QString::fromUtf8("А123ВС77"),
                                "--odometer",  "45 000",
                                "--customer",  QString::fromUtf8("Иванов И. И."),
                                "--installer", QString::fromUtf8("Петров"),
                                "--workshop",  QString::fromUtf8("Газ-Сервис"),
                                "--note",      QString::fromUtf8("ГБО 4 поколения")});
    QVERIFY2(Run.Exit == 0, qPrintable(Run.Err));
    const QString Text = PdfText(Path("car.pdf"));
    QVERIFY(Text.contains(QString::fromUtf8("Отчёт об установке")));
    QVERIFY(HasLine(Text, QString::fromUtf8("Автомобиль (марка и модель)"), "Lada Vesta"));
    QVERIFY(HasLine(Text, "VIN", "XTA210990Y2765432"));
    QVERIFY(HasLine(Text, QString::fromUtf8("Госномер"), QString::fromUtf8("А123ВС77")));
    QVERIFY(HasLine(Text, QString::fromUtf8("Примечание"), QString::fromUtf8("ГБО 4 поколения")));
    QVERIFY(HasLine(Text, QString::fromUtf8("Мастерская"), QString::fromUtf8("Газ-Сервис")));
    QVERIFY(HasLine(Text, QString::fromUtf8("Установщик"), QString::fromUtf8("Петров")));
    // The settings as the window's settings model shows them (0,75 in the Russian locale).
    TConfiguration Shown;
    QVERIFY(OpenProjectFile(Shown, Path("car.bin")).Ok());
    int Values = 0;
    for (const TReportSetting& Setting : ReportSettings(Shown)) {
        if (Setting.Category) {
            QVERIFY2(Text.contains(Setting.Name), qPrintable(Setting.Name));
        } else if (!Setting.Value.isEmpty()) {
            QVERIFY2(HasLine(Text, Setting.Name, Setting.Value),
                     qPrintable(Setting.Name + " " + Setting.Value));
            ++Values;
        }
    }
    QVERIFY(Values >= 20);
    QVERIFY(HasLine(Text, QString::fromUtf8("Уровень, для 0%, В"), QString::fromUtf8("0,75")));
    // Each row of numbers as one line: its yellow level, then the 32 cells in column order.
    for (int Row = 0; Row < kTableRows; ++Row) {
        QStringList Cells;
        for (int Col = 0; Col < kTableCols; ++Col)
            Cells << QString::number(40 + (Col * 7 + Row * 13) % 160);
        const QString Line = QString::number(RowLowerLabel(Row)) + "\\s+" + Cells.join("\\s+");
        QVERIFY2(QRegularExpression("(^|\\n)\\s*" + Line + "\\s*\\n").match(Text).hasMatch(),
                 qPrintable(QStringLiteral("row %1").arg(Row)));
    }

    QProcess Render;
    Render.start("pdftoppm", {"-r", "40", "-png", Path("car.pdf"), Path("page")});
    QVERIFY(Render.waitForFinished(30000) && Render.exitCode() == 0);
    const QImage First(Path("page-1.png"));
    QVERIFY(!First.isNull());
    QVERIFY(First.width() > 300 && First.height() > First.width());
    // The table lies on the second page: cells in the colour the grid gives their values.
    const QImage Second(Path("page-2.png"));
    QVERIFY(!Second.isNull());
    // Pixels in the colours of the lowest cell (40) and of the highest (199).
    auto count = [&Second](const QColor& AColour) {
        int Count = 0;
        for (int Y = 0; Y < Second.height(); ++Y)
            for (int X = 0; X < Second.width(); ++X) {
                const QColor Pixel = Second.pixelColor(X, Y);
                if (std::abs(Pixel.red() - AColour.red()) + std::abs(Pixel.green() - AColour.green()) +
                        std::abs(Pixel.blue() - AColour.blue()) <
                    12)
                    ++Count;
            }
        return Count;
    };
    QVERIFY2(count(CellColour(40)) > 10, "no cell of 40 in its colour");
    QVERIFY2(count(CellColour(199)) > 10, "no cell of 199 in its colour");
}

// A curve kind: the curve's seven points as the chart's page names them, in English.
void TestCliReport::reportOfACurve() {
    QLocale::setDefault(QLocale(QLocale::English));
    TConfiguration Config;
    Config.SetChartKind(kd2DRound);
    Config.Curve(ck2DRound).SetPoint(2, {32, 90});
    QVERIFY(SaveProjectFile(Config, Path("curve.bin")).Ok());
    const TCliRun Run = RunCli({"--lang", "en", "report", Path("curve.bin"), "-o", Path("curve.pdf")});
    QVERIFY2(Run.Exit == 0, qPrintable(Run.Err));
    const QString Text = PdfText(Path("curve.pdf"));
    QVERIFY(Text.contains("Installation report"));
    QVERIFY(Text.contains("Characteristic"));
    const TLimitCurve& Curve = Config.Curve(ck2DRound);
    for (int I = 0; I < kCurvePointCount; ++I) {
        const TCurvePoint Point = Curve.Mas()[size_t(I)];
        QVERIFY2(HasLine(Text, QString::number(I + 1),
                         QStringLiteral("%1; %2 %").arg(Curve.XText(Point.X)).arg(Point.Y)),
                 qPrintable(QString::number(I)));
    }
    QVERIFY(Text.contains("2200; 90 %"));
    QVERIFY(!Text.contains(QString::fromUtf8("Настройки")));
}

// report device reads the device (a logbook entry too) and names its port and program;
// report history:N takes the entry's port and program.
void TestCliReport::reportOfTheDeviceAndItsEntry() {
    TSimHost Host;
    QVERIFY(Host.Start());
    Host.Model().SetKind(3);
    Host.Model().SetProgramName(QStringLiteral("GAS-9"));
    const QString History = Path("history");
    const TCliRun Run =
        RunCli({"--history", History, "-p", Host.DevicePath(), "report", "device", "-o", Path("device.pdf")});
    QVERIFY2(Run.Exit == 0, qPrintable(Run.Err));
    const QString Text = PdfText(Path("device.pdf"));
    QVERIFY(HasLine(Text, QString::fromUtf8("Порт"), Host.DevicePath()));
    QVERIFY(HasLine(Text, QString::fromUtf8("Программа устройства"), "GAS-9"));
    const TLogIndex Index = TLogbook(History).ReadIndex();
    QCOMPARE(Index.Entries.size(), 1);
    QCOMPARE(Index.Numbered(1)->Operation, TLogOperation::Read);
    Host.Unplug();
    const TCliRun Entry = RunCli({"--history", History, "report", "history:1", "-o", Path("entry.pdf")});
    QVERIFY2(Entry.Exit == 0, qPrintable(Entry.Err));
    const QString EntryText = PdfText(Path("entry.pdf"));
    QVERIFY(HasLine(EntryText, QString::fromUtf8("Программа устройства"), "GAS-9"));
    QVERIFY(EntryText.contains("history:1"));
}

void TestCliReport::badInputsWriteNothing_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("output");
    QTest::newRow("damaged project") << QStringList{"report", Path("cut.bin")} << Path("cut.pdf");
    QTest::newRow("missing project") << QStringList{"report", Path("none.bin")} << Path("none.pdf");
    QTest::newRow("no such entry") << QStringList{"--history", Path("empty"), "report", "history:3"}
                                   << Path("entry3.pdf");
    QTest::newRow("silent device") << QStringList{"-t", "1", "-p", Path("no-port"), "report", "device"}
                                   << Path("silent.pdf");
    QTest::newRow("output is a folder") << QStringList{"report", Path("cut.bin")} << FDir.path();
}

void TestCliReport::badInputsWriteNothing() {
    QFETCH(QStringList, args);
    QFETCH(QString, output);
    QFile Cut(Path("cut.bin"));
    QVERIFY(Cut.open(QIODevice::WriteOnly));
    Cut.write(QByteArray(40, '\x01'));
    Cut.close();
    const TCliRun Run = RunCli(args + QStringList{"-o", output});
    QVERIFY2(Run.Exit == 2, qPrintable(QString::number(Run.Exit) + Run.Err));
    QVERIFY(!Run.Err.isEmpty());
    if (output != FDir.path())
        QVERIFY(!QFile::exists(output));
}

int main(int argc, char** argv) {
    // The report's fonts need the GUI application, as tarvel-cli makes for it.
    QGuiApplication app(argc, argv);
    TestCliReport test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_cli_report.moc"
