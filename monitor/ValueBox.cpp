/*
 * A read-only text field that paints itself. Its setters store the text, the alignment, colours in
 * the palette or the stale flag, and schedule a repaint. paintEvent then draws the background, the
 * frame and the text in one pass.
 */
#include "ValueBox.h"

#include <QPainter>

TValueBox::TValueBox(QWidget* AParent) : QWidget(AParent) {
    // paintEvent fills the whole rectangle, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TValueBox::setText(const QString& AText) {
    if (AText == FText)
        return;
    FText = AText;
    update();
}

void TValueBox::setAlignment(Qt::Alignment AAlignment) {
    FAlignment = AAlignment;
    update();
}

void TValueBox::SetTextColor(const QColor& AColor) {
    // Skipping an equal colour avoids a palette change that would only repaint the same thing.
    if (TextColor() == AColor)
        return;
    QPalette p = palette();
    p.setColor(QPalette::Text, AColor);
    setPalette(p);
}

void TValueBox::SetBackground(const QColor& AColor) {
    QPalette p = palette();
    p.setColor(QPalette::Base, AColor);
    setPalette(p);
}

void TValueBox::SetStale(bool AStale) {
    if (AStale == FStale)
        return;
    FStale = AStale;
    update();
}

QSize TValueBox::sizeHint() const {
    const QFontMetrics metrics(font());
    // Room for a value as wide as 00.00, plus the text margins and the frame on each side.
    return {metrics.horizontalAdvance(QStringLiteral("00.00")) + 12, metrics.height() + 6};
}

void TValueBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A one-pixel pen draws a rectangle one pixel wider and taller than the one given, so the
    // frame uses the shrunken box to stay inside the widget.
    const QRect box = rect().adjusted(0, 0, -1, -1);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(box);
    painter.setPen(FStale ? StaleColor() : TextColor());
    painter.setFont(font());
    painter.drawText(rect().adjusted(4, 1, -4, -1), int(FAlignment) | Qt::TextSingleLine, FText);
}
