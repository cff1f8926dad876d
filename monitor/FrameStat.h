// The statistics recorder page: records the live parameters against time on a chart of
// seven series over two vertical axes, shows running averages while recording, puts two
// markers on the time axis with the averages (and extremes) between them, and saves and
// opens recordings. The samples live in one widget-free recording; the chart draws them.
#pragma once

#include "Replay.h"
#include "StatAppendFile.h"
#include "StatFile.h"
#include "StatRecording.h"

#include <QWidget>
#include <array>
#include <functional>

class QAction;
class QCheckBox;
class QCPGraph;
class QCPItemStraightLine;
class QCPLayer;
class QKeyEvent;
class QCustomPlot;
class QLabel;
class QLineEdit;
class QMouseEvent;
class QScrollBar;
class QTimer;
class QToolButton;
class TDeviceConnection;
class TStatSeriesPlot;
class TValueBox;

class TfrStat : public QWidget {
    Q_OBJECT
public:
    explicit TfrStat(QWidget* AParent = nullptr);
    ~TfrStat() override;

    // Time window of one minute ending now; the recorder starts stopped.
    void Init();
    // The polling interval follows the state: 200 ms while recording or paused.
    void SetConnection(TDeviceConnection* AConnection) { FConnection = AConnection; }
    // The wall clock as a day number (tests give their own).
    void SetClock(std::function<double()> AClock) { FClock = std::move(AClock); }

    // While recording, every sample also goes to this file as a whole record (off when empty):
    // a crash loses nothing written before. A save of the stopped recording, a new recording
    // and an opened file remove it; closing the window leaves it for the next start.
    void SetRecoveryPath(const QString& APath) { FRecoveryPath = APath; }
    const TStatAppendFile& Recovery() const { return FRecovery; }

    TStatStatus StatStatus() const { return FIsStatStatus; }
    void SetStatStatus(TStatStatus AStatus);

    // One current-parameters record after a successful poll; ignored while stopped. A recording
    // that reaches the largest size a file may have stops, keeping all it holds, and says so.
    void AddStatisticsSample(const QByteArray& ARecord);

    const TStatRecording& Recording() const { return FRecording; }
    void SetMaxSamples(size_t AMax) { FRecording.SetMaxSamples(AMax); }
    TTimeWindow Window() const;

    // Files: name proposed for a save, writing, and opening (only while stopped; a file
    // that fails its checks changes nothing).
    QString ProposedFileName() const;
    TStatSaveResult SaveFile(const QString& APath);
    TStatOpenResult OpenFile(const QString& APath);

    // The replay of a stopped recording: a blue cursor on the chart that the mouse (a press or
    // drag away from the markers), Left / Right (one sample), Space (play / pause), + (speed)
    // and Esc (leave) move; the window shows what it names on the editors and the live panel.
    TReplay* Replay() const { return FReplay; }
    // Pixel column of the replay cursor; -1 when it is not shown.
    int ReplayCursorPixel() const;

    // Markers: 0 is the first placed, 1 the second.
    bool MarkerShown(int AMarker) const;
    double MarkerTime(int AMarker) const;
    QColor MarkerColor(int AMarker) const;
    // The chart's series, drawn from Recording().
    const TStatSeriesPlot* SeriesPlot(TStatSeries ASeries) const { return FSeries[size_t(ASeries)]; }
    // Pixel column of a time on the chart.
    int TimeToPixel(double ATime) const;

    QCustomPlot* ChartStat = nullptr;
    QScrollBar* ScrollBar1 = nullptr;
    QAction* acSaveStatFile = nullptr;
    QAction* acOpenStatFile = nullptr;
    QAction* acPlay = nullptr;
    QAction* acStop = nullptr;
    QAction* acPause = nullptr;
    QAction* acReplay = nullptr;      // checkable: the replay runs
    QAction* acReplayPlay = nullptr;  // play / pause of the replay
    QAction* acReplaySpeed = nullptr; // 1x, 4x, 16x in turn
    std::array<QCheckBox*, kStatSeriesCount> FChecks{};
    TValueBox* edIn = nullptr;
    TValueBox* edOut = nullptr;
    TValueBox* edAdvOut = nullptr;
    TValueBox* edYellow = nullptr;
    TValueBox* edRPM = nullptr;
    TValueBox* edBlue = nullptr;
    TValueBox* edGray = nullptr;
    // Minimum … maximum between the markers, under each averaged field.
    std::array<QLabel*, ssBlue> FExtremes{};
    QLineEdit* edBegin = nullptr;
    QLineEdit* edEnd = nullptr;
    QToolButton* sbClearBegin = nullptr;
    QToolButton* sbClearEnd = nullptr;

Q_SIGNALS:
    void StatusMessage(const QString& AText);
    // The recovery file of this recording cannot be made or written (a full disk): said once per
    // recording; the recording itself goes on in the window.
    void RecoveryProblem(const QString& AText);
    // Samples were added (AReplaced false) or the recording was emptied or replaced (true).
    void RecordingChanged(bool AReplaced);

protected:
    bool eventFilter(QObject* AObject, QEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;

private:
    void RetranslateUi();
    void CreateChart();
    QWidget* CreateSidePanel();
    void CreateActions();
    void ResetRecording();
    void ShowTexts(const TStatTexts& ATexts);
    void SetWindow(const TTimeWindow& AWindow);
    void UpdateScrollBar();
    void ScrollBarChanged(int APosition);
    void RequestReplot();
    void ApplyPollInterval();
    void StartRecovery();
    void SayRecoveryProblem(const QString& AReason);

    void ChartDoubleClick(QMouseEvent* AEvent);
    void ChartMousePress(QMouseEvent* AEvent);
    void ChartMouseMove(QMouseEvent* AEvent);
    void ChartMouseRelease(QMouseEvent* AEvent);
    bool OnMarker(int AMarker, const QPoint& APos) const;
    void SetMarker(int AMarker, double ATime);
    void ShowMarker(int AMarker, bool AShow);
    void ClearBegin();
    void ClearEnd();
    void ShowRangeSummary();
    void HideExtremes();

    void CreateReplay();
    void ReplayMoved(double ATime);
    void UpdateReplayActions();
    bool ReplayKey(QKeyEvent* AEvent);

    TStatRecording FRecording;
    QString FRecoveryPath;
    TStatAppendFile FRecovery;
    QTimer* FRecoverySync = nullptr;
    bool FRecoveryProblemSaid = false;
    TStatStatus FIsStatStatus = stStop;
    TDeviceConnection* FConnection = nullptr;
    std::function<double()> FClock;
    std::array<TStatSeriesPlot*, kStatSeriesCount> FSeries{};
    QCPGraph* Series7 = nullptr;
    QCPGraph* Series8 = nullptr;
    std::array<double, 2> FMarkerTimes{};
    std::array<bool, 2> FMarkerHasPoints{};
    bool MouseDown1 = false;
    bool MouseDown2 = false;
    bool ChangingBars = false;
    bool FSettingWindow = false;
    bool FReplotPending = false;
    TReplay* FReplay = nullptr;
    QCPLayer* FCursorLayer = nullptr;
    QCPItemStraightLine* FReplayCursor = nullptr;
    bool FDraggingCursor = false;
};
