// A recorded drive on the window's editors: the replay cursor moves the table's and the
// curves' operating point to the recorded one (a blue frame) and the live panel to the
// recorded values, and leaving it brings the live ones back; the coverage toggle dims the
// cells never visited and leaves the values; a recording left by a crash is saved and offered
// at the next start.
#include "AppPaths.h"
#include "CoverageLegend.h"
#include "DayNumber.h"
#include "EditHistory.h"
#include "FileSizeLimit.h"
#include "FrameGrid.h"
#include "FrameStat.h"
#include "LimitChart.h"
#include "LiveParamsPanel.h"
#include "MessageHistory.h"
#include "StatAppendFile.h"
#include "StatFile.h"
#include "WindowRig.h"

#include <QAction>
#include <QLabel>
#include <QTabWidget>
#include <QToolBar>

namespace {
const double kT0 = 45366.5; // 2024-03-15 12:00:00

TStatSample Sample(double ASeconds, double AInVolts, double AOutVolts, int AYellow, double ARpm) {
    TStatSample sample;
    sample.Time = kT0 + ASeconds / kDaySeconds;
    sample.Values = {AInVolts * 20, AOutVolts * 20, 1.5 * 20, double(AYellow), ARpm / 70, 100, 0};
    return sample;
}

// Three samples in three cells (scale 0): (1, 5), (3, 1), (31, 0).
std::vector<TStatSample> Drive() {
    return {Sample(0, 4, 2, 50, 650), Sample(0.5, 2, 3, 85, 760), Sample(1.0, 5, 5, 95, 5000)};
}

QColor PixelOf(QWidget* AWidget, QPoint APoint) {
    return AWidget->grab().toImage().pixelColor(APoint);
}
} // namespace

class TestDriveWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(FCases.Start()); }
    void init() { FCases.Next(); }
    void replayShowsTheRecordedMoment();
    void coverageOverTheLoadableTable();
    void crashLeftRecordingIsSavedAndOffered();
    void everyLeftRecordingIsOffered();
    void recoveryFileThatCannotBeWrittenIsSaid();
    void recoveryFileThatFillsUpIsSaidOnce();
    void replayStartedAgainShowsTheMoment();
    void fileDialogsSpeakTheLanguage();
    void undoTextsReadAsPhrases();

private:
    // Opens the drive in the recorder through its command.
    void OpenDrive(TWindowRig& ARig) {
        const QString path = FCases.FilePath("drive.sts");
        QVERIFY(SaveStatFile(Drive(), path).Written);
        ARig.Ui.FileName = path;
        ARig.Window->OpenStatCommand();
        QCOMPARE(ARig.Window->StatFrame()->Recording().Count(), size_t(3));
    }

    TWindowCases FCases;
};

