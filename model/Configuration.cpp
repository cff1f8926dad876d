/*
 * Implements the configuration model: it relays signals from the item model, tables and curves,
 * switches the kind and the scale, records edits as undo steps, and keeps the device baseline.
 * EditTable, EditCurve and RecordAsOneStep take a snapshot before the change and compare it with
 * the state after; they push QUndoCommands onto FUndoStack only when something differs. The
 * baseline arrays and FBaselineSettings are compared with DeviceState() for the change marks.
 * DiscardChanges restores them, but only once MarkDeviceBaseline has set FDeviceBaselineKnown.
 */
#include "Configuration.h"

#include "EditHistory.h"

#include <QScopedValueRollback>
#include <vector>

TConfiguration::TConfiguration(QObject* AParent) : QObject(AParent) {
    // Kind and axis changes made through the item model come back through SetChartKind and
    // SetChartAxis, so their signals and the grids follow.
    FConfigDataSource.SetKindSwitch([this](int AKind) { SetChartKind(AKind); });
    FConfigDataSource.SetAxisSwitch([this](int AAxisType) { SetChartAxis(AAxisType); });
    connect(&FConfigDataSource, &TConfigDataSource::PasswordChanged, this, &TConfiguration::PasswordChanged);
    connect(&FConfigDataSource, &TConfigDataSource::SettingsChanged, this, &TConfiguration::SettingsChanged);
    // Each relay lambda captures its table id or curve kind, so the forwarded signal names the one
    // that changed.
    for (TTableId Id : {tidDraft, tidLoadable})
        connect(&Table(Id), &TTable::Changed, this,
                [this, Id](const QList<QPoint>& ACells) { Q_EMIT TableChanged(Id, ACells); });
    for (TCurveKind Kind : {ck1D, ck2DYelow, ck2DRound})
        connect(&Curve(Kind), &TLimitCurve::Changed, this, [this, Kind] { Q_EMIT CurveChanged(Kind); });

    FDraft.NewTable(false);
    FLoadable.NewTable(true);
    // The kind is set before the start-up values are entered into the item model.
    SetChartKind(kd3D);
    ApplyStartupValues();
    for (TCurveKind Kind : {ck1D, ck2DYelow, ck2DRound})
        Curve(Kind).Init();
    // The change marks start from the built-in values; no device has been heard from yet.
    MarkDeviceBaseline();
    FDeviceBaselineKnown = false;
}

// Any kind other than ck1D and ck2DYelow gives the round curve.
TLimitCurve& TConfiguration::Curve(TCurveKind AKind) {
    switch (AKind) {
    case ck1D:
        return FCurve1D;
    case ck2DYelow:
        return FCurve2DYelow;
    default:
        return FCurve2DRound;
    }
}

const TLimitCurve& TConfiguration::Curve(TCurveKind AKind) const {
    // Reuses the non-const lookup; the reference comes back const.
    return const_cast<TConfiguration*>(this)->Curve(AKind);
}

// ChartKindChanged is emitted on every accepted call, even when the kind is already the stored
// one.
void TConfiguration::SetChartKind(int AKind) {
    if (AKind < 0 || AKind >= kChartKindCount)
        return;
    TSettings Settings = FConfigDataSource.Settings();
    Settings.SetChart = uint8_t(AKind);
    FConfigDataSource.SetSettings(Settings);
    Q_EMIT ChartKindChanged(AKind);
}

// Both grids take the axis type on every call; only the signal depends on a real change.
void TConfiguration::SetChartAxis(int AAxisType) {
    const bool Changed = AAxisType != FAxisType;
    FAxisType = AAxisType;
    FDraft.SetAxisType(AAxisType);
    FLoadable.SetAxisType(AAxisType);
    // The grids fetch the scale on every refresh; only a real change is worth a redraw.
    if (Changed)
        Q_EMIT ChartAxisChanged(AAxisType);
}

void TConfiguration::ApplyStartupValues() {
    FConfigDataSource.SetItemValue(3, true);
    FConfigDataSource.SetItemValue(7, 0.0);
    FConfigDataSource.SetItemValue(8, 5.0);
}

void TConfiguration::CopyConfToTable() {
    CopyToDraft(FLoadable, FDraft);
}

void TConfiguration::SetDeviceLabels(const QStringList& ALabels) {
    FConfigDataSource.SetDeviceLabels(ALabels);
    Q_EMIT DeviceLabelsChanged(DeviceLabels());
}

