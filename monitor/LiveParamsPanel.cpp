/*
 * Builds the live-parameters panel: a red no-link label, a group of six large value boxes, and a
 * group with two wire-state boxes and the program name. Polled records enter through
 * ShowCurrentParams, which marks the values live and emits the operating point; it fills the boxes
 * only while no replayed sample is shown, and otherwise keeps the record for later. ShowRecorded
 * saves each box's text and colours on its first call and paints replayed values over them;
 * EndRecorded restores those and then shows the kept live record. Each caption's object name is
 * derived from its field, so that RetranslateUi can find it by name.
 */
#include "LiveParamsPanel.h"

#include <QLocale>

#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {
QFont ValueFont() {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(32);
    font.setBold(true);
    return font;
}

QFont WireFont() {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(10);
    font.setBold(true);
    return font;
}

// Keeps margins and row spacing tight, and lets fields widen up to each box's own maximum width.
QFormLayout* CompactForm() {
    auto* form = new QFormLayout;
    form->setContentsMargins(4, 2, 4, 2);
    form->setVerticalSpacing(2);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return form;
}

} // namespace

TLiveParamsPanel::TLiveParamsPanel(QWidget* AParent) : QWidget(AParent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);

    lbNoLink = new QLabel(tr("нет связи"), this);
    lbNoLink->setObjectName("lbNoLink");
    lbNoLink->setAlignment(Qt::AlignCenter);
    lbNoLink->setStyleSheet(QStringLiteral("color: red"));
    lbNoLink->hide();
    layout->addWidget(lbNoLink);

    auto* main = new QGroupBox(tr("Основные"), this);
    main->setObjectName("gbMain");
    main->setLayout(CompactForm());
    // Before the first poll: zero in the form the polls will show, the locale's separator.
    const QString zeroVolts = QLocale().toString(0.0, 'f', 2);
    edOut = AddValueRow(main, tr("Выход, В:"), "edOut", Qt::black, zeroVolts);
    edIn = AddValueRow(main, tr("Вход, В:"), "edIn", Qt::red, zeroVolts);
    edOutAdv = AddValueRow(main, tr("Доп.Вых, В:"), "edOutAdv", Qt::black, zeroVolts);
    edYellow = AddValueRow(main, tr("Желтый, В:"), "edYellow", Qt::black, zeroVolts);
    edYellowPrc = AddValueRow(main, tr("Желтый, %:"), "edYellowPrc", Qt::black, "00");
    edRoundPeriod = AddValueRow(main, tr("Обороты:"), "edRoundPeriod", QColor(0, 0, 0xFF), "0000");
    layout->addWidget(main);

    auto* extra = new QGroupBox(tr("Дополнительные"), this);
    extra->setObjectName("gbExtra");
    extra->setLayout(CompactForm());
    edBlue = AddWireRow(extra, tr("Синий:"), "edBlue");
    edGray = AddWireRow(extra, tr("Серый:"), "edGray");
    // The group's layout is the form set above, so the cast holds; rows added with a single widget
    // span both columns.
    auto* form = static_cast<QFormLayout*>(extra->layout());
    auto* programLabel = new QLabel(tr("Информация о прошивке:"), extra);
    programLabel->setObjectName("edProgramNameLabel");
    form->addRow(programLabel);
    edProgramName = new QLineEdit(extra);
    edProgramName->setObjectName("edProgramName");
    edProgramName->setReadOnly(true);
    form->addRow(edProgramName);
    layout->addWidget(extra);
    layout->addStretch(1);
}

// The caption is named after its field, so that a change of language finds it.
void TLiveParamsPanel::AddCaptionRow(QGroupBox* AGroup, const QString& ACaption, QWidget* AField) {
    auto* label = new QLabel(ACaption, AGroup);
    // For example, the field "edOut" gets the caption "edOutLabel", which is the name
    // RetranslateUi looks up.
    label->setObjectName(AField->objectName() + QStringLiteral("Label"));
    static_cast<QFormLayout*>(AGroup->layout())->addRow(label, AField);
}

