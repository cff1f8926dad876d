// The panel "Текущие параметры": the live values of the device, as the last successful poll
// left them, and the program name box.
#pragma once

#include "CurrentParams.h"
#include "StatRecording.h"
#include "ValueBox.h"

#include <QColor>
#include <QWidget>
#include <array>
#include <optional>

class QLabel;
class QLineEdit;
class QGroupBox;

class TLiveParamsPanel : public QWidget {
    Q_OBJECT
public:
    explicit TLiveParamsPanel(QWidget* AParent = nullptr);

    // Decodes and shows one record; wire boxes keep their text for states above 2.
    void ShowCurrentParams(const QByteArray& ARecord);
    void SetProgramName(const QString& AName);
    // While no device answers the values shown are the last ones read: drawn grey under
    // "нет связи". The next record shown makes them live again.
    void SetStale(bool AStale);
    bool Stale() const { return FStale; }

    // A replayed moment of a recording: its values on a light blue ground, in place of the live
    // ones (the yellow voltage is not recorded: "—"), until EndRecorded brings back the
    // latest live values. Live records that arrive meanwhile still place the live markers.
    void ShowRecorded(const TStatSample& ASample);
    void EndRecorded();
    bool ShowsRecorded() const { return FShowsRecorded; }
    static QColor RecordedBackground() { return QColor(0xCC, 0xDD, 0xFF); }

    // "%.3d" of the output percent, for the oscilloscope caption.
    QString FakeByte() const { return _FakeByte; }

    TValueBox* edIn = nullptr;
    TValueBox* edOut = nullptr;
    TValueBox* edOutAdv = nullptr;
    TValueBox* edYellow = nullptr;
    TValueBox* edYellowPrc = nullptr;
    TValueBox* edRoundPeriod = nullptr;
    TValueBox* edBlue = nullptr;
    TValueBox* edGray = nullptr;
    QLineEdit* edProgramName = nullptr;
    QLabel* lbNoLink = nullptr;

Q_SIGNALS:
    // The operating point, for the table grids and curve charts.
    void CurrentPosition(const TMarkerRecord& AMarker);

protected:
    void changeEvent(QEvent* AEvent) override;

private:
    void RetranslateUi();
    void AddCaptionRow(QGroupBox* AGroup, const QString& ACaption, QWidget* AField);
    TValueBox* AddValueRow(QGroupBox* AGroup, const QString& ACaption, const QString& AName,
                           const QColor& AColor, const QString& AInitial);
    TValueBox* AddWireRow(QGroupBox* AGroup, const QString& ACaption, const QString& AName);
    static void ShowWireState(TValueBox* ABox, uint8_t AState);

    void ShowValues(const QByteArray& ARecord);
    std::array<TValueBox*, 8> Boxes() const;

    QString _FakeByte;
    bool FStale = false;
    bool FShowsRecorded = false;
    // What the boxes showed when the replay began, and the latest live record since.
    std::array<QString, 8> FLiveTexts;
    std::array<QColor, 8> FLiveBackgrounds;
    std::array<QColor, 8> FLiveTextColours;
    std::optional<QByteArray> FLiveRecord;
};
