#include "TableEdits.h"

#include "ModelResult.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

bool InTable(QPoint ACell) {
    return ACell.x() >= 0 && ACell.x() < kTableCols && ACell.y() >= 0 && ACell.y() < kTableRows;
}

// Rounded half to even and clamped to the limits of an installer's entry.
int32_t ClampedValue(double AValue) {
    return int32_t(std::clamp(std::nearbyint(AValue), double(kCellMin), double(kCellMax)));
}

void Store(TTableValues& AValues, QPoint ACell, int32_t AValue) {
    TValueRecord& Record = AValues[size_t(CellIndex(ACell.x(), ACell.y()))];
    Record.DTConf = AValue;
    Record.IsSet = true;
}

QStringList SplitLines(QString AText) {
    AText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    AText.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (AText.endsWith(QLatin1Char('\n')))
        AText.chop(1);
    return AText.split(QLatin1Char('\n'));
}

} // namespace

TTableValues InterpolateCells(const TTableValues& AValues, const QList<QPoint>& ACells,
                              TInterpolation ADirection) {
    const bool AlongRows = ADirection == TInterpolation::AlongRows;
    // Line (row or column) -> positions along it.
    std::map<int, std::vector<int>> Lines;
    for (const QPoint& Cell : ACells)
        if (InTable(Cell))
            Lines[AlongRows ? Cell.y() : Cell.x()].push_back(AlongRows ? Cell.x() : Cell.y());
    auto CellOf = [AlongRows](int ALine, int APos) {
        return AlongRows ? QPoint(APos, ALine) : QPoint(ALine, APos);
    };
    TTableValues Result = AValues;
    for (const auto& [Line, Positions] : Lines) {
        if (Positions.size() < 2)
            continue;
        const auto [First, Last] = std::minmax_element(Positions.begin(), Positions.end());
        const QPoint A = CellOf(Line, *First);
        const QPoint B = CellOf(Line, *Last);
        const double VA = AValues[size_t(CellIndex(A.x(), A.y()))].DTConf;
        const double VB = AValues[size_t(CellIndex(B.x(), B.y()))].DTConf;
        const double Span = *Last - *First;
        for (int Pos : Positions)
            Store(Result, CellOf(Line, Pos), ClampedValue(VA + (VB - VA) * (Pos - *First) / Span));
    }
    return Result;
}

TTableValues SmoothCells(const TTableValues& AValues, const QList<QPoint>& ACells) {
    std::array<bool, kTableCells> Selected{};
    for (const QPoint& Cell : ACells)
        if (InTable(Cell))
            Selected[size_t(CellIndex(Cell.x(), Cell.y()))] = true;
    TTableValues Result = AValues;
    for (const QPoint& Cell : ACells) {
        if (!InTable(Cell))
            continue;
        double Sum = 0;
        int Count = 0;
        for (int Col = Cell.x() - 1; Col <= Cell.x() + 1; ++Col)
            for (int Row = Cell.y() - 1; Row <= Cell.y() + 1; ++Row) {
                if (!InTable(QPoint(Col, Row)))
                    continue;
                const size_t Index = size_t(CellIndex(Col, Row));
                if (!AValues[Index].IsSet && !Selected[Index])
                    continue;
                Sum += AValues[Index].DTConf;
                ++Count;
            }
        // The cell itself always counts, so Count is at least 1.
        Store(Result, Cell, ClampedValue(Sum / Count));
    }
    return Result;
}

// ---- clipboard ----

QString CellsToTsv(const TTableValues& AValues, const QList<QPoint>& ACells) {
    QList<QPoint> Cells;
    for (const QPoint& Cell : ACells)
        if (InTable(Cell))
            Cells << Cell;
    if (Cells.isEmpty())
        return {};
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
            Fields << (Cells.contains(QPoint(Col, Row)) && Record.IsSet ? QString::number(Record.DTConf)
                                                                        : QString());
        }
        Text += Fields.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return Text;
}

int TTsvBlock::Width() const {
    size_t Width = 0;
    for (const auto& Row : Rows)
        Width = std::max(Width, Row.size());
    return int(Width);
}

std::optional<int> TTsvBlock::SingleValue() const {
    std::optional<int> Found;
    for (const auto& Row : Rows)
        for (const auto& Field : Row)
            if (Field) {
                if (Found)
                    return std::nullopt;
                Found = Field;
            }
    return Found;
}

