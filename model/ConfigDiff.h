// What differs between two configurations (settings by name, the loadable table cell by cell,
// each curve point by point, the program name) or between two draft tables, with the short
// texts the window, the command-line program and the questions before a write show.
//
// A configuration is taken as the parts it holds: a project file has no program name, a device
// holds only the characteristic of its kind. Only parts both sides hold are compared.
#pragma once

#include "LimitCurve.h"
#include "Settings.h"
#include "TableValues.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class TConfiguration;

struct TConfigContent {
    std::optional<TSettings> Settings;
    std::optional<TTableValues> Loadable;
    std::array<std::optional<TCurvePoints>, kCurveCount> Curves{};
    std::optional<QString> ProgramName;
    // Captions of the settings rows the device names (items 12, 15, 19, 22, 23); empty: the
    // tool's own captions.
    QStringList DeviceLabels;
};

// Everything a project file holds: settings, loadable table, the three curves.
TConfigContent ProjectContent(const TConfiguration& AConfiguration);
// What a device holds and a write sends: the settings and the characteristic of the kind in
// the settings, with the program name when one was read.
TConfigContent DeviceContent(const TConfiguration& AConfiguration);
// The device's part of what the window held at the last read or write.
TConfigContent BaselineDeviceContent(const TConfiguration& AConfiguration);
// Keeps of AContent only the characteristic of the kind in its settings (a device's view).
TConfigContent DevicePart(TConfigContent AContent);

struct TCellChange {
    int Col = 0;
    int Row = 0;
    TValueRecord Before{};
    TValueRecord After{};
    // Wide: a file may hold any 32-bit cell (-2147483648 to 100 is a change of 2147483748).
    qint64 Delta() const { return qint64(After.DTConf) - qint64(Before.DTConf); }
};

struct TTableDiff {
    QList<TCellChange> Cells;
    // Draft tables: a cell set on one side and unset on the other differs, and shows "—".
    bool WithSetMarks = false;

    bool Empty() const { return Cells.isEmpty(); }
    // The change of largest size (the first of equal ones, in column order); null when empty.
    const TCellChange* Largest() const;
    // "таблица: 14 ячеек, больше всего +12 % в (7, 20)" (row, column).
    QString FoldedText() const;
    // One "таблица (7, 20): 100 → 112" per cell.
    QStringList CellTexts() const;
};

struct TSettingChange {
    QString Name;
    QString Before;
    QString After;
    bool Secret = false; // the password: its characters are never shown
    QString Text() const;
};

struct TPointChange {
    TCurveKind Curve = ck1D;
    int Index = 0; // 0..6, shown from 1
    TCurvePoint Before{};
    TCurvePoint After{};
    QString Text() const;
};

struct TConfigDiff {
    QList<TSettingChange> Settings;
    TTableDiff Table;
    QList<TPointChange> Points;
    std::optional<std::pair<QString, QString>> ProgramName;

    bool Empty() const { return Settings.isEmpty() && Table.Empty() && Points.isEmpty() && !ProgramName; }
    // One line per difference; the table's cells folded into one line, or one line each.
    QStringList Lines(bool AFoldTable = true) const;
    // "3 установки, 14 ячеек, 2 точки" (the parts that differ); empty when equal.
    QString CountsText() const;
};

// Two configuration images as sent to or read from a device (scrambled, at least the image's
// 512 bytes), in the parts the device holds.
TConfigDiff CompareImages(const QByteArray& ABefore, const QByteArray& AAfter);
// ABefore → AAfter, over the parts both hold.
TConfigDiff CompareConfigs(const TConfigContent& ABefore, const TConfigContent& AAfter);
TTableDiff CompareTables(const TTableValues& ABefore, const TTableValues& AAfter, bool AWithSetMarks);

// "14 ячеек", "3 установки", "2 точки" with the plural form of the interface language.
QString CellCountText(int ACount);
QString SettingCountText(int ACount);
QString PointCountText(int ACount);
// At most AMaxLines of ALines; the rest said as "… и ещё N".
QStringList FoldLines(const QStringList& ALines, int AMaxLines);