void TestDriveWindow::replayShowsTheRecordedMoment() {
    TWindowRig rig(FCases.Prefs());
    OpenDrive(rig);
    TfrStat* stat = rig.Window->StatFrame();
    auto* chart = stat->findChild<QWidget*>("ChartStat");
    QVERIFY(chart);
    TfrGrid* loadable = rig.Window->LoadableGrid();
    TLiveParamsPanel* live = rig.Window->LiveParams();
    rig.Window->Pages()->setCurrentWidget(loadable->parentWidget());
    const QString liveIn = live->edIn->text();

    QVERIFY(stat->acReplay->isEnabled());
    rig.Window->Pages()->setCurrentWidget(stat->parentWidget());
    stat->acReplay->trigger();
    QVERIFY(stat->Replay()->Active());
    QCOMPARE(stat->Replay()->Index(), size_t(0));
    QCOMPARE(loadable->ReplayPosition(), std::optional<TTablePoint>(TTablePoint{1, 5}));
    QCOMPARE(rig.Window->DraftGrid()->ReplayPosition(), std::optional<TTablePoint>(TTablePoint{1, 5}));
    // 4 V in, 2 V out: 80 steps of 0.05 V, 50 %; the speed curve in 50 rpm steps.
    QCOMPARE(rig.Window->LimitChart(ck1D)->ReplayPosition(), std::optional<TCurvePoint>(TCurvePoint{80, 50}));
    QCOMPARE(rig.Window->LimitChart(ck2DRound)->ReplayPosition(),
             std::optional<TCurvePoint>(TCurvePoint{1, 50}));
    QCOMPARE(live->edIn->text(), QLocale().toString(4.0, 'f', 2));
    QCOMPARE(live->edRoundPeriod->text(), QStringLiteral("0650"));
    QCOMPARE(live->edBlue->text(), QStringLiteral("плюс"));
    QCOMPARE(live->edIn->palette().color(QPalette::Base), TLiveParamsPanel::RecordedBackground());

    // Right arrow on the chart: the next sample, 760 rpm at 85 %.
    chart->setFocus();
    QTest::keyClick(chart, Qt::Key_Right);
    QCOMPARE(stat->Replay()->Index(), size_t(1));
    QCOMPARE(loadable->ReplayPosition(), std::optional<TTablePoint>(TTablePoint{3, 1}));
    QVERIFY(stat->ReplayCursorPixel() > 0);

    // The table page shows the blue frame on the replayed cell, not the green one on the live.
    rig.Window->Pages()->setCurrentWidget(loadable->parentWidget());
    QApplication::processEvents();
    const QRect cell = loadable->Geometry().CellRect(3, 1);
    QCOMPARE(PixelOf(loadable->Grid(), cell.topLeft() + QPoint(1, cell.height() / 2)), ReplayFrameColour());
    auto liveFrame = [loadable] {
        const TTablePoint live = loadable->CurrentTablePosition();
        const QRect liveCell = loadable->Geometry().CellRect(live.Col, live.Row);
        return PixelOf(loadable->Grid(), liveCell.topLeft() + QPoint(1, liveCell.height() / 2));
    };
    QVERIFY(liveFrame() != PositionFrameColour());

    // A press on the chart takes the cursor to the last sample.
    rig.Window->Pages()->setCurrentWidget(stat->parentWidget());
    QApplication::processEvents();
    const int x = stat->TimeToPixel(Drive().back().Time);
    QTest::mousePress(chart, Qt::LeftButton, {}, QPoint(x + 2, chart->height() / 2));
    QTest::mouseRelease(chart, Qt::LeftButton, {}, QPoint(x + 2, chart->height() / 2));
    QCOMPARE(stat->Replay()->Index(), size_t(2));
    QCOMPARE(loadable->ReplayPosition(), std::optional<TTablePoint>(TTablePoint{31, 0}));

    // Esc leaves the replay: live values and the live frame again.
    QTest::keyClick(chart, Qt::Key_Escape);
    QVERIFY(!stat->Replay()->Active());
    QVERIFY(!stat->acReplay->isChecked());
    QVERIFY(!loadable->ReplayPosition());
    QVERIFY(!rig.Window->LimitChart(ck1D)->ReplayPosition());
    QCOMPARE(live->edIn->text(), liveIn);
    QVERIFY(live->edIn->palette().color(QPalette::Base) != TLiveParamsPanel::RecordedBackground());
    rig.Window->Pages()->setCurrentWidget(loadable->parentWidget());
    QApplication::processEvents();
    QCOMPARE(liveFrame(), PositionFrameColour());
    rig.Window->Pages()->setCurrentWidget(stat->parentWidget());

    // Starting a new recording ends a replay too.
    stat->acReplay->trigger();
    QVERIFY(stat->Replay()->Active());
    stat->acPlay->trigger();
    QVERIFY(!stat->Replay()->Active());
    QVERIFY(!loadable->ReplayPosition());
    stat->acStop->trigger();
}

