// The working state kept on disk while it changes: the last-state file follows the edits within
// the interval (and not on every edit), a run that ends without closing is found at the next
// start, a write that fails is said once, and a window killed with SIGKILL comes back with what
// was edited seconds before, saying that the state is the one of the crash.
#include "AppPaths.h"
#include "ConfigFiles.h"
#include "Configuration.h"
#include "Dictionary.h"
#include "MainWindow.h"
#include "MessageHistory.h"
#include "StateKeeper.h"
#include "UiServices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace {

// Boxes and dialogs answered at once, and remembered.
class TQuietUi : public TUiServices {
public:
    QStringList Shown;
    void Information(QWidget*, const QString&, const QString& AText) override { Shown << AText; }
    void Critical(QWidget*, const QString&, const QString& AText) override { Shown << AText; }
    bool Confirm(QWidget*, const QString&, const QString& AText, QMessageBox::Icon) override {
        Shown << AText;
        return false;
    }
    QString OpenFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString SaveFileName(QWidget*, const QString&, const QString&, const QString&, const QString&) override {
        return {};
    }
    TSaveAnswer AskSave(QWidget*, const QString&, const QString&) override { return TSaveAnswer::No; }
};

constexpr const char* kChildVariable = "TARVEL_KEEPER_CHILD";

std::unique_ptr<TfmMain> NewWindow(const QString& AFolder, TUiServices* AUi) {
    TMainWindowOptions Options;
    Options.PortScope = TPortScope::SimulatorsOnly;
    Options.PreferencesFile = AFolder + QStringLiteral("/prefs.ini");
    Options.Ui = AUi;
    return std::make_unique<TfmMain>(Options);
}

// The window of the kill test, run as a process of its own: it edits what an installer would
// (a draft cell, a loadable cell, a setting, a curve point), says so, and waits to be killed.
int RunChildWindow() {
    const QString Folder = qEnvironmentVariable(kChildVariable);
    SetDataDirOverride(Folder);
    TQuietUi Ui;
    auto Window = NewWindow(Folder, &Ui);
    Window->show();
    TConfiguration& Config = Window->Configuration();
    Config.Draft().CommitValue(5, 6, 77);
    Config.Loadable().CommitValue(1, 2, 33);
    Config.ConfigDataSource().SetItemValue(21, 42);
    TCurvePoint Point = Config.Curve(ck1D).Mas()[3];
    Point.Y = 150;
    Config.Curve(ck1D).SetPoint(3, Point);
    std::printf("edited\n");
    std::fflush(stdout);
    return QApplication::exec();
}

bool LoadsWith(const QString& APath, const std::function<bool(TConfiguration&)>& ACheck) {
    if (!QFileInfo::exists(APath))
        return false;
    TConfiguration Config;
    return LoadLastState(Config, APath).Ok() && ACheck(Config);
}

} // namespace

class TestStateKeeper : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { SetCurrentLang(lEng); }
    void fileFollowsTheEditsWithinTheInterval();
    void runThatDidNotCloseIsFoundAtTheNextStart();
    void failedWriteIsSaidOnce();
    void killedWindowComesBackWithItsEdits();
};