void TConfiguration::SetProgramName(const QString& AName) {
    FProgramName = AName;
    Q_EMIT ProgramNameChanged(AName);
}

namespace {
enum TEditId { eidTable = 1, eidCurve = 2 };
}

// The stack takes ownership of the steps it is given.
QUndoCommand* TConfiguration::NewTableEdit(TTableId AId, const TTableValues& ABefore,
                                           const TTableValues& AAfter, const QString& AText, int AMergeKey) {
    // The command calls this lambda for both undo and redo, writing the stored values into the
    // table with this id.
    auto Apply = [this, AId](const TTableValues& AValues) { Table(AId).SetTableValues(AValues); };
    return new TTableEdit(eidTable, AId, Apply, ABefore, AAfter, AText, AMergeKey);
}

QUndoCommand* TConfiguration::NewCurveEdit(TCurveKind AKind, const TCurvePoints& ABefore,
                                           const TCurvePoints& AAfter, const QString& AText, int AMergeKey) {
    auto Apply = [this, AKind](const TCurvePoints& APoints) {
        // FApplyingHistory is true only while the points are set, and the rollback restores its
        // old value on any exit. This is what ApplyingHistory() reports to listeners.
        const QScopedValueRollback<bool> Applying(FApplyingHistory, true);
        Curve(AKind).SetMas(APoints);
    };
    return new TCurveEdit(eidCurve, AKind, Apply, ABefore, AAfter, AText, AMergeKey);
}

QUndoCommand* TConfiguration::NewSettingsEdit(const TSettings& ABefore, const TSettings& AAfter,
                                              const QString& AText) {
    // The applier is ApplySettings, so an undone or redone settings step also switches the kind
    // and the scale again.
    return new TGuardedEdit<TSettings>([this](const TSettings& ASettings) { ApplySettings(ASettings); },
                                       [this] { return Settings(); }, ABefore, AAfter, AText);
}

void TConfiguration::ApplySettings(const TSettings& ASettings) {
    FConfigDataSource.SetSettings(ASettings);
    // The pages and the scale follow the kind, as after a read.
    SetChartKind(ASettings.SetChart);
    SetChartAxis(ASettings.AxisType);
}

void TConfiguration::EditTable(TTableId AId, const QString& AText, const std::function<void(TTable&)>& AEdit,
                               int AMergeKey) {
    // Before is a copy because After refers to the table's live values.
    const TTableValues Before = Table(AId).TableValues();
    AEdit(Table(AId));
    const TTableValues& After = Table(AId).TableValues();
    // An edit that changes nothing leaves the stack untouched. AMergeKey is passed on so that
    // steps with the same nonzero key can be merged.
    if (After != Before)
        FUndoStack.push(NewTableEdit(AId, Before, After, AText, AMergeKey));
}

void TConfiguration::EditCurve(TCurveKind AKind, const QString& AText,
                               const std::function<void(TLimitCurve&)>& AEdit, int AMergeKey) {
    const TCurvePoints Before = Curve(AKind).Mas();
    AEdit(Curve(AKind));
    const TCurvePoints& After = Curve(AKind).Mas();
    if (After != Before)
        FUndoStack.push(NewCurveEdit(AKind, Before, After, AText, AMergeKey));
}

void TConfiguration::MarkDeviceBaseline() {
    MarkDeviceBaseline(DeviceState());
}

// A snapshot of both tables, all three curves and the settings, indexed by TTableId and
// TCurveKind.
TConfiguration::TDeviceState TConfiguration::DeviceState() const {
    TDeviceState State;
    for (TTableId Id : {tidDraft, tidLoadable})
        State.Tables[Id] = Table(Id).TableValues();
    for (TCurveKind Kind : {ck1D, ck2DYelow, ck2DRound})
        State.Curves[Kind] = Curve(Kind).Mas();
    State.Settings = Settings();
    return State;
}

void TConfiguration::MarkDeviceBaseline(const TDeviceState& AState) {
    FBaselineTables = AState.Tables;
    FBaselineCurves = AState.Curves;
    FBaselineSettings = AState.Settings;
    FDeviceBaselineKnown = true;
    Q_EMIT BaselineChanged();
}

// The baseline becomes the current state, so nothing differs and no marks show, while the cleared
// flag turns DiscardChanges into a no-op.
void TConfiguration::ForgetDeviceBaseline() {
    const TDeviceState Now = DeviceState();
    FBaselineTables = Now.Tables;
    FBaselineCurves = Now.Curves;
    FBaselineSettings = Now.Settings;
    FDeviceBaselineKnown = false;
    Q_EMIT BaselineChanged();
}

