// The panel "Текущие параметры": the live values of the device, as the last successful poll
// left them, and the program name box.
#pragma once

#include "CurrentParams.h"

#include <QWidget>

class QLineEdit;
class QGroupBox;

class TLiveParamsPanel : public QWidget {
    Q_OBJECT
public:
    explicit TLiveParamsPanel(QWidget* AParent = nullptr);

    // Decodes and shows one record; wire boxes keep their text for states above 2.
    void ShowCurrentParams(const QByteArray& ARecord);
    void SetProgramName(const QString& AName);

    // "%.3d" of the output percent, for the oscilloscope caption.
    QString FakeByte() const { return _FakeByte; }

    QLineEdit* edIn = nullptr;
    QLineEdit* edOut = nullptr;
    QLineEdit* edOutAdv = nullptr;
    QLineEdit* edYellow = nullptr;
    QLineEdit* edYellowPrc = nullptr;
    QLineEdit* edRoundPeriod = nullptr;
    QLineEdit* edBlue = nullptr;
    QLineEdit* edGray = nullptr;
    QLineEdit* edProgramName = nullptr;

Q_SIGNALS:
    // The operating point, for the table grids and curve charts.
    void CurrentPosition(const TMarkerRecord& AMarker);

private:
    QLineEdit* AddValueRow(QGroupBox* AGroup, const QString& ACaption, const QString& AName,
                           const QColor& AColor, const QString& AInitial);
    QLineEdit* AddWireRow(QGroupBox* AGroup, const QString& ACaption, const QString& AName);
    static void ShowWireState(QLineEdit* ABox, uint8_t AState);
    static void SetText(QLineEdit* ABox, const QString& AText);

    QString _FakeByte;
};
