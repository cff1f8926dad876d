/*
 * Maps journal codes to their dictionary texts, formats the raw journal area as hex lines, and
 * serves the records to a grid through a read-only Qt table model. SetRecords and Clear replace
 * every row inside a model reset, and Append announces exactly one new row at the end.
 * Descriptions are never stored: data() looks each one up in the current language, so
 * LanguageChanged only has to tell the views to ask again.
 */
#include "Journal.h"

#include <QCoreApplication>
#include <array>
#include <utility>

namespace {
// The codes that have a description, in the order of their texts from dtErr10 on.
constexpr std::array<int, 43> kDescribedCodes{
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x20, 0x21, 0x22, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35,
    0x36, 0x37, 0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x4D, 0x4E, 0x4F, 0x50, 0x51, 0x52, 0x53,
    0x55, 0x56, 0x57, 0x58, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F, 0x60, 0x61, 0x62, 0x64};
// The nth code's text is dtErr10 + n, so this fails to compile when the list and the range of text
// ids dtErr10..dtErr64 differ in length.
static_assert(dtErr10 + int(kDescribedCodes.size()) - 1 == dtErr64);
} // namespace

QString ErrorText(int ACode, TLangValue ALang) {
    // A code's position in the list picks its text: 0x20 sits at index 6, so its text is dtErr10 +
    // 6. A code not in the list gives an empty string.
    for (size_t i = 0; i < kDescribedCodes.size(); ++i)
        if (kDescribedCodes[i] == ACode)
            return Dict(TTextId(dtErr10 + int(i)), ALang);
    return {};
}

QString ErrorText(int ACode) {
    return ErrorText(ACode, CurrentLang());
}

QString JournalHexDump(const QByteArray& AArea) {
    QString text;
    constexpr int kPerLine = 16;
    for (int at = 0; at < AArea.size(); at += kPerLine) {
        // Each line starts with the offset in the area and the device address, four upper-case hex
        // digits each; the line at offset 16 begins "0010  0210 ".
        QString line = QStringLiteral("%1  %2 ")
                           .arg(at, 4, 16, QLatin1Char('0'))
                           .arg(kJournalDeviceAddress + at, 4, 16, QLatin1Char('0'))
                           .toUpper();
        // The last line is shorter when the size is not a multiple of 16. The cast to uint8_t
        // keeps bytes above 0x7F at two digits instead of printing them as negative numbers.
        for (int i = at; i < std::min(at + kPerLine, int(AArea.size())); ++i)
            line += QStringLiteral(" %1").arg(uint8_t(AArea[i]), 2, 16, QLatin1Char('0')).toUpper();
        text += line + QLatin1Char('\n');
    }
    return text;
}

TJournalTable::TJournalTable(QObject* AParent) : QAbstractTableModel(AParent) {}

void TJournalTable::SetRecords(const QVector<TJournalRecord>& ARecords) {
    beginResetModel();
    FRecords = ARecords;
    endResetModel();
}

void TJournalTable::Append(const TJournalRecord& ARecord) {
    // The new row's index is the current count, so views see one row inserted after the last.
    const int row = int(FRecords.size());
    beginInsertRows({}, row, row);
    FRecords.append(ARecord);
    endInsertRows();
}

void TJournalTable::Clear() {
    SetRecords({});
}

void TJournalTable::LanguageChanged() {
    // Skipped when there are no rows, because index(-1, ...) would not be a valid index.
    if (!FRecords.isEmpty())
        Q_EMIT dataChanged(index(0, colDescription), index(int(FRecords.size()) - 1, colDescription));
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, colCount - 1);
}

int TJournalTable::rowCount(const QModelIndex& AParent) const {
    return AParent.isValid() ? 0 : int(FRecords.size());
}

int TJournalTable::columnCount(const QModelIndex& AParent) const {
    return AParent.isValid() ? 0 : colCount;
}

QVariant TJournalTable::data(const QModelIndex& AIndex, int ARole) const {
    if (!AIndex.isValid() || AIndex.row() >= FRecords.size() || ARole != Qt::DisplayRole)
        return {};
    const TJournalRecord& record = FRecords[AIndex.row()];
    switch (AIndex.column()) {
    case colRecId:
        // The number is derived from the row rather than stored, so it always follows insertion
        // order from 1.
        return AIndex.row() + 1;
    case colDateTime:
        return record.fDateTime.left(20);
    case colErrorCode:
        return record.fErrorCode;
    case colDescription:
        // Looked up in CurrentLang() at the moment of the call, which is why a language change
        // needs no rebuilt rows.
        return ErrorText(record.fErrorCode);
    default:
        return {};
    }
}

QVariant TJournalTable::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const {
    if (AOrientation != Qt::Horizontal)
        return {};
    if (ARole == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (ARole != Qt::DisplayRole)
        return {};
    // QT_TRANSLATE_NOOP only marks the texts; translate() below picks the language at each call,
    // so headers follow a language change.
    static const std::array<const char*, colCount> kHeaders{
        QT_TRANSLATE_NOOP("TJournalTable", "№"), QT_TRANSLATE_NOOP("TJournalTable", "Время"),
        QT_TRANSLATE_NOOP("TJournalTable", "Код"), QT_TRANSLATE_NOOP("TJournalTable", "Описание")};
    // A section outside the four columns gives an empty QVariant.
    return ASection >= 0 && ASection < colCount
               ? QCoreApplication::translate("TJournalTable", kHeaders[size_t(ASection)])
               : QVariant();
}

Qt::ItemFlags TJournalTable::flags(const QModelIndex& AIndex) const {
    return AIndex.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
