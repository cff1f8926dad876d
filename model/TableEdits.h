// Edits of a 3D table that act on a set of cells, and the table as text: tab-separated
// blocks for the clipboard (to and from a spreadsheet) and the 12-line CSV of the
// command-line program. All of them work on a copy of the cells and return the result, so
// that a view records the change as one undoable step.
#pragma once

#include "TableValues.h"

#include <QList>
#include <QPoint>
#include <QString>

#include <optional>
#include <vector>

enum class TInterpolation {
    AlongRows,   // within each row, between its leftmost and rightmost selected cell
    AlongColumns // within each column, between its top and bottom selected cell
};

// Every selected cell between the two outer selected cells of its row (or column) gets the
// straight-line value between them, rounded half to even; the cells of a line with fewer
// than two selected cells stay. Every cell of a line that was interpolated becomes set.
TTableValues InterpolateCells(const TTableValues& AValues, const QList<QPoint>& ACells,
                              TInterpolation ADirection);

// Each selected cell becomes the mean of the 3 x 3 block around it, counting the cells that
// are set or selected (values from before the smoothing), rounded half to even; it becomes
// set.
TTableValues SmoothCells(const TTableValues& AValues, const QList<QPoint>& ACells);

// ---- clipboard ----

// The bounding rectangle of the cells, top row first, fields separated by tabs and every
// line ended by a newline. A cell in the rectangle that is not listed, or is not set, is an
// empty field.
QString CellsToTsv(const TTableValues& AValues, const QList<QPoint>& ACells);

// A block of numbers read from the clipboard; an empty field leaves its cell as it is.
struct TTsvBlock {
    std::vector<std::vector<std::optional<int>>> Rows;
    QString Error; // empty when the text could be read

    bool Ok() const { return Error.isEmpty(); }
    int Width() const;
    int Height() const { return int(Rows.size()); }
    // The block holds exactly one number.
    std::optional<int> SingleValue() const;
};

// Lines by any line break (one trailing break ignored), fields by tabs. A field is a number
// with '.' or ',' as the decimal separator, rounded half to even; surrounding blanks are
// ignored. Any other field refuses the whole text, naming its line and column.
TTsvBlock ParseTsv(const QString& AText);

// The block with its top-left field on ATopLeft; what falls outside the table is dropped.
// Values are clamped to 0..200 and their cells set. ACount gets the cells written.
TTableValues PasteBlock(const TTableValues& AValues, const TTsvBlock& ABlock, QPoint ATopLeft,
                        int* ACount = nullptr);
// One value into each of the cells, clamped, cells set.
TTableValues FillCells(const TTableValues& AValues, const QList<QPoint>& ACells, int AValue);

// ---- CSV of the command-line program ----

// 12 lines, row 0 first, each of 32 comma-separated DTConf values; an unset cell is an empty
// field. Lines end with a newline.
QString TableToCsv(const TTableValues& AValues);

struct TCsvTable {
    TTableValues Values{}; // unset cells all zero
    QString Error;         // empty on success; else names the line and the column
    int Line = 0;          // 1-based position of the fault
    int Column = 0;

    bool Ok() const { return Error.isEmpty(); }
};

// Reads TableToCsv's layout: exactly 12 lines (one trailing line break and a leading byte
// order mark are allowed, CR LF too) of exactly 32 fields, each empty (unset cell) or a
// whole number 0..200 (set cell; blanks around it ignored).
TCsvTable TableFromCsv(const QString& AText);
