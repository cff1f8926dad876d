/*
 * Maps a characteristic kind to the editor pages it shows, and an engine-speed scale to its
 * caption. KindPages builds on KindPage, so both agree on each kind's first page.
 */
#include "ChartKind.h"

TKindPage KindPage(int AKind) {
    switch (AKind) {
    case kd1D:
        return kpSaveChart1D;
    case kd2DYelow:
        return kpSaveChart2DYelow;
    case kd2DRound:
        return kpSaveChart2DRound;
    case kd3D:
        return kpGrid;
    default:
        return kpNone;
    }
}

TKindPages KindPages(int AKind, bool ASettingsPageActive) {
    TKindPages Pages;
    const TKindPage Own = KindPage(AKind);
    if (Own == kpNone)
        return Pages;
    Pages.Valid = true;
    Pages.Visible[Own] = true;
    if (AKind == kd3D) {
        Pages.Visible[kp3DChart] = true;
        Pages.Visible[kpConfig] = true;
    }
    // Example: kind 3 with the settings page active shows Черновик, 3D Интерполяция and
    // Загружаемый график 3D, yet Active stays kpNone.
    Pages.Active = ASettingsPageActive ? kpNone : Own;
    return Pages;
}

QString AxisCaption(int AAxisType) {
    switch (AAxisType) {
    case 0:
        return QStringLiteral("600 - 2200");
    case 1:
        return QStringLiteral("600 - 3800");
    case 2:
        return QStringLiteral("600 - 7000");
    default:
        return {};
    }
}
