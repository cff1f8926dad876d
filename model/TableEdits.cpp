/*
 * Turns selections, clipboard text and CSV text into edited copies of a table's cells. Each edit
 * copies the given values into a TCellsEdit, writes cells through Store (rounded, held at 0..200,
 * marked set) and counts what it did for the status line. A refused edit returns the untouched
 * copy with Error set. Clipboard text goes through ParseTsv into a TTsvBlock, and
 * PasteOntoSelection chooses between a fill, a block paste and a refusal. File bytes go through
 * TableFromCsvBytes to TableFromCsv, where the first fault returns a fresh result carrying only
 * the error. No TTable is touched here; the caller applies Values.
 */
#include "TableEdits.h"

#include "ModelResult.h"

#include <QRect>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace {

bool InTable(QPoint ACell) {
    return ACell.x() >= 0 && ACell.x() < kTableCols && ACell.y() >= 0 && ACell.y() < kTableRows;
}

// Rounded half to even and clamped to the limits of an installer's entry.
int32_t ClampedValue(double AValue) {
    // std::nearbyint rounds in the current rounding mode, which by default takes halves to even:
    // 2.5 gives 2 and 3.5 gives 4. Clamping happens after rounding, so 200.4 rounds to 200 and
    // stays inside the limits.
    return int32_t(std::clamp(std::nearbyint(AValue), double(kCellMin), double(kCellMax)));
}

// An installer's value into a cell: rounded half to even, held at 0..200 (counted), the cell
// set. Returns whether the cell changed.
bool Store(TCellsEdit& AEdit, QPoint ACell, double AValue) {
    const int32_t Value = ClampedValue(AValue);
    // Clamped counts only a value that the limits moved. For example, 230.4 rounds to 230 and is
    // held at 200, so it counts. A fraction alone, such as 12.4 becoming 12, does not count here.
    if (Value != std::nearbyint(AValue))
        ++AEdit.Clamped;
    TValueRecord& Record = AEdit.Values[size_t(CellIndex(ACell.x(), ACell.y()))];
    // Reports a change when the value differs or the cell was unset before. An unset cell that
    // already holds the same number still counts, because it becomes set.
    const bool Changed = Record.DTConf != Value || !Record.IsSet;
    Record.DTConf = Value;
    Record.IsSet = true;
    return Changed;
}

// A pasted value into a cell: as Store, and a fraction counted.
void StorePasted(TCellsEdit& AEdit, QPoint ACell, double AValue) {
    // Counted before Store so that 12.6 is reported as rounded even when the limits then move it.
    // Changed counts every written cell, including one that already held the value.
    if (std::nearbyint(AValue) != AValue)
        ++AEdit.Rounded;
    Store(AEdit, ACell, AValue);
    ++AEdit.Changed;
}

QStringList SplitLines(QString AText) {
    // CR LF is replaced first; otherwise each CR would become its own break and leave empty lines
    // between the rows. Only one trailing break is dropped: "a\n\n" splits into "a" and an empty
    // line.
    AText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    AText.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (AText.endsWith(QLatin1Char('\n')))
        AText.chop(1);
    return AText.split(QLatin1Char('\n'));
}

} // namespace

