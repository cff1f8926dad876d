/*
 * Builds the statistics page: a QCustomPlot chart of the recorded series against time, a
 * horizontal scroll bar, and a side panel of check boxes, value fields and two marker time fields.
 * While the status is not stStop, AddStatisticsSample adds each sample to FRecording and, when a
 * recovery file is open, appends it there. In stPlay the averages are shown and the time window
 * follows the newest sample. Outside stPlay, double clicks place two markers whose range gets
 * averages and extremes; only while stopped can files be opened and a replay move a cursor over
 * the recording. Every redraw goes through RequestReplot, which waits while the page is hidden.
 */
#include "FrameStat.h"

#include "StatSeriesPlot.h"

#include "DayNumber.h"
#include "DeviceConnection.h"
#include "QcpInclude.h"
#include "ValueBox.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>
#include <cmath>
#include <map>
#include <utility>

namespace {
constexpr int kPanelWidth = 113;
// How many pixels either side of a marker's line a press or hover still counts as being on that
// marker.
constexpr int kMarkerHitPixels = 3;
// The device poll interval while recording or paused, in milliseconds; see ApplyPollInterval.
constexpr int kPlayIntervalMs = 200;
// The value axes draw 0..100 from 1 % to 99 % of the height.
constexpr double kAxisMargin = 100 * 0.01 / 0.98;

const QColor kGreen(0, 128, 0);
const QColor kRed(255, 0, 0);

// Gives the object name of a series' check box, its untranslated caption and its line colour.
struct TSeriesLook {
    const char* Check;
    const char* Caption;
    QColor Color;
};
// Entry s styles TStatSeries(s), so this order must match the series numbering and the value-field
// list in CreateSidePanel.
const std::array<TSeriesLook, kStatSeriesCount> kLooks{{
    {"cbIn", QT_TRANSLATE_NOOP("TfrStat", "Вход, В"), QColor(0, 0, 0)},
    {"cbOut", QT_TRANSLATE_NOOP("TfrStat", "Выход, В"), QColor(128, 0, 64)},
    {"cbAdvOut", QT_TRANSLATE_NOOP("TfrStat", "Доп.выход, В"), QColor(0x80, 0, 0x80)},
    {"cbYellow", QT_TRANSLATE_NOOP("TfrStat", "Желтый, %"), QColor(0x80, 0x80, 0)},
    {"cbRPM", QT_TRANSLATE_NOOP("TfrStat", "Обороты"), QColor(0, 0, 0xFF)},
    {"cbBlue", QT_TRANSLATE_NOOP("TfrStat", "Синий"), QColor(0, 0, 0x80)},
    {"cbGray", QT_TRANSLATE_NOOP("TfrStat", "Серый"), QColor(0x80, 0x80, 0x80)},
}};
// Caption colours of the check boxes (the output's is maroon, its line RGB(128,0,64)).
const std::array<QColor, kStatSeriesCount> kCaptionColors{
    QColor(0, 0, 0),    QColor(0x80, 0, 0), QColor(0x80, 0, 0x80),   QColor(0x80, 0x80, 0),
    QColor(0, 0, 0xFF), QColor(0, 0, 0x80), QColor(0x80, 0x80, 0x80)};

// Time labels "HH:mm:ss" at least 70 px apart, nine minor ticks between them.
class TTimeTicker : public QCPAxisTicker {
public:
    explicit TTimeTicker(QCPAxis* AAxis) : FAxis(AAxis) {}

protected:
    // The visible time span and the axis rect's width in pixels both go to TimeTickStep, so the
    // label spacing follows the chart's size.
    double getTickStep(const QCPRange& ARange) override {
        return TimeTickStep(ARange.size(), FAxis->axisRect()->width());
    }
    int getSubTickCount(double) override { return 9; }
    QString getTickLabel(double ATick, const QLocale&, QChar, int) override { return TimeAxisLabel(ATick); }

private:
    QCPAxis* FAxis;
};

// Value axes: a label every 5, four minor ticks. The same few labels come back on every
// replot, so each is formatted once (the locale lookups cost more than the drawing) until
// the language or locale changes.
class TValueTicker : public QCPAxisTicker {
public:
    explicit TValueTicker(QString (*ALabel)(double)) : FLabel(ALabel) {}

