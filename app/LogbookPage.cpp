/*
 * Shows the logbook as a filterable table and turns selections into compare, load and open-folder
 * requests. TLogbookModel keeps the entries oldest first but presents row 0 as the newest by
 * reading from the end. A QSortFilterProxyModel between model and view does the text filtering, so
 * view rows are mapped back to model rows before any entry is read. The page emits signals with
 * file paths and display names, and sends every text for the installer through Message.
 */
#include "LogbookPage.h"

#include "ConfigDiff.h"
#include "Configuration.h"
#include "Dictionary.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// A success shows the dictionary's fixed text; a failure shows the entry's own outcome text.
QString OutcomeText(const TLogEntry& AEntry) {
    return AEntry.Succeeded() ? Dict(dtLogOk) : AEntry.Outcome;
}
} // namespace

void TLogbookModel::SetEntries(QList<TLogEntry> AEntries) {
    beginResetModel();
    FEntries = std::move(AEntries);
    endResetModel();
}

// Appending to the oldest-first list puts the new entry at the end, which Entry presents as row 0,
// matching the insert at row 0.
void TLogbookModel::Add(const TLogEntry& AEntry) {
    beginInsertRows({}, 0, 0);
    FEntries << AEntry;
    endInsertRows();
}

int TLogbookModel::rowCount(const QModelIndex& AParent) const {
    return AParent.isValid() ? 0 : int(FEntries.size());
}

int TLogbookModel::columnCount(const QModelIndex& AParent) const {
    return AParent.isValid() ? 0 : kColumnCount;
}

QVariant TLogbookModel::data(const QModelIndex& AIndex, int ARole) const {
    // Entry does no bounds check, so rows past the end are turned away here.
    if (!AIndex.isValid() || AIndex.row() >= rowCount())
        return {};
    const TLogEntry& entry = Entry(AIndex.row());
    // The tooltip gives the full outcome text, which a narrow cell without word wrap may cut off.
    if (ARole == Qt::ToolTipRole && AIndex.column() == kOutcome)
        return OutcomeText(entry);
    if (ARole == Qt::ForegroundRole && AIndex.column() == kOutcome && !entry.Succeeded())
        return QColor(Qt::darkRed);
    if (ARole != Qt::DisplayRole)
        return {};
    switch (AIndex.column()) {
    case kTime:
        return entry.Time.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    case kOperation:
        return LogOperationText(entry.Operation);
    case kPort:
        return entry.Port;
    case kProgram:
        return entry.ProgramName;
    case kOutcome:
        return OutcomeText(entry);
    case kChanges:
        return entry.Summary;
    default:
        return {};
    }
}

QVariant TLogbookModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const {
    if (AOrientation != Qt::Horizontal || ARole != Qt::DisplayRole)
        return {};
    // Ordered as TColumn, so a section number indexes its header directly; sections out of range
    // get no header.
    static constexpr TTextId kHeaders[] = {dtLogbookTime,    dtLogbookOperation, dtLogbookPort,
                                           dtLogbookProgram, dtLogbookOutcome,   dtLogbookChanges};
    return ASection >= 0 && ASection < kColumnCount ? Dict(kHeaders[ASection]) : QVariant();
}