bool TConfiguration::ChangedSinceBaseline() const {
    const TDeviceState Now = DeviceState();
    return Now.Tables != FBaselineTables || Now.Curves != FBaselineCurves ||
           Now.Settings != FBaselineSettings;
}

// CellIndex maps the column and row to the flat index used both by the live table values and by
// the baseline array.
bool TConfiguration::CellChangedSinceBaseline(TTableId AId, int ACol, int ARow) const {
    const int Index = CellIndex(ACol, ARow);
    return Table(AId).TableValues()[Index] != FBaselineTables[AId][Index];
}

// Compares the point at AIndex with the point at the same index in the baseline curve.
bool TConfiguration::PointChangedSinceBaseline(TCurveKind AKind, int AIndex) const {
    return Curve(AKind).Mas()[AIndex] != FBaselineCurves[AKind][AIndex];
}

void TConfiguration::SetShowChangeMarks(bool AShow) {
    if (AShow == FShowChangeMarks)
        return;
    FShowChangeMarks = AShow;
    Q_EMIT ShowChangeMarksChanged(AShow);
}

void TConfiguration::RecordAsOneStep(const QString& AText, const std::function<void()>& AChange) {
    // Tables is indexed by TTableId (draft 0, loadable 1). The order of Curves must match the
    // TCurveKind values used as indices below.
    std::array<TTableValues, 2> Tables{FDraft.TableValues(), FLoadable.TableValues()};
    std::array<TCurvePoints, kCurveCount> Curves{FCurve1D.Mas(), FCurve2DYelow.Mas(), FCurve2DRound.Mas()};
    const TSettings SettingsBefore = Settings();
    AChange();
    std::vector<QUndoCommand*> Steps;
    // The settings step comes first in the macro, ahead of the table and curve steps.
    if (Settings() != SettingsBefore)
        Steps.push_back(NewSettingsEdit(SettingsBefore, Settings(), AText));
    for (TTableId Id : {tidDraft, tidLoadable})
        if (Table(Id).TableValues() != Tables[Id])
            Steps.push_back(NewTableEdit(Id, Tables[Id], Table(Id).TableValues(), AText, 0));
    for (TCurveKind Kind : {ck1D, ck2DYelow, ck2DRound})
        if (Curve(Kind).Mas() != Curves[Kind])
            Steps.push_back(NewCurveEdit(Kind, Curves[Kind], Curve(Kind).Mas(), AText, 0));
    // When AChange altered nothing, no macro is opened and the history is unchanged.
    if (Steps.empty())
        return;
    // The stack takes ownership of every step it is given.
    FUndoStack.beginMacro(AText);
    // QUndoStack::push runs each step's redo at once, which sets again the after values the change
    // has already left.
    for (QUndoCommand* Step : Steps)
        FUndoStack.push(Step);
    FUndoStack.endMacro();
}

// The draft is deliberately left alone.
void TConfiguration::DiscardChanges(const QString& AText) {
    if (!FDeviceBaselineKnown)
        return;
    // The draft never goes to the device, so the device has nothing to give back for it.
    RecordAsOneStep(AText, [this] {
        FLoadable.SetTableValues(FBaselineTables[tidLoadable]);
        // All three curves are restored, whatever the current kind is.
        for (TCurveKind Kind : {ck1D, ck2DYelow, ck2DRound})
            Curve(Kind).SetMas(FBaselineCurves[Kind]);
        // The settings are applied only when they differ, so the kind and scale switches run only
        // when needed.
        if (Settings() != FBaselineSettings)
            ApplySettings(FBaselineSettings);
    });
}

// AFromDevice chooses between the device text and the file text; %1 becomes the curve's page
// caption.
QString CurveRepairedText(const TLimitCurve& ACurve, bool AFromDevice) {
    const QString Text = AFromDevice
                             ? LocalText("Точки графика «%1», прочитанные из устройства, шли не по порядку "
                                         "и были исправлены; проверьте график перед записью.",
                                         "The points of \"%1\" read from the device were out of order and "
                                         "have been repaired; check the curve before writing it.")
                             : LocalText("Точки графика «%1» в файле шли не по порядку и были исправлены; "
                                         "проверьте график перед записью.",
                                         "The points of \"%1\" in the file were out of order and have been "
                                         "repaired; check the curve before writing it.");
    return Text.arg(ACurve.PageCaption());
}
