/*
 * Draws a one-line legend: a swatch washed with the coverage dim colour, its label, a bar in the
 * coverage bar colour, then the busiest cell's seconds and the total. SetSeconds stores the two
 * figures and renews the size and the picture only when either changed. sizeHint measures the same
 * pieces that paintEvent lays out, so the two must change together.
 */
#include "CoverageLegend.h"

#include "DriveCoverage.h"
#include "GridGeometry.h"

#include <QEvent>
#include <QPainter>

namespace {
// Pixel sizes shared by sizeHint and paintEvent; changing one moves the layout and the width asked
// for alike.
constexpr int kSwatch = 14;
constexpr int kGap = 6;
constexpr int kBarWidth = 40;
} // namespace

TCoverageLegend::TCoverageLegend(QWidget* AParent) : QWidget(AParent) {
    setObjectName(QStringLiteral("CoverageLegend"));
}

// Exact comparison: any change in either figure relayouts, since the text's width may change with
// it.
void TCoverageLegend::SetSeconds(double AMaxCell, double ATotal) {
    if (AMaxCell == FMaxCell && ATotal == FTotal)
        return;
    FMaxCell = AMaxCell;
    FTotal = ATotal;
    updateGeometry();
    update();
}

QString TCoverageLegend::Text() const {
    return tr("не было") + QStringLiteral("  ") + Rest();
}

QString TCoverageLegend::Rest() const {
    return tr("%1 с; всего %2 с").arg(CoverageFigure(FMaxCell), CoverageFigure(FTotal));
}

QSize TCoverageLegend::sizeHint() const {
    const QFontMetrics metrics(font());
    // Width covers the painted run (2, swatch, gap, label, two gaps, bar, gap, figures), plus the
    // two spaces Text() puts between label and figures and 8 pixels to spare; height is the swatch
    // or a text line, whichever is taller, plus 4.
    return {kSwatch + kGap + kBarWidth + 3 * kGap + metrics.horizontalAdvance(Text()) + 8,
            std::max(kSwatch + 4, metrics.height() + 4)};
}

void TCoverageLegend::changeEvent(QEvent* AEvent) {
    // A translated label or a new font changes the measured width, so both the hint and the
    // picture are renewed.
    if (AEvent->type() == QEvent::LanguageChange || AEvent->type() == QEvent::FontChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(AEvent);
}

void TCoverageLegend::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int middle = height() / 2;
    int x = 2;
    // A cell never visited: the grid's ground under the wash.
    const QRect swatch(x, middle - kSwatch / 2, kSwatch, kSwatch);
    painter.fillRect(swatch, palette().color(QPalette::Button));
    painter.fillRect(swatch, CoverageDimColour());
    x += kSwatch + kGap;
    const QString never = tr("не было");
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(x, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, never);
    // Two gaps after the label, which with the gap after the bar make the 3 * kGap counted in
    // sizeHint.
    x += metrics.horizontalAdvance(never) + 2 * kGap;
    // The busiest cell's bar, full length.
    painter.fillRect(x, middle - 1, kBarWidth, 3, CoverageBarColour());
    x += kBarWidth + kGap;
    painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, Rest());
}