void TestStateKeeper::fileFollowsTheEditsWithinTheInterval() {
    QTemporaryDir Dir;
    const QString State = Dir.filePath("values.dat");
    TConfiguration Config;
    TStateKeeper Keeper(Config, State, TStateKeeper::MarkerBeside(State));
    QCOMPARE(Keeper.Interval(), TStateKeeper::kIntervalMs);
    QVERIFY(TStateKeeper::kIntervalMs <= 5000); // "a few seconds"
    Keeper.SetInterval(300);
    QVERIFY(!Keeper.Begin());
    QVERIFY(QFileInfo::exists(Dir.filePath("values.run")));

    // A burst of edits is one write, at most one interval after the first of them.
    QElapsedTimer Since;
    Since.start();
    for (int Col = 0; Col < 10; ++Col)
        Config.Draft().CommitValue(Col, 3, 50 + Col);
    Config.ConfigDataSource().SetItemValue(21, 60);
    QVERIFY(!QFileInfo::exists(State));
    QTRY_VERIFY_WITH_TIMEOUT(LoadsWith(State,
                                       [](TConfiguration& AConfig) {
                                           return AConfig.Draft().Cell(9, 3).DTConf == 59 &&
                                                  AConfig.Settings().ZubCount == 60;
                                       }),
                             2000);
    QVERIFY(Since.elapsed() >= 300);
    QCOMPARE(Keeper.Writes(), 1);
    QCOMPARE(QFileInfo(State).size(), kLastStateFileSize);

    // Nothing changed: nothing written. A curve and the kind count as changes too.
    QTest::qWait(500);
    QCOMPARE(Keeper.Writes(), 1);
    TCurvePoint Point = Config.Curve(ck2DRound).Mas()[2];
    Point.Y = 7;
    Config.Curve(ck2DRound).SetPoint(2, Point);
    Config.SetChartKind(0);
    QTRY_COMPARE_WITH_TIMEOUT(Keeper.Writes(), 2, 2000);
    QVERIFY(LoadsWith(State, [](TConfiguration& AConfig) {
        return AConfig.Curve(ck2DRound).Mas()[2].Y == 7 && AConfig.ChartKind() == 0;
    }));

    // The clean end writes what waits at once and takes the marker away.
    Config.Loadable().CommitValue(0, 0, 11);
    QVERIFY(Keeper.Pending());
    QVERIFY(Keeper.Finish().Ok());
    QVERIFY(!Keeper.Pending());
    QVERIFY(
        LoadsWith(State, [](TConfiguration& AConfig) { return AConfig.Loadable().Cell(0, 0).DTConf == 11; }));
    QVERIFY(!QFileInfo::exists(Dir.filePath("values.run")));
}

void TestStateKeeper::runThatDidNotCloseIsFoundAtTheNextStart() {
    QTemporaryDir Dir;
    const QString State = Dir.filePath("values.dat");
    const QString Marker = TStateKeeper::MarkerBeside(State);
    {
        TConfiguration Config;
        TStateKeeper Crashed(Config, State, Marker);
        Crashed.SetInterval(50);
        QVERIFY(!Crashed.Begin());
        QVERIFY(Crashed.StartNotice().isEmpty());
        Config.Draft().CommitValue(1, 1, 1);
        QTRY_COMPARE(Crashed.Writes(), 1);
        // No Finish: the run ends as a killed one does.
    }
    const QDateTime Written = QFileInfo(State).lastModified();
    TConfiguration Config;
    TStateKeeper Next(Config, State, Marker);
    QVERIFY(Next.Begin());
    QCOMPARE(Next.RestoredFrom(), Written);
    QCOMPARE(Next.StartNotice(),
             QStringLiteral(
                 "The last session ended abnormally; the state at the moment of the crash (%1) was restored")
                 .arg(Written.toString("dd.MM.yyyy HH:mm:ss")));
    QVERIFY(Next.Finish().Ok());
    TStateKeeper Clean(Config, State, Marker);
    QVERIFY(!Clean.Begin());
    QVERIFY(Clean.StartNotice().isEmpty());
    Clean.Finish();

    // A crash before anything was kept: the start-up values, said as such.
    QVERIFY(QFile::remove(State));
    TStateKeeper Early(Config, State, Marker);
    Early.Begin();
    TStateKeeper AfterEarly(Config, State, Marker);
    QVERIFY(AfterEarly.Begin());
    QVERIFY(!AfterEarly.RestoredFrom().isValid());
    QVERIFY(AfterEarly.StartNotice().contains("no state had been kept"));
    AfterEarly.Finish();
}