void TLiveParamsPanel::changeEvent(QEvent* AEvent) {
    if (AEvent->type() == QEvent::LanguageChange)
        RetranslateUi();
    QWidget::changeEvent(AEvent);
}

void TLiveParamsPanel::RetranslateUi() {
    static constexpr std::pair<const char*, const char*> kCaptions[] = {
        {"gbMain", QT_TR_NOOP("Основные")},
        {"gbExtra", QT_TR_NOOP("Дополнительные")},
        {"edOutLabel", QT_TR_NOOP("Выход, В:")},
        {"edInLabel", QT_TR_NOOP("Вход, В:")},
        {"edOutAdvLabel", QT_TR_NOOP("Доп.Вых, В:")},
        {"edYellowLabel", QT_TR_NOOP("Желтый, В:")},
        {"edYellowPrcLabel", QT_TR_NOOP("Желтый, %:")},
        {"edRoundPeriodLabel", QT_TR_NOOP("Обороты:")},
        {"edBlueLabel", QT_TR_NOOP("Синий:")},
        {"edGrayLabel", QT_TR_NOOP("Серый:")},
        {"edProgramNameLabel", QT_TR_NOOP("Информация о прошивке:")},
        {"lbNoLink", QT_TR_NOOP("нет связи")},
    };
    for (const auto& [name, text] : kCaptions) {
        // A name with no matching child, or a child that is neither a group box nor a label, is
        // skipped.
        QObject* object = findChild<QObject*>(QString::fromLatin1(name));
        if (auto* group = qobject_cast<QGroupBox*>(object))
            group->setTitle(tr(text));
        else if (auto* label = qobject_cast<QLabel*>(object))
            label->setText(tr(text));
    }
}

TValueBox* TLiveParamsPanel::AddValueRow(QGroupBox* AGroup, const QString& ACaption, const QString& AName,
                                         const QColor& AColor, const QString& AInitial) {
    auto* box = new TValueBox(AGroup);
    box->setObjectName(AName);
    box->setText(AInitial);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setFont(ValueFont());
    box->setMaximumWidth(140);
    box->SetTextColor(AColor);
    AddCaptionRow(AGroup, ACaption, box);
    return box;
}

TValueBox* TLiveParamsPanel::AddWireRow(QGroupBox* AGroup, const QString& ACaption, const QString& AName) {
    auto* box = new TValueBox(AGroup);
    box->setObjectName(AName);
    box->setAlignment(Qt::AlignCenter);
    box->setFont(WireFont());
    // Wire boxes take the palette's button colour as their ground, unlike the value boxes.
    box->SetBackground(box->palette().color(QPalette::Button));
    box->SetTextColor(Qt::black);
    AddCaptionRow(AGroup, ACaption, box);
    return box;
}

void TLiveParamsPanel::ShowWireState(TValueBox* ABox, uint8_t AState) {
    const QString text = WireStateText(AState);
    // A null text leaves the box's previous text and colour as they were.
    if (text.isNull())
        return;
    ABox->setText(text);
    ABox->SetTextColor(WireStateIsAlarm(AState) ? QColor(Qt::red) : QColor(Qt::black));
}

void TLiveParamsPanel::ShowCurrentParams(const QByteArray& ARecord) {
    // Any record, even one that arrives during a replay, ends the stale look and hides lbNoLink.
    SetStale(false);
    const TCurrentParams p = DecodeCurrentParams(ARecord);
    // Updated for every record, even during a replay, so the oscilloscope caption follows the live
    // output.
    _FakeByte = FormatPercent3(p.OutputPercent);
    // During a replay only the newest record is kept, and each new one overwrites the last;
    // EndRecorded shows it.
    if (FShowsRecorded)
        FLiveRecord = ARecord;
    else
        ShowValues(ARecord);
    // Emitted during a replay too, so the operating point keeps following the device.
    Q_EMIT CurrentPosition(MarkerRecord(p));
}