TTsvBlock ParseTsv(const QString& AText) {
    TTsvBlock Block;
    if (AText.trimmed().isEmpty()) {
        Block.Error = LocalText("в буфере обмена нет чисел", "the clipboard holds no numbers");
        return Block;
    }
    const QStringList Lines = SplitLines(AText);
    for (int L = 0; L < Lines.size(); ++L) {
        std::vector<std::optional<int>> Row;
        const QStringList Fields = Lines[L].split(QLatin1Char('\t'));
        for (int F = 0; F < Fields.size(); ++F) {
            QString Field = Fields[F].trimmed();
            if (Field.isEmpty()) {
                Row.push_back(std::nullopt);
                continue;
            }
            Field.replace(QLatin1Char(','), QLatin1Char('.'));
            bool Ok = false;
            const double Value = Field.toDouble(&Ok);
            if (!Ok || !std::isfinite(Value)) {
                Block.Rows.clear();
                Block.Error = LocalText("строка %1, столбец %2: «%3» не число",
                                        "line %1, column %2: \"%3\" is not a number")
                                  .arg(L + 1)
                                  .arg(F + 1)
                                  .arg(Fields[F].trimmed());
                return Block;
            }
            // Far outside the table's range a value is only ever clamped; keep it in int.
            Row.push_back(int(std::clamp(std::nearbyint(Value), -1e9, 1e9)));
        }
        Block.Rows.push_back(std::move(Row));
    }
    return Block;
}

TTableValues PasteBlock(const TTableValues& AValues, const TTsvBlock& ABlock, QPoint ATopLeft, int* ACount) {
    TTableValues Result = AValues;
    int Count = 0;
    for (int R = 0; R < ABlock.Height(); ++R) {
        const auto& Row = ABlock.Rows[size_t(R)];
        for (int C = 0; C < int(Row.size()); ++C) {
            const QPoint Cell = ATopLeft + QPoint(C, R);
            if (!Row[size_t(C)] || !InTable(Cell))
                continue;
            Store(Result, Cell, ClampedValue(*Row[size_t(C)]));
            ++Count;
        }
    }
    if (ACount)
        *ACount = Count;
    return Result;
}

TTableValues FillCells(const TTableValues& AValues, const QList<QPoint>& ACells, int AValue) {
    TTableValues Result = AValues;
    for (const QPoint& Cell : ACells)
        if (InTable(Cell))
            Store(Result, Cell, ClampedValue(AValue));
    return Result;
}

// ---- CSV ----

QString TableToCsv(const TTableValues& AValues) {
    QString Text;
    for (int Row = 0; Row < kTableRows; ++Row) {
        QStringList Fields;
        for (int Col = 0; Col < kTableCols; ++Col) {
            const TValueRecord& Record = AValues[size_t(CellIndex(Col, Row))];
            Fields << (Record.IsSet ? QString::number(Record.DTConf) : QString());
        }
        Text += Fields.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return Text;
}

namespace {
TCsvTable CsvError(int ALine, int AColumn, const QString& AWhat) {
    TCsvTable Result;
    Result.Line = ALine;
    Result.Column = AColumn;
    Result.Error =
        LocalText("строка %1, столбец %2: %3", "line %1, column %2: %3").arg(ALine).arg(AColumn).arg(AWhat);
    return Result;
}
} // namespace

TCsvTable TableFromCsv(const QString& AText) {
    QString Text = AText;
    if (Text.startsWith(QChar(0xFEFF)))
        Text.remove(0, 1);
    const QStringList Lines = Text.isEmpty() ? QStringList() : SplitLines(Text);
    if (Lines.size() != kTableRows) {
        const int Line = std::min<int>(int(Lines.size()), kTableRows) + 1;
        return CsvError(Line, 1,
                        LocalText("в файле %1 строк, нужно %2", "the file has %1 lines, %2 expected")
                            .arg(Lines.size())
                            .arg(kTableRows));
    }
    static const QRegularExpression Whole(QStringLiteral("^[+-]?[0-9]+$"));
    TCsvTable Result;
    for (int Row = 0; Row < kTableRows; ++Row) {
        const QStringList Fields = Lines[Row].split(QLatin1Char(','));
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
            if (!Whole.match(Field).hasMatch() || !Ok)
                return CsvError(Row + 1, Col + 1,
                                LocalText("«%1» не целое число", "\"%1\" is not a whole number").arg(Field));
            if (Value < kCellMin || Value > kCellMax)
                return CsvError(Row + 1, Col + 1,
                                LocalText("%1 вне 0..200", "%1 is outside 0..200").arg(Field));
            TValueRecord& Record = Result.Values[size_t(CellIndex(Col, Row))];
            Record.DTConf = int32_t(Value);
            Record.IsSet = true;
        }
    }
    return Result;
}