    void ForgetLabels() { FLabels.clear(); }

protected:
    double getTickStep(const QCPRange&) override { return 5; }
    int getSubTickCount(double) override { return 4; }
    QString getTickLabel(double ATick, const QLocale&, QChar, int) override {
        // Ticks are multiples of 5; snap away the rounding of the tick vector.
        const double tick = std::nearbyint(ATick * 1000) / 1000;
        auto found = FLabels.find(tick);
        // Each distinct tick value is formatted once through FLabel and then kept until
        // ForgetLabels.
        if (found == FLabels.end())
            found = FLabels.emplace(tick, FLabel(tick)).first;
        return found->second;
    }

private:
    QString (*FLabel)(double);
    std::map<double, QString> FLabels;
};

// QCustomPlot keeps the pixmaps of 16 tick labels per axis; a value axis shows about 21, so
// with that limit every replot drew each label's text anew. Room for all of them keeps the
// pixmaps (the same pixels, drawn once).
constexpr int kAxisLabelPixmaps = 128;

// Reaches QCustomPlot's protected axis painter and its label cache through member pointers formed
// inside derived types, which may name the protected members of their bases. No object of these
// types is ever created.
struct TAxisPainterAccess : QCPAxisPainterPrivate {
    static void ReserveLabelPixmaps(QCPAxis* AAxis) {
        struct TAxisAccess : QCPAxis {
            static QCPAxisPainterPrivate* QCPAxis::*Painter() { return &TAxisAccess::mAxisPainter; }
        };
        QCPAxisPainterPrivate* painter = AAxis->*TAxisAccess::Painter();
        (painter->*(&TAxisPainterAccess::mLabelCache)).setMaxCost(kAxisLabelPixmaps);
    }
};

void ForgetValueLabels(QCPAxis* AAxis) {
    // Only the value axes carry a TValueTicker. For any other ticker the cast yields null and
    // nothing happens.
    if (auto* ticker = dynamic_cast<TValueTicker*>(AAxis->ticker().data()))
        ticker->ForgetLabels();
}

QString ClockText(double ADays) {
    return DayNumberTime(ADays).toString(QStringLiteral("HH:mm:ss"));
}
} // namespace

// FClock gives the current time as a day number, read for sample times, for Init's window and for
// proposed file names.
TfrStat::TfrStat(QWidget* AParent) : QWidget(AParent), FClock(&DayNumberNow) {
    setObjectName("frStat1");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    CreateChart();
    left->addWidget(ChartStat, 1);
    ScrollBar1 = new QScrollBar(Qt::Horizontal, this);
    ScrollBar1->setObjectName("ScrollBar1");
    ScrollBar1->setRange(0, 100);
    ScrollBar1->setPageStep(10);
    ScrollBar1->setEnabled(false);
    connect(ScrollBar1, &QScrollBar::valueChanged, this, &TfrStat::ScrollBarChanged);
    left->addWidget(ScrollBar1);
    layout->addLayout(left, 1);
    layout->addWidget(CreateSidePanel());
    // The actions and the replay are made before RetranslateUi, which sets the texts of acReplay
    // and acReplayPlay and reads FReplay's speed.
    CreateActions();
    CreateReplay();
    RetranslateUi();
    // ResetRecording needs the markers, the marker fields and FReplay, all of which are made
    // above.
    ResetRecording();
    // Samples may stop (a lost device): what was written reaches the disk all the same.
    FRecoverySync = new QTimer(this);
    // Only StartRecovery starts this timer, with a period of kStatSyncSeconds seconds.
    connect(FRecoverySync, &QTimer::timeout, this, [this] { FRecovery.Sync(); });
}

TfrStat::~TfrStat() {
    // The series read the recording, which goes before the chart (a child) does.
    ChartStat->clearPlottables();
}

void TfrStat::CreateChart() {
    ChartStat = new QCustomPlot(this);
    ChartStat->setObjectName("ChartStat");
    ChartStat->setMinimumSize(200, 150);
    // Zoom off; the installer pans along the time axis only.
    ChartStat->setInteractions(QCP::iRangeDrag);
    ChartStat->axisRect()->setRangeDrag(Qt::Horizontal);
    ChartStat->axisRect()->setRangeZoom(Qt::Orientations());
    ChartStat->setNoAntialiasingOnDrag(true);

    QCPAxis* time = ChartStat->xAxis;
    time->setTicker(QSharedPointer<QCPAxisTicker>(new TTimeTicker(time)));
    for (QCPAxis* axis : {ChartStat->yAxis, ChartStat->yAxis2}) {
        axis->setVisible(true);
        // Here m = 1/0.98 ≈ 1.0204, so the span is 102.04 and m/102.04 ≈ 1 %. This puts 0 and 100
        // at 1 % and 99 % of the height.
        axis->setRange(-kAxisMargin, 100 + kAxisMargin);
    }
    ChartStat->yAxis->setTicker(QSharedPointer<QCPAxisTicker>(new TValueTicker(&LeftAxisLabel)));
    ChartStat->yAxis2->setTicker(QSharedPointer<QCPAxisTicker>(new TValueTicker(&RightAxisLabel)));
    ChartStat->yAxis2->setTickLabels(true);
    // Every axis of the rect, including the top one, gets room for 128 cached label pixmaps.
    for (QCPAxis* axis : ChartStat->axisRect()->axes())
        TAxisPainterAccess::ReserveLabelPixmaps(axis);

    for (int s = 0; s < kStatSeriesCount; ++s) {
        // Owned by the chart, as its graphs are.
        auto* series = new TStatSeriesPlot(time, ChartStat->yAxis, FRecording, TStatSeries(s));
        series->setPen(QPen(kLooks[size_t(s)].Color, 3));
        // Thick antialiased polylines cost most of a replot; plain ones keep a replot per
        // sample well under the polling interval.
        series->setAntialiased(false);
        FSeries[size_t(s)] = series;
    }
    // Series7 and Series8 are markers 0 and 1. SetMarker draws each as a vertical line from 0 to
    // 100, and each stays hidden until placed.
    for (QCPGraph** marker : {&Series7, &Series8}) {
        *marker = ChartStat->addGraph(time, ChartStat->yAxis);
        (*marker)->setPen(QPen(Qt::black, 1));
        (*marker)->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, 5));
        (*marker)->setVisible(false);
    }
    // SetWindow raises FSettingWindow around its own range change, so only a range set elsewhere,
    // such as a drag, moves the scroll bar here.
    connect(time, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, [this] {
        // The installer panned the chart.
        if (!FSettingWindow)
            UpdateScrollBar();
    });
    connect(ChartStat, &QCustomPlot::mouseDoubleClick, this, &TfrStat::ChartDoubleClick);
    connect(ChartStat, &QCustomPlot::mousePress, this, &TfrStat::ChartMousePress);
    connect(ChartStat, &QCustomPlot::mouseMove, this, &TfrStat::ChartMouseMove);
    connect(ChartStat, &QCustomPlot::mouseRelease, this, &TfrStat::ChartMouseRelease);
}

