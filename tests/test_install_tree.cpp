// What `cmake --install` puts into a prefix: the programs, the language module where the
// installed program finds it, and what a desktop needs to show the tool in its menu.
#include "LanguageModule.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {
// The reverse-domain id names the desktop entry, the metainfo file and the icon, and the desktop
// entry's Icon key must equal it exactly.
const QString kAppId = QStringLiteral("org.tarvel.Tarvel");

// Result of one child process, where Exit keeps -1 unless the process ended normally within the
// time limit.
struct TRun {
    int Exit = -1;
    // Holds standard output followed by standard error, so one contains() search covers both
    // streams, though their lines are not interleaved in time.
    QString Out;
};

// Starts the program and blocks up to 120000 ms (two minutes). On a timeout it returns the default
// TRun, with Exit -1 and Out empty, so every caller's Exit == 0 check fails.
TRun Run(const QString& AProgram, const QStringList& AArguments) {
    QProcess process;
    process.start(AProgram, AArguments);
    TRun run;
    if (!process.waitForFinished(120000))
        return run;
    // A crash maps to -1 so that an exit code of 0 left over from a crashed process never passes.
    run.Exit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Out = QString::fromUtf8(process.readAllStandardOutput()) +
              QString::fromUtf8(process.readAllStandardError());
    return run;
}
} // namespace

// initTestCase installs once into FPrefix, and every later slot reads that same installed tree, so
// a failed install stops the rest from running.
class TestInstallTree : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void programsAndFilesInTheirPlaces();
    void installedProgramFindsItsLanguageModule();
    void desktopEntryPointsAtProgramAndIcon();
    void desktopEntryValidates();
    void metainfoValidates();
    void helpIsAManualPage_data();
    void helpIsAManualPage();

private:
    // Joins a prefix-relative path to the temporary prefix, e.g. "bin/tarvel" becomes
    // "<prefix>/bin/tarvel".
    QString Path(const QString& ARelative) const { return QDir(FPrefix.path()).filePath(ARelative); }
    // QTemporaryDir removes the folder with the test object by default, so each run installs into
    // a fresh, empty prefix.
    QTemporaryDir FPrefix;
};

void TestInstallTree::initTestCase() {
    QVERIFY(FPrefix.isValid());
    // Runs cmake in install mode with an explicit --prefix, so nothing outside the temporary
    // folder is written; the combined output becomes the failure message.
    const TRun run = Run(TARVEL_CMAKE_COMMAND, {"--install", TARVEL_BUILD_DIR, "--prefix", FPrefix.path()});
    QVERIFY2(run.Exit == 0, qPrintable(run.Out));
}

// Checks three programs for the executable bit and four data files as regular files; the final
// count fails if any extra file lands in bin.
void TestInstallTree::programsAndFilesInTheirPlaces() {
    for (const char* program : {"bin/tarvel", "bin/tarvel-cli", "bin/tarvel-sim"})
        QVERIFY2(QFileInfo(Path(program)).isExecutable(), program);
    for (const QString& file :
         {QStringLiteral("share/tarvel/tarvel.ENU"), "share/applications/" + kAppId + ".desktop",
          "share/metainfo/" + kAppId + ".metainfo.xml",
          "share/icons/hicolor/scalable/apps/" + kAppId + ".svg"})
        QVERIFY2(QFileInfo(Path(file)).isFile(), qPrintable(file));
    // Nothing but programs beside the programs.
    QCOMPARE(QDir(Path("bin")).entryList(QDir::Files).size(), 3);
}

void TestInstallTree::installedProgramFindsItsLanguageModule() {
    const QString program = Path("bin/tarvel");
    // The lookup must land on the installed share/tarvel copy when starting from bin/tarvel, using
    // the data folders derived from that same program path.
    QCOMPARE(FindLanguageModule(program, LanguageDataDirs(program)), Path("share/tarvel/tarvel.ENU"));
    QTranslator translator;
    QVERIFY(translator.load(Path("share/tarvel/tarvel.ENU")));
    // Loading alone would pass on any valid file; the translation lookup proves the module really
    // holds the TfmMain context.
    QCOMPARE(translator.translate("TfmMain", "Записать в устройство"), QString("Write to device"));
}