TCellsEdit InterpolateCells(const TTableValues& AValues, const QList<QPoint>& ACells,
                            TInterpolation ADirection) {
    const bool AlongRows = ADirection == TInterpolation::AlongRows;
    // Line (row or column) -> positions along it.
    std::map<int, std::vector<int>> Lines;
    // Groups the selected cells by line: by row index when interpolating along rows, by column
    // index otherwise. Cells outside the table are dropped before grouping.
    for (const QPoint& Cell : ACells)
        if (InTable(Cell))
            Lines[AlongRows ? Cell.y() : Cell.x()].push_back(AlongRows ? Cell.x() : Cell.y());
    auto CellOf = [AlongRows](int ALine, int APos) {
        return AlongRows ? QPoint(APos, ALine) : QPoint(ALine, APos);
    };
    TCellsEdit Edit;
    Edit.Values = AValues;
    for (const auto& [Line, Positions] : Lines) {
        // A line with a single selected cell has no second end to draw towards.
        if (Positions.size() < 2)
            continue;
        // The selection lists cells in the order they were picked: the ends are the outer ones.
        const auto [First, Last] = std::minmax_element(Positions.begin(), Positions.end());
        // Both ends are read from AValues, the values before the edit, so one line's result never
        // feeds another.
        const TValueRecord& A =
            AValues[size_t(CellIndex(CellOf(Line, *First).x(), CellOf(Line, *First).y()))];
        const TValueRecord& B = AValues[size_t(CellIndex(CellOf(Line, *Last).x(), CellOf(Line, *Last).y()))];
        if (!A.IsSet || !B.IsSet) {
            ++Edit.Skipped;
            continue;
        }
        const double Span = *Last - *First;
        bool LineChanged = false;
        for (int Pos : Positions) {
            // The ends hold what the line is drawn between, whatever it is (a device keeps
            // values up to 255): they stay as they are.
            if (Pos == *First || Pos == *Last)
                continue;
            // Example: ends 10 at position 2 and 40 at position 5, so Span is 3. Position 3 gets
            // 10 + 30 * 1 / 3 = 20, and position 4 gets 30.
            const double Value = A.DTConf + (double(B.DTConf) - A.DTConf) * (Pos - *First) / Span;
            const QPoint Cell = CellOf(Line, Pos);
            LineChanged |= Store(Edit, Cell, Value);
        }
        // Changed counts lines in which at least one cell changed, not cells.
        Edit.Changed += LineChanged ? 1 : 0;
    }
    return Edit;
}

TCellsEdit SmoothCells(const TTableValues& AValues, const QList<QPoint>& ACells) {
    TCellsEdit Edit;
    Edit.Values = AValues;
    // Each mean is taken from AValues, never from Edit.Values. A cell smoothed earlier therefore
    // does not feed its neighbours, and the order of the selection does not matter.
    for (const QPoint& Cell : ACells) {
        if (!InTable(Cell))
            continue;
        double Sum = 0;
        int Count = 0;
        // Only in-table, set cells enter the mean, the centre cell included. A corner cell of a
        // fully set table averages its 4 cells, and an inner cell averages 9.
        for (int Col = Cell.x() - 1; Col <= Cell.x() + 1; ++Col)
            for (int Row = Cell.y() - 1; Row <= Cell.y() + 1; ++Row) {
                if (!InTable(QPoint(Col, Row)))
                    continue;
                const TValueRecord& Record = AValues[size_t(CellIndex(Col, Row))];
                if (!Record.IsSet)
                    continue;
                Sum += Record.DTConf;
                ++Count;
            }
        if (Count == 0) {
            ++Edit.Skipped;
            continue;
        }
        Edit.Changed += Store(Edit, Cell, Sum / Count) ? 1 : 0;
    }
    return Edit;
}

// ---- clipboard ----