QWidget* TfrStat::CreateSidePanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName("pnStat");
    panel->setFixedWidth(kPanelWidth);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(1);
    auto* caption = new QLabel(panel);
    caption->setObjectName("lbAverages");
    caption->setWordWrap(true);
    column->addWidget(caption);

    QFont bold = font();
    bold.setBold(true);
    QFont small = font();
    // The small font is one point under the page font and at least 6 points. A font set in pixels
    // reports −1 and so gets 6.
    small.setPointSizeF(std::max(6.0, font().pointSizeF() - 1));
    // Points to the value-field members in series order, so the loop fills edIn through edGray.
    std::array<TValueBox**, kStatSeriesCount> fields{&edIn,  &edOut,  &edAdvOut, &edYellow,
                                                     &edRPM, &edBlue, &edGray};
    for (int s = 0; s < kStatSeriesCount; ++s) {
        auto* check = new QCheckBox(panel);
        check->setObjectName(kLooks[size_t(s)].Check);
        check->setChecked(true);
        QPalette palette = check->palette();
        palette.setColor(QPalette::WindowText, kCaptionColors[size_t(s)]);
        check->setPalette(palette);
        connect(check, &QCheckBox::toggled, this, [this, s](bool on) {
            FSeries[size_t(s)]->setVisible(on);
            RequestReplot();
        });
        FChecks[size_t(s)] = check;
        column->addWidget(check);

        auto* field = new TValueBox(panel);
        // The field takes the check box's name with "cb" changed to "ed", so "cbIn" becomes
        // "edIn".
        field->setObjectName(QString::fromLatin1(kLooks[size_t(s)].Check).replace(0, 2, "ed"));
        field->setFont(bold);
        field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        *fields[size_t(s)] = field;
        column->addWidget(field);
        // Only the series before ssBlue get an extremes label, and ShowRangeSummary fills that
        // same set.
        if (s < ssBlue) {
            auto* extremes = new QLabel(panel);
            extremes->setFont(small);
            extremes->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            extremes->hide();
            FExtremes[size_t(s)] = extremes;
            column->addWidget(extremes);
        }
    }

    // Builds a captioned, read-only time field in the marker's colour, with a clear button that
    // stays disabled until a time is shown.
    auto addMarkerRow = [&](const char* ALabel, const QColor& AColor, const char* AEdit, const char* AButton,
                            QLineEdit** AField, QToolButton** AClear) {
        auto* caption = new QLabel(panel);
        caption->setObjectName(ALabel);
        QPalette palette = caption->palette();
        palette.setColor(QPalette::WindowText, AColor);
        caption->setPalette(palette);
        column->addWidget(caption);
        auto* row = new QHBoxLayout;
        row->setSpacing(1);
        auto* edit = new QLineEdit(panel);
        edit->setObjectName(AEdit);
        edit->setReadOnly(true);
        edit->setFont(bold);
        edit->setAlignment(Qt::AlignCenter);
        QPalette editPalette = edit->palette();
        editPalette.setColor(QPalette::Text, AColor);
        edit->setPalette(editPalette);
        auto* clear = new QToolButton(panel);
        clear->setObjectName(AButton);
        clear->setText(QStringLiteral("×"));
        clear->setEnabled(false);
        row->addWidget(edit, 1);
        row->addWidget(clear);
        column->addLayout(row);
        *AField = edit;
        *AClear = clear;
    };
    // Begin is green and End is red, matching the pens ShowRangeSummary gives the earlier and the
    // later marker.
    addMarkerRow("lbBegin", kGreen, "edBegin", "sbClearBegin", &edBegin, &sbClearBegin);
    addMarkerRow("lbEnd", kRed, "edEnd", "sbClearEnd", &edEnd, &sbClearEnd);
    connect(sbClearBegin, &QToolButton::clicked, this, &TfrStat::ClearBegin);
    connect(sbClearEnd, &QToolButton::clicked, this, &TfrStat::ClearEnd);
    column->addStretch(1);
    return panel;
}

void TfrStat::CreateActions() {
    auto make = [this](const char* AName) {
        auto* action = new QAction(this);
        action->setObjectName(AName);
        return action;
    };
    acSaveStatFile = make("acSaveStatFile");
    acOpenStatFile = make("acOpenStatFile");
    acPlay = make("acPlay");
    acStop = make("acStop");
    acPause = make("acPause");
    // Stop and Pause start out disabled; SetStatStatus sets them from the status after that.
    acStop->setEnabled(false);
    acPause->setEnabled(false);
    connect(acPlay, &QAction::triggered, this, [this] { SetStatStatus(stPlay); });
    connect(acStop, &QAction::triggered, this, [this] { SetStatStatus(stStop); });
    connect(acPause, &QAction::triggered, this, [this] { SetStatStatus(stPause); });
}