void TestDriveWindow::coverageOverTheLoadableTable() {
    TWindowRig rig(FCases.Prefs());
    OpenDrive(rig);
    TfrGrid* loadable = rig.Window->LoadableGrid();
    rig.Window->Pages()->setCurrentWidget(loadable->parentWidget());
    QToolBar* bar = rig.Window->findChild<QToolBar*>("barCoverage");
    QVERIFY(bar && bar->isVisible());
    auto* coverage = rig.Window->findChild<QAction*>("acCoverage");
    QVERIFY(coverage);
    QApplication::processEvents();
    const QRect visited = loadable->Geometry().CellRect(1, 5);
    const QRect never = loadable->Geometry().CellRect(10, 5);
    // Left, below the value and above the bar.
    const QPoint inside(3, visited.height() - 7);
    const QColor before = PixelOf(loadable->Grid(), never.topLeft() + inside);
    QCOMPARE(PixelOf(loadable->Grid(), visited.topLeft() + inside), before); // both 100: one colour

    coverage->trigger();
    QVERIFY(loadable->CoverageShown());
    QVERIFY(rig.Window->LimitChart(ck1D)->CoverageShown());
    QApplication::processEvents();
    // 0.5 s in (1, 5) and in (3, 1); (31, 0) is the last sample and counts nothing.
    const QColor dimmed = PixelOf(loadable->Grid(), never.topLeft() + inside);
    QVERIFY2(dimmed.lightness() < before.lightness() - 20, qPrintable(dimmed.name()));
    QCOMPARE(PixelOf(loadable->Grid(), visited.topLeft() + inside), before);
    QVERIFY(PixelOf(loadable->Grid(), loadable->Geometry().CellRect(31, 0).topLeft() + inside) == dimmed);
    // The visited cell carries its bar along the bottom.
    QCOMPARE(PixelOf(loadable->Grid(), QPoint(visited.left() + 2, visited.bottom() - 1)),
             CoverageBarColour());
    auto* legend = rig.Window->findChild<TCoverageLegend*>();
    QVERIFY(legend && legend->isVisible());
    QVERIFY2(legend->Text().contains(QLocale().toString(1.0, 'f', 1)), qPrintable(legend->Text()));

    coverage->trigger();
    QVERIFY(!loadable->CoverageShown());
    QApplication::processEvents();
    QCOMPARE(PixelOf(loadable->Grid(), never.topLeft() + inside), before);
}

void TestDriveWindow::crashLeftRecordingIsSavedAndOffered() {
    // What a killed recorder leaves: whole records and part of the next one.
    const std::vector<TStatSample> drive = Drive();
    const QString recovery = RecoveryStatFilePath();
    {
        QFile file(recovery);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(EncodeStatRecords(drive) + QByteArray(20, '\x7f'));
    }
    TWindowRig rig(FCases.Prefs());
    rig.Ui.Answer = true;
    QTRY_COMPARE(rig.Ui.Questions.size(), 1);
    // Saved under the recorder's pattern of the last sample's time, then opened.
    const QString saved = QDir(EnsureStatFolder()).filePath(ProposedStatFileName(drive.back().Time));
    QVERIFY(rig.Ui.Questions.first().Text.contains(QDir::toNativeSeparators(saved)));
    QCOMPARE(QFileInfo(saved).size(), qint64(3 * kStatRecordSize));
    QVERIFY(!QFileInfo::exists(recovery));
    QTRY_COMPARE(rig.Window->StatFrame()->Recording().Count(), size_t(3));
    QCOMPARE(rig.Window->Pages()->currentWidget(), rig.Window->StatFrame()->parentWidget());
}

