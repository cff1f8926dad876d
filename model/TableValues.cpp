/*
 * Maps columns and rows to engine speed and yellow level, and keeps one table whose every change
 * reaches the grid through the Changed signal. Announce either emits the touched cells at once or,
 * between BeginUpdate and EndUpdate, defers everything to one whole-table signal.
 */
#include "TableValues.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kLowRpm = 600;
}

int AxisStep(int AAxisType) {
    switch (AAxisType) {
    case 0:
        return 50;
    case 1:
        return 100;
    default:
        return 200;
    }
}

int ColumnRpm(int AAxisType, int ACol) {
    return kLowRpm + ACol * AxisStep(AAxisType);
}

QString ColumnLabel(int AAxisType, int ACol) {
    return QString::number(ColumnRpm(AAxisType, ACol));
}

int SurfaceRpmHigh(int AAxisType) {
    return ColumnRpm(AAxisType, kTableCols);
}

int RowLowerLabel(int ARow) {
    return 96 - (ARow + 1) * 8;
}

int ColumnForRpm(double ARpm, int AAxisType) {
    if (std::isnan(ARpm))
        return 0;
    // Example for AxisType 0: 649 rpm gives trunc(49 / 50) = 0, and 1000 gives 8. Speeds below 600
    // truncate to a negative column and are held at 0.
    const double Col = std::trunc((ARpm - kLowRpm) / AxisStep(AAxisType));
    return int(std::clamp(Col, 0.0, double(kTableCols - 1)));
}

int RowForYellow(int AYellowPercent) {
    if (AYellowPercent <= 8)
        return kTableRows - 1;
    // Example: 17 % gives (9 + 7) / 8 = 2, which is row 9. 100 % gives 12, which max holds at row
    // 0.
    return std::max(0, kTableRows - 1 - (AYellowPercent - 8 + 7) / 8);
}

TTable::TTable(QObject* AParent) : QObject(AParent) {}

const TValueRecord& TTable::Cell(int ACol, int ARow) const {
    return FTableValues.at(CellIndex(ACol, ARow));
}

void TTable::NewTable(bool AIsSetDef) {
    FTableValues.fill({});
    for (TValueRecord& Record : FTableValues) {
        Record.DTConf = kCellDefault;
        Record.IsSet = AIsSetDef;
    }
    Announce({});
}

void TTable::SetTableValues(const TTableValues& AValues) {
    FTableValues = AValues;
    Announce({});
}

void TTable::SetCell(int ACol, int ARow, const TValueRecord& ARecord) {
    FTableValues.at(CellIndex(ACol, ARow)) = ARecord;
    Announce({QPoint(ACol, ARow)});
}

void TTable::CommitValue(int ACol, int ARow, int AValue) {
    TValueRecord& Record = FTableValues.at(CellIndex(ACol, ARow));
    Record.DTConf = std::clamp(AValue, kCellMin, kCellMax);
    Record.IsSet = true;
    Announce({QPoint(ACol, ARow)});
}

void TTable::AddToCells(const QList<QPoint>& ACells, int ADelta) {
    QList<QPoint> Touched;
    for (const QPoint& Cell : ACells) {
        if (Cell.x() < 0 || Cell.x() >= kTableCols || Cell.y() < 0 || Cell.y() >= kTableRows)
            continue;
        TValueRecord& Record = FTableValues[CellIndex(Cell.x(), Cell.y())];
        // The sum is taken in 64 bits so that a large ADelta cannot overflow before clamping.
        const int64_t Sum = int64_t(Record.DTConf) + ADelta;
        Record.DTConf = int32_t(std::clamp<int64_t>(Sum, kCellMin, kCellMax));
        Record.IsSet = true;
        Touched << Cell;
    }
    if (!Touched.isEmpty())
        Announce(Touched);
}

void TTable::BeginUpdate() {
    ++FUpdateDepth;
}

void TTable::EndUpdate() {
    // A call at depth 0 does nothing. Only the outermost EndUpdate emits, and only if something
    // changed meanwhile.
    if (FUpdateDepth == 0 || --FUpdateDepth > 0)
        return;
    if (FPendingChange) {
        FPendingChange = false;
        Q_EMIT Changed({});
    }
}

void TTable::Announce(const QList<QPoint>& ACells) {
    if (FUpdateDepth > 0) {
        FPendingChange = true;
        return;
    }
    Q_EMIT Changed(ACells);
}

void CopyToDraft(const TTable& ALoadable, TTable& ADraft) {
    TTableValues Draft = ADraft.TableValues();
    const TTableValues& Loadable = ALoadable.TableValues();
    for (int I = 0; I < kTableCells; ++I) {
        // DTConfCount is not copied; it comes from the draft's own copy.
        Draft[I].DTConf = Loadable[I].DTConf;
        Draft[I].IsSet = Loadable[I].DTConf != 0;
    }
    ADraft.SetTableValues(Draft);
}