void TfrStat::changeEvent(QEvent* AEvent) {
    if (AEvent->type() == QEvent::LanguageChange || AEvent->type() == QEvent::LocaleChange) {
        RetranslateUi();
        // The cached value labels were formatted under the old language or locale, so they are
        // dropped and rebuilt on the next replot.
        for (QCPAxis* axis : {ChartStat->yAxis, ChartStat->yAxis2})
            ForgetValueLabels(axis);
        RequestReplot(); // the axis labels
    }
    QWidget::changeEvent(AEvent);
}

void TfrStat::RetranslateUi() {
    for (int s = 0; s < kStatSeriesCount; ++s)
        FChecks[size_t(s)]->setText(tr(kLooks[size_t(s)].Caption));
    for (QLabel* extremes : FExtremes)
        extremes->setToolTip(tr("Минимум … максимум между метками"));
    static constexpr std::pair<const char*, const char*> kLabels[] = {
        {"lbAverages", QT_TR_NOOP("Средние значения")},
        {"lbBegin", QT_TR_NOOP("Метка от")},
        {"lbEnd", QT_TR_NOOP("Метка до")},
    };
    for (const auto& [name, text] : kLabels)
        if (auto* label = findChild<QLabel*>(QString::fromLatin1(name)))
            label->setText(tr(text));
    // Each action's tool tip repeats its text, except acReplayPlay's, which is replaced just below
    // with a longer one that names its key.
    const std::array<std::pair<QAction*, const char*>, 7> actions{{
        {acSaveStatFile, QT_TR_NOOP("Сохранить статистику")},
        {acOpenStatFile, QT_TR_NOOP("Загрузить статистику")},
        {acPlay, QT_TR_NOOP("Запустить статистику")},
        {acStop, QT_TR_NOOP("Остановить статистику")},
        {acPause, QT_TR_NOOP("Пауза статистики")},
        {acReplay, QT_TR_NOOP("Повтор записи")},
        {acReplayPlay, QT_TR_NOOP("Пуск/пауза")},
    }};
    for (const auto& [action, text] : actions) {
        action->setText(tr(text));
        action->setToolTip(action->text());
    }
    // Short captions: the bar keeps its texts on a window of common width.
    acReplayPlay->setToolTip(tr("Пуск и пауза повтора (пробел)"));
    // The speed action shows the speed itself, so a speed of 2 reads "2×". SpeedChanged calls
    // RetranslateUi to refresh it.
    acReplaySpeed->setText(QStringLiteral("%1×").arg(FReplay->Speed()));
    acReplaySpeed->setToolTip(tr("Скорость повтора: %1×").arg(FReplay->Speed()));
}

void TfrStat::Init() {
    SetWindow(FollowWindow(FClock() - kOneSecondDays));
    SetStatStatus(stStop);
}

// ---- state

void TfrStat::SetStatStatus(TStatStatus AStatus) {
    // Setting the current status again does nothing, so no recording is reset.
    if (AStatus == FIsStatStatus)
        return;
    // Leaving stStop, for play or pause, starts a new recording and a new recovery file. Going
    // from pause to play keeps both.
    if (FIsStatStatus == stStop) {
        ResetRecording();
        StartRecovery();
    }
    // Stopping calls Sync once more, as the periodic timer does.
    if (AStatus == stStop)
        FRecovery.Sync();
    FIsStatStatus = AStatus;
    // Any replay ends once recording resumes, because UpdateReplayActions offers replay only while
    // stopped.
    if (AStatus != stStop)
        FReplay->End();
    UpdateReplayActions();
    acStop->setEnabled(AStatus != stStop);
    acPause->setEnabled(AStatus == stPlay);
    acPlay->setEnabled(AStatus != stPlay);
    acOpenStatFile->setEnabled(AStatus == stStop);
    // Play clears the markers and their range summary; ChartDoubleClick places none while playing.
    if (AStatus == stPlay) {
        ShowMarker(0, false);
        ShowMarker(1, false);
        edBegin->clear();
        edEnd->clear();
        sbClearBegin->setEnabled(false);
        sbClearEnd->setEnabled(false);
        HideExtremes();
        RequestReplot();
    }
    // This runs last, because the interval is chosen from the new FIsStatStatus.
    ApplyPollInterval();
}

void TfrStat::StartRecovery() {
    // The previous recovery file is removed first. With an empty FRecoveryPath, recording runs
    // without one.
    FRecovery.Remove();
    FRecoverySync->stop();
    // A problem is reported once per recording, and this lets the new recording report again.
    FRecoveryProblemSaid = false;
    if (FRecoveryPath.isEmpty())
        return;
    QString error;
    if (!FRecovery.Open(FRecoveryPath, &error)) {
        SayRecoveryProblem(error);
        return;
    }
    FRecoverySync->start(kStatSyncSeconds * 1000);
}

void TfrStat::SayRecoveryProblem(const QString& AReason) {
    // Append may fail on every sample, but the installer gets at most one message per recording.
    if (FRecoveryProblemSaid)
        return;
    FRecoveryProblemSaid = true;
    Q_EMIT RecoveryProblem(
        LocalText("Запись статистики не защищена от сбоя: файл восстановления не записывается: %1",
                  "The statistics recording is not kept safe from a crash: the recovery file cannot be "
                  "written: %1")
            .arg(AReason));
}

