// Finding the English language module beside the program or in its data folder.
#include "LanguageModule.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Creates the parent folders, then an empty file. On failure QVERIFY records it and returns from
// Touch only, so the calling test carries on.
void Touch(const QString& APath) {
    QDir().mkpath(QFileInfo(APath).absolutePath());
    QFile file(APath);
    QVERIFY(file.open(QIODevice::WriteOnly));
}
} // namespace

class TestLanguageModule : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ModuleName_data();
    void ModuleName();
    void Lookup_data();
    void Lookup();
    void DataFolderOfAnInstalledProgram();
};

// Each row gives a program path, a language abbreviation and the expected module file name,
// without any folder.
void TestLanguageModule::ModuleName_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("abbreviation");
    QTest::addColumn<QString>("expected");
    QTest::newRow("windows program") << "C:/Tools/tarvel.exe"
                                     << "ENU"
                                     << "tarvel.ENU";
    QTest::newRow("two letters") << "C:/Tools/tarvel.exe"
                                 << "EN"
                                 << "tarvel.EN";
    QTest::newRow("no extension") << "/usr/bin/tarvel"
                                  << "ENU"
                                  << "tarvel.ENU";
    // A dot in a folder name is not an extension: only the file name's own last dot counts.
    QTest::newRow("dotted folder, no extension") << "/opt/tarvel.1.0/bin/tarvel"
                                                 << "ENU"
                                                 << "tarvel.ENU";
    QTest::newRow("dotted folder and extension") << "/home/a.b/tarvel.exe"
                                                 << "ENU"
                                                 << "tarvel.ENU";
    // Only the last extension is replaced, so "tarvel.setup.exe" keeps ".setup".
    QTest::newRow("two dots in the name") << "/x/tarvel.setup.exe"
                                          << "ENU"
                                          << "tarvel.setup.ENU";
    // A leading dot does not start an extension, so the whole hidden name stays and the
    // abbreviation is appended.
    QTest::newRow("hidden name") << "/x/.tarvel"
                                 << "ENU"
                                 << ".tarvel.ENU";
    // An empty program path gives an empty module name.
    QTest::newRow("no file name") << ""
                                  << "ENU"
                                  << "";
}

void TestLanguageModule::ModuleName() {
    QFETCH(QString, program);
    QFETCH(QString, abbreviation);
    QFETCH(QString, expected);
    QCOMPARE(LanguageModuleName(program, abbreviation), expected);
}

// Each row: the program's path relative to a fresh folder, the files that exist there, and the
// module expected (relative, empty for none).
void TestLanguageModule::Lookup_data() {
    // Files are relative to a fresh root; the only data folder passed to the lookup is
    // root/share/tarvel.
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << "bin/tarvel" << QStringList{} << "";
    QTest::newRow("ENU") << "bin/tarvel" << QStringList{"bin/tarvel.ENU"} << "bin/tarvel.ENU";
    // Beside the program, ENU wins over EN when both exist.
    QTest::newRow("ENU preferred over EN")
        << "bin/tarvel" << QStringList{"bin/tarvel.EN", "bin/tarvel.ENU"} << "bin/tarvel.ENU";
    QTest::newRow("only EN") << "bin/tarvel" << QStringList{"bin/tarvel.EN"} << "bin/tarvel.EN";
    QTest::newRow("windows name") << "bin/tarvel.exe" << QStringList{"bin/tarvel.ENU"} << "bin/tarvel.ENU";
    QTest::newRow("dotted folder") << "my.tools/tarvel" << QStringList{"my.tools/tarvel.ENU"}
                                   << "my.tools/tarvel.ENU";
    // The path's last dot is in the folder name: nothing named after it counts.
    QTest::newRow("dotted folder, module named by the path's last dot")
        << "my.tools/tarvel" << QStringList{"my.ENU", "my.tools/my.ENU"} << "";
    // A module named after another program beside it is never picked.
    QTest::newRow("other program's module ignored")
        << "bin/tarvel" << QStringList{"bin/tarvel-cli.ENU"} << "";
    // "bin/tarvel.ENU/x" makes tarvel.ENU a folder, and a folder is not accepted as a module.
    QTest::newRow("a folder of that name is no module")
        << "bin/tarvel" << QStringList{"bin/tarvel.ENU/x"} << "";
    // The data folder is searched when nothing sits beside the program.
    QTest::newRow("installed: data folder")
        << "bin/tarvel" << QStringList{"share/tarvel/tarvel.ENU"} << "share/tarvel/tarvel.ENU";
    // Location outranks abbreviation: an EN module beside the program wins over an ENU one in the
    // data folder.
    QTest::newRow("beside the program before the data folder")
        << "bin/tarvel" << QStringList{"share/tarvel/tarvel.ENU", "bin/tarvel.EN"} << "bin/tarvel.EN";
}

void TestLanguageModule::Lookup() {
    QFETCH(QString, program);
    QFETCH(QStringList, files);
    QFETCH(QString, expected);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QDir dir(root.path());
    for (const QString& file : files)
        Touch(dir.filePath(file));
    // The program is created last, and a row's files may share its folder.
    Touch(dir.filePath(program));
    const QString found = FindLanguageModule(dir.filePath(program), {dir.filePath("share/tarvel")});
    // An empty expected path means no module was found.
    QCOMPARE(found, expected.isEmpty() ? QString() : dir.filePath(expected));
}

void TestLanguageModule::DataFolderOfAnInstalledProgram() {
    // A dotted folder above bin must stay intact when the data folder is derived.
    QStringList dirs = LanguageDataDirs("/opt/x.y/bin/tarvel");
    QVERIFY(!dirs.isEmpty());
    // The first data folder is share/tarvel beside the program's bin folder: "/opt/x.y/bin/tarvel"
    // gives "/opt/x.y/share/tarvel".
    QCOMPARE(dirs.first(), QString("/opt/x.y/share/tarvel"));
    // removeDuplicates returns how many entries it removed, so 0 means every folder appears once.
    QCOMPARE(dirs.removeDuplicates(), qsizetype(0));
    for (const QString& d : dirs)
        QVERIFY2(d.endsWith("/tarvel"), qPrintable(d));
}

QTEST_GUILESS_MAIN(TestLanguageModule)
#include "test_language_module.moc"
