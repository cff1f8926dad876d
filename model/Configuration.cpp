#include "Configuration.h"

TConfiguration::TConfiguration(QObject* AParent) : QObject(AParent) {
    FConfigDataSource.SetKindSwitch([this](int AKind) { SetChartKind(AKind); });
    FConfigDataSource.SetAxisSwitch([this](int AAxisType) { SetChartAxis(AAxisType); });
    connect(&FConfigDataSource, &TConfigDataSource::PasswordChanged, this, &TConfiguration::PasswordChanged);
    connect(&FConfigDataSource, &TConfigDataSource::SettingsChanged, this, &TConfiguration::SettingsChanged);
    for (TTableId Id : {tidDraft, tidLoadable})
        connect(&Table(Id), &TTable::Changed, this,
                [this, Id](const QList<QPoint>& ACells) { Q_EMIT TableChanged(Id, ACells); });
    for (TCurveKind Kind : {ck1D, ck2DYelow, ck2DRound})
        connect(&Curve(Kind), &TLimitCurve::Changed, this, [this, Kind] { Q_EMIT CurveChanged(Kind); });

    FDraft.NewTable(false);
    FLoadable.NewTable(true);
    SetChartKind(kd3D);
    ApplyStartupValues();
    for (TCurveKind Kind : {ck1D, ck2DYelow, ck2DRound})
        Curve(Kind).Init();
}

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
    return const_cast<TConfiguration*>(this)->Curve(AKind);
}

void TConfiguration::SetChartKind(int AKind) {
    if (AKind < 0 || AKind >= kChartKindCount)
        return;
    TSettings Settings = FConfigDataSource.Settings();
    Settings.SetChart = uint8_t(AKind);
    FConfigDataSource.SetSettings(Settings);
    Q_EMIT ChartKindChanged(AKind);
}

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