void TfrStat::ApplyPollInterval() {
    if (!FConnection)
        return;
    // While stopped the device is polled ReadsPerSecond times a second: 4 reads give 250 ms, and 0
    // counts as 1, giving 1000 ms. Recording polls every 200 ms.
    FConnection->SetPollInterval(FIsStatStatus == stStop ? 1000 / std::max(1, FConnection->ReadsPerSecond())
                                                         : kPlayIntervalMs);
}

void TfrStat::ResetRecording() {
    ShowMarker(0, false);
    ShowMarker(1, false);
    for (QCPGraph* marker : {Series7, Series8})
        marker->data()->clear();
    FMarkerHasPoints = {};
    edBegin->clear();
    edEnd->clear();
    sbClearBegin->setEnabled(false);
    sbClearEnd->setEnabled(false);
    // The replay ends before the recording it reads is reset.
    FReplay->End();
    FRecording.Reset();
    ShowTexts(ResetTexts());
    HideExtremes();
    RequestReplot();
    // true is passed on a reset or a loaded file, and false for each added sample.
    Q_EMIT RecordingChanged(true);
}

void TfrStat::ShowTexts(const TStatTexts& ATexts) {
    const std::array<std::pair<TValueBox*, const QString*>, kStatSeriesCount> fields{{
        {edIn, &ATexts.In},
        {edOut, &ATexts.Out},
        {edAdvOut, &ATexts.AdvOut},
        {edYellow, &ATexts.Yellow},
        {edRPM, &ATexts.RPM},
        {edBlue, &ATexts.Blue},
        {edGray, &ATexts.Gray},
    }};
    // A null text leaves its field as it was.
    for (const auto& [field, text] : fields)
        if (!text->isNull())
            field->setText(*text);
}

void TfrStat::HideExtremes() {
    for (QLabel* label : FExtremes)
        label->hide();
}

// ---- samples

void TfrStat::AddStatisticsSample(const QByteArray& ARecord) {
    // Samples are dropped while stopped. While paused they are still recorded, but the fields and
    // the window are left alone.
    if (FIsStatStatus == stStop)
        return;
    // Each record is decoded and stamped with FClock's current time.
    const TStatSample& sample = FRecording.AddRecord(DecodeCurrentParams(ARecord), FClock());
    if (FRecovery.IsOpen() && !FRecovery.Append(sample))
        SayRecoveryProblem(QDir::toNativeSeparators(FRecoveryPath) + QStringLiteral(": ") +
                           FRecovery.Error());
    Q_EMIT RecordingChanged(false);
    // Stopping here sets FIsStatStatus to stStop, so the averages and the window below are skipped
    // for this last sample.
    if (FRecording.Full()) {
        SetStatStatus(stStop);
        Q_EMIT StatusMessage(
            LocalText("Запись статистики остановлена: достигнут наибольший размер записи (%1 "
                      "отсчётов); запись сохранена в окне, её можно сохранить в файл",
                      "Statistics recording stopped: it reached the largest size a recording may "
                      "have (%1 samples); it is kept and can be saved to a file")
                .arg(FRecording.Count()));
    }
    if (FIsStatStatus == stPlay) {
        ShowTexts(AverageTexts(FRecording.Sums()));
        SetWindow(FollowWindow(FRecording.MaxTime()));
        UpdateScrollBar();
    }
    // While paused, the new sample is still drawn.
    RequestReplot();
}

void TfrStat::RequestReplot() {
    // A hidden page is drawn when it is shown again.
    if (!isVisible()) {
        FReplotPending = true;
        return;
    }
    FReplotPending = false;
    // rpQueuedReplot merges the requests made within one pass of the event loop into a single
    // replot.
    ChartStat->replot(QCustomPlot::rpQueuedReplot);
}

void TfrStat::showEvent(QShowEvent* AEvent) {
    QWidget::showEvent(AEvent);
    if (FReplotPending)
        RequestReplot();
}

// ---- time window and scroll bar

TTimeWindow TfrStat::Window() const {
    const QCPRange range = ChartStat->xAxis->range();
    return {range.lower, range.upper};
}

void TfrStat::SetWindow(const TTimeWindow& AWindow) {
    // FSettingWindow is up only while this range change runs, so the axis's rangeChanged handler
    // can tell it apart from a pan.
    FSettingWindow = true;
    ChartStat->xAxis->setRange(AWindow.Min, AWindow.Max);
    FSettingWindow = false;
}

void TfrStat::UpdateScrollBar() {
    // ChangingBars stops the setValue below from coming back through ScrollBarChanged and moving
    // the window.
    ChangingBars = true;
    // An empty recording gives -1, and any negative position disables the bar.
    const int position =
        FRecording.Empty() ? -1 : ScrollPosition(FRecording.MinTime(), FRecording.MaxTime(), Window());
    ScrollBar1->setEnabled(position >= 0);
    // A recording that spans zero time leaves the bar enabled but where it was.
    if (position >= 0 && FRecording.MaxTime() > FRecording.MinTime())
        ScrollBar1->setValue(position);
    ChangingBars = false;
}

