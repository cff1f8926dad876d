// What the 3D table grid draws and where, without a widget: the colour of a value, the cell
// rectangles and the hit test, the axis ticks, and the insertion-ordered cell selection.
#pragma once

#include "TableValues.h"

#include <QColor>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

// A cell of the table.
struct TTablePoint {
    int32_t Col = 0;
    int32_t Row = 0;

    bool operator==(const TTablePoint&) const = default;
};

// Anchor and end of a Shift-click rectangle (X = column, Y = row).
struct TSelectRegion {
    QPoint StartCell;
    QPoint EndCell;
};

// Position on the 0..200 colour scale: 1 at or below 0, 510 at or above 200, otherwise
// round((v - 1) * 512 / 200), halves to even.
int CellColourStep(int32_t AValue);
// Green (0) through yellow (about 100) to red (200).
QColor CellColour(int32_t AValue);
// Fill of a selected cell: light cyan.
inline QColor SelectedCellColour() {
    return QColor(0xCC, 0xFF, 0xFF);
}
// Frame of the cell where the engine works now.
inline QColor PositionFrameColour() {
    return QColor(0, 128, 0);
}
// Frame of the cell of a replayed moment (in place of the live frame while a replay runs).
inline QColor ReplayFrameColour() {
    return QColor(0, 0, 255);
}
// Coverage of a recorded drive: the wash over cells never visited (the value still reads
// through it), and the bar and figure of the visited ones.
inline QColor CoverageDimColour() {
    return QColor(64, 64, 64, 120);
}
inline QColor CoverageBarColour() {
    return QColor(0, 0, 128);
}

// Mark on a cell changed since the last device read or write.
inline QColor ChangeMarkColour() {
    return QColor(0, 0, 255);
}

// Width of the yellow axis to the left of the cells and height of the engine-speed axis below.
constexpr int kLeftAxisWidth = 24;
constexpr int kBottomAxisHeight = 36;

// Cell sizes of a grid of a given size: one pixel of grid line after every cell. A cell's
// rectangle runs from its left/top up to, not including, right/bottom.
struct TGridGeometry {
    int RowHeight = 1;
    int ColWidth = 1;

    // Cell plus grid line (RH, CW of the axes).
    int RowPitch() const { return RowHeight + 1; }
    int ColPitch() const { return ColWidth + 1; }
    QRect CellRect(int ACol, int ARow) const;
    // The cell under a point of the grid; none in the strip right of or below the 32 x 12
    // cells that integer cell sizes leave, and none outside the grid.
    std::optional<QPoint> CellAt(QPoint APoint) const;
    // Width and height covered by the cells with their grid lines.
    QSize CellsSize() const;
};

// (height - 12) div 12 and (width - 32) div 32, never below 1.
TGridGeometry GridGeometry(QSize AGridSize);

// Axis geometry in the axis images' own pixels. ALeft is the grid's left position within
// the frame (the width of the yellow axis).
// Tick of the yellow axis below row ARow (the label RowLowerLabel(ARow) sits there).
int YellowTickY(const TGridGeometry& AGeometry, int ARow);
// Tick of the engine-speed axis at column ACol.
int RpmTickX(const TGridGeometry& AGeometry, int ALeft, int ACol);
// Left edge of the "RPM" label: 10 pixels before the end of the columns, moved left as far as
// a label ALabelWidth wide needs to end inside an axis AAxisWidth wide (never cut to "RP").
int RpmLabelX(const TGridGeometry& AGeometry, int ALeft, int AAxisWidth, int ALabelWidth);

// The selected cells of a grid, in the order they were selected, each cell at most once.
// X is the column, Y the row.
class TSelectedCells {
public:
    // Called after every append, removal and clear with "the selection is not empty".
    std::function<void(bool)> FOnSelect;

    // Removes the cell when present, else appends it; a point outside the table is ignored.
    void UpdateSelected(int AX, int AY);
    bool IsSelected(int AX, int AY) const;
    void Clear();
    int Count() const { return int(FCels.size()); }
    QPoint GetItem(int AIndex) const { return FCels.at(AIndex); }
    const QList<QPoint>& Cells() const { return FCels; }
    // Toggles every cell of the rectangle between two corners, both included.
    void ToggleRectangle(QPoint AStart, QPoint AEnd);

private:
    void Notify();
    static int MaskIndex(int AX, int AY);

    QList<QPoint> FCels;
    // Mirror of FCels for the per-cell look-ups of painting.
    std::array<bool, kTableCells> FMask{};
};
