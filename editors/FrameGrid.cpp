/*
 * Shows one table as a grid of cells with an axis below and one to the left, and edits it by keys,
 * mouse, wheel, clipboard and an in-place number field. TfrGrid owns the four children and lays
 * them out; TStringGrid and TGridAxis pass their paint and input events back to it, so all drawing
 * and editing lives in the frame. Every change goes through FConfiguration.EditTable with an undo
 * text and, for key and wheel runs, a merge key; the table's Changed signal then repaints the
 * listed cells. Coverage, a compared table, change marks and the live and replay positions are
 * kept in the frame and layered per cell in PaintCell.
 */
#include "FrameGrid.h"

#include "ModelResult.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>

namespace {

// The rpm labels and the yellow labels are small regular text; the cell values large bold.
QFont AxisFont() {
    QFont Font(QStringLiteral("Liberation Sans"));
    Font.setStyleHint(QFont::SansSerif);
    Font.setPixelSize(10);
    return Font;
}

QFont CellFont() {
    QFont Font(QStringLiteral("Liberation Sans"));
    Font.setStyleHint(QFont::SansSerif);
    Font.setPointSize(10);
    Font.setBold(true);
    return Font;
}

QColor ButtonFace(const QWidget* AWidget) {
    return AWidget->palette().color(QPalette::Button);
}

// Grid lines are silver, or gray where silver would not show against the background.
QColor GridLineColour(const QColor& ABackground) {
    const QColor Silver(0xC0, 0xC0, 0xC0);
    // rgb() ignores alpha, so a background of exactly C0C0C0 gets the darker gray lines.
    return ABackground.rgb() == Silver.rgb() ? QColor(0x80, 0x80, 0x80) : Silver;
}

// The drawing's coordinates name pixels (a line at x = 3 covers pixel column 3), so lines run
// through pixel centres.
QPointF Px(int AX, int AY) {
    // Example: Px(3, 5) is (3.5, 5.5), the middle of pixel column 3, row 5, so a 1-pixel pen fills
    // that column alone rather than half of two.
    return QPointF(AX + 0.5, AY + 0.5);
}

void DrawClosedFrame(QPainter& APainter, const QColor& AColour, int ALeft, int ATop, int ARight,
                     int ABottom) {
    // The 3-pixel pen, centred on the given pixels, covers one pixel on either side; square caps
    // and mitre joins keep the corners full.
    APainter.setPen(QPen(AColour, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    const QPointF Points[] = {Px(ALeft, ATop), Px(ALeft, ABottom), Px(ARight, ABottom), Px(ARight, ATop),
                              Px(ALeft, ATop)};
    APainter.drawPolyline(Points, 5);
}

void DrawAxisLine(QPainter& APainter, int AX1, int AY1, int AX2, int AY2) {
    APainter.drawLine(Px(AX1, AY1), Px(AX2, AY2));
}

// Filled head of an arrow whose tip is at ATip, pointing along (ADx, ADy).
void DrawArrowHead(QPainter& APainter, QPoint ATip, int ADx, int ADy) {
    constexpr int kLength = 11;
    constexpr int kHalfWidth = 4;
    // Base lies kLength pixels back from the tip along the direction; Side is the direction turned
    // a quarter turn, times kHalfWidth. For direction (1, 0) and tip (100, 5): base (89, 5), side
    // (0, 4), corners (89, 9) and (89, 1). The direction must be a unit step along an axis for
    // kLength to hold.
    const QPoint Base = ATip - QPoint(ADx, ADy) * kLength;
    const QPoint Side(-ADy * kHalfWidth, ADx * kHalfWidth);
    const QPointF Points[] = {Px(ATip.x(), ATip.y()), Px(Base.x() + Side.x(), Base.y() + Side.y()),
                              Px(Base.x() - Side.x(), Base.y() - Side.y())};
    // The brush goes back to none afterwards, so later frames and rectangles drawn with this
    // painter stay hollow.
    APainter.setBrush(Qt::black);
    APainter.drawPolygon(Points, 3);
    APainter.setBrush(Qt::NoBrush);
}

// Text placed by its top-left corner.
void DrawTextAt(QPainter& APainter, int AX, int AY, const QString& AText) {
    // The 200 by 40 box only anchors the top-left corner; TextDontClip lets a longer label run
    // past it.
    APainter.drawText(QRectF(AX, AY, 200, 40), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, AText);
}

// One notch in angleDelta units; GridWheel acts once for each this much turned, in either
// direction.
constexpr int kWheelStep = 120;
// Wheel steps closer together than this are one turn of the wheel: one undo step.
constexpr int kWheelRunMs = 600;

} // namespace

// ---- the cells ---------------------------------------------------------------------------------

TStringGrid::TStringGrid(TfrGrid& AFrame) : QWidget(&AFrame), FFrame(AFrame) {
    setObjectName(QStringLiteral("sgChart"));
    setFocusPolicy(Qt::StrongFocus);
    // Opaque painting is possible because PaintCells fills the whole dirty rectangle, the cells by
    // their own fill and the rest by the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Clamps to the table, then repaints the old and the new cell so the focus frame moves; an
// unchanged cell costs nothing. Example: Left on column 0 gives -1, clamped back to 0, and returns
// early.
void TStringGrid::SetCurrentCell(int ACol, int ARow) {
    ACol = std::clamp(ACol, 0, kTableCols - 1);
    ARow = std::clamp(ARow, 0, kTableRows - 1);
    if (ACol == FCol && ARow == FRow)
        return;
    FFrame.UpdateCell(FCol, FRow);
    FCol = ACol;
    FRow = ARow;
    FFrame.UpdateCell(FCol, FRow);
}

bool TStringGrid::event(QEvent* AEvent) {
    // The grid's own keys win over window short-cuts while it has the focus.
    if (AEvent->type() == QEvent::ShortcutOverride) {
        // Accepting the ShortcutOverride makes the key arrive as an ordinary key press here
        // instead of firing a window shortcut; PageUp and PageDown are claimed too because
        // GridKeyDown edits with them.
        auto* Key = static_cast<QKeyEvent*>(AEvent);
        if (TfrGrid::CommandForKey(Key) >= 0 || Key->key() == Qt::Key_PageUp ||
            Key->key() == Qt::Key_PageDown) {
            AEvent->accept();
            return true;
        }
    }
    return QWidget::event(AEvent);
}

void TStringGrid::paintEvent(QPaintEvent* AEvent) {
    QPainter Painter(this);
    // Rectangle by rectangle: the old and the new marker cell are far apart, their bounding
    // rectangle holds many cells that did not change.
    for (const QRect& Dirty : AEvent->region())
        FFrame.PaintCells(Painter, Dirty);
}

// All input goes to the frame, which holds the selection, the editor and the table edits.
void TStringGrid::keyPressEvent(QKeyEvent* AEvent) {
    FFrame.GridKeyDown(AEvent);
}

void TStringGrid::mousePressEvent(QMouseEvent* AEvent) {
    FFrame.GridMouseDown(AEvent);
}

void TStringGrid::mouseDoubleClickEvent(QMouseEvent* AEvent) {
    FFrame.GridDoubleClick(AEvent);
}

void TStringGrid::wheelEvent(QWheelEvent* AEvent) {
    FFrame.GridWheel(AEvent);
}

// PaintCell draws the focus frame only while the grid has the focus, so its current cell is
// repainted whenever the focus comes or goes.
void TStringGrid::focusInEvent(QFocusEvent* AEvent) {
    QWidget::focusInEvent(AEvent);
    FFrame.UpdateCell(FCol, FRow);
}

void TStringGrid::focusOutEvent(QFocusEvent* AEvent) {
    QWidget::focusOutEvent(AEvent);
    FFrame.UpdateCell(FCol, FRow);
}

// ---- axes -------------------------------------------------------------------------------------

TGridAxis::TGridAxis(TfrGrid& AFrame, TKind AKind) : QWidget(&AFrame), FFrame(AFrame), FKind(AKind) {
    setObjectName(AKind == akYellow ? QStringLiteral("imLeftAxis") : QStringLiteral("imRightAxis"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Dropping the cached image makes the next paint draw the axis again from the frame's current
// geometry.
void TGridAxis::Invalidate() {
    FImage = QImage();
    update();
}

void TGridAxis::paintEvent(QPaintEvent*) {
    const qreal Ratio = devicePixelRatioF();
    // The image is redrawn only when missing or when the widget's size times the pixel ratio
    // changed, otherwise it is drawn as it stands. Example: a 300 by 40 axis at ratio 2 needs a
    // 600 by 80 image.
    if (FImage.isNull() || FImage.size() != size() * Ratio) {
        // Resized to the control and cleared to the button face, then drawn.
        FImage = QImage(size() * Ratio, QImage::Format_ARGB32_Premultiplied);
        FImage.setDevicePixelRatio(Ratio);
        FImage.fill(ButtonFace(this));
        QPainter Painter(&FImage);
        // Antialiasing with the half-pixel centres from Px keeps 1-pixel lines on whole pixels
        // while the arrow heads' slanted edges are smoothed.
        Painter.setRenderHint(QPainter::Antialiasing);
        Painter.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        Painter.setFont(AxisFont());
        if (FKind == akYellow)
            FFrame.PaintYellowAxis(Painter);
        else
            FFrame.PaintRpmAxis(Painter);
    }
    QPainter Painter(this);
    Painter.drawImage(QPoint(0, 0), FImage);
}

void TGridAxis::changeEvent(QEvent* AEvent) {
    QWidget::changeEvent(AEvent);
    // The cached image holds the old button face, so a palette change has to drop it.
    if (AEvent->type() == QEvent::PaletteChange || AEvent->type() == QEvent::FontChange)
        Invalidate();
}

// ---- number editor ---------------------------------------------------------------------------

TCellEditor::TCellEditor(QWidget* AParent) : TNumberField(AParent) {
    setObjectName(QStringLiteral("edCell"));
    // The field's value() stays within kCellMin to kCellMax.
    setRange(kCellMin, kCellMax);
    setKeyboardTracking(true);
    setAccelerated(true);
    ReportRefusals();
}

void TCellEditor::keyPressEvent(QKeyEvent* AEvent) {
    switch (AEvent->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // interpretText first, so a number typed but not yet parsed becomes value() before the
        // Commit handler reads it.
        interpretText();
        Q_EMIT Commit();
        return;
    case Qt::Key_Escape:
        // Escape is not passed on; CancelEditor hides the field without writing anything.
        Q_EMIT Cancel();
        return;
    default:
        QSpinBox::keyPressEvent(AEvent);
    }
}

void TCellEditor::focusOutEvent(QFocusEvent* AEvent) {
    QSpinBox::focusOutEvent(AEvent);
    const Qt::FocusReason Reason = AEvent->reason();
    // Focus lost to another window or to a popup does not write; any other loss of focus, a click
    // on the grid included, commits the value.
    if (Reason != Qt::ActiveWindowFocusReason && Reason != Qt::PopupFocusReason)
        Q_EMIT Commit();
}

// ---- the frame --------------------------------------------------------------------------------

TfrGrid::TfrGrid(TConfiguration& AConfiguration, TTableId ATable, QWidget* AParent)
    : QWidget(AParent), FConfiguration(AConfiguration), FTableId(ATable) {
    setObjectName(ATable == tidDraft ? QStringLiteral("frGrid1") : QStringLiteral("frGrid2"));
    imRightAxis = new TGridAxis(*this, TGridAxis::akRpm);
    imLeftAxis = new TGridAxis(*this, TGridAxis::akYellow);
    sgChart = new TStringGrid(*this);
    FEditor = new TCellEditor(this);
    FEditor->hide();
    // Focus given to the frame lands on the cells, so keys reach GridKeyDown.
    setFocusProxy(sgChart);

    // A change of selection cuts the running key and wheel merge runs, see OnSelectCell.
    FSelectedCells.FOnSelect = [this](bool ASelect) { OnSelectCell(ASelect); };
    FEditor->OnMessage = [this](const QString& AText) { Q_EMIT StatusText(AText); };
    connect(FEditor, &TCellEditor::Commit, this, &TfrGrid::CommitEditor);
    connect(FEditor, &TCellEditor::Cancel, this, &TfrGrid::CancelEditor);
    // Only the cells the table lists are repainted; an empty list repaints the whole grid
    // (UpdateCells).
    connect(&Table(), &TTable::Changed, this, &TfrGrid::UpdateCells);
    // Column labels depend on the chart axis, so only the bottom axis image is dropped.
    connect(&FConfiguration, &TConfiguration::ChartAxisChanged, imRightAxis, &TGridAxis::Invalidate);
    // Change marks compare with the baseline, so a new baseline matters only while they are shown.
    connect(&FConfiguration, &TConfiguration::BaselineChanged, this, [this] {
        if (FShowChangeMarks)
            sgChart->update();
    });
    // The children get their places at once; resizeEvent repeats this on every resize.
    Layout();
}

// The children call back into the frame. They go while it is whole: left to the base class, the
// grid that has the focus would be told of losing it after this frame's members are gone.
TfrGrid::~TfrGrid() {
    // Disconnected first: hiding or losing focus while the field is deleted could emit Commit into
    // a frame that is being torn down.
    FEditor->disconnect(this);
    delete FEditor;
    delete sgChart;
    delete imLeftAxis;
    delete imRightAxis;
}

void TfrGrid::NewTable(bool AIsSetDef) {
    Table().NewTable(AIsSetDef);
}

void TfrGrid::FormShow() {
    Layout();
    // While the number field is open it keeps the focus, so showing the page does not end an
    // entry.
    if (!FEditor->isVisible())
        sgChart->setFocus();
}

void TfrGrid::resizeEvent(QResizeEvent*) {
    Layout();
}

void TfrGrid::Layout() {
    const int W = width();
    // Never negative: a frame lower than kBottomAxisHeight leaves the grid and the left axis with
    // no height at all.
    const int GridHeight = std::max(0, height() - kBottomAxisHeight);
    imRightAxis->setGeometry(0, GridHeight, W, kBottomAxisHeight);
    imLeftAxis->setGeometry(0, 0, kLeftAxisWidth, GridHeight);
    sgChart->setGeometry(kLeftAxisWidth, 0, std::max(0, W - kLeftAxisWidth), GridHeight);
    // Cell rectangles for painting and hit testing follow from the grid's new size.
    FGeometry = GridGeometry(sgChart->size());
    // Both axis images depend on the grid's place and size, so both are redrawn.
    imLeftAxis->Invalidate();
    imRightAxis->Invalidate();
    sgChart->update();
}

namespace {
// A marker's cell drawn on the grid: a position past an edge sits on the edge cell.
TTablePoint InsideTable(const TTablePoint& APosition) {
    // Example: (-3, kTableRows + 5) becomes (0, kTableRows - 1), the bottom-left cell.
    return {std::clamp(APosition.Col, 0, kTableCols - 1), std::clamp(APosition.Row, 0, kTableRows - 1)};
}
} // namespace

void TfrGrid::SetCurrentTablePosition(const TTablePoint& APosition) {
    const TTablePoint Position = InsideTable(APosition);
    if (Position == FCurrentTablePosition)
        return;
    UpdateCell(FCurrentTablePosition.Col, FCurrentTablePosition.Row);
    FCurrentTablePosition = Position;
    UpdateCell(Position.Col, Position.Row);
}

void TfrGrid::SetReplayPosition(const TTablePoint& APosition) {
    const TTablePoint Position = InsideTable(APosition);
    if (FReplayPosition == Position)
        return;
    // The live frame gives way to the replay frame: both cells and the old replay cell.
    UpdateCell(FCurrentTablePosition.Col, FCurrentTablePosition.Row);
    // With no replay cell yet, only the live cell and the new replay cell are repainted.
    if (FReplayPosition)
        UpdateCell(FReplayPosition->Col, FReplayPosition->Row);
    FReplayPosition = Position;
    UpdateCell(Position.Col, Position.Row);
}

void TfrGrid::ClearReplayPosition() {
    if (!FReplayPosition)
        return;
    UpdateCell(FReplayPosition->Col, FReplayPosition->Row);
    FReplayPosition.reset();
    // Once the replay ends the live frame shows again, so its cell is repainted too.
    UpdateCell(FCurrentTablePosition.Col, FCurrentTablePosition.Row);
}

void TfrGrid::SetCoverage(const TCoverageGrid& AGrid) {
    FCoverage = AGrid;
    // The maximum is recomputed on each new grid; it is the scale passed to CoverageBarLength for
    // every cell.
    FCoverageMax = 0;
    for (const TCoverageCell& Cell : AGrid)
        FCoverageMax = std::max(FCoverageMax, Cell.Seconds);
    // The whole grid, since any cell's wash, bar or figure may have changed.
    sgChart->update();
}

void TfrGrid::ClearCoverage() {
    if (!FCoverage)
        return;
    FCoverage.reset();
    sgChart->update();
}

void TfrGrid::SetShowChangeMarks(bool AShow) {
    if (AShow == FShowChangeMarks)
        return;
    FShowChangeMarks = AShow;
    sgChart->update();
}

void TfrGrid::OnSelectCell(bool ASelect) {
    sgChart->FOnSelect = ASelect;
    // Steps on another selection are another edit, even within one key or wheel run.
    FKeyMergeKey = 0;
    FWheelMergeKey = 0;
}

void TfrGrid::UpdateCell(int ACol, int ARow) {
    // Qt merges several such calls into one region, which paintEvent splits again into rectangles.
    sgChart->update(FGeometry.CellRect(ACol, ARow));
}

void TfrGrid::UpdateCells(const QList<QPoint>& ACells) {
    if (ACells.isEmpty()) {
        sgChart->update();
        return;
    }
    for (const QPoint& Cell : ACells)
        UpdateCell(Cell.x(), Cell.y());
}

// ---- drawing ----------------------------------------------------------------------------------

void TfrGrid::PaintCells(QPainter& APainter, const QRect& ADirty) const {
    // Fills the part of the dirty rectangle outside the cell area, draws the grid lines of the
    // cells it touches, then each touched cell. Example: with a column pitch of 30 and a dirty
    // rectangle from x 35 to x 95, columns 1 to 3 are drawn.
    const QColor Background = ButtonFace(sgChart);
    // Every cell fills its own rectangle; only what lies beyond the cells is filled here.
    const QRect CellArea(QPoint(0, 0), FGeometry.CellsSize());
    for (const QRect& Strip : QRegion(ADirty).subtracted(CellArea))
        APainter.fillRect(Strip, Background);
    const int CW = FGeometry.ColPitch();
    const int RH = FGeometry.RowPitch();
    const int FirstCol = std::max(0, ADirty.left() / CW);
    const int LastCol = std::min(kTableCols - 1, ADirty.right() / CW);
    const int FirstRow = std::max(0, ADirty.top() / RH);
    const int LastRow = std::min(kTableRows - 1, ADirty.bottom() / RH);
    // A dirty rectangle lying wholly right of or below the cells gives an empty range; its strip
    // has been filled above.
    if (FirstCol > LastCol || FirstRow > LastRow)
        return;
    // Grid lines: the pixel after each cell.
    APainter.setPen(QPen(GridLineColour(Background), 1));
    const QSize Cells = FGeometry.CellsSize();
    for (int Col = FirstCol; Col <= LastCol; ++Col) {
        // The line after column Col lies at its left edge plus ColWidth; it is cut at the cells'
        // height so it does not run into the filled strip below.
        const int X = Col * CW + FGeometry.ColWidth;
        APainter.drawLine(X, FirstRow * RH, X, std::min(Cells.height(), (LastRow + 1) * RH) - 1);
    }
    for (int Row = FirstRow; Row <= LastRow; ++Row) {
        const int Y = Row * RH + FGeometry.RowHeight;
        APainter.drawLine(FirstCol * CW, Y, std::min(Cells.width(), (LastCol + 1) * CW) - 1, Y);
    }
    // Cells come after the lines, so frames and marks of each cell lie over anything drawn before
    // it.
    for (int Col = FirstCol; Col <= LastCol; ++Col)
        for (int Row = FirstRow; Row <= LastRow; ++Row)
            PaintCell(APainter, Col, Row);
}

// Draws one cell in layers: fill, focus frame, coverage, replay or position frame, cached number
// image, compared value and change mark; each later layer covers the earlier ones.
void TfrGrid::PaintCell(QPainter& APainter, int ACol, int ARow) const {
    const QRect Rect = FGeometry.CellRect(ACol, ARow);
    const TValueRecord& Record = Table().Cell(ACol, ARow);
    const bool Selected = FSelectedCells.IsSelected(ACol, ARow);
    // Edges as the drawing counts them: right and bottom are the first pixels outside.
    const int Left = Rect.left();
    const int Top = Rect.top();
    const int Right = Left + FGeometry.ColWidth;
    const int Bottom = Top + FGeometry.RowHeight;

    // Unset, unselected cells keep the grid's plain background.
    const bool Shown = Record.IsSet || Selected;
    const QColor Fill = !Shown     ? ButtonFace(sgChart)
                        : Selected ? SelectedCellColour()
                                   : CellColour(Record.DTConf);
    APainter.fillRect(Rect, Fill);
    // Needs the keyboard focus, so the frame vanishes while the number field or another widget
    // holds it.
    const bool Focused = ACol == sgChart->Col() && ARow == sgChart->Row() && sgChart->hasFocus();
    // While a replay runs its frame stands in for the live one.
    const bool Replayed = FReplayPosition && *FReplayPosition == TTablePoint{ACol, ARow};
    // During a replay the live position frame is hidden on every cell, not only on the replayed
    // one.
    const bool Positioned = !FReplayPosition && FCurrentTablePosition == TTablePoint{ACol, ARow};
    const bool Framed = Focused || Positioned || Replayed;
    if (Focused)
        DrawClosedFrame(APainter, Qt::black, Left + 3, Top + 3, Right - 3, Bottom - 3);
    if (FCoverage)
        PaintCoverage(APainter, Rect, (*FCoverage)[size_t(CellIndex(ACol, ARow))]);
    if (Replayed)
        DrawClosedFrame(APainter, ReplayFrameColour(), Left + 1, Top + 1, Right - 2, Bottom - 2);
    if (Positioned) {
        DrawClosedFrame(APainter, PositionFrameColour(), Left + 1, Top + 1, Right - 2, Bottom - 2);
    }
    if (Shown) {
        // Left-aligned at the top of the cell shrunk by 1 pixel left and right, 2 top and
        // bottom, and cut off where it leaves that rectangle.
        const qreal Ratio = APainter.device()->devicePixelRatioF();
        const QSizeF Room(std::max(0, FGeometry.ColWidth - 2), std::max(0, FGeometry.RowHeight - 4));
        const QImage& Text = CellText(Record.DTConf, Ratio, int(Room.width()));
        const QRectF Source(0, 0, std::min(Room.width() * Ratio, qreal(Text.width())),
                            std::min(Room.height() * Ratio, qreal(Text.height())));
        // The frames of the current cell cross the number's place: the number stays whole on
        // its own ground, the frames show around it.
        if (Framed)
            APainter.fillRect(QRectF(QPointF(Left + 1, Top + 2), Source.size() / Ratio), Fill);
        APainter.drawImage(QPointF(Left + 1, Top + 2), Text, Source);
    }
    // The compared value comes after the number so its box in the lower right corner lies over
    // anything there.
    if (DiffersFromComparison(ACol, ARow))
        PaintComparedValue(APainter, Rect, (*FComparison)[CellIndex(ACol, ARow)]);
    // A small triangle in the top-right corner, over everything else so that it shows on any
    // fill, but small enough to leave the colours readable.
    if (FShowChangeMarks && FConfiguration.CellChangedSinceBaseline(FTableId, ACol, ARow)) {
        constexpr int kMark = 6;
        // Capped by the cell so the mark stays inside very small cells.
        const int Size = std::min({kMark, FGeometry.ColWidth, FGeometry.RowHeight});
        // Rows of shrinking length form the triangle: with Size 6, row K starts at Right - 6 + K
        // and is 6 - K wide, so every row ends at Right - 1 and the last is 1 pixel.
        for (int K = 0; K < Size; ++K)
            APainter.fillRect(Right - Size + K, Top + K, Size - K, 1, ChangeMarkColour());
    }
}

void TfrGrid::SetComparison(const std::optional<TTableValues>& AOther, bool AWithSetMarks) {
    // The whole grid is repainted because any cell may now differ or match.
    FComparison = AOther;
    FCompareSetMarks = AWithSetMarks;
    sgChart->update();
}

bool TfrGrid::DiffersFromComparison(int ACol, int ARow) const {
    if (!FComparison)
        return false;
    const TValueRecord& Mine = Table().Cell(ACol, ARow);
    const TValueRecord& Theirs = (*FComparison)[CellIndex(ACol, ARow)];
    // Set marks count only when asked: equal values where one side is set and the other not differ
    // only with AWithSetMarks.
    return Mine.DTConf != Theirs.DTConf || (FCompareSetMarks && Mine.IsSet != Theirs.IsSet);
}

// A magenta frame, and the file's value small in the lower right corner on white, so that
// both numbers read on any fill.
void TfrGrid::PaintComparedValue(QPainter& APainter, const QRect& ACell, const TValueRecord& ATheirs) const {
    const QColor Mark(200, 0, 200);
    const int Right = ACell.left() + FGeometry.ColWidth;
    const int Bottom = ACell.top() + FGeometry.RowHeight;
    APainter.setPen(QPen(Mark, 1));
    APainter.setBrush(Qt::NoBrush);
    // One less in each size because drawRect with a 1-pixel pen covers one pixel more than the
    // size given.
    APainter.drawRect(ACell.left(), ACell.top(), FGeometry.ColWidth - 1, FGeometry.RowHeight - 1);
    const QString Text =
        FCompareSetMarks && !ATheirs.IsSet ? QStringLiteral("—") : QString::number(ATheirs.DTConf);
    QFont Font = APainter.font();
    Font.setPointSizeF(6.5);
    const QFontMetrics Metrics(Font);
    const QSize Size(Metrics.horizontalAdvance(Text) + 2, Metrics.height());
    const QRect Box(Right - 1 - Size.width(), Bottom - 1 - Size.height(), Size.width(), Size.height());
    // save and restore keep the clip, font and pen from reaching later cells; the clip cuts the
    // box where the cell is smaller than the text.
    APainter.save();
    APainter.setClipRect(ACell);
    APainter.fillRect(Box, Qt::white);
    APainter.setFont(Font);
    APainter.setPen(Mark);
    APainter.drawText(Box, Qt::AlignCenter, Text);
    APainter.restore();
}

// Under the value, which stays black on whatever is drawn here.
void TfrGrid::PaintCoverage(QPainter& APainter, const QRect& ARect, const TCoverageCell& ACell) const {
    // A cell never visited gets only the wash, with no bar or figure.
    if (!ACell.Visited()) {
        APainter.fillRect(ARect, CoverageDimColour());
        return;
    }
    const int Bar = CoverageBarLength(ACell.Seconds, FCoverageMax, ARect.width() - 2);
    constexpr int kBarHeight = 3;
    APainter.fillRect(ARect.left() + 1, ARect.bottom() - kBarHeight, Bar, kBarHeight, CoverageBarColour());
    // The figure only where it leaves the value's line free.
    const QImage& Figure =
        CoverageText(CoverageFigure(ACell.Seconds), APainter.device()->devicePixelRatioF());
    const QSizeF Size = Figure.deviceIndependentSize();
    // The doubled height keeps the top line free for the value. Example: in a cell 20 pixels high,
    // a figure 10 high is dropped, since 10 * 2 + 3 = 23 exceeds 20.
    if (Size.width() > ARect.width() - 2 || Size.height() * 2 + kBarHeight > ARect.height())
        return;
    APainter.drawImage(QPointF(ARect.right() - Size.width(), ARect.bottom() - kBarHeight - Size.height()),
                       Figure);
}

const QImage& TfrGrid::CoverageText(const QString& AText, qreal ADevicePixelRatio) const {
    constexpr int kMaxCached = 2048;
    // The cache goes whole when the pixel ratio changes, as images made for another ratio would
    // draw at the wrong size, or once it holds more than kMaxCached texts.
    if (FCoverageTextRatio != ADevicePixelRatio || FCoverageTexts.size() > kMaxCached) {
        FCoverageTexts.clear();
        FCoverageTextRatio = ADevicePixelRatio;
    }
    auto Found = FCoverageTexts.constFind(AText);
    if (Found != FCoverageTexts.cend())
        return *Found;
    // The frame's own font at 7 points, not the painter's font.
    QFont Font = font();
    Font.setPointSize(7);
    const QFontMetrics Metrics(Font);
    const QSize Size(Metrics.horizontalAdvance(AText) + 1, Metrics.height());
    QImage Image(Size * ADevicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    Image.setDevicePixelRatio(ADevicePixelRatio);
    Image.fill(Qt::transparent);
    QPainter Painter(&Image);
    Painter.setFont(Font);
    Painter.setPen(CoverageBarColour());
    Painter.drawText(QRect(QPoint(0, 0), Size), Qt::AlignLeft | Qt::AlignTop, AText);
    Painter.end();
    // A reference into the hash: it holds only until the next call, which may clear or grow it, so
    // callers draw it at once.
    return *FCoverageTexts.insert(AText, Image);
}

// Smaller where a narrow window leaves less room than "200" takes: every value of the range
// shows whole and clear of the next cell, all at one size.
QFont TfrGrid::CellFontFitting(int AWidth) {
    QFont Font = CellFont();
    const QString Widest = QStringLiteral("200");
    constexpr int kRightMargin = 2;
    while (Font.pointSizeF() > 6 && QFontMetrics(Font).horizontalAdvance(Widest) > AWidth - kRightMargin)
        Font.setPointSizeF(Font.pointSizeF() - 0.5);
    return Font;
}

const QImage& TfrGrid::CellText(int32_t AValue, qreal ADevicePixelRatio, int AWidth) const {
    // Values read from files may be anything: keep the cache from growing without end.
    constexpr int kMaxCached = 1024;
    // A new width refits the font, so all cached numbers are drawn again at one new size.
    if (FTextCacheRatio != ADevicePixelRatio || FTextCacheWidth != AWidth || FTextCache.size() > kMaxCached) {
        FTextCache.clear();
        FTextCacheRatio = ADevicePixelRatio;
        FTextCacheWidth = AWidth;
        FTextFont = CellFontFitting(AWidth);
    }
    auto Found = FTextCache.constFind(AValue);
    if (Found != FTextCache.cend())
        return *Found;
    const QString Text = QString::number(AValue);
    const QFont& Font = FTextFont;
    const QFontMetrics Metrics(Font);
    const QSize Size(Metrics.horizontalAdvance(Text) + 2, Metrics.height());
    QImage Image(Size * ADevicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    Image.setDevicePixelRatio(ADevicePixelRatio);
    Image.fill(Qt::transparent);
    QPainter Painter(&Image);
    Painter.setFont(Font);
    Painter.setPen(Qt::black);
    Painter.drawText(QRect(QPoint(0, 0), Size), Qt::AlignLeft | Qt::AlignTop, Text);
    Painter.end();
    // As with CoverageText, PaintCell draws this image before any further call could clear or grow
    // the cache.
    return *FTextCache.insert(AValue, Image);
}

// imLeftAxis sits at the frame's origin, so the grid's x, L, is also the grid's edge in the axis
// image; the arrow runs up near the right side, with one tick and lower label per row at the
// height YellowTickY gives.
void TfrGrid::PaintYellowAxis(QPainter& APainter) const {
    const int IW = imLeftAxis->width();
    const int H = sgChart->height();
    const int L = sgChart->x();
    DrawAxisLine(APainter, IW - 5, H, IW - 5, 1);
    DrawArrowHead(APainter, QPoint(IW - 5, 1), 0, -1);
    for (int A = 1; A <= kTableRows; ++A) {
        const int Y = YellowTickY(FGeometry, A - 1);
        DrawAxisLine(APainter, L - 4, Y, L - 8, Y);
        // Label 22 pixels left of the grid and 10 above its tick.
        DrawTextAt(APainter, L - 22, Y - 10, QString::number(RowLowerLabel(A - 1)));
    }
    DrawTextAt(APainter, L - 22, 6, QString::fromUtf8("Ж"));
}

// imRightAxis spans the frame's full width from x 0, so ticks placed from L fall under the
// columns.
void TfrGrid::PaintRpmAxis(QPainter& APainter) const {
    const int L = sgChart->x();
    const int W = sgChart->width();
    DrawAxisLine(APainter, L - 5, 5, L + W - 1, 5);
    DrawArrowHead(APainter, QPoint(L + W - 1, 5), 1, 0);
    const int AxisType = Table().AxisType();
    for (int A = 0; A < kTableCols; ++A) {
        const int X = RpmTickX(FGeometry, L, A);
        DrawAxisLine(APainter, X, 3, X, 7);
        APainter.save();
        // Each label turns 90 degrees about a point 6 right of its tick and 8 down, so it reads
        // downward beside the tick.
        APainter.translate(X + 6, 8);
        APainter.rotate(90);
        DrawTextAt(APainter, 0, 0, ColumnLabel(AxisType, A));
        APainter.restore();
    }
    const QString Rpm = QStringLiteral("RPM");
    DrawTextAt(
        APainter,
        RpmLabelX(FGeometry, L, APainter.device()->width(), APainter.fontMetrics().horizontalAdvance(Rpm)),
        15, Rpm);
}

// ---- keys ------------------------------------------------------------------------------------

int TfrGrid::CommandForKey(const QKeyEvent* AEvent) {
    // Standard sequences first, so the platform's copy, paste and select-all keys work; any other
    // key returns -1 unless it is one of the three Ctrl+Shift commands.
    if (AEvent->matches(QKeySequence::Copy))
        return gcCopy;
    if (AEvent->matches(QKeySequence::Paste))
        return gcPaste;
    if (AEvent->matches(QKeySequence::SelectAll))
        return gcSelectAll;
    // The keypad bit is dropped, so a keypad key held with Ctrl+Shift still counts as Ctrl+Shift.
    const Qt::KeyboardModifiers Mods = AEvent->modifiers() & ~Qt::KeypadModifier;
    if (Mods != (Qt::ControlModifier | Qt::ShiftModifier))
        return -1;
    switch (AEvent->key()) {
    case Qt::Key_H:
        return gcInterpolateRows;
    case Qt::Key_V:
        return gcInterpolateColumns;
    case Qt::Key_M:
        return gcSmooth;
    default:
        return -1;
    }
}

// Any command not listed, gcSmooth included, gets Ctrl+Shift+M; the text is written the platform's
// way.
QString TfrGrid::ShortcutText(int ACommand) {
    QKeySequence Sequence;
    switch (ACommand) {
    case gcCopy:
        Sequence = QKeySequence(QKeySequence::Copy);
        break;
    case gcPaste:
        Sequence = QKeySequence(QKeySequence::Paste);
        break;
    case gcInterpolateRows:
        Sequence = QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H);
        break;
    case gcInterpolateColumns:
        Sequence = QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V);
        break;
    case gcSelectAll:
        Sequence = QKeySequence(QKeySequence::SelectAll);
        break;
    default:
        Sequence = QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M);
        break;
    }
    return Sequence.toString(QKeySequence::NativeText);
}

bool TfrGrid::HandleCommandKey(QKeyEvent* AEvent) {
    switch (CommandForKey(AEvent)) {
    case gcCopy:
        CopySelection();
        return true;
    case gcPaste:
        PasteClipboard();
        return true;
    case gcInterpolateRows:
        Interpolate(TInterpolation::AlongRows);
        return true;
    case gcInterpolateColumns:
        Interpolate(TInterpolation::AlongColumns);
        return true;
    case gcSmooth:
        SmoothSelection();
        return true;
    case gcSelectAll:
        SelectAll();
        return true;
    default:
        return false;
    }
}

int TfrGrid::StepFor(Qt::KeyboardModifiers AModifiers) {
    // Ctrl alone steps by 10; any other mix, Ctrl+Shift included, steps by 1.
    return (AModifiers & ~Qt::KeypadModifier) == Qt::ControlModifier ? 10 : 1;
}

void TfrGrid::GridKeyDown(QKeyEvent* AEvent) {
    if (HandleCommandKey(AEvent))
        return;
    // Taken before the key is handled: with a selection, moving sideways keeps the row, see the
    // end of this method.
    const bool Locked = FSelectedCells.Count() > 0;
    const int SavedRow = sgChart->Row();
    const int Key = AEvent->key();
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (FSelectedCells.Count() > 0) {
            FSelectedCells.Clear();
            sgChart->update();
        }
        // The selection is dropped first, since the number field writes one cell only.
        OpenEditor();
        return;
    case Qt::Key_Escape:
        FSelectedCells.Clear();
        sgChart->update();
        return;
    case Qt::Key_Space:
        // Only the current cell changes, so only its rectangle is repainted.
        FSelectedCells.UpdateSelected(sgChart->Col(), sgChart->Row());
        UpdateCell(sgChart->Col(), sgChart->Row());
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (Locked) {
            // One held key (its auto-repeat run) is one undo step.
            if (!AEvent->isAutoRepeat() || FLastEditKey != Key || FKeyMergeKey == 0)
                FKeyMergeKey = FConfiguration.NewMergeKey();
            // Remembering the key makes an auto-repeat of the other page key start its own undo
            // step; OnSelectCell zeroing FKeyMergeKey does the same after a change of selection.
            FLastEditKey = Key;
            const int Step = StepFor(AEvent->modifiers());
            // PageUp adds, PageDown subtracts: Ctrl+PageDown lowers every selected cell by 10.
            AddToSelection(Key == Qt::Key_PageUp ? Step : -Step, FKeyMergeKey);
            return;
        }
        MoveByKey(AEvent);
        break;
    default:
        MoveByKey(AEvent);
        break;
    }
    // With a selection only Up and Down change the row: after Left, Right, Home or End the row is
    // put back, so Ctrl+Home goes to column 0 but keeps the row.
    if (Locked && Key != Qt::Key_Up && Key != Qt::Key_Down)
        sgChart->SetCurrentCell(sgChart->Col(), SavedRow);
}

void TfrGrid::MoveByKey(QKeyEvent* AEvent) {
    const bool Ctrl = AEvent->modifiers() & Qt::ControlModifier;
    int Col = sgChart->Col();
    int Row = sgChart->Row();
    switch (AEvent->key()) {
    case Qt::Key_Up:
        --Row;
        break;
    case Qt::Key_Down:
        ++Row;
        break;
    case Qt::Key_Left:
        --Col;
        break;
    case Qt::Key_Right:
        ++Col;
        break;
    case Qt::Key_Home:
        Col = 0;
        if (Ctrl)
            Row = 0;
        break;
    case Qt::Key_End:
        Col = kTableCols - 1;
        if (Ctrl)
            Row = kTableRows - 1;
        break;
    // Every row is visible: a page is the whole height.
    case Qt::Key_PageUp:
        Row = 0;
        break;
    case Qt::Key_PageDown:
        Row = kTableRows - 1;
        break;
    default:
        // Ignored, so the key goes on to the parent widget.
        AEvent->ignore();
        return;
    }
    sgChart->SetCurrentCell(Col, Row);
}

// ---- mouse ------------------------------------------------------------------------------------

void TfrGrid::GridMouseDown(QMouseEvent* AEvent) {
    // The position is in grid coordinates; CellAt gives nothing outside the cells.
    const std::optional<QPoint> Cell = FGeometry.CellAt(AEvent->position().toPoint());
    const bool Left = AEvent->button() == Qt::LeftButton;
    // The grid moves its current cell first, as any grid does.
    if (Cell && Left)
        sgChart->SetCurrentCell(Cell->x(), Cell->y());
    const Qt::KeyboardModifiers Mods = AEvent->modifiers();
    // Outside the cells a press selects nothing.
    if (Cell && Left) {
        if (Mods & Qt::ControlModifier) {
            FSelectedCells.UpdateSelected(Cell->x(), Cell->y());
            sgChart->update();
        }
        // Shift applies the rectangle from the previous press's cell to this one; the start then
        // moves here, so each further Shift click adds a rectangle from the last cell.
        if (Mods & Qt::ShiftModifier) {
            FSelectedRegion.EndCell = *Cell;
            FSelectedCells.ToggleRectangle(FSelectedRegion.StartCell, FSelectedRegion.EndCell);
            sgChart->update();
        }
        FSelectedRegion.StartCell = *Cell;
    }
    // A right click drops the whole selection, inside the cells or not.
    if (AEvent->button() == Qt::RightButton && FSelectedCells.Count() > 0) {
        FSelectedCells.Clear();
        sgChart->update();
    }
    // When the field's loss of focus has already committed, FEditorOpen is false and nothing is
    // written twice.
    if (FEditorOpen)
        CommitEditor();
}

void TfrGrid::GridDoubleClick(QMouseEvent* AEvent) {
    if (AEvent->button() == Qt::LeftButton && FGeometry.CellAt(AEvent->position().toPoint())) {
        // The double click changes the selection of the cell its first press made current, then
        // counts as a press as well.
        FSelectedCells.UpdateSelected(sgChart->Col(), sgChart->Row());
        sgChart->update();
    }
    GridMouseDown(AEvent);
}

void TfrGrid::GridWheel(QWheelEvent* AEvent) {
    AEvent->accept();
    // Deltas add up across events, so small steps from a fine wheel act once per kWheelStep and
    // the rest carries over. Example: three events of 50 make one step at 150 and keep 30.
    FWheelDelta += AEvent->angleDelta().y();
    while (std::abs(FWheelDelta) >= kWheelStep) {
        const int Direction = FWheelDelta > 0 ? 1 : -1;
        FWheelDelta -= Direction * kWheelStep;
        if (FSelectedCells.Count() > 0) {
            // A new undo step starts when none runs yet or more than kWheelRunMs passed since the
            // last wheel edit.
            if (FWheelMergeKey == 0 || !FLastWheelEdit.isValid() || FLastWheelEdit.elapsed() > kWheelRunMs)
                FWheelMergeKey = FConfiguration.NewMergeKey();
            FLastWheelEdit.start();
            AddToSelection(Direction * StepFor(AEvent->modifiers()), FWheelMergeKey);
        } else {
            // Wheel up moves up a row, as the keys do.
            sgChart->SetCurrentCell(sgChart->Col(), sgChart->Row() - Direction);
        }
    }
}

// ---- edits ----------------------------------------------------------------------------------

void TfrGrid::AddToSelection(int ADelta, int AMergeKey) {
    // The merge key passed on is what joins a key or wheel run into one undo step.
    const QList<QPoint> Cells = FSelectedCells.Cells();
    FConfiguration.EditTable(
        FTableId, LocalText("Изменение значений", "Change values"),
        [&](TTable& ATable) { ATable.AddToCells(Cells, ADelta); }, AMergeKey);
}

void TfrGrid::ReplaceTable(const QString& AText, const TTableValues& AValues) {
    // A whole computed table goes in as one edit, with AText as its undo text.
    FConfiguration.EditTable(FTableId, AText, [&](TTable& ATable) { ATable.SetTableValues(AValues); });
}

void TfrGrid::CopySelection() {
    QList<QPoint> Cells = FSelectedCells.Cells();
    // Without a selection the current cell alone is copied.
    if (Cells.isEmpty())
        Cells << QPoint(sgChart->Col(), sgChart->Row());
    QApplication::clipboard()->setText(CellsToTsv(Table().TableValues(), Cells));
    Q_EMIT StatusText(LocalText("Скопировано ячеек: %1", "Cells copied: %1").arg(Cells.size()));
}

void TfrGrid::PasteClipboard() {
    const TTsvBlock Block = ParseTsv(QApplication::clipboard()->text());
    // A clipboard that does not parse skips the paste computation; its error is reported and the
    // table is left as it was.
    const TCellsEdit Edit = Block.Ok()
                                ? PasteOntoSelection(Table().TableValues(), Block, FSelectedCells.Cells(),
                                                     QPoint(sgChart->Col(), sgChart->Row()))
                                : TCellsEdit{};
    // The parse error when parsing failed, otherwise the error from fitting the block onto the
    // selection.
    const QString Error = Block.Ok() ? Edit.Error : Block.Error;
    if (!Error.isEmpty()) {
        Q_EMIT StatusText(LocalText("Вставка не выполнена: %1", "Nothing pasted: %1").arg(Error));
        return;
    }
    ReplaceTable(LocalText("Вставка", "Paste"), Edit.Values);
    Q_EMIT StatusText(PasteReport(Edit));
}

namespace {
// Values computed above 200 (next to a device's values above it) are held there, and said.
QString ClampedText(int AClamped) {
    // Empty when nothing was held at 200, so the report gains no clause.
    return AClamped == 0
               ? QString()
               : LocalText("; вычислено больше 200 и взято 200: %1", "; computed above 200, 200 taken: %1")
                     .arg(AClamped);
}
} // namespace

void TfrGrid::Interpolate(TInterpolation ADirection) {
    const bool Rows = ADirection == TInterpolation::AlongRows;
    // Fewer than two selected cells cannot give two ends, so nothing is computed.
    if (FSelectedCells.Count() < 2) {
        Q_EMIT StatusText(
            Rows ? LocalText("Для интерполяции по строкам выделите в строке не меньше двух ячеек",
                             "To interpolate along rows select at least two cells of a row")
                 : LocalText("Для интерполяции по столбцам выделите в столбце не меньше двух ячеек",
                             "To interpolate along columns select at least two cells of a column"));
        return;
    }
    // Edit.Values replaces the table in one step under the interpolation's undo text; Changed,
    // Skipped and Clamped only feed the status line.
    const TCellsEdit Edit = InterpolateCells(Table().TableValues(), FSelectedCells.Cells(), ADirection);
    ReplaceTable(Rows ? LocalText("Интерполяция по строкам", "Interpolate along rows")
                      : LocalText("Интерполяция по столбцам", "Interpolate along columns"),
                 Edit.Values);
    QString Text =
        Rows ? LocalText("Интерполировано строк: %1", "Rows interpolated: %1").arg(Edit.Changed)
             : LocalText("Интерполировано столбцов: %1", "Columns interpolated: %1").arg(Edit.Changed);
    if (Edit.Skipped > 0)
        Text += Rows ? LocalText("; строк с незаданным концом (не изменены): %1",
                                 "; rows with an end not set (left alone): %1")
                           .arg(Edit.Skipped)
                     : LocalText("; столбцов с незаданным концом (не изменены): %1",
                                 "; columns with an end not set (left alone): %1")
                           .arg(Edit.Skipped);
    Text += ClampedText(Edit.Clamped);
    Q_EMIT StatusText(Text);
}

void TfrGrid::SmoothSelection() {
    if (FSelectedCells.Count() == 0) {
        Q_EMIT StatusText(LocalText("Выделите ячейки для сглаживания", "Select the cells to smooth"));
        return;
    }
    const TCellsEdit Edit = SmoothCells(Table().TableValues(), FSelectedCells.Cells());
    // One ReplaceTable makes the whole smoothing a single undo step.
    ReplaceTable(LocalText("Сглаживание", "Smooth"), Edit.Values);
    QString Text = LocalText("Сглажено ячеек: %1", "Cells smoothed: %1").arg(Edit.Changed);
    if (Edit.Skipped > 0)
        Text += LocalText("; без заданных соседей (не изменены): %1",
                          "; with no set cell around (left alone): %1")
                    .arg(Edit.Skipped);
    Text += ClampedText(Edit.Clamped);
    Q_EMIT StatusText(Text);
}

void TfrGrid::SelectAll() {
    FSelectedCells.Clear();
    for (int Row = 0; Row < kTableRows; ++Row)
        for (int Col = 0; Col < kTableCols; ++Col)
            FSelectedCells.UpdateSelected(Col, Row);
    sgChart->update();
}

// ---- number editor ---------------------------------------------------------------------------

void TfrGrid::OpenEditor() {
    // Kept apart from the grid's current cell, so the value goes to the cell the field was opened
    // on even if the grid's cell moves meanwhile.
    FEditedSell = {sgChart->Col(), sgChart->Row()};
    FEditorOpen = true;
    // Moved from grid to frame coordinates one pixel up and left, then widened by 20 pixels beyond
    // the cell.
    QRect Rect =
        FGeometry.CellRect(FEditedSell.Col, FEditedSell.Row).translated(sgChart->pos() - QPoint(1, 1));
    Rect.setWidth(Rect.width() + 20);
    FEditor->setGeometry(Rect);
    FEditor->setValue(Table().Cell(FEditedSell.Col, FEditedSell.Row).DTConf);
    FEditor->show();
    FEditor->raise();
    FEditor->setFocus();
    // With all selected, the first digit typed replaces the old value.
    FEditor->selectAll();
}

void TfrGrid::SettleEntry() {
    if (FEditorOpen)
        CommitEditor();
}

void TfrGrid::CommitEditor() {
    if (!FEditorOpen)
        return;
    // Cleared before the edit: hiding the field in CloseEditor takes its focus, which emits
    // Commit, and this return then stops a second write.
    FEditorOpen = false;
    // Text typed but not yet parsed, as on focus loss, becomes value() so the last keystrokes
    // count.
    FEditor->interpretText();
    const int Value = FEditor->value();
    // Value and cell are copied to locals, which the lambda then captures by reference.
    const TTablePoint Cell = FEditedSell;
    FConfiguration.EditTable(FTableId, LocalText("Ввод значения", "Enter a value"),
                             [&](TTable& ATable) { ATable.CommitValue(Cell.Col, Cell.Row, Value); });
    CloseEditor();
}

void TfrGrid::CancelEditor() {
    FEditorOpen = false;
    CloseEditor();
}

void TfrGrid::CloseEditor() {
    FEditorOpen = false;
    // The focus goes back to the cells unless the installer has just put it elsewhere.
    const bool HadFocus = FEditor->hasFocus();
    FEditor->hide();
    if (HadFocus)
        sgChart->setFocus();
}