void TfrStat::ScrollBarChanged(int APosition) {
    if (ChangingBars || FRecording.Empty())
        return;
    SetWindow(WindowFromScroll(APosition, FRecording.MinTime(), FRecording.MaxTime()));
    RequestReplot();
}

int TfrStat::TimeToPixel(double ATime) const {
    // The pixel is rounded to the nearest one, so OnMarker can compare it with the mouse's x.
    return int(std::lround(ChartStat->xAxis->coordToPixel(ATime)));
}

// ---- markers

bool TfrStat::MarkerShown(int AMarker) const {
    return (AMarker == 0 ? Series7 : Series8)->visible();
}

double TfrStat::MarkerTime(int AMarker) const {
    return FMarkerTimes[size_t(AMarker)];
}

QColor TfrStat::MarkerColor(int AMarker) const {
    return (AMarker == 0 ? Series7 : Series8)->pen().color();
}

void TfrStat::ShowMarker(int AMarker, bool AShow) {
    (AMarker == 0 ? Series7 : Series8)->setVisible(AShow);
}

void TfrStat::SetMarker(int AMarker, double ATime) {
    // The points are drawn as a vertical line across the value range. FMarkerHasPoints records
    // placement separately from visibility.
    QCPGraph* marker = AMarker == 0 ? Series7 : Series8;
    marker->data()->clear();
    marker->addData({ATime, ATime}, {0, 100}, true);
    FMarkerTimes[size_t(AMarker)] = ATime;
    FMarkerHasPoints[size_t(AMarker)] = true;
}

bool TfrStat::OnMarker(int AMarker, const QPoint& APos) const {
    // A hit needs the marker to be shown, placed, and within 3 px: a marker at x 200 is hit from
    // 197 to 203, and only inside the axis rect.
    return MarkerShown(AMarker) && FMarkerHasPoints[size_t(AMarker)] &&
           std::abs(TimeToPixel(MarkerTime(AMarker)) - APos.x()) <= kMarkerHitPixels &&
           ChartStat->axisRect()->rect().contains(APos);
}

void TfrStat::ChartDoubleClick(QMouseEvent* AEvent) {
    if (FIsStatStatus == stPlay)
        return;
    const double t = ChartStat->xAxis->pixelToCoord(AEvent->position().x());
    // The first double click places marker 0 and the second places marker 1; once both are shown,
    // later double clicks move neither.
    if (!MarkerShown(0)) {
        ShowMarker(0, true);
        SetMarker(0, t);
    } else if (!MarkerShown(1)) {
        ShowMarker(1, true);
        SetMarker(1, t);
    }
    // While only one marker is shown, its time goes in the Begin field. With two, ShowRangeSummary
    // fills both fields in time order.
    if (!(MarkerShown(0) && MarkerShown(1))) {
        edBegin->setText(ClockText(t));
        sbClearBegin->setEnabled(true);
    }
    ShowRangeSummary();
    RequestReplot();
}

void TfrStat::ChartMousePress(QMouseEvent* AEvent) {
    MouseDown1 = OnMarker(0, AEvent->pos());
    MouseDown2 = OnMarker(1, AEvent->pos());
    // Away from the markers, a press during the replay takes the cursor there.
    FDraggingCursor = FReplay->Active() && !MouseDown1 && !MouseDown2 && AEvent->button() == Qt::LeftButton &&
                      ChartStat->axisRect()->rect().contains(AEvent->pos());
    if (FDraggingCursor) {
        // Panning is off for this press, and ChartMouseRelease turns it back on.
        ChartStat->setInteractions(QCP::Interactions());
        FReplay->SetTime(ChartStat->xAxis->pixelToCoord(AEvent->position().x()));
    }
    // A marker being dragged does not pan the chart.
    if (MouseDown1 || MouseDown2)
        ChartStat->setInteractions(QCP::Interactions());
}

void TfrStat::ChartMouseMove(QMouseEvent* AEvent) {
    // A cursor drag moves only the replay time and ignores the markers.
    if (FDraggingCursor) {
        FReplay->SetTime(ChartStat->xAxis->pixelToCoord(AEvent->position().x()));
        return;
    }
    // Markers do not move while playing or while neither is shown.
    if (FIsStatStatus == stPlay || !(MarkerShown(0) || MarkerShown(1)))
        return;
    const QPoint pos = AEvent->pos();
    if (!ChartStat->axisRect()->rect().contains(pos))
        return;
    const double t = ChartStat->xAxis->pixelToCoord(pos.x());
    bool moved = false;
    for (int m = 0; m < 2; ++m) {
        const bool dragging = m == 0 ? MouseDown1 : MouseDown2;
        // The MouseDown flags come from the press, so a marker moves only if the press was on it.
        // Two markers within reach of the same press move together.
        if (dragging && MarkerShown(m) && FMarkerHasPoints[size_t(m)]) {
            SetMarker(m, t);
            moved = true;
        }
    }
    // A dragged marker stays under the mouse, so the cursor keeps its shape.
    const bool over = OnMarker(0, pos) || OnMarker(1, pos);
    ChartStat->setCursor(over ? Qt::SplitHCursor : Qt::ArrowCursor);
    if (moved)
        RequestReplot();
}

