/*
 * Builds the journal page as a stack of two views over one TJournalTable model: a read-only grid
 * that selects whole rows, and a fixed-width hex text view. ShowJournal passes the area to the
 * decoder set by SetDecoder; a decoded list fills the table and brings the grid forward, while a
 * missing decoder or an empty result puts a captioned hex dump in front. The page starts on the
 * hex view, so ShowsGrid is false until a decode succeeds.
 */
#include "JournalFrame.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

TfrJournal::TfrJournal(QWidget* AParent) : QWidget(AParent) {
    setObjectName("frJournal");
    FTable = new TJournalTable(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FStack = new QStackedWidget(this);
    layout->addWidget(FStack);

    grdError = new QTableView(FStack);
    grdError->setObjectName("grdError");
    grdError->setModel(FTable);
    grdError->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdError->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdError->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grdError->setSortingEnabled(false);
    grdError->verticalHeader()->hide();
    // Pixel widths for the four columns; the last one then stretches with the view.
    const int widths[TJournalTable::colCount] = {31, 77, 60, 530};
    for (int c = 0; c < TJournalTable::colCount; ++c)
        grdError->setColumnWidth(c, widths[c]);
    grdError->horizontalHeader()->setStretchLastSection(true);
    FStack->addWidget(grdError);

    FHexView = new QPlainTextEdit(FStack);
    FHexView->setObjectName("edJournalRaw");
    FHexView->setReadOnly(true);
    FHexView->setLineWrapMode(QPlainTextEdit::NoWrap);
    FHexView->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    FStack->addWidget(FHexView);
    FStack->setCurrentWidget(FHexView);
}

void TfrJournal::ShowJournal(const QByteArray& AArea) {
    // Stays empty when no decoder is set, which leads to the same hex path as a failed decode.
    std::optional<QVector<TJournalRecord>> records;
    if (FDecoder)
        records = FDecoder(AArea);
    if (records) {
        FTable->SetRecords(*records);
        FStack->setCurrentWidget(grdError);
        return;
    }
    FHexView->setPlainText(
        tr("Журнал устройства, %1 байт (смещение, адрес в устройстве, данные):").arg(AArea.size()) +
        QLatin1Char('\n') + JournalHexDump(AArea));
    FStack->setCurrentWidget(FHexView);
}

void TfrJournal::changeEvent(QEvent* AEvent) {
    if (AEvent->type() == QEvent::LanguageChange)
        LanguageChanged();
    QWidget::changeEvent(AEvent);
}

bool TfrJournal::ShowsGrid() const {
    return FStack->currentWidget() == grdError;
}