void TestStateKeeper::failedWriteIsSaidOnce() {
    QTemporaryDir Dir;
    const QString State = Dir.filePath("missing/values.dat");
    TConfiguration Config;
    TStateKeeper Keeper(Config, State, Dir.filePath("values.run"));
    Keeper.SetInterval(50);
    Keeper.Begin();
    QSignalSpy Failed(&Keeper, &TStateKeeper::SaveFailed);
    for (int Round = 0; Round < 3; ++Round) {
        Config.Draft().CommitValue(Round, 0, 10 + Round);
        QTRY_COMPARE(Keeper.Writes(), Round + 1);
    }
    QCOMPARE(Failed.count(), 1);
    QVERIFY(Failed.first().first().toString().contains("values.dat"));
    // Once it can be written again, a later failure is said again.
    QVERIFY(QDir(Dir.path()).mkdir("missing"));
    Config.Draft().CommitValue(5, 0, 1);
    QTRY_COMPARE(Keeper.Writes(), 4);
    QVERIFY(QFileInfo::exists(State));
    QVERIFY(QDir(Dir.filePath("missing")).removeRecursively());
    Config.Draft().CommitValue(6, 0, 1);
    QTRY_COMPARE(Failed.count(), 2);
    Keeper.Finish();
}

// A real window in a process of its own, killed with SIGKILL a moment after its edits: the file
// on disk held them within the interval, and the next window brings them back and says that
// the state is the one of the crash, in the status bar and in the message history.
void TestStateKeeper::killedWindowComesBackWithItsEdits() {
    QTemporaryDir Dir;
    const QString Folder = Dir.filePath("data");
    QVERIFY(QDir().mkpath(Folder));
    QProcess Child;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(kChildVariable, Folder);
    Child.setProcessEnvironment(Environment);
    Child.setProcessChannelMode(QProcess::SeparateChannels);
    Child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(Child.waitForStarted(10000));
    QByteArray Said;
    while (!Said.contains("edited") && Child.waitForReadyRead(15000))
        Said += Child.readAllStandardOutput();
    QVERIFY2(Said.contains("edited"), Child.readAllStandardError().constData());
    QElapsedTimer Since;
    Since.start();

    const QString State = Folder + QStringLiteral("/values.dat");
    const auto Edited = [](TConfiguration& AConfig) {
        return AConfig.Draft().Cell(5, 6).DTConf == 77 && AConfig.Loadable().Cell(1, 2).DTConf == 33 &&
               AConfig.Settings().ZubCount == 42 && AConfig.Curve(ck1D).Mas()[3].Y == 150;
    };
    QTRY_VERIFY_WITH_TIMEOUT(LoadsWith(State, Edited), TStateKeeper::kIntervalMs + 3000);
    const qint64 Behind = Since.elapsed();
    QVERIFY2(Behind <= TStateKeeper::kIntervalMs + 1500, qPrintable(QString::number(Behind)));
    Child.kill(); // SIGKILL: no close, no destructor
    QVERIFY(Child.waitForFinished(10000));
    QCOMPARE(Child.exitStatus(), QProcess::CrashExit);
    QVERIFY(QFileInfo::exists(Folder + QStringLiteral("/values.run")));

    SetDataDirOverride(Folder);
    TQuietUi Ui;
    auto Window = NewWindow(Folder, &Ui);
    Window->show();
    QVERIFY(Edited(Window->Configuration()));
    const QString Notice = TStateKeeper::CrashRestoredText(QFileInfo(State).lastModified());
    QTRY_COMPARE(Window->OutcomePanel()->text(), Notice);
    bool InHistory = false;
    for (const TMessageHistory::TEntry& Entry : Window->History()->Entries())
        InHistory |= Entry.Text == Notice;
    QVERIFY(InHistory);
    QVERIFY(Ui.Shown.isEmpty());
    Window->close();
    Window.reset();
    QVERIFY(!QFileInfo::exists(Folder + QStringLiteral("/values.run")));
}

int main(int argc, char** argv) {
    QApplication App(argc, argv);
    if (qEnvironmentVariableIsSet(kChildVariable))
        return RunChildWindow();
    TestStateKeeper Test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&Test, argc, argv);
}

#include "test_state_keeper.moc"
