// The legend of a drive's coverage on the table pages: what a dimmed cell means, how long the
// busiest cell's bar stands for, and the time counted in all.
#pragma once

#include <QWidget>

class TCoverageLegend : public QWidget {
    Q_OBJECT
public:
    explicit TCoverageLegend(QWidget* AParent = nullptr);

    // Seconds of the busiest cell and of the whole drive.
    void SetSeconds(double AMaxCell, double ATotal);
    QString Text() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;

private:
    QString Rest() const;

    double FMaxCell = 0;
    double FTotal = 0;
};
