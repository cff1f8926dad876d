/*
 * Shows the draft table as a 3D surface plot, either as its plain values or interpolated from its
 * set cells, chosen by the checkable mnuInterpol action. Changes to the draft redraw the plot at
 * once while the page is visible; otherwise FDirty is set and showEvent redraws it on the next
 * show. mnuMoveToConf writes the current surface into the loadable table through
 * TConfiguration::EditTable. The magnification field and the plot's own zoom follow each other,
 * with a signal blocker keeping the rounded value from flowing back to the plot.
 */
#include "FrameSurface.h"

#include "Configuration.h"
#include "ModelResult.h"
#include "SurfacePlot.h"

#include <QAction>
#include <QEvent>
#include <QLocale>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace {
constexpr int kMagnificationWidth = 52;
}

QString NoSetCellText() {
    return LocalText("В черновике нет заданных ячеек: интерполировать не из чего",
                     "The draft has no set cells: there is nothing to interpolate from");
}

// Gives the no-set-cell reason followed by "; the loadable table was not changed", as one status
// line.
QString NothingMovedText() {
    return NoSetCellText() +
           LocalText("; загружаемый график не изменён", "; the loadable table was not changed");
}

QString SurfaceMovedText() {
    return LocalText("Поверхность перенесена в загружаемый график",
                     "The surface was moved into the loadable table");
}

// ---- number field -------------------------------------------------------------------------

// ---- frame --------------------------------------------------------------------------------

TfrSurface::TfrSurface(TConfiguration& AConfiguration, QWidget* AParent)
    : QWidget(AParent), FConfiguration(AConfiguration) {
    setObjectName("frSurface");
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Plot3D1 = new TSurfacePlot(this);
    Plot3D1->SetRpmHigh(AConfiguration.SurfaceRpmHigh());
    Layout->addWidget(Plot3D1);

    mnuInterpol = new QAction(this);
    mnuInterpol->setObjectName("mnuInterpol");
    mnuInterpol->setCheckable(true);
    connect(mnuInterpol, &QAction::triggered, this, &TfrSurface::InterpolationClicked);

    mnuMoveToConf = new QAction(this);
    mnuMoveToConf->setObjectName("mnuMoveToConf");
    connect(mnuMoveToConf, &QAction::triggered, this, &TfrSurface::MoveSurfaceToLoadable);

    mnuMagnific = new TDecimalSpinBox(this);
    mnuMagnific->setObjectName("mnuMagnific");
    mnuMagnific->setDecimals(2);
    mnuMagnific->setRange(kMagnificationMin, kMagnificationMax);
    mnuMagnific->setSingleStep(0.01);
    mnuMagnific->setValue(kMagnificationStart);
    mnuMagnific->setFixedWidth(kMagnificationWidth);
    mnuMagnific->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // Messages from the magnification field reach the status bar through this frame's
    // StatusMessage signal.
    mnuMagnific->OnMessage = [this](const QString& AText) { Q_EMIT StatusMessage(AText); };
    mnuMagnific->ReportRefusals();
    // The start value was set before the valueChanged connection below, so the plot is given it
    // here by hand.
    Plot3D1->SetMagnification(mnuMagnific->value());
    connect(mnuMagnific, &QDoubleSpinBox::valueChanged, Plot3D1, &TSurfacePlot::SetMagnification);
    connect(Plot3D1, &TSurfacePlot::MagnificationZoomed, this, &TfrSurface::MagnificationZoomed);

    // Only the draft feeds the plot, so changes to other tables are ignored, including the
    // loadable one that MoveSurfaceToLoadable edits.
    connect(&AConfiguration, &TConfiguration::TableChanged, this, [this](int ATable) {
        if (ATable == tidDraft)
            DraftChanged();
    });
    connect(&AConfiguration, &TConfiguration::ChartAxisChanged, this,
            [this] { Plot3D1->SetRpmHigh(FConfiguration.SurfaceRpmHigh()); });
    RetranslateUi();
}

void TfrSurface::changeEvent(QEvent* AEvent) {
    if (AEvent->type() == QEvent::LanguageChange)
        RetranslateUi();
    QWidget::changeEvent(AEvent);
}

void TfrSurface::RetranslateUi() {
    mnuInterpol->setText(tr("Интерполяция"));
    mnuInterpol->setToolTip(mnuInterpol->text());
    mnuMoveToConf->setText(tr("Перенос в загружаемый график"));
    mnuMoveToConf->setToolTip(mnuMoveToConf->text());
    mnuMagnific->setToolTip(tr("Масштаб"));
}

bool TfrSurface::Interpolating() const {
    return mnuInterpol->isChecked();
}

std::optional<TSurfaceGrid> TfrSurface::CurrentSurface() const {
    const TTableValues& Draft = FConfiguration.Table(tidDraft).TableValues();
    if (Interpolating())
        return InterpolatedSurface(Draft);
    return PlainSurface(Draft);
}

void TfrSurface::RefreshSurface() {
    // FDirty is cleared even when no surface can be built, because the draft was looked at.
    FDirty = false;
    // Without a set cell there is nothing to estimate from: the plot keeps what it shows.
    if (const std::optional<TSurfaceGrid> Surface = CurrentSurface())
        Plot3D1->SetSurface(*Surface);
}

void TfrSurface::MoveSurfaceToLoadable() {
    const std::optional<TSurfaceGrid> Surface = CurrentSurface();
    if (!Surface) {
        Q_EMIT StatusMessage(NothingMovedText());
        return;
    }
    // The plot shows exactly the surface that is written, even if it had kept an older one.
    Plot3D1->SetSurface(*Surface);
    FConfiguration.EditTable(tidLoadable, mnuMoveToConf->text(), [&Surface](TTable& ATable) {
        // The loadable table's current values go to SurfaceIntoTable, which builds the new table
        // from them and the surface.
        ATable.SetTableValues(SurfaceIntoTable(*Surface, ATable.TableValues()));
    });
    RefreshSurface();
    Q_EMIT StatusMessage(SurfaceMovedText());
}

void TfrSurface::showEvent(QShowEvent* AEvent) {
    QWidget::showEvent(AEvent);
    // Refreshes on every show, so the draft changes that only set FDirty while hidden appear now.
    RefreshSurface();
}

void TfrSurface::DraftChanged() {
    if (isVisible())
        RefreshSurface();
    else
        FDirty = true;
}

void TfrSurface::InterpolationClicked() {
    RefreshSurface();
    // The plot has already been refreshed; this only explains why it stayed unchanged when
    // interpolation is on and the draft has no known points.
    if (Interpolating() && KnownPoints(FConfiguration.Table(tidDraft).TableValues()).empty())
        Q_EMIT StatusMessage(NoSetCellText());
}

void TfrSurface::SettleEntry() {
    // Text still being typed that the box does not yet accept is run through interpretText;
    // accepted input is left as it is.
    if (!mnuMagnific->hasAcceptableInput())
        mnuMagnific->interpretText();
}

void TfrSurface::MagnificationZoomed(double AValue) {
    // The field shows the plot's magnification to two decimals without handing the rounded
    // value back to the plot.
    const QSignalBlocker Blocker(mnuMagnific);
    // For example, 1.237 becomes 123.7, is rounded to 124 and shows as 1.24, while the plot keeps
    // 1.237 because the blocker holds back valueChanged.
    mnuMagnific->setValue(std::nearbyint(AValue * 100) / 100);
}
