/*
 * A one-line status label that paints its own text in red or black and repaints only when the text
 * or the error flag actually changes.
 */
#include "StatusText.h"

#include <QPainter>

TStatusText::TStatusText(QWidget* AParent) : QWidget(AParent) {
    setMinimumWidth(50);
    setObjectName("sbStatusText");
}

void TStatusText::SetText(const QString& AText) {
    if (AText == FText)
        return;
    FText = AText;
    update();
}

void TStatusText::SetError(bool AError) {
    if (AError == FError)
        return;
    FError = AError;
    update();
}

QColor TStatusText::TextColor() const {
    // Red until SetError(false) is called, since FError starts true.
    return FError ? QColor(Qt::red) : QColor(Qt::black);
}

QSize TStatusText::sizeHint() const {
    return {200, fontMetrics().height() + 2};
}

void TStatusText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(TextColor());
    painter.drawText(rect().adjusted(2, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, FText);
}
