// The 3D characteristic as data: 12 yellow bands (rows, row 0 the highest) by 32
// engine-speed steps (columns), held column-major.
#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>

#include <array>
#include <cstdint>

struct TValueRecord {
    // Size of one record in files: the three fields and 3 reserved bytes.
    static constexpr int kFileSize = 12;

    int32_t DTConf = 0;
    int32_t DTConfCount = 0;
    bool IsSet = false;

    bool operator==(const TValueRecord&) const = default;
};

constexpr int kTableCols = 32;
constexpr int kTableRows = 12;
constexpr int kTableCells = kTableCols * kTableRows;
// Limits of a value edited by the installer.
constexpr int kCellMin = 0;
constexpr int kCellMax = 200;
// What "Очистить черновик" leaves in a cell, and so what any cell nobody typed holds.
constexpr int kCellDefault = 100;
// A stored cell may hold any byte: the device keeps what it was sent.
constexpr int kCellStoredMax = 255;

using TTableValues = std::array<TValueRecord, kTableCells>;

constexpr int CellIndex(int ACol, int ARow) {
    return ACol * kTableRows + ARow;
}

// Engine-speed scale of the columns: step 50, 100 or 200 rpm for AxisType 0, 1 or anything
// else, starting at 600 rpm.
int AxisStep(int AAxisType);
int ColumnRpm(int AAxisType, int ACol);
// The bottom axis label of a column.
QString ColumnLabel(int AAxisType, int ACol);
// The 3D surface's engine-speed range ends one step beyond the last column.
int SurfaceRpmHigh(int AAxisType);
// Label at the lower edge of row ARow on the yellow axis: 88, 80, ..., 0.
int RowLowerLabel(int ARow);
// The cell where the engine works now: column from the speed, clamped to 0..31; row from the
// yellow level in bands of 8 (0..8 % is row 11, 89 % and above row 0).
int ColumnForRpm(double ARpm, int AAxisType);
int RowForYellow(int AYellowPercent);

// One table with its engine-speed scale. Every change is announced with the cells it touched
// so that a grid repaints only those; an empty list means the whole table.
class TTable : public QObject {
    Q_OBJECT
public:
    explicit TTable(QObject* AParent = nullptr);

    const TTableValues& TableValues() const { return FTableValues; }
    const TValueRecord& Cell(int ACol, int ARow) const;

    // Zero every cell, then value 100 and IsSet = AIsSetDef everywhere.
    void NewTable(bool AIsSetDef);
    void SetTableValues(const TTableValues& AValues);
    void SetCell(int ACol, int ARow, const TValueRecord& ARecord);
    // An installer's entry: clamped to 0..200, marks the cell set.
    void CommitValue(int ACol, int ARow, int AValue);
    // Adds ADelta to each listed cell (X = column, Y = row), clamped to 0..200, marking it set.
    void AddToCells(const QList<QPoint>& ACells, int ADelta);
    // Several changes announced once, as a whole-table change, at the end.
    void BeginUpdate();
    void EndUpdate();

    // The engine-speed scale the grid labels its columns with (set by the scale switch).
    int AxisType() const { return FAxisType; }
    void SetAxisType(int AAxisType) { FAxisType = AAxisType; }

Q_SIGNALS:
    void Changed(const QList<QPoint>& ACells);

private:
    void Announce(const QList<QPoint>& ACells);

    TTableValues FTableValues{};
    int FAxisType = 0;
    int FUpdateDepth = 0;
    bool FPendingChange = false;
};

// "Перенос в черновик": the draft takes the loadable table's values; a cell is set exactly
// when its value is not 0. The draft's counts stay.
void CopyToDraft(const TTable& ALoadable, TTable& ADraft);
