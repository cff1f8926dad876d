/*
 * Turns table values into grid colours and maps between cells and pixels for a grid in which every
 * cell is followed by one pixel of grid line. GridGeometry derives the cell size from the widget
 * size, and CellRect, CellAt, CellsSize and the tick functions all build on the pitches that
 * result. TSelectedCells keeps its list and its per-cell mask in step and reports every change
 * through FOnSelect.
 */
#include "GridGeometry.h"

#include "TableValues.h"

#include <algorithm>
#include <cmath>

int CellColourStep(int32_t AValue) {
    if (AValue <= 0)
        return 1;
    if (AValue >= kCellMax)
        return 510;
    // Example: 100 gives 99 * 2.56 = 253.44, so 253, and CellColour then yields (253, 255, 0).
    return int(std::nearbyint((AValue - 1) * 512.0 / 200.0));
}

QColor CellColour(int32_t AValue) {
    const int F = CellColourStep(AValue);
    if (F <= 255)
        return QColor(F, 255, 0);
    // Past 255 red stays full and green falls: value 150 gives step 381 and the colour (255, 129,
    // 0).
    return QColor(255, 510 - F, 0);
}

QRect TGridGeometry::CellRect(int ACol, int ARow) const {
    return QRect(ACol * ColPitch(), ARow * RowPitch(), ColWidth, RowHeight);
}

std::optional<QPoint> TGridGeometry::CellAt(QPoint APoint) const {
    if (APoint.x() < 0 || APoint.y() < 0)
        return std::nullopt;
    // The grid line after a cell counts as that cell: with a pitch of 21, x 41 is column 1 and x
    // 42 is column 2.
    const int Col = APoint.x() / ColPitch();
    const int Row = APoint.y() / RowPitch();
    if (Col >= kTableCols || Row >= kTableRows)
        return std::nullopt;
    return QPoint(Col, Row);
}

QSize TGridGeometry::CellsSize() const {
    return QSize(kTableCols * ColPitch(), kTableRows * RowPitch());
}

TGridGeometry GridGeometry(QSize AGridSize) {
    TGridGeometry Geometry;
    // With a width of 700: (700 - 32) / 32 = 20, a pitch of 21 and 672 pixels of cells.
    Geometry.RowHeight = std::max(1, (AGridSize.height() - kTableRows) / kTableRows);
    Geometry.ColWidth = std::max(1, (AGridSize.width() - kTableCols) / kTableCols);
    return Geometry;
}

int YellowTickY(const TGridGeometry& AGeometry, int ARow) {
    return (ARow + 1) * AGeometry.RowPitch() - 1;
}

int RpmTickX(const TGridGeometry& AGeometry, int ALeft, int ACol) {
    return ACol * AGeometry.ColPitch() + ALeft - 2;
}

int TSelectedCells::MaskIndex(int AX, int AY) {
    if (AX < 0 || AX >= kTableCols || AY < 0 || AY >= kTableRows)
        return -1;
    return CellIndex(AX, AY);
}

void TSelectedCells::UpdateSelected(int AX, int AY) {
    const int Mask = MaskIndex(AX, AY);
    if (Mask < 0)
        return;
    const QPoint Cell(AX, AY);
    // The mask is read before it flips, so it tells whether the cell is being removed or appended.
    if (FMask[size_t(Mask)])
        FCels.removeOne(Cell);
    else
        FCels.append(Cell);
    FMask[size_t(Mask)] = !FMask[size_t(Mask)];
    Notify();
}

bool TSelectedCells::IsSelected(int AX, int AY) const {
    const int Mask = MaskIndex(AX, AY);
    return Mask >= 0 && FMask[size_t(Mask)];
}

void TSelectedCells::Clear() {
    FCels.clear();
    FMask.fill(false);
    Notify();
}

void TSelectedCells::ToggleRectangle(QPoint AStart, QPoint AEnd) {
    const int Left = std::min(AStart.x(), AEnd.x());
    const int Right = std::max(AStart.x(), AEnd.x());
    const int Top = std::min(AStart.y(), AEnd.y());
    const int Bottom = std::max(AStart.y(), AEnd.y());
    for (int X = Left; X <= Right; ++X)
        for (int Y = Top; Y <= Bottom; ++Y)
            UpdateSelected(X, Y);
}

void TSelectedCells::Notify() {
    if (FOnSelect)
        FOnSelect(!FCels.isEmpty());
}

int RpmLabelX(const TGridGeometry& AGeometry, int ALeft, int AAxisWidth, int ALabelWidth) {
    const int Wanted = kTableCols * AGeometry.ColPitch() + ALeft - 10;
    // Example: pitch 21, left 24 wants 686; on a 700-wide axis with a 30-wide label the limit is
    // 669.
    return std::max(0, std::min(Wanted, AAxisWidth - ALabelWidth - 1));
}