TLogbookPage::TLogbookPage(std::function<TLogbook&()> ALogbook, QWidget* AParent)
    : QWidget(AParent), FLogbook(std::move(ALogbook)) {
    setObjectName(QStringLiteral("frLogbook"));
    FModel = new TLogbookModel(this);
    FProxy = new QSortFilterProxyModel(this);
    FProxy->setSourceModel(FModel);
    // Column -1 matches the filter text against every column, so a port or a date fragment finds
    // rows as well.
    FProxy->setFilterKeyColumn(-1);
    FProxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    FFilter = new QLineEdit(this);
    FFilter->setClearButtonEnabled(true);
    FCount = new QLabel(this);
    FTable = new QTableView(this);
    FTable->setModel(FProxy);
    FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTable->verticalHeader()->hide();
    // Many entries open at once: rows of one height, columns sized by their header.
    FTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of the font height plus 6 pixels, so the view never measures row
    // contents.
    FTable->verticalHeader()->setDefaultSectionSize(FTable->fontMetrics().height() + 6);
    FTable->horizontalHeader()->setStretchLastSection(true);
    FTable->setWordWrap(false);
    // Widths from the texts' shapes, not from the rows: the page opens without measuring them.
    const QFontMetrics metrics = FTable->fontMetrics();
    // Each width is a sample text's width plus 16 pixels of margin; the outcome column keeps the
    // default width and the changes column stretches as the last section.
    FTable->setColumnWidth(TLogbookModel::kTime,
                           metrics.horizontalAdvance(QStringLiteral("00.00.0000 00:00:00")) + 16);
    FTable->setColumnWidth(TLogbookModel::kOperation,
                           metrics.horizontalAdvance(Dict(dtLogJournalClear)) + 16);
    FTable->setColumnWidth(TLogbookModel::kPort,
                           metrics.horizontalAdvance(QStringLiteral("/dev/ttyUSB00")) + 16);
    FTable->setColumnWidth(TLogbookModel::kProgram,
                           metrics.horizontalAdvance(QStringLiteral("Tarvel 0.0 sim00")) + 16);
    FCompareWindow = new QPushButton(this);
    FCompareTwo = new QPushButton(this);
    FLoad = new QPushButton(this);
    FFolder = new QPushButton(this);
    auto* top = new QHBoxLayout;
    top->addWidget(FFilter, 1);
    top->addWidget(FCount);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {FCompareWindow, FCompareTwo, FLoad, FFolder})
        buttons->addWidget(button);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(FTable, 1);
    layout->addLayout(buttons);
    // The buttons depend on the selection, so they are recounted whenever the filter changes the
    // rows shown.
    connect(FFilter, &QLineEdit::textChanged, this, [this](const QString& AText) {
        FProxy->setFilterFixedString(AText);
        UpdateButtons();
    });
    connect(FTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TLogbookPage::UpdateButtons);
    connect(FCompareWindow, &QPushButton::clicked, this, [this] {
        QString why;
        // A single selected entry that keeps a configuration is compared; otherwise the reason
        // OneKept wrote goes out as a message.
        if (const TLogEntry* entry = OneKept(&why))
            return Q_EMIT CompareWithWindow(FLogbook().EntryPath(*entry), EntryName(*entry));
        Q_EMIT Message(Dict(dtLogbookTitle), why);
    });
    connect(FLoad, &QPushButton::clicked, this, [this] {
        QString why;
        if (const TLogEntry* entry = OneKept(&why))
            return Q_EMIT LoadIntoWindow(FLogbook().EntryPath(*entry), EntryName(*entry));
        Q_EMIT Message(Dict(dtLogbookTitle), why);
    });
    connect(FCompareTwo, &QPushButton::clicked, this, &TLogbookPage::CompareTwo);
    connect(FFolder, &QPushButton::clicked, this, [this] { Q_EMIT OpenFolder(FLogbook().Folder()); });
    Retranslate();
}

void TLogbookPage::Retranslate() {
    FFilter->setPlaceholderText(Dict(dtLogbookFilter));
    FCompareWindow->setText(Dict(dtLogbookCompareWindow));
    FCompareTwo->setText(Dict(dtLogbookCompareTwo));
    FLoad->setText(Dict(dtLogbookLoad));
    FFolder->setText(Dict(dtLogbookOpenFolder));
    FCount->setText(Dict(dtLogbookCount).arg(FModel->EntryCount()));
    // Tells the view the headers changed, so it asks headerData again and gets the texts in the
    // new language.
    Q_EMIT FModel->headerDataChanged(Qt::Horizontal, 0, TLogbookModel::kColumnCount - 1);
}

