// The recorder page in the main window against the simulated device: its tab and bar, the
// polling interval while recording, samples from the live polls, and the save and open
// commands with their outcomes; and the window's files meeting a FIFO.
#include "AppPaths.h"
#include "FrameStat.h"
#include "MainWindow.h"
#include "SimHost.h"
#include "StatFile.h"
#include "UiServices.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <sys/stat.h>

namespace {
// Answers the file dialogs with prepared paths and records the boxes.
class TFileUi : public TUiServices {
public:
    QStringList Shown;
    QString SavePath;
    QString OpenPath;
    QString ProposedPath;
    void Information(QWidget*, const QString&, const QString& AText) override { Shown << AText; }
    void Critical(QWidget*, const QString&, const QString& AText) override { Shown << AText; }
    bool Confirm(QWidget*, const QString&, const QString& AText, QMessageBox::Icon) override {
        Shown << AText;
        return true;
    }
    QString OpenFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return OpenPath;
    }
    QString SaveFileName(QWidget*, const QString&, const QString& APath, const QString&,
                         const QString&) override {
        ProposedPath = APath;
        return SavePath;
    }
};
} // namespace

class TestStatWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void recordSaveAndOpenAgainstTheDevice();
    void filesThatAreNotRegularGetOneBox();

private:
    QTemporaryDir FDir;
};

void TestStatWindow::initTestCase() {
    QVERIFY(FDir.isValid());
    qputenv("XDG_RUNTIME_DIR", FDir.filePath("runtime").toLocal8Bit());
    QDir().mkpath(FDir.filePath("runtime"));
    SetDataDirOverride(FDir.filePath("data"));
}