void TfrStat::ChartMouseRelease(QMouseEvent*) {
    const bool dragged = MouseDown1 || MouseDown2 || FDraggingCursor;
    FDraggingCursor = false;
    MouseDown1 = false;
    MouseDown2 = false;
    if (dragged)
        ChartStat->setInteractions(QCP::iRangeDrag);
    // After any release, two shown markers get a summary for their current positions.
    if (FIsStatStatus != stPlay && MarkerShown(0) && MarkerShown(1))
        ShowRangeSummary();
}

void TfrStat::ClearBegin() {
    // The extremes belong to the range between two markers, which is gone.
    HideExtremes();
    edBegin->clear();
    sbClearBegin->setEnabled(false);
    // Hides the earlier of two placed markers: with times 10 and 20, marker 0 goes. On equal times
    // marker 1 goes, as ShowRangeSummary counts it the earlier. With one placed marker, that one
    // is hidden.
    if (FMarkerHasPoints[0] && FMarkerHasPoints[1])
        ShowMarker(MarkerTime(0) >= MarkerTime(1) ? 1 : 0, false);
    else if (FMarkerHasPoints[0] || FMarkerHasPoints[1])
        ShowMarker(FMarkerHasPoints[0] ? 0 : 1, false);
    RequestReplot();
}

void TfrStat::ClearEnd() {
    // The extremes belong to the range between two markers, which is gone.
    HideExtremes();
    edEnd->clear();
    sbClearEnd->setEnabled(false);
    // Hides the later of two placed markers: with times 10 and 20, marker 1 goes. With one placed
    // marker, that one is hidden.
    if (FMarkerHasPoints[0] && FMarkerHasPoints[1])
        ShowMarker(MarkerTime(0) > MarkerTime(1) ? 0 : 1, false);
    else if (FMarkerHasPoints[0] || FMarkerHasPoints[1])
        ShowMarker(FMarkerHasPoints[0] ? 0 : 1, false);
    RequestReplot();
}

void TfrStat::ShowRangeSummary() {
    if (!(MarkerShown(0) && MarkerShown(1)))
        return;
    // With equal times the second marker counts as the earlier one.
    const int earlier = MarkerTime(0) < MarkerTime(1) ? 0 : 1;
    const int later = 1 - earlier;
    const double a = MarkerTime(earlier);
    const double b = MarkerTime(later);
    (earlier == 0 ? Series7 : Series8)->setPen(QPen(kGreen, 1));
    (later == 0 ? Series7 : Series8)->setPen(QPen(kRed, 1));
    // The earlier marker's pen is now green and the later's red. They are set again on each call,
    // so markers that crossed swap colours.
    sbClearBegin->setEnabled(true);
    sbClearEnd->setEnabled(true);
    edBegin->setText(ClockText(a));
    edEnd->setText(ClockText(b));
    // Summarizes the recorded samples between times a and b.
    const TRangeSummary summary = SummarizeRange(FRecording.Samples(), a, b);
    if (summary.Count > 0) {
        ShowTexts(RangeAverageTexts(summary));
        const TStatTexts extremes = RangeExtremeTexts(summary);
        // Extremes exist only for the series before ssBlue, matching the labels made in
        // CreateSidePanel.
        const std::array<const QString*, ssBlue> texts{&extremes.In, &extremes.Out, &extremes.AdvOut,
                                                       &extremes.Yellow, &extremes.RPM};
        for (size_t s = 0; s < texts.size(); ++s) {
            FExtremes[s]->setText(*texts[s]);
            FExtremes[s]->show();
        }
    } else {
        // No sample between the markers: no extremes, never those of an earlier range.
        HideExtremes();
    }
    RequestReplot();
}

// ---- files

QString TfrStat::ProposedFileName() const {
    // With no samples the name uses the current clock time; otherwise it uses the time of the last
    // sample.
    return ProposedStatFileName(FRecording.Empty() ? FClock() : FRecording.Samples().back().Time);
}

TStatSaveResult TfrStat::SaveFile(const QString& APath) {
    const TStatSaveResult result = SaveStatFile(FRecording.Samples(), APath);
    // Saved while stopped: nothing more can come that the saved file lacks.
    if (result.Written && FIsStatStatus == stStop) {
        FRecovery.Remove();
        FRecoverySync->stop();
    }
    return result;
}

TStatOpenResult TfrStat::OpenFile(const QString& APath) {
    TStatOpenResult result;
    // Works only while stopped; otherwise the default result comes back as it was.
    if (FIsStatStatus != stStop)
        return result;
    std::vector<TStatSample> samples;
    // The file is read into a local vector first, so a failed read leaves the current recording
    // untouched.
    result = ReadStatFile(APath, &samples);
    if (!result.Loaded)
        return result;
    // The old recording and its recovery file go before the loaded samples take their place.
    ResetRecording();
    FRecovery.Remove();
    FRecoverySync->stop();
    FRecording.Replace(std::move(samples));
    UpdateReplayActions();
    Q_EMIT RecordingChanged(true);
    if (!FRecording.Empty())
        SetWindow(FollowWindow(FRecording.MaxTime()));
    UpdateScrollBar();
    RequestReplot();
    return result;
}

// ---- replay

