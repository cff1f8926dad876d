// Status panel 3: the status text, drawn from the top left of the panel, red while no
// device is known or the last exchange failed, black otherwise.
#pragma once

#include <QWidget>

class TStatusText : public QWidget {
    Q_OBJECT
public:
    explicit TStatusText(QWidget* AParent = nullptr);

    void SetText(const QString& AText);
    QString Text() const { return FText; }
    void SetError(bool AError);
    bool IsError() const { return FError; }
    QColor TextColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    QString FText;
    bool FError = true;
};
