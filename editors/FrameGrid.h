// The 3D table as a coloured grid: 32 engine-speed columns by 12 yellow bands, a yellow axis
// on the left and an engine-speed axis below. Cells are edited by keys, the mouse wheel and
// an in-place number editor; every edit is one step of the configuration's undo history.
//
// A painted widget of its own rather than an item view: the cell geometry is fixed by the
// frame's size, the selection is an insertion-ordered set of toggled cells, the current row
// is locked while a selection exists, and Page Up / Page Down edit values instead of moving.
#pragma once

#include "Configuration.h"
#include "DriveCoverage.h"
#include "GridGeometry.h"
#include "TableEdits.h"

#include "NumberField.h"
#include <QElapsedTimer>
#include <QHash>
#include <QImage>

#include <QSpinBox>
#include <QWidget>
#include <optional>

#include <optional>

class TfrGrid;

// The cells ("sgChart"): painting, keys and mouse; the frame does the work.
class TStringGrid : public QWidget {
    Q_OBJECT
public:
    explicit TStringGrid(TfrGrid& AFrame);

    // True while a selection exists.
    bool FOnSelect = false;

    // The grid's current cell (the keyboard focus cell).
    int Col() const { return FCol; }
    int Row() const { return FRow; }
    void SetCurrentCell(int ACol, int ARow);

protected:
    bool event(QEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
    void wheelEvent(QWheelEvent* AEvent) override;
    void focusInEvent(QFocusEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;

private:
    TfrGrid& FFrame;
    int FCol = 0;
    int FRow = 0;
};

// One of the two axis images, drawn when the layout or the scale changes and shown as is
// in between.
class TGridAxis : public QWidget {
    Q_OBJECT
public:
    enum TKind { akYellow, akRpm };
    TGridAxis(TfrGrid& AFrame, TKind AKind);

    // Draw the image again at the next paint (size, scale or cell sizes changed).
    void Invalidate();

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;

private:
    TfrGrid& FFrame;
    TKind FKind;
    QImage FImage;
};

// The in-place number editor: takes any whole number typed (so that 250 or -5 can be
// entered) and clamps it to 0..200 when it is committed.
class TCellEditor : public TNumberField<QSpinBox> {
    Q_OBJECT
public:
    explicit TCellEditor(QWidget* AParent);

Q_SIGNALS:
    void Commit();
    void Cancel();

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
    // Leaving the editor for another widget of the window ends the entry as Enter does; the
    // window losing the focus (a box, another program) or the editor's own menu does not.
    void focusOutEvent(QFocusEvent* AEvent) override;
};

class TfrGrid : public QWidget {
    Q_OBJECT
public:
    TfrGrid(TConfiguration& AConfiguration, TTableId ATable, QWidget* AParent = nullptr);
    ~TfrGrid() override;

    TTableId TableId() const { return FTableId; }
    TTable& Table() const { return FConfiguration.Table(FTableId); }

    // Zero the table, then 100 and IsSet = AIsSetDef in every cell (not an undoable edit).
    void NewTable(bool AIsSetDef);
    // Called each time the grid's page is shown: lay out, redraw the axes, take the focus.
    void FormShow();

    // The cell where the engine works now; only the old and the new cell are repainted,
    // and nothing when it did not move.
    TTablePoint CurrentTablePosition() const { return FCurrentTablePosition; }
    void SetCurrentTablePosition(const TTablePoint& APosition);

    // The operating point of a replayed moment: a blue frame in place of the live green one
    // until the replay ends (the live position is still followed underneath).
    std::optional<TTablePoint> ReplayPosition() const { return FReplayPosition; }
    void SetReplayPosition(const TTablePoint& APosition);
    void ClearReplayPosition();

    // Where a recorded drive spent its time, over the cells without hiding their values: cells
    // never visited dimmed, the others with a bar (square root of their share of the busiest
    // cell) and their seconds at the bottom right.
    bool CoverageShown() const { return FCoverage.has_value(); }
    void SetCoverage(const TCoverageGrid& AGrid);
    void ClearCoverage();

    // Marks on the cells changed since the last device read or write.
    bool ShowChangeMarks() const { return FShowChangeMarks; }
    void SetShowChangeMarks(bool AShow);

    // A table from a file shown beside this one: each cell that differs is framed and carries
    // the file's value in its lower right corner (a draft compares its set marks too, an unset
    // cell of the file shows "—"); nullopt ends the comparison.
    void SetComparison(const std::optional<TTableValues>& AOther, bool AWithSetMarks = false);
    bool InComparison() const { return FComparison.has_value(); }
    bool DiffersFromComparison(int ACol, int ARow) const;

    TSelectedCells& SelectedCells() { return FSelectedCells; }
    const TSelectRegion& SelectedRegion() const { return FSelectedRegion; }
    const TGridGeometry& Geometry() const { return FGeometry; }
    TStringGrid* Grid() const { return sgChart; }
    TCellEditor* Editor() const { return FEditor; }
    TGridAxis* LeftAxis() const { return imLeftAxis; }
    TGridAxis* BottomAxis() const { return imRightAxis; }
    TTablePoint EditedCell() const { return FEditedSell; }

    // Commands (also reached by keys on the grid).
    void CopySelection();
    void PasteClipboard();
    void Interpolate(TInterpolation ADirection);
    void SmoothSelection();
    // Every cell selected, row by row (the selection can be made without a mouse: this and
    // Space, which toggles the current cell).
    void SelectAll();
    // Ends an entry still being typed in the number editor as Enter does (commands call it
    // before they look at the table).
    void SettleEntry();
    bool EditorOpen() const { return FEditorOpen; }
    // Text of a key that the grid handles itself, for menus that list it.
    static QString ShortcutText(int ACommand);
    // The font of the cell values for AWidth pixels of room: Arial 10 bold, or smaller (down to
    // 6 points) where "200" would not fit with 2 pixels to spare.
    static QFont CellFontFitting(int AWidth);
    enum TCommand { gcCopy, gcPaste, gcInterpolateRows, gcInterpolateColumns, gcSmooth, gcSelectAll };

Q_SIGNALS:
    // What a command did, for the status bar.
    void StatusText(const QString& AText);

protected:
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    friend class TStringGrid;
    friend class TGridAxis;

    void Layout();
    void OnSelectCell(bool ASelect);
    void UpdateCell(int ACol, int ARow);
    void UpdateCells(const QList<QPoint>& ACells);

    // Drawing.
    void PaintCells(QPainter& APainter, const QRect& ADirty) const;
    void PaintCell(QPainter& APainter, int ACol, int ARow) const;
    void PaintCoverage(QPainter& APainter, const QRect& ARect, const TCoverageCell& ACell) const;
    const QImage& CoverageText(const QString& AText, qreal ADevicePixelRatio) const;
    // AWidth: the room for the text in a cell.
    const QImage& CellText(int32_t AValue, qreal ADevicePixelRatio, int AWidth) const;
    void PaintComparedValue(QPainter& APainter, const QRect& ACell, const TValueRecord& ATheirs) const;
    void PaintYellowAxis(QPainter& APainter) const;
    void PaintRpmAxis(QPainter& APainter) const;

    // Input on the cells.
    void GridKeyDown(QKeyEvent* AEvent);
    bool HandleCommandKey(QKeyEvent* AEvent);
    static int CommandForKey(const QKeyEvent* AEvent);
    void MoveByKey(QKeyEvent* AEvent);
    void GridMouseDown(QMouseEvent* AEvent);
    void GridDoubleClick(QMouseEvent* AEvent);
    void GridWheel(QWheelEvent* AEvent);

    // Edits of the table, each one undoable step.
    void AddToSelection(int ADelta, int AMergeKey);
    static int StepFor(Qt::KeyboardModifiers AModifiers);
    void ReplaceTable(const QString& AText, const TTableValues& AValues);

    // The number editor.
    void OpenEditor();
    void CommitEditor();
    void CancelEditor();
    void CloseEditor();

    TConfiguration& FConfiguration;
    TTableId FTableId;
    TStringGrid* sgChart = nullptr;
    TGridAxis* imLeftAxis = nullptr;
    TGridAxis* imRightAxis = nullptr;
    TCellEditor* FEditor = nullptr;

    TGridGeometry FGeometry;
    TSelectedCells FSelectedCells;
    TSelectRegion FSelectedRegion;
    TTablePoint FCurrentTablePosition{0, kTableRows - 1};
    TTablePoint FEditedSell;
    // The number editor is open on FEditedSell: set when it opens, cleared before it is hidden,
    // so that the focus leaving the hidden editor commits nothing.
    bool FEditorOpen = false;
    std::optional<TTablePoint> FReplayPosition;
    std::optional<TCoverageGrid> FCoverage;
    double FCoverageMax = 0;
    mutable QHash<QString, QImage> FCoverageTexts;
    mutable qreal FCoverageTextRatio = 0;
    bool FShowChangeMarks = true;
    std::optional<TTableValues> FComparison;
    bool FCompareSetMarks = false;
    // The numbers of the cells, drawn once each: laying out text is most of a repaint.
    mutable QHash<int32_t, QImage> FTextCache;
    mutable qreal FTextCacheRatio = 0;
    mutable int FTextCacheWidth = -1;
    mutable QFont FTextFont;

    // Steps of one held key (auto-repeat) or one wheel turn become one undo step.
    int FKeyMergeKey = 0;
    int FLastEditKey = 0;
    int FWheelMergeKey = 0;
    QElapsedTimer FLastWheelEdit;
    int FWheelDelta = 0;
};