void TfrStat::CreateReplay() {
    FReplay = new TReplay(FRecording, this);
    // The cursor moves up to sixty times a second: a layer of its own, redrawn alone.
    ChartStat->addLayer(QStringLiteral("replay"), ChartStat->layer(QStringLiteral("main")),
                        QCustomPlot::limAbove);
    FCursorLayer = ChartStat->layer(QStringLiteral("replay"));
    // Every buffered layer is one more chart-sized buffer cleared and blended on each replot:
    // the cursor's layer has one only while a replay runs, and the overlay (for a selection
    // rectangle, which this chart never draws) none.
    ChartStat->layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);
    FReplayCursor = new QCPItemStraightLine(ChartStat);
    FReplayCursor->setLayer(FCursorLayer);
    FReplayCursor->setPen(QPen(QColor(0, 0, 255), 2));
    FReplayCursor->setVisible(false);
    // StrongFocus lets the chart take keyboard focus, and the event filter hands its key presses
    // to ReplayKey.
    ChartStat->setFocusPolicy(Qt::StrongFocus);
    ChartStat->installEventFilter(this);

    auto make = [this](const char* AName) {
        auto* action = new QAction(this);
        action->setObjectName(AName);
        return action;
    };
    acReplay = make("acReplay");
    acReplay->setCheckable(true);
    acReplayPlay = make("acReplayPlay");
    acReplayPlay->setCheckable(true);
    acReplaySpeed = make("acReplaySpeed");
    connect(acReplay, &QAction::toggled, this, [this](bool AOn) {
        // Unchecking the action ends the replay.
        if (!AOn)
            return FReplay->End();
        // From the left edge of what the chart shows, or the start of the recording.
        FReplay->Start(std::max(Window().Min, FRecording.MinTime()));
        ChartStat->setFocus();
    });
    connect(acReplayPlay, &QAction::triggered, FReplay, &TReplay::TogglePlay);
    connect(acReplaySpeed, &QAction::triggered, FReplay, &TReplay::NextSpeed);
    connect(FReplay, &TReplay::Moved, this, [this](double ATime) { ReplayMoved(ATime); });
    connect(FReplay, &TReplay::Started, this, [this] {
        FCursorLayer->setMode(QCPLayer::lmBuffered);
        UpdateReplayActions();
    });
    connect(FReplay, &TReplay::Ended, this, [this] {
        FCursorLayer->setMode(QCPLayer::lmLogical);
        FReplayCursor->setVisible(false);
        // Only the cursor layer is redrawn, to remove the now hidden cursor.
        FCursorLayer->replot();
        UpdateReplayActions();
    });
    connect(FReplay, &TReplay::PlayingChanged, acReplayPlay, &QAction::setChecked);
    // SpeedChanged refreshes the speed action's text through RetranslateUi.
    connect(FReplay, &TReplay::SpeedChanged, this, &TfrStat::RetranslateUi);
    UpdateReplayActions();
}

void TfrStat::UpdateReplayActions() {
    if (!FReplay)
        return;
    const bool active = FReplay->Active();
    // A replay can start only while stopped with samples, and can always be unchecked while
    // active.
    acReplay->setEnabled(active || (FIsStatStatus == stStop && !FRecording.Empty()));
    acReplay->setChecked(active);
    acReplayPlay->setEnabled(active);
    acReplayPlay->setChecked(FReplay->Playing());
    acReplaySpeed->setEnabled(active);
}

void TfrStat::ReplayMoved(double ATime) {
    // The straight line runs through both points, so (t,0) and (t,1) make a vertical line at time
    // t.
    FReplayCursor->point1->setCoords(ATime, 0);
    FReplayCursor->point2->setCoords(ATime, 1);
    FReplayCursor->setVisible(true);
    const TTimeWindow window = Window();
    if (ATime < window.Min || ATime > window.Max) {
        // Off the chart: the window goes along, the cursor a quarter from its left edge.
        const double width = window.Max - window.Min;
        // For example, with a window of 100..140 and the cursor at 150: the width is 40, the new
        // window is 140..180, and the cursor sits 10 into it.
        SetWindow({ATime - width / 4, ATime - width / 4 + width});
        UpdateScrollBar();
        RequestReplot();
    } else if (isVisible()) {
        // Inside the window only the cursor layer is redrawn; while the page is hidden nothing is
        // drawn.
        FCursorLayer->replot();
    }
}

int TfrStat::ReplayCursorPixel() const {
    // Returns -1 when no replay runs; otherwise returns the cursor's x pixel.
    if (!FReplay->Active())
        return -1;
    return TimeToPixel(FReplay->Time());
}

bool TfrStat::ReplayKey(QKeyEvent* AEvent) {
    if (!FReplay->Active())
        return false;
    // Returns true for a key it used, so eventFilter swallows it; an inactive replay leaves every
    // key to the chart.
    switch (AEvent->key()) {
    case Qt::Key_Left:
        FReplay->Step(-1);
        return true;
    case Qt::Key_Right:
        FReplay->Step(1);
        return true;
    case Qt::Key_Space:
        FReplay->TogglePlay();
        return true;
    case Qt::Key_Plus:
        FReplay->NextSpeed();
        return true;
    case Qt::Key_Escape:
        FReplay->End();
        return true;
    default:
        return false;
    }
}

bool TfrStat::eventFilter(QObject* AObject, QEvent* AEvent) {
    if (AObject == ChartStat && AEvent->type() == QEvent::KeyPress &&
        ReplayKey(static_cast<QKeyEvent*>(AEvent)))
        return true;
    return QWidget::eventFilter(AObject, AEvent);
}
