// The whole device configuration of one run: the settings record with its item model, the
// draft and loadable 3D tables, the three curves, the device's labels and program name, the
// characteristic kind and the engine-speed scale. Windows, the command-line program and the
// tests all work on this one object; views listen to its signals.
#pragma once

#include "ChartKind.h"
#include "ConfigDataSource.h"
#include "LimitCurve.h"
#include "ModelResult.h"
#include "Settings.h"
#include "TableValues.h"

#include <QObject>
#include <QStringList>
#include <QUndoStack>

#include <cstdint>
#include <functional>
#include <span>

enum TTableId : int { tidDraft = 0, tidLoadable = 1 };

// Layout of the configuration in the exchange buffer.
constexpr int kImageSize = 512;
constexpr int kCharacteristicOffset = 128;
constexpr int kLabelsOffset = 512;
constexpr int kLabelSize = 25;
constexpr int kProgramNameOffset = 640;
constexpr int kProgramNameSize = 24;
// Bytes a read delivers: image, labels, program name.
constexpr int kReadSize = kProgramNameOffset + kProgramNameSize;

class TConfiguration : public QObject {
    Q_OBJECT
public:
    // Starts as the window does: new tables (draft unset, loadable set), the 3D kind, the
    // start-up settings (3D kind, yellow levels 0 V and 5.00 V), default curves.
    explicit TConfiguration(QObject* AParent = nullptr);

    TConfigDataSource& ConfigDataSource() { return FConfigDataSource; }
    const TConfigDataSource& ConfigDataSource() const { return FConfigDataSource; }
    TSettings Settings() const { return FConfigDataSource.Settings(); }

    TTable& Table(TTableId AId) { return AId == tidDraft ? FDraft : FLoadable; }
    const TTable& Table(TTableId AId) const { return AId == tidDraft ? FDraft : FLoadable; }
    // "Черновик" and "Загружаемый график 3D".
    TTable& Draft() { return FDraft; }
    TTable& Loadable() { return FLoadable; }
    TLimitCurve& Curve(TCurveKind AKind);
    const TLimitCurve& Curve(TCurveKind AKind) const;

    // Captions of settings items 12, 15, 19, 22, 23 (device labels 1..5 once read).
    QStringList DeviceLabels() const { return FConfigDataSource.DeviceLabels(); }
    QString ProgramName() const { return FProgramName; }

    // The kind in the record (SetChart; may hold a value outside 0..3 read from elsewhere).
    int ChartKind() const { return FConfigRecord.Settings.SetChart; }
    // The scale applied to the tables and the surface (FAxisType of both grids).
    int AxisType() const { return FAxisType; }
    int SurfaceRpmHigh() const { return ::SurfaceRpmHigh(FAxisType); }

    // Kind switch: stores AKind (0..3) in SetChart through the item model and announces it;
    // other values do nothing.
    void SetChartKind(int AKind);
    // Scale switch: the tables' FAxisType and the surface's high end follow AAxisType.
    void SetChartAxis(int AAxisType);
    // The three start-up values, given as the installer would enter them.
    void ApplyStartupValues();
    // "Перенос в черновик".
    void CopyConfToTable();

    // Configuration image into / out of the exchange buffer (at least kImageSize bytes; a
    // decode reads labels and program name too when ASize reaches them). The Plain variants
    // skip the scrambling. A build returns false, writing nothing, when the buffer is short.
    bool BuildPlainConfigImage(uint8_t* ABuffer, int ASize) const;
    bool BuildConfigImage(uint8_t* ABuffer, int ASize) const;
    TModelResult ApplyPlainConfigImage(const uint8_t* ABuffer, int ASize);
    TModelResult DecodeConfigImage(uint8_t* ABuffer, int ASize);

    void SetDeviceLabels(const QStringList& ALabels);
    void SetProgramName(const QString& AName);

    // Undo history of every table and curve edit (Ctrl+Z, Ctrl+Y in the window).
    QUndoStack& UndoStack() { return FUndoStack; }
    // A fresh key for EditTable / EditCurve: the steps of one drag or one held key share it.
    int NewMergeKey() { return ++FLastMergeKey; }
    // Runs AEdit on the table and records what changed as one undoable step named AText
    // (nothing is recorded when nothing changed). AMergeKey 0: never merged.
    void EditTable(TTableId AId, const QString& AText, const std::function<void(TTable&)>& AEdit,
                   int AMergeKey = 0);
    void EditCurve(TCurveKind AKind, const QString& AText, const std::function<void(TLimitCurve&)>& AEdit,
                   int AMergeKey = 0);