QString CellsToTsv(const TTableValues& AValues, const QList<QPoint>& ACells) {
    // Cells outside the table are ignored. If none remain, the text is empty.
    QList<QPoint> Cells;
    for (const QPoint& Cell : ACells)
        if (InTable(Cell))
            Cells << Cell;
    if (Cells.isEmpty())
        return {};
    // Finds the bounding rectangle. Example: cells (1,0) and (3,1) give columns 1..3 and rows
    // 0..1. The first line is then "v<tab><tab>" and the second "<tab><tab>v", the gaps being
    // empty fields.
    int Left = kTableCols, Right = -1, Top = kTableRows, Bottom = -1;
    for (const QPoint& Cell : Cells) {
        Left = std::min(Left, Cell.x());
        Right = std::max(Right, Cell.x());
        Top = std::min(Top, Cell.y());
        Bottom = std::max(Bottom, Cell.y());
    }
    QString Text;
    for (int Row = Top; Row <= Bottom; ++Row) {
        QStringList Fields;
        for (int Col = Left; Col <= Right; ++Col) {
            const TValueRecord& Record = AValues[size_t(CellIndex(Col, Row))];
            // QList::contains scans the whole list, once for each cell of the rectangle.
            Fields << (Cells.contains(QPoint(Col, Row)) && Record.IsSet ? QString::number(Record.DTConf)
                                                                        : QString());
        }
        Text += Fields.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return Text;
}

int TTsvBlock::Width() const {
    // Rows may differ in length, and the block is as wide as its longest row.
    size_t Width = 0;
    for (const auto& Row : Rows)
        Width = std::max(Width, Row.size());
    return int(Width);
}

std::optional<double> TTsvBlock::SingleValue() const {
    if (Rows.size() != 1 || Rows.front().size() != 1)
        return std::nullopt;
    return Rows.front().front();
}

namespace {
// A line of a comma CSV: no tab, and whole numbers (or nothing) between its commas.
bool IsCommaRow(const QString& ALine) {
    // "10,20" passes; "10.5,20" does not, because 10.5 is not whole, so its commas are left for
    // decimal handling.
    if (ALine.contains(QLatin1Char('\t')) || !ALine.contains(QLatin1Char(',')))
        return false;
    // A function-local static, built once and then shared by every call.
    static const QRegularExpression Whole(QStringLiteral("^[+-]?[0-9]+$"));
    const QStringList Fields = ALine.split(QLatin1Char(','));
    return std::all_of(Fields.begin(), Fields.end(), [](const QString& AField) {
        const QString Field = AField.trimmed();
        return Field.isEmpty() || Whole.match(Field).hasMatch();
    });
}
} // namespace

TTsvBlock ParseTsv(const QString& AText) {
    TTsvBlock Block;
    // Text of only blanks or line breaks is refused here, so Lines below always has a first line.
    if (AText.trimmed().isEmpty()) {
        Block.Error = LocalText("в буфере обмена нет чисел", "the clipboard holds no numbers");
        return Block;
    }
    const QStringList Lines = SplitLines(AText);
    // Chosen from the first line only, then applied to every line of the text.
    const QChar Separator = IsCommaRow(Lines.first()) ? QLatin1Char(',') : QLatin1Char('\t');
    for (int L = 0; L < Lines.size(); ++L) {
        std::vector<std::optional<double>> Row;
        const QStringList Fields = Lines[L].split(Separator);
        for (int F = 0; F < Fields.size(); ++F) {
            QString Field = Fields[F].trimmed();
            if (Field.isEmpty()) {
                Row.push_back(std::nullopt);
                continue;
            }
            if (Separator != QLatin1Char(','))
                Field.replace(QLatin1Char(','), QLatin1Char('.'));
            bool Ok = false;
            const double Value = Field.toDouble(&Ok);
            if (!Ok || !std::isfinite(Value)) {
                // One bad field refuses the whole text. No rows are kept, and the line and column
                // in the message are 1-based.
                Block.Rows.clear();
                Block.Error = LocalText("строка %1, столбец %2: «%3» не число",
                                        "line %1, column %2: \"%3\" is not a number")
                                  .arg(L + 1)
                                  .arg(F + 1)
                                  .arg(Fields[F].trimmed());
                return Block;
            }
            Row.push_back(Value);
        }
        Block.Rows.push_back(std::move(Row));
    }
    return Block;
}

TCellsEdit PasteBlock(const TTableValues& AValues, const TTsvBlock& ABlock, QPoint ATopLeft) {
    TCellsEdit Edit;
    Edit.Values = AValues;
    for (int R = 0; R < ABlock.Height(); ++R) {
        const auto& Row = ABlock.Rows[size_t(R)];
        for (int C = 0; C < int(Row.size()); ++C) {
            const QPoint Cell = ATopLeft + QPoint(C, R);
            // An empty field is skipped before the edge check, so one beyond the edge is not
            // counted in Outside.
            if (!Row[size_t(C)])
                continue;
            if (!InTable(Cell)) {
                ++Edit.Outside;
                continue;
            }
            StorePasted(Edit, Cell, *Row[size_t(C)]);
        }
    }
    return Edit;
}

TCellsEdit FillCells(const TTableValues& AValues, const QList<QPoint>& ACells, double AValue) {
    TCellsEdit Edit;
    Edit.Values = AValues;
    for (const QPoint& Cell : ACells)
        if (InTable(Cell))
            StorePasted(Edit, Cell, AValue);
    return Edit;
}

QString PasteReport(const TCellsEdit& AEdit) {
    // Changed here counts every cell written, including cells that already held the value.
    QString Text = LocalText("Вставлено ячеек: %1", "Cells pasted: %1").arg(AEdit.Changed);
    if (AEdit.Clamped > 0)
        Text += LocalText("; приведено к пределам 0..200: %1", "; held to 0..200: %1").arg(AEdit.Clamped);
    if (AEdit.Rounded > 0)
        Text += LocalText("; округлено до целого: %1", "; rounded to a whole number: %1").arg(AEdit.Rounded);
    if (AEdit.Outside > 0)
        Text +=
            LocalText("; за краем таблицы (не вставлено): %1", "; beyond the table's edge (not pasted): %1")
                .arg(AEdit.Outside);
    return Text;
}

namespace {
// The selection's top-left corner when it is exactly one filled rectangle of ASize.
std::optional<QPoint> RectangleCorner(const QList<QPoint>& ASelected, QSize ASize) {
    QRect Bounds;
    int Count = 0;
    // Marks cells already seen so that a cell listed twice is counted once. Cells outside the
    // table are ignored.
    std::array<bool, kTableCells> Seen{};
    for (const QPoint& Cell : ASelected) {
        if (!InTable(Cell) || Seen[size_t(CellIndex(Cell.x(), Cell.y()))])
            continue;
        Seen[size_t(CellIndex(Cell.x(), Cell.y()))] = true;
        // A default QRect is null, and uniting a null rectangle with a cell yields that cell, so
        // the first cell starts the bounds.
        Bounds |= QRect(Cell, QSize(1, 1));
        ++Count;
    }
    // The bounds must have the block's size and every cell inside them must be selected. For a 2 ×
    // 3 block that means 6 distinct cells spanning 2 columns and 3 rows; a gap or an extra cell
    // fails.
    if (Bounds.size() != ASize || Count != ASize.width() * ASize.height())
        return std::nullopt;
    return Bounds.topLeft();
}
} // namespace

TCellsEdit PasteOntoSelection(const TTableValues& AValues, const TTsvBlock& ABlock,
                              const QList<QPoint>& ASelected, QPoint ACurrent) {
    // The order of these checks sets the meaning of Ctrl+V. No selection pastes at the current
    // cell. A one-field block fills every selected cell. Only after that is the selection compared
    // with the block's size.
    if (ASelected.isEmpty())
        return PasteBlock(AValues, ABlock, ACurrent);
    if (const std::optional<int> Single = ABlock.SingleValue())
        return FillCells(AValues, ASelected, *Single);
    const QSize Size(ABlock.Width(), ABlock.Height());
    if (const std::optional<QPoint> Corner = RectangleCorner(ASelected, Size))
        return PasteBlock(AValues, ABlock, *Corner);
    TCellsEdit Refused;
    Refused.Values = AValues;
    Refused.Error =
        LocalText("в буфере блок %1 × %2: выделите прямоугольник %1 × %2 ячеек или снимите выделение",
                  "the clipboard holds a %1 × %2 block: select a rectangle of %1 × %2 cells or "
                  "clear the selection")
            .arg(Size.width())
            .arg(Size.height());
    return Refused;
}

// ---- CSV ----

QString TableToCsv(const TTableValues& AValues, QChar ASeparator) {
    QString Text;
    for (int Row = 0; Row < kTableRows; ++Row) {
        QStringList Fields;
        for (int Col = 0; Col < kTableCols; ++Col) {
            const TValueRecord& Record = AValues[size_t(CellIndex(Col, Row))];
            // An unset cell is written as an empty field, so TableFromCsv reads it back as unset.
            Fields << (Record.IsSet ? QString::number(Record.DTConf) : QString());
        }
        Text += Fields.join(ASeparator) + QLatin1Char('\n');
    }
    return Text;
}

namespace {
TCsvTable CsvError(int ALine, int AColumn, const QString& AWhat) {
    // Line and Column are 1-based in both the fields and the message.
    TCsvTable Result;
    Result.Line = ALine;
    Result.Column = AColumn;
    Result.Error =
        LocalText("строка %1, столбец %2: %3", "line %1, column %2: %3").arg(ALine).arg(AColumn).arg(AWhat);
    return Result;
}

// A spreadsheet in a locale with the decimal comma separates fields by ';'; a tab comes from
// "text, tab-separated". The one the first line uses most is the file's.
QChar CsvSeparator(const QString& AFirstLine) {
    // A tie keeps the earlier candidate: comma over ';', and ';' over tab. Example: "1;2;3,5" has
    // one comma and two semicolons, which gives ';'.
    QChar Best = QLatin1Char(',');
    qsizetype BestCount = AFirstLine.count(Best);
    for (const QChar Candidate : {QLatin1Char(';'), QLatin1Char('\t')}) {
        const qsizetype Count = AFirstLine.count(Candidate);
        if (Count > BestCount) {
            Best = Candidate;
            BestCount = Count;
        }
    }
    return Best;
}
} // namespace

TCsvTable TableFromCsv(const QString& AText) {
    QString Text = AText;
    // Removes a UTF-8 byte order mark that survived decoding as U+FEFF, so the first field still
    // parses.
    if (Text.startsWith(QChar(0xFEFF)))
        Text.remove(0, 1);
    QStringList Lines = Text.isEmpty() ? QStringList() : SplitLines(Text);
    // Only lines with nothing but spaces are left over at the end: a line of separators (tabs
    // included) is a row of unset cells.
    auto blank = [](const QString& ALine) {
        return std::all_of(ALine.begin(), ALine.end(), [](QChar c) { return c == QLatin1Char(' '); });
    };
    while (!Lines.isEmpty() && blank(Lines.last()))
        Lines.removeLast();
    if (Lines.size() != kTableRows) {
        const int Line = std::min<int>(int(Lines.size()), kTableRows) + 1;
        return CsvError(Line, 1,
                        LocalText("в файле %1 строк, нужно %2", "the file has %1 lines, %2 expected")
                            .arg(Lines.size())
                            .arg(kTableRows));
    }
    const QChar Separator = CsvSeparator(Lines.first());
    static const QRegularExpression Whole(QStringLiteral("^[+-]?[0-9]+$"));
    TCsvTable Result;
    // Every cell starts as value 100, count 0, unset, so an empty field leaves that state.
    Result.Values.fill({kCellDefault, 0, false});
    for (int Row = 0; Row < kTableRows; ++Row) {
        const QStringList Fields = Lines[Row].split(Separator);
        if (Fields.size() != kTableCols)
            return CsvError(Row + 1, std::min<int>(int(Fields.size()), kTableCols) + 1,
                            LocalText("в строке %1 полей, нужно %2", "the line has %1 fields, %2 expected")
                                .arg(Fields.size())
                                .arg(kTableCols));
        for (int Col = 0; Col < kTableCols; ++Col) {
            const QString Field = Fields[Col].trimmed();
            if (Field.isEmpty())
                continue;
            bool Ok = false;
            const qlonglong Value = Field.toLongLong(&Ok);
            // The pattern refuses forms that toLongLong alone might take, such as "0x10" with
            // spaces; toLongLong refuses a digit string too long for its type.
            if (!Whole.match(Field).hasMatch() || !Ok)
                return CsvError(Row + 1, Col + 1,
                                LocalText("«%1» не целое число", "\"%1\" is not a whole number").arg(Field));
            if (Value < kCellMin || Value > kCellStoredMax)
                return CsvError(Row + 1, Col + 1,
                                LocalText("%1 вне 0..255", "%1 is outside 0..255").arg(Field));
            TValueRecord& Record = Result.Values[size_t(CellIndex(Col, Row))];
            Record.DTConf = int32_t(Value);
            Record.IsSet = true;
            // Values 201..255 are kept as they are and only counted, so the caller can report
            // them.
            if (Value > kCellMax)
                ++Result.AboveCellMax;
        }
    }
    return Result;
}

TCsvTable TableFromCsvBytes(const QByteArray& ABytes) {
    // A UTF-16 byte order mark or any NUL byte refuses the bytes before decoding; the rest are
    // decoded as UTF-8.
    const bool Utf16Mark = ABytes.startsWith("\xFF\xFE") || ABytes.startsWith("\xFE\xFF");
    if (Utf16Mark || ABytes.contains('\0')) {
        TCsvTable Result;
        Result.Error = Utf16Mark ? LocalText("файл в кодировке UTF-16, а не текст UTF-8",
                                             "the file is UTF-16, not UTF-8 text")
                                 : LocalText("файл не текстовый (в нём нулевые байты)",
                                             "the file is not text (it holds NUL bytes)");
        return Result;
    }
    return TableFromCsv(QString::fromUtf8(ABytes));
}