QString TLogbookPage::EntryName(const TLogEntry& AEntry) {
    return Dict(dtLogbookEntryName).arg(AEntry.Time.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
}

void TLogbookPage::Reload() {
    TLogIndex index = FLogbook().ReadIndex();
    // The entries are replaced even when the index reports an error, with whatever entries it
    // returned.
    FModel->SetEntries(std::move(index.Entries));
    FCount->setText(Dict(dtLogbookCount).arg(FModel->EntryCount()));
    // An error takes precedence; the damaged-line count is reported only when reading raised no
    // error.
    if (!index.Error.isEmpty())
        Q_EMIT Message(Dict(dtLogbookTitle), index.Error);
    else if (index.DamagedLines > 0)
        Q_EMIT Message(Dict(dtLogbookTitle), Dict(dtLogbookDamagedLines).arg(index.DamagedLines));
    UpdateButtons();
}

void TLogbookPage::Add(const TLogEntry& AEntry) {
    FModel->Add(AEntry);
    // Only the count is updated here; the buttons are left as they are.
    FCount->setText(Dict(dtLogbookCount).arg(FModel->EntryCount()));
}

QList<TLogEntry> TLogbookPage::SelectedEntries() const {
    QList<int> rows;
    for (const QModelIndex& index : FTable->selectionModel()->selectedRows())
        rows << FProxy->mapToSource(index).row();
    // Model rows ascend from newest, so sorting gives newest first; e.g. selected model rows 4 and
    // 1 become 1, 4.
    std::sort(rows.begin(), rows.end());
    QList<TLogEntry> entries;
    for (int row : rows)
        entries << FModel->Entry(row);
    return entries;
}

// AWhyNot must not be null, as it is written on every failure; the returned pointer points into
// the model's list and stays valid only until the entries change.
const TLogEntry* TLogbookPage::OneKept(QString* AWhyNot) const {
    const QModelIndexList rows = FTable->selectionModel()->selectedRows();
    if (rows.size() != 1) {
        *AWhyNot = Dict(dtLogbookSelectOne);
        return nullptr;
    }
    const TLogEntry& entry = FModel->Entry(FProxy->mapToSource(rows.first()).row());
    if (!entry.HasConfiguration()) {
        *AWhyNot = Dict(dtLogbookNothingKept);
        return nullptr;
    }
    return &entry;
}

void TLogbookPage::UpdateButtons() {
    // Enabling depends on the count alone; whether the entry keeps a configuration is checked on
    // click.
    const int selected = int(FTable->selectionModel()->selectedRows().size());
    FCompareWindow->setEnabled(selected == 1);
    FLoad->setEnabled(selected == 1);
    FCompareTwo->setEnabled(selected == 2);
}

// The older of the two against the newer, over what a device holds.
void TLogbookPage::CompareTwo() {
    const QList<TLogEntry> entries = SelectedEntries();
    if (entries.size() != 2)
        return Q_EMIT Message(Dict(dtLogbookTitle), Dict(dtLogbookSelectTwo));
    const TLogEntry& newer = entries[0];
    const TLogEntry& older = entries[1];
    TConfiguration before, after;
    for (const auto& [entry, configuration] :
         {std::pair<const TLogEntry*, TConfiguration*>{&older, &before}, {&newer, &after}}) {
        const TModelResult loaded = FLogbook().LoadEntry(*entry, *configuration);
        if (!loaded.Ok())
            return Q_EMIT Message(Dict(dtLogbookTitle),
                                  EntryName(*entry) + QStringLiteral(": ") + loaded.Text());
        configuration->SetProgramName(entry->ProgramName);
    }
    const QString olderName = older.Time.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    const QString newerName = newer.Time.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    const QStringList lines = CompareConfigs(DeviceContent(before), DeviceContent(after)).Lines();
    if (lines.isEmpty())
        return Q_EMIT Message(Dict(dtLogbookTitle), Dict(dtLogbookEqual).arg(olderName, newerName));
    // The lines are passed to FoldLines with 30 as its limit and joined with newlines.
    Q_EMIT Message(Dict(dtLogbookDiffTitle).arg(olderName, newerName), FoldLines(lines, 30).join('\n'));
}