// A recording whose save failed at the last start (taken aside then) and a new one a crash
// left: both are saved and offered, neither is deleted unsaved.
void TestDriveWindow::everyLeftRecordingIsOffered() {
    const QString recovery = RecoveryStatFilePath();
    const std::vector<TStatSample> earlier{Sample(0, 4, 2, 50, 650), Sample(0.5, 2, 3, 85, 760)};
    std::vector<TStatSample> later = Drive();
    for (TStatSample& sample : later)
        sample.Time += 2.0 / 24; // two hours on: another file name
    for (const auto& [path, samples] :
         {std::pair{recovery + ".found", earlier}, std::pair{recovery, later}}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(EncodeStatRecords(samples));
    }
    TWindowRig rig(FCases.Prefs());
    rig.Ui.Answer = false;
    QTRY_COMPARE(rig.Ui.Questions.size(), 2);
    const QDir stat(EnsureStatFolder());
    QCOMPARE(QFileInfo(stat.filePath(ProposedStatFileName(earlier.back().Time))).size(),
             qint64(2 * kStatRecordSize));
    QCOMPARE(QFileInfo(stat.filePath(ProposedStatFileName(later.back().Time))).size(),
             qint64(3 * kStatRecordSize));
    QCOMPARE(stat.entryList({"*.found", "*.part"}, QDir::Files), QStringList());
}

// The recovery file's place is taken by a folder: recording goes on, and the installer is told
// once, in the outcome panel and the message history.
void TestDriveWindow::recoveryFileThatCannotBeWrittenIsSaid() {
    QVERIFY(QDir().mkpath(RecoveryStatFilePath()));
    TWindowRig rig(FCases.Prefs());
    TfrStat* stat = rig.Window->StatFrame();
    stat->acPlay->trigger();
    QCOMPARE(stat->StatStatus(), stPlay);
    for (int i = 0; i < 3; ++i)
        stat->AddStatisticsSample(QByteArray(14, '\x01'));
    QCOMPARE(stat->Recording().Count(), size_t(3));
    int said = 0;
    for (const TMessageHistory::TEntry& entry : rig.Window->History()->Entries())
        said += entry.Text.contains(QStringLiteral("файл восстановления не записывается")) ? 1 : 0;
    QCOMPARE(said, 1);
    QVERIFY2(rig.Window->OutcomePanel()->text().contains(QStringLiteral("не защищена от сбоя")),
             qPrintable(rig.Window->OutcomePanel()->text()));
    stat->acStop->trigger();
}

// The disk fills up under the recovery file: the recording goes on in the window and the
// installer is told once, not once per sample.
void TestDriveWindow::recoveryFileThatFillsUpIsSaidOnce() {
    TWindowRig rig(FCases.Prefs());
    TfrStat* stat = rig.Window->StatFrame();
    stat->acPlay->trigger();
    for (int i = 0; i < 2; ++i)
        stat->AddStatisticsSample(QByteArray(14, '\x01'));
    QCOMPARE(QFileInfo(RecoveryStatFilePath()).size(), qint64(2 * kStatRecordSize));
    {
        TFileSizeLimit full(2 * kStatRecordSize + 10);
        QVERIFY(full.Set());
        for (int i = 0; i < 3; ++i)
            stat->AddStatisticsSample(QByteArray(14, '\x01'));
    }
    QCOMPARE(stat->Recording().Count(), size_t(5));
    QCOMPARE(QFileInfo(RecoveryStatFilePath()).size(), qint64(2 * kStatRecordSize));
    int said = 0;
    for (const TMessageHistory::TEntry& entry : rig.Window->History()->Entries())
        said += entry.Text.contains(QStringLiteral("файл восстановления не записывается")) ? 1 : 0;
    QCOMPARE(said, 1);
    stat->acStop->trigger();
}