void TLiveParamsPanel::ShowValues(const QByteArray& ARecord) {
    const TCurrentParams p = DecodeCurrentParams(ARecord);
    edIn->setText(FormatVolts(p.InputRaw));
    edOut->setText(FormatVolts(p.OutputRaw));
    edOutAdv->setText(FormatVolts(p.AdvOutRaw));
    edYellow->setText(FormatVolts(p.YellowRaw));
    edYellowPrc->setText(QString::number(p.YellowPercent));
    edRoundPeriod->setText(FormatSpeed(EngineSpeed(p.RpmPeriod)));
    ShowWireState(edBlue, p.BlueState);
    ShowWireState(edGray, p.GrayState);
}

std::array<TValueBox*, 8> TLiveParamsPanel::Boxes() const {
    // This order fixes the indexes of FLiveTexts and its sibling arrays, which ShowRecorded and
    // EndRecorded both rely on.
    return {edIn, edOut, edOutAdv, edYellow, edYellowPrc, edRoundPeriod, edBlue, edGray};
}

void TLiveParamsPanel::ShowRecorded(const TStatSample& ASample) {
    const std::array<TValueBox*, 8> boxes = Boxes();
    // Only the first replayed sample saves the live state; saving on every call would store
    // replayed texts as if they were live.
    if (!FShowsRecorded) {
        FShowsRecorded = true;
        FLiveRecord.reset();
        for (size_t i = 0; i < boxes.size(); ++i) {
            FLiveTexts[i] = boxes[i]->text();
            FLiveBackgrounds[i] = boxes[i]->palette().color(QPalette::Base);
            FLiveTextColours[i] = boxes[i]->TextColor();
            boxes[i]->SetBackground(RecordedBackground());
        }
    }
    const auto& v = ASample.Values;
    // Recorded voltages are twenty times the volt value: 250 shows as 12.50, with the locale's
    // separator.
    auto volts = [](double AX20) { return QLocale().toString(AX20 / 20, 'f', 2); };
    edIn->setText(volts(v[ssIn]));
    edOut->setText(volts(v[ssOut]));
    edOutAdv->setText(volts(v[ssAdvOut]));
    edYellow->setText(QStringLiteral("—"));
    edYellowPrc->setText(QString::number(qint64(std::nearbyint(v[ssYellow]))));
    // The plotted value times 70 is rounded and kept within 0 … 1,000,000 before FormatSpeed: 20.5
    // gives 1435.
    edRoundPeriod->setText(FormatSpeed(int(std::clamp(std::nearbyint(v[ssRPM] * 70), 0.0, 1e6))));
    // Plotted wire values: 50 not connected, 0 minus, 100 plus.
    auto wire = [](double APlotted) -> uint8_t { return APlotted == 0 ? 1 : APlotted == 100 ? 2 : 0; };
    ShowWireState(edBlue, wire(v[ssBlue]));
    ShowWireState(edGray, wire(v[ssGray]));
}

void TLiveParamsPanel::EndRecorded() {
    if (!FShowsRecorded)
        return;
    FShowsRecorded = false;
    const std::array<TValueBox*, 8> boxes = Boxes();
    for (size_t i = 0; i < boxes.size(); ++i) {
        boxes[i]->SetBackground(FLiveBackgrounds[i]);
        boxes[i]->SetTextColor(FLiveTextColours[i]);
        boxes[i]->setText(FLiveTexts[i]);
    }
    // A record that arrived during the replay replaces the restored texts; std::exchange also
    // empties the slot.
    if (FLiveRecord)
        ShowValues(*std::exchange(FLiveRecord, std::nullopt));
}

void TLiveParamsPanel::SetStale(bool AStale) {
    if (AStale == FStale)
        return;
    FStale = AStale;
    for (TValueBox* box : {edIn, edOut, edOutAdv, edYellow, edYellowPrc, edRoundPeriod, edBlue, edGray})
        box->SetStale(AStale);
    lbNoLink->setVisible(AStale);
}

void TLiveParamsPanel::SetProgramName(const QString& AName) {
    // Writes only on a change, so a repeated name does not reset the line edit's cursor and
    // selection.
    if (edProgramName->text() != AName)
        edProgramName->setText(AName);
}
