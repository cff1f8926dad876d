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

// What an edit of several cells did: the new values and what the status line reports.
struct TCellsEdit {
    TTableValues Values{};
    int Changed = 0; // cells written (paste, fill, smoothing) or lines changed (interpolation)
    int Clamped = 0; // values held at 0..200
    int Rounded = 0; // pasted values with a fraction, taken to the nearest whole number
    int Outside = 0; // pasted values that fell beyond the table's edge and went nowhere
    int Skipped = 0; // lines (interpolation) or cells (smoothing) left alone: no set value to go by
    QString Error;   // a refused edit: Values are the ones it was given

    bool Ok() const { return Error.isEmpty(); }
};

// Every selected cell between the two outer selected cells of its row (or column) gets the
// straight-line value between them, rounded half to even, and becomes set. The outer cells
// are the line's ends only when both are set: a hidden value never feeds a line, and a line
// with an unset end (or fewer than two selected cells) stays as it was. The ends themselves
// are never changed (a device's 230 stays 230); a value computed above 200 is held at 200 and
// counted in Clamped.
TCellsEdit InterpolateCells(const TTableValues& AValues, const QList<QPoint>& ACells,
                            TInterpolation ADirection);

// Each selected cell becomes the mean of the set cells of the 3 x 3 block around it (values
// from before the smoothing), rounded half to even, and becomes set; a cell with no set cell
// around it stays as it was. A mean above 200 (next to a device's values above it) is held at
// 200 and counted in Clamped.
TCellsEdit SmoothCells(const TTableValues& AValues, const QList<QPoint>& ACells);

// ---- clipboard ----

// The bounding rectangle of the cells, top row first, fields separated by tabs and every
// line ended by a newline. A cell in the rectangle that is not listed, or is not set, is an
// empty field.
QString CellsToTsv(const TTableValues& AValues, const QList<QPoint>& ACells);

// A block of numbers read from the clipboard, as written there (a fraction is rounded, and
// counted, when it is pasted); an empty field leaves its cell as it is.
struct TTsvBlock {
    std::vector<std::vector<std::optional<double>>> Rows;
    QString Error; // empty when the text could be read

    bool Ok() const { return Error.isEmpty(); }
    int Width() const;
    int Height() const { return int(Rows.size()); }
    // The number of a block of one field; a block with empty fields is a block, whatever
    // number of values it holds.
    std::optional<double> SingleValue() const;
};

// Lines by any line break (one trailing break ignored), fields by tabs. A field is a number
// with '.' or ',' as the decimal separator; surrounding blanks are ignored. A text from a
// comma CSV is told apart by its first line: no tab, and between its commas only whole
// numbers (or nothing) - then commas separate the fields of every line ("10,20" is two cells,
// not 10.2). Any field that is not a number refuses the whole text, naming its line and column.
TTsvBlock ParseTsv(const QString& AText);

// The block with its top-left field on ATopLeft; what falls outside the table is dropped and
// counted in Outside. Values are rounded half to even (a fraction counted in Rounded), held
// at 0..200 (counted in Clamped) and their cells set.
TCellsEdit PasteBlock(const TTableValues& AValues, const TTsvBlock& ABlock, QPoint ATopLeft);
// One value into each of the cells, rounded and clamped (each counted as above), cells set.
TCellsEdit FillCells(const TTableValues& AValues, const QList<QPoint>& ACells, double AValue);
// What a paste did, for the status line: the cells written and each value that was not
// taken as it stood.
QString PasteReport(const TCellsEdit& AEdit);
// Ctrl+V: a block of one number fills every selected cell; any other block goes onto the
// current cell when nothing is selected, or onto a selection that is exactly one rectangle of
// the block's size. Onto any other selection it is refused: it would write cells the
// installer did not select.
TCellsEdit PasteOntoSelection(const TTableValues& AValues, const TTsvBlock& ABlock,
                              const QList<QPoint>& ASelected, QPoint ACurrent);

// ---- CSV of the command-line program ----

// 12 lines, row 0 first, each of 32 DTConf values separated by ASeparator (',', ';' or a
// tab); an unset cell is an empty field. Lines end with a newline.
QString TableToCsv(const TTableValues& AValues, QChar ASeparator = QLatin1Char(','));

struct TCsvTable {
    TTableValues Values{}; // unset cells as "Очистить черновик" leaves them
    QString Error;         // empty on success; else names the line and the column
    int Line = 0;          // 1-based position of the fault (0: the file as a whole)
    int Column = 0;
    int AboveCellMax = 0; // set cells above 200: a device keeps them, an installer cannot type them

    bool Ok() const { return Error.isEmpty(); }
};

// Reads TableToCsv's layout: exactly 12 lines (empty lines at the end, a leading byte order
// mark and CR LF are allowed) of exactly 32 fields, separated by ',', ';' or a tab as the
// first line shows. Each field is empty (unset cell: value 100, not set, count 0) or a whole
// number 0..255 (set cell; blanks around it ignored).
TCsvTable TableFromCsv(const QString& AText);
// The same from a file's bytes (UTF-8); UTF-16 or binary data is refused as not text.
TCsvTable TableFromCsvBytes(const QByteArray& ABytes);
