// A read-only value field: a framed box that paints its text and nothing else. The live
// values change several times a second, so the field repaints only itself and cheaply.
#pragma once

#include <QWidget>

class TValueBox : public QWidget {
    Q_OBJECT
public:
    explicit TValueBox(QWidget* AParent = nullptr);

    QString text() const { return FText; }
    // Repaints only when the text really changes.
    void setText(const QString& AText);
    Qt::Alignment alignment() const { return FAlignment; }
    void setAlignment(Qt::Alignment AAlignment);
    bool isReadOnly() const { return true; }
    void SetTextColor(const QColor& AColor);
    QColor TextColor() const { return palette().color(QPalette::Text); }
    void SetBackground(const QColor& AColor);
    // A value that no longer comes from the device: kept, but drawn grey.
    void SetStale(bool AStale);
    bool Stale() const { return FStale; }
    static QColor StaleColor() { return QColor(160, 160, 160); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    QString FText;
    Qt::Alignment FAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool FStale = false;
};