// F7, Esc, F7 on a one-sample recording: the second start shows the moment as the first did.
void TestDriveWindow::replayStartedAgainShowsTheMoment() {
    TWindowRig rig(FCases.Prefs());
    const QString path = FCases.FilePath("one.sts");
    QVERIFY(SaveStatFile({Sample(0, 4, 2, 50, 650)}, path).Written);
    rig.Ui.FileName = path;
    rig.Window->OpenStatCommand();
    TfrStat* stat = rig.Window->StatFrame();
    QCOMPARE(stat->Recording().Count(), size_t(1));
    rig.Window->Pages()->setCurrentWidget(stat->parentWidget());
    QApplication::processEvents();
    for (int start = 0; start < 2; ++start) {
        stat->acReplay->trigger();
        QVERIFY(stat->Replay()->Active());
        QVERIFY2(stat->ReplayCursorPixel() >= 0, qPrintable(QString::number(start)));
        QCOMPARE(rig.Window->LoadableGrid()->ReplayPosition(), std::optional<TTablePoint>(TTablePoint{1, 5}));
        QCOMPARE(rig.Window->LiveParams()->edIn->palette().color(QPalette::Base),
                 TLiveParamsPanel::RecordedBackground());
        stat->acReplay->trigger(); // as Esc does
        QVERIFY(!stat->Replay()->Active());
        QVERIFY(!rig.Window->LoadableGrid()->ReplayPosition());
    }
}

// The filters of the file dialogs are in the window's language, not English in a Russian one.
void TestDriveWindow::fileDialogsSpeakTheLanguage() {
    TWindowRig rig(FCases.Prefs());
    rig.Ui.FileName.clear(); // every dialog cancelled
    auto filters = [&rig] {
        rig.Ui.Filters.clear();
        rig.Window->OpenProjectCommand();
        rig.Window->LoadTableCommand();
        rig.Window->OpenStatCommand();
        rig.Window->SaveStatCommand();
        return rig.Ui.Filters;
    };
    const QStringList russian = filters();
    QCOMPARE(russian, (QStringList{QStringLiteral("Файл проекта (*.bin);;Все файлы (*)"),
                                   QStringLiteral("Файл таблицы (*.val);;Все файлы (*)"),
                                   QStringLiteral("Файл статистики (*.sts);;Все файлы (*)"),
                                   QStringLiteral("Файл статистики (*.sts);;Все файлы (*)")}));
    SetCurrentLang(lEng);
    const QStringList english = filters();
    SetCurrentLang(lRus);
    QCOMPARE(english,
             (QStringList{"Project file (*.bin);;Any file (*)", "Values file (*.val);;Any file (*)",
                          "Statistic file (*.sts);;Any file (*)", "Statistic file (*.sts);;Any file (*)"}));
}

// "Отменить: вставка", "Undo: paste": the captions of Undo and Redo read as phrases.
void TestDriveWindow::undoTextsReadAsPhrases() {
    TWindowRig rig(FCases.Prefs());
    auto* undo = rig.Window->findChild<QAction*>("acUndo");
    auto* redo = rig.Window->findChild<QAction*>("acRedo");
    QVERIFY(undo && redo);
    auto edit = [&rig](const QString& AText, int AValue) {
        rig.Config().EditTable(tidDraft, AText, [AValue](TTable& ATable) {
            TTableValues values = ATable.TableValues();
            values[0] = {AValue, 0, true};
            ATable.SetTableValues(values);
        });
    };
    edit(QStringLiteral("Вставка"), 17);
    QCOMPARE(undo->text(), QStringLiteral("Отменить: вставка"));
    rig.Config().UndoStack().undo();
    QCOMPARE(redo->text(), QStringLiteral("Повторить: вставка"));
    QCOMPARE(undo->text(), QStringLiteral("Отменить"));
    edit(QStringLiteral("Перенос в черновик"), 18);
    QCOMPARE(undo->text(), QStringLiteral("Отменить: перенос в черновик"));
    // An abbreviation keeps its capitals; the English captions are "Undo: %1" and "Redo: %1".
    QCOMPARE(StepInPhrase(QStringLiteral("USB порт")), QStringLiteral("USB порт"));
    QCOMPARE(StepInPhrase(QStringLiteral("Paste")), QStringLiteral("paste"));
}

QTEST_MAIN(TestDriveWindow)
#include "test_drive_window.moc"