void TestInstallTree::desktopEntryPointsAtProgramAndIcon() {
    // The desktop entry is read as an INI file, so keys come from the group named in the next
    // line.
    QSettings entry(Path("share/applications/" + kAppId + ".desktop"), QSettings::IniFormat);
    entry.beginGroup("Desktop Entry");
    QCOMPARE(entry.value("Type").toString(), QString("Application"));
    // Exec is a bare program name rather than a path into the prefix.
    QCOMPARE(entry.value("Exec").toString(), QString("tarvel"));
    QCOMPARE(entry.value("Icon").toString(), kAppId);
    QVERIFY(!entry.value("Name").toString().isEmpty());
    // The icon draws.
    const QImage icon(Path("share/icons/hicolor/scalable/apps/" + kAppId + ".svg"));
    // Without the SVG image plugin QImage cannot read the file and stays null, hence this message.
    QVERIFY2(!icon.isNull(), "the SVG image plugin (libqt6svg6) is needed");
    // The SVG's own size, as read by QImage, must be at least 48 pixels wide.
    QVERIFY(icon.width() >= 48);
}

void TestInstallTree::desktopEntryValidates() {
    // Both validator tests skip rather than fail when the external tool is not on PATH.
    const QString tool = QStandardPaths::findExecutable("desktop-file-validate");
    if (tool.isEmpty())
        QSKIP("desktop-file-validate is not installed (package desktop-file-utils)");
    const TRun run = Run(tool, {Path("share/applications/" + kAppId + ".desktop")});
    // Passing needs exit 0 and no printed text at all, so a warning printed with a zero exit still
    // fails.
    QVERIFY2(run.Exit == 0 && run.Out.trimmed().isEmpty(), qPrintable(run.Out));
}

void TestInstallTree::metainfoValidates() {
    const QString tool = QStandardPaths::findExecutable("appstreamcli");
    if (tool.isEmpty())
        QSKIP("appstreamcli is not installed (package appstream)");
    // --no-net keeps validation offline; only the exit status is checked here, unlike the
    // desktop-file check.
    const TRun run = Run(tool, {"validate", "--no-net", Path("share/metainfo/" + kAppId + ".metainfo.xml")});
    QVERIFY2(run.Exit == 0, qPrintable(run.Out));
}

// Each row names a program relative to the prefix and the substrings its --help output must
// contain, options and subcommands alike.
void TestInstallTree::helpIsAManualPage_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("mentions");
    QTest::newRow("tarvel-sim") << "bin/tarvel-sim"
                                << QStringList{"--baud N",         "--latency MS", "--password PW",
                                               "--kind K",         "--devices N",  "--key FILE",
                                               "--no-register",    "--drop CODE",  "--unplug-after N",
                                               "--replug-after MS"};
    // The strings must match the help text exactly, spacing and placeholders included, e.g. "scope
    // --base 0.25|1|5 -o FILE".
    QTest::newRow("tarvel-cli") << "bin/tarvel-cli"
                                << QStringList{"--port NAME",
                                               "--timeout S",
                                               "--key-file FILE",
                                               "ports",
                                               "find",
                                               "params",
                                               "read -o FILE",
                                               "write FILE [--verify]",
                                               "scope --base 0.25|1|5 -o FILE",
                                               "journal read",
                                               "settime",
                                               "flash FILE",
                                               "--backup FILE.bin",
                                               "--each",
                                               "table export FILE -o OUT.csv",
                                               "table import IN.csv -o OUT.val",
                                               "stats FILE.sts -o OUT.csv"};
}

void TestInstallTree::helpIsAManualPage() {
    QFETCH(QString, program);
    QFETCH(QStringList, mentions);
    // Help must exit with status 0, which separates it from usage errors.
    const TRun run = Run(Path(program), {"--help"});
    QCOMPARE(run.Exit, 0);
    // The sections of a manual page, in their order, each as a heading of its own.
    qsizetype at = -1;
    // MultilineOption makes ^ and $ match at line boundaries, so "NAME" counts only as a line of
    // its own. Each heading's first match must start after the previous one's; at starts at -1 so
    // NAME may sit at offset 0. For example, a SYNOPSIS line printed before NAME makes the
    // SYNOPSIS start smaller than NAME's and fails.
    for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS"}) {
        const QRegularExpression heading(QStringLiteral("^%1$").arg(section),
                                         QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = heading.match(run.Out);
        QVERIFY2(match.hasMatch(), section);
        QVERIFY2(match.capturedStart() > at, section);
        at = match.capturedStart();
    }
    // These are plain substring checks, so a mention may sit anywhere, even inside another word.
    for (const QString& mention : mentions)
        QVERIFY2(run.Out.contains(mention), qPrintable(mention));
    // Every line, stderr included, may hold at most 80 characters; an 81-character line fails and
    // is printed as the message.
    for (const QString& line : run.Out.split('\n'))
        QVERIFY2(line.size() <= 80, qPrintable(line));
}

QTEST_GUILESS_MAIN(TestInstallTree)
#include "test_install_tree.moc"