void TestStatWindow::recordSaveAndOpenAgainstTheDevice() {
    TSimHost host;
    QVERIFY(host.Start());
    QVERIFY(host.Register());
    TFileUi ui;
    TMainWindowOptions options;
    options.PortScope = TPortScope::SimulatorsOnly;
    options.PreferencesFile = FDir.filePath("window.ini");
    options.Ui = &ui;
    {
        QSettings ini(options.PreferencesFile, QSettings::IniFormat);
        ini.setValue("fmMain/mnuReadPerSec.Value", 3);
    }
    TfmMain window(options);
    window.show();
    TfrStat* stat = window.StatFrame();
    QWidget* page = stat->parentWidget();
    QVERIFY(!window.StatBar()->isVisible());
    window.Pages()->setCurrentWidget(page);
    QVERIFY(window.StatBar()->isVisible());
    QVERIFY(!window.SettingsBar()->isVisible());
    // Save, open, play, stop, pause; the replay, its play / pause and its speed.
    QCOMPARE(window.StatBar()->actions().size(), 8);
    QCOMPARE(window.Connection().PollInterval(), 333);

    stat->acPlay->trigger();
    QCOMPARE(window.Connection().PollInterval(), 200);
    QTRY_VERIFY_WITH_TIMEOUT(stat->Recording().Count() >= 4, 8000);
    // Every sample is in the recovery file as it is taken, as whole records.
    const QString recovery = FDir.filePath("data/Stat/recording.sts.part");
    QCOMPARE(stat->Recovery().Path(), recovery);
    QCOMPARE(QFileInfo(recovery).size(), qint64(stat->Recording().Count() * kStatRecordSize));
    stat->acPause->trigger();
    stat->acStop->trigger();
    QCOMPARE(window.Connection().PollInterval(), 333);
    const size_t count = stat->Recording().Count();
    {
        std::vector<TStatSample> kept;
        QVERIFY(ReadStatFile(recovery, &kept).Loaded);
        QCOMPARE(EncodeStatRecords(kept), EncodeStatRecords(stat->Recording().Samples()));
    }

    ui.SavePath = FDir.filePath("data/Stat/run.sts"); // the dialog adds the default suffix
    window.SaveStatCommand();
    QVERIFY(ui.ProposedPath.endsWith(stat->ProposedFileName()));
    QVERIFY(ui.ProposedPath.contains("/Stat/"));
    const QString saved = ui.SavePath;
    QCOMPARE(QFileInfo(saved).size(), qint64(count * kStatRecordSize));
    QVERIFY(window.OutcomePanel()->text().contains("run.sts"));
    // Saved while stopped: nothing is left to recover.
    QVERIFY(!QFileInfo::exists(recovery));

    // A hostile file: one box, the recording stays.
    QFile bad(FDir.filePath("bad.sts"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray::fromHex("000000000000f87f") + QByteArray(57, '\0')); // NaN time, cut tail
    bad.close();
    ui.OpenPath = bad.fileName();
    window.OpenStatCommand();
    QCOMPARE(ui.Shown.size(), 1);
    QCOMPARE(stat->Recording().Count(), count);

    // A recording cut by a power loss opens up to its last whole record, and says so.
    QFile cut(FDir.filePath("cut.sts"));
    QVERIFY(cut.open(QIODevice::WriteOnly));
    cut.write(EncodeStatRecords({stat->Recording().Samples().front()}) + QByteArray(10, '\x55'));
    cut.close();
    ui.OpenPath = cut.fileName();
    window.OpenStatCommand();
    QCOMPARE(stat->Recording().Count(), size_t(1));
    QCOMPARE(ui.Shown.size(), 2);
    QVERIFY2(ui.Shown.last().contains("cut.sts") && ui.Shown.last().contains("10"),
             qPrintable(ui.Shown.last()));

    // Play empties the recording; opening the saved file brings it back.
    stat->acPlay->trigger();
    QVERIFY(QFileInfo::exists(recovery));
    stat->acStop->trigger();
    ui.OpenPath = saved;
    window.OpenStatCommand();
    QCOMPARE(stat->Recording().Count(), count);
    QCOMPARE(QFileInfo(saved).size(), qint64(EncodeStatRecords(stat->Recording().Samples()).size()));
    QVERIFY(window.OutcomePanel()->text().contains(QString::number(count)));
    window.close();
}

// A FIFO where the window reads would block it for ever; one where it writes would be replaced
// by a file. Each command shows the window's one box instead, at once, and leaves it alone.
void TestStatWindow::filesThatAreNotRegularGetOneBox() {
    QTemporaryDir data;
    SetDataDirOverride(data.path());
    const QString fifo = data.filePath("fifo");
    const QString snapshot = data.filePath("Pic/240315_142705.jpg");
    QVERIFY(QDir().mkpath(data.filePath("Pic")));
    for (const QString& path : {fifo, snapshot})
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    auto isFifo = [](const QString& APath) {
        struct stat info {};
        return ::stat(QFile::encodeName(APath).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
    };
    TFileUi ui;
    TMainWindowOptions options;
    options.PortScope = TPortScope::SimulatorsOnly;
    options.PreferencesFile = FDir.filePath("fifo.ini");
    options.Ui = &ui;
    TfmMain window(options);
    window.SetClock([] { return QDateTime(QDate(2024, 3, 15), QTime(14, 27, 5)); });
    // Something to save: a recording opened from a good file.
    TStatSample sample;
    sample.Time = 45366.5;
    QFile good(data.filePath("good.sts"));
    QVERIFY(good.open(QIODevice::WriteOnly));
    good.write(EncodeStatRecords({sample, sample}));
    good.close();
    ui.OpenPath = good.fileName();
    window.OpenStatCommand();
    QCOMPARE(window.StatFrame()->Recording().Count(), size_t(2));
    QVERIFY(ui.Shown.isEmpty());

    ui.OpenPath = fifo;
    ui.SavePath = fifo;
    const std::vector<std::pair<const char*, std::function<void()>>> commands{
        {"statistics open", [&] { window.OpenStatCommand(); }},
        {"statistics save", [&] { window.SaveStatCommand(); }},
        {"table save", [&] { window.SaveTableCommand(); }},
        {"project save", [&] { window.SaveProjectCommand(); }},
        {"snapshot", [&] { window.SnapshotCommand(); }}};
    for (const auto& [name, command] : commands) {
        ui.Shown.clear();
        QElapsedTimer clock;
        clock.start();
        command();
        QVERIFY2(clock.elapsed() < 5000, name);
        QVERIFY2(ui.Shown.size() == 1, name);
        QVERIFY2(ui.Shown[0].contains(QStringLiteral("не является обычным файлом")), qPrintable(ui.Shown[0]));
    }
    QVERIFY(isFifo(fifo) && isFifo(snapshot));
    QCOMPARE(window.StatFrame()->Recording().Count(), size_t(2));
    SetDataDirOverride(FDir.filePath("data"));
}

QTEST_MAIN(TestStatWindow)
#include "test_stat_window.moc"
