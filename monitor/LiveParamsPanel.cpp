#include "LiveParamsPanel.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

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

    auto* main = new QGroupBox(QString::fromUtf8("Основные"), this);
    main->setLayout(CompactForm());
    edOut = AddValueRow(main, QString::fromUtf8("Выход, В:"), "edOut", Qt::black, "0.00");
    edIn = AddValueRow(main, QString::fromUtf8("Вход, В:"), "edIn", Qt::red, "0.00");
    edOutAdv = AddValueRow(main, QString::fromUtf8("Доп.Вых, В:"), "edOutAdv", Qt::black, "0.00");
    edYellow = AddValueRow(main, QString::fromUtf8("Желтый, В:"), "edYellow", Qt::black, "0.00");
    edYellowPrc = AddValueRow(main, QString::fromUtf8("Желтый, %:"), "edYellowPrc", Qt::black, "00");
    edRoundPeriod =
        AddValueRow(main, QString::fromUtf8("Обороты:"), "edRoundPeriod", QColor(0, 0, 0xFF), "0000");
    layout->addWidget(main);

    auto* extra = new QGroupBox(QString::fromUtf8("Дополнительные"), this);
    extra->setLayout(CompactForm());
    edBlue = AddWireRow(extra, QString::fromUtf8("Синий:"), "edBlue");
    edGray = AddWireRow(extra, QString::fromUtf8("Серый:"), "edGray");
    auto* form = static_cast<QFormLayout*>(extra->layout());
    form->addRow(new QLabel(QString::fromUtf8("Информация о прошивке:"), extra));
    edProgramName = new QLineEdit(extra);
    edProgramName->setObjectName("edProgramName");
    edProgramName->setReadOnly(true);
    form->addRow(edProgramName);
    layout->addWidget(extra);
    layout->addStretch(1);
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
    static_cast<QFormLayout*>(AGroup->layout())->addRow(new QLabel(ACaption, AGroup), box);
    return box;
}

TValueBox* TLiveParamsPanel::AddWireRow(QGroupBox* AGroup, const QString& ACaption, const QString& AName) {
    auto* box = new TValueBox(AGroup);
    box->setObjectName(AName);
    box->setAlignment(Qt::AlignCenter);
    box->setFont(WireFont());
    box->SetBackground(box->palette().color(QPalette::Button));
    box->SetTextColor(Qt::black);
    static_cast<QFormLayout*>(AGroup->layout())->addRow(new QLabel(ACaption, AGroup), box);
    return box;
}

void TLiveParamsPanel::ShowWireState(TValueBox* ABox, uint8_t AState) {
    const QString text = WireStateText(AState);
    if (text.isNull())
        return;
    ABox->setText(text);
    ABox->SetTextColor(WireStateIsAlarm(AState) ? QColor(Qt::red) : QColor(Qt::black));
}

void TLiveParamsPanel::ShowCurrentParams(const QByteArray& ARecord) {
    const TCurrentParams p = DecodeCurrentParams(ARecord);
    edIn->setText(FormatVolts(p.InputRaw));
    edOut->setText(FormatVolts(p.OutputRaw));
    edOutAdv->setText(FormatVolts(p.AdvOutRaw));
    edYellow->setText(FormatVolts(p.YellowRaw));
    edYellowPrc->setText(QString::number(p.YellowPercent));
    edRoundPeriod->setText(FormatSpeed(EngineSpeed(p.RpmPeriod)));
    ShowWireState(edBlue, p.BlueState);
    ShowWireState(edGray, p.GrayState);
    _FakeByte = FormatPercent3(p.OutputPercent);
    Q_EMIT CurrentPosition(MarkerRecord(p));
}

void TLiveParamsPanel::SetProgramName(const QString& AName) {
    if (edProgramName->text() != AName)
        edProgramName->setText(AName);
}