    // What the device held at the last successful read or write: both tables, the curves and
    // the settings as they were then. Views mark what differs; "discard changes" goes back to it.
    void MarkDeviceBaseline();
    // The tables, curves and settings as an image built now would send them; taken when a
    // write's image is built and made the baseline once that write succeeded (edits made while
    // it ran were not sent).
    struct TDeviceState {
        std::array<TTableValues, 2> Tables{};
        std::array<TCurvePoints, kCurveCount> Curves{};
        TSettings Settings{};
    };
    TDeviceState DeviceState() const;
    void MarkDeviceBaseline(const TDeviceState& AState);
    // No device is known any more: nothing differs from it and nothing can be discarded.
    void ForgetDeviceBaseline();
    const TTableValues& BaselineTable(TTableId AId) const { return FBaselineTables[AId]; }
    const TCurvePoints& BaselineCurve(TCurveKind AKind) const { return FBaselineCurves[AKind]; }
    const TSettings& BaselineSettings() const { return FBaselineSettings; }
    bool CellChangedSinceBaseline(TTableId AId, int ACol, int ARow) const;
    bool PointChangedSinceBaseline(TCurveKind AKind, int AIndex) const;
    // Some table, curve or setting differs from the baseline (edited, opened from a file or
    // left by the last session).
    bool ChangedSinceBaseline() const;
    // Whether the views mark what differs from the baseline (one toggle for grids and charts).
    bool ShowChangeMarks() const { return FShowChangeMarks; }
    // True while an undo or redo puts a curve's earlier or later points back.
    bool ApplyingHistory() const { return FApplyingHistory; }
    void SetShowChangeMarks(bool AShow);
    // Runs AChange and records whatever it did to the tables, the curves and the settings as
    // one undoable step. Settings edits of their own are not steps, so the step's undo and
    // redo change the settings only while they still are as the step left them.
    void RecordAsOneStep(const QString& AText, const std::function<void()>& AChange);
    // The baseline holds what a device held: some read or write of this run succeeded.
    bool DeviceBaselineKnown() const { return FDeviceBaselineKnown; }
    // What the device holds (the settings, the loadable table, the curves) back to the
    // baseline, as one undoable step; the draft stays. Nothing happens while no device
    // baseline is known.
    void DiscardChanges(const QString& AText);

Q_SIGNALS:
    // Run on every kind switch, so that the window presses the kind's button and applies
    // KindPages(AKind, ...).
    void ChartKindChanged(int AKind);
    void ChartAxisChanged(int AAxisType);
    void DeviceLabelsChanged(const QStringList& ALabels);
    // A new baseline was taken: change marks are recomputed.
    void BaselineChanged();
    void ShowChangeMarksChanged(bool AShow);
    void ProgramNameChanged(const QString& AName);
    void CurveChanged(int ACurve);
    void TableChanged(int ATable, const QList<QPoint>& ACells);
    // Forwarded from the item model.
    void PasswordChanged(const QByteArray& APassword);
    void SettingsChanged();

private:
    QUndoCommand* NewTableEdit(TTableId AId, const TTableValues& ABefore, const TTableValues& AAfter,
                               const QString& AText, int AMergeKey);
    QUndoCommand* NewSettingsEdit(const TSettings& ABefore, const TSettings& AAfter, const QString& AText);
    void ApplySettings(const TSettings& ASettings);
    QUndoCommand* NewCurveEdit(TCurveKind AKind, const TCurvePoints& ABefore, const TCurvePoints& AAfter,
                               const QString& AText, int AMergeKey);
    void ApplyCharacteristic(std::span<const uint8_t> AImage, int AKind, TModelResult& AResult);

    // The record is declared before the item model that refers to it, so it outlives it.
    TConfigRecord FConfigRecord;
    TConfigDataSource FConfigDataSource{&FConfigRecord};
    TTable FDraft;
    TTable FLoadable;
    TLimitCurve FCurve1D{ck1D};
    TLimitCurve FCurve2DYelow{ck2DYelow};
    TLimitCurve FCurve2DRound{ck2DRound};
    QString FProgramName;
    int FAxisType = 0;
    QUndoStack FUndoStack;
    int FLastMergeKey = 0;
    std::array<TTableValues, 2> FBaselineTables{};
    std::array<TCurvePoints, kCurveCount> FBaselineCurves{};
    TSettings FBaselineSettings{};
    bool FDeviceBaselineKnown = false;
    bool FShowChangeMarks = true;
    bool FApplyingHistory = false;
};

// Curve-repair warning for loaded points ("from the device" / "from the file").
QString CurveRepairedText(const TLimitCurve& ACurve, bool AFromDevice);
