// A recorded drive on the characteristic: the coverage of the table cells and curves, the
// replay of a moment on the editors and the live panel, and the recording that a crash left
// in the recovery file. The units do the work (TDriveCoverage, TReplay, TStatAppendFile); the
// window only connects them.
#include "MainWindow.h"

#include "CoverageLegend.h"
#include "Dictionary.h"
#include "FrameGrid.h"
#include "FrameStat.h"
#include "LeftRecordings.h"
#include "LimitChart.h"
#include "LiveParamsPanel.h"
#include "StatAppendFile.h"
#include "StatFile.h"
#include "UiServices.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QToolBar>
#include <utility>

void TfmMain::CreateDriveViews() {
    barCoverage = AddPageBar(tr("Покрытие"), "barCoverage");
    acCoverage = barCoverage->addAction(tr("Покрытие"));
    acCoverage->setObjectName("acCoverage");
    acCoverage->setCheckable(true);
    FCoverageLegend = new TCoverageLegend(barCoverage);
    barCoverage->addWidget(FCoverageLegend)->setObjectName("acCoverageLegend");
    FCoverageLegend->setVisible(false);
    connect(acCoverage, &QAction::toggled, this, &TfmMain::ShowCoverage);
    connect(frStat1, &TfrStat::RecordingChanged, this, &TfmMain::RefreshCoverage);
    connect(FConfiguration.get(), &TConfiguration::ChartAxisChanged, this, [this] {
        RefreshCoverage(true);
        if (frStat1->Replay()->Active())
            ShowReplayMoment(frStat1->Replay()->Sample());
    });

    // A recording that a crash left is taken aside before this run's recorder can start one of
    // its own in its place; it and any not saved before are offered once the window is up. One
    // that cannot be taken aside is not recorded over.
    const QString recovery = RecoveryStatFilePath();
    bool stuck = false;
    TakeAsideLeftRecording(recovery, &stuck);
    FLeftRecordings = LeftRecordings(recovery);
    if (stuck)
        FLeftRecordings << recovery;
    frStat1->SetRecoveryPath(stuck ? QString() : recovery);
    // In the outcome panel and the message history.
    connect(frStat1, &TfrStat::RecoveryProblem, this, [this](const QString& AText) { ShowOutcome(AText); });
    barStat->addActions({frStat1->acReplay, frStat1->acReplayPlay, frStat1->acReplaySpeed});
    TReplay* replay = frStat1->Replay();
    connect(replay, &TReplay::Moved, this,
            [this](double, const TStatSample& ASample) { ShowReplayMoment(ASample); });
    connect(replay, &TReplay::Ended, this, &TfmMain::EndReplayMoment);
    RetranslateDriveViews();
    ShowPageBars(pcPages->currentIndex());
}

void TfmMain::RetranslateDriveViews() {
    barCoverage->setWindowTitle(tr("Покрытие"));
    acCoverage->setText(tr("Покрытие"));
    acCoverage->setToolTip(tr("Где и сколько работал двигатель по записи статистики"));
}

// ---- coverage

void TfmMain::ShowCoverage(bool AOn) {
    FCoverageLegend->setVisible(AOn);
    if (AOn)
        return RefreshCoverage(true);
    FCoverage.Clear();
    frGrid1->ClearCoverage();
    frGrid2->ClearCoverage();
    for (TfrLimitChart* chart : frLimitChart)
        chart->ClearCoverage();
}

void TfmMain::RefreshCoverage(bool AReplaced) {
    if (!acCoverage->isChecked())
        return;
    const std::vector<TStatSample>& samples = frStat1->Recording().Samples();
    const int axis = FConfiguration->Settings().AxisType;
    const size_t counted = FCoverage.CountedSamples();
    if (AReplaced)
        FCoverage.Compute(samples, axis);
    else
        FCoverage.Update(samples, axis);
    // The first sample of a recording adds no time yet.
    if (!AReplaced && FCoverage.CountedSamples() == counted)
        return;
    frGrid1->SetCoverage(FCoverage.Grid());
    frGrid2->SetCoverage(FCoverage.Grid());
    for (TfrLimitChart* chart : frLimitChart)
        chart->SetCoverage(FCoverage.CurveSeconds(chart->Kind()));
    FCoverageLegend->SetSeconds(FCoverage.MaxCellSeconds(), FCoverage.TotalSeconds());
}

// ---- replay

void TfmMain::ShowReplayMoment(const TStatSample& ASample) {
    const TTablePoint cell = RecordedCell(ASample, FConfiguration->Settings().AxisType);
    frGrid1->SetReplayPosition(cell);
    frGrid2->SetReplayPosition(cell);
    const TMarkerRecord marker = RecordedMarker(ASample);
    for (TfrLimitChart* chart : frLimitChart)
        chart->ShowReplayPosition(marker);
    FLiveParams->ShowRecorded(ASample);
}

void TfmMain::EndReplayMoment() {
    frGrid1->ClearReplayPosition();
    frGrid2->ClearReplayPosition();
    for (TfrLimitChart* chart : frLimitChart)
        chart->ClearReplayPosition();
    FLiveParams->EndRecorded();
}

// ---- the recording a crash left

// Each is saved under the recorder's name pattern whatever the answer, so nothing is lost; then
// offered for opening. One that cannot be read or saved stays for the next start.
void TfmMain::OfferRecoveredRecording() {
    for (const QString& found : std::exchange(FLeftRecordings, QStringList()))
        OfferLeftRecording(found);
}

void TfmMain::OfferLeftRecording(const QString& AFound) {
    const TLeftSave saved = SaveLeftRecording(AFound, EnsureStatFolder());
    if (!saved.Result.Ok()) {
        ShowResult(saved.Result);
        return;
    }
    if (saved.SavedPath.isEmpty())
        return;
    const QString path = saved.SavedPath;
    const QString question =
        LocalText("Найдена запись статистики, не сохранённая при прошлой работе программы (%1 записей). "
                  "Она сохранена в файл «%2». Открыть её?",
                  "A statistics recording the program did not save last time was found (%1 records). "
                  "It was saved as \"%2\". Open it?")
            .arg(saved.Records)
            .arg(QDir::toNativeSeparators(path));
    if (!FUi->Confirm(this, Dict(dtInformation), question, QMessageBox::Question)) {
        ShowOutcome(LocalText("Запись статистики сохранена: %1", "Statistics recording saved: %1")
                        .arg(QDir::toNativeSeparators(path)));
        return;
    }
    if (frStat1->StatStatus() != stStop)
        return;
    const TStatOpenResult opened = frStat1->OpenFile(path);
    ShowResult(opened);
    if (opened.Loaded) {
        pcPages->setCurrentWidget(tsStat);
        ShowOutcome(LocalText("Статистика загружена: %1 записей", "Statistics loaded: %1 records")
                        .arg(frStat1->Recording().Count()));
    }
}
