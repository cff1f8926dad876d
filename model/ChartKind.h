// The characteristic kind (SetChart) decides which editor pages the window offers; the
// engine-speed scale (AxisType) labels the 3D table's columns. Both as plain data that the
// window applies.
#pragma once

#include <QString>

#include <array>

// Kinds of characteristic.
enum TChartKind { kd1D = 0, kd2DYelow = 1, kd2DRound = 2, kd3D = 3 };
constexpr int kChartKindCount = 4;

// The editor pages whose tabs follow the kind, named after their tab sheets.
enum TKindPage {
    kpNone = -1,
    kpGrid = 0,         // "Черновик"
    kp3DChart,          // "3D Интерполяция"
    kpConfig,           // "Загружаемый график 3D"
    kpSaveChart1D,      // "Загружаемый график 1D"
    kpSaveChart2DYelow, // "Загружаемый график 2D Желтый"
    kpSaveChart2DRound  // "Загружаемый график 2D Обороты"
};
constexpr int kKindPageCount = 6;

struct TKindPages {
    // False for a kind outside 0..3: the switch then changes nothing.
    bool Valid = false;
    std::array<bool, kKindPageCount> Visible{};
    // The page to make active, kpNone when the active page stays (the settings page).
    TKindPage Active = kpNone;
};

// Pages of kind AKind: its own page(s) visible, every other editor page hidden; its first page
// becomes active unless the settings page "Установки" is the active one.
TKindPages KindPages(int AKind, bool ASettingsPageActive);
// The first page of a kind ("Черновик" for 3D), kpNone outside 0..3.
TKindPage KindPage(int AKind);

// Caption of an engine-speed scale ("600 - 2200", ...), empty for values outside 0..2.
QString AxisCaption(int AAxisType);
