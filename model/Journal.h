// The device's error journal: the description of a code, the journal table bound to the
// journal grid, and the raw journal area as text.
#pragma once

#include "Dictionary.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

constexpr int kJournalAreaSize = 1536;
constexpr int kJournalDeviceAddress = 512; // device address of the area's first byte

// The description of a journal code in ALang (empty for a code the table does not know).
QString ErrorText(int ACode, TLangValue ALang);
QString ErrorText(int ACode);

// One journal record as the table holds it.
struct TJournalRecord {
    int32_t fErrorCode = 0;
    QString fDateTime; // already formatted, at most 20 characters
};

// Turns the journal area into records. The layout of a record in the device is not known to
// the tool, so none is built in: without a decoder the area is shown raw.
using TJournalDecoder = std::function<std::optional<QVector<TJournalRecord>>(const QByteArray& AArea)>;

// The area as hexadecimal lines of 16 bytes, each with its offset in the area and its
// device address.
QString JournalHexDump(const QByteArray& AArea);

// The journal table: number (in insertion order, from 1), time, code and the description,
// worked out in the current language each time it is asked for. Read-only.
class TJournalTable : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { colRecId = 0, colDateTime, colErrorCode, colDescription, colCount };

    explicit TJournalTable(QObject* AParent = nullptr);

    void SetRecords(const QVector<TJournalRecord>& ARecords);
    void Append(const TJournalRecord& ARecord);
    void Clear();
    const QVector<TJournalRecord>& Records() const { return FRecords; }
    // The interface language changed: the descriptions are asked for again.
    void LanguageChanged();

    int rowCount(const QModelIndex& AParent = {}) const override;
    int columnCount(const QModelIndex& AParent = {}) const override;
    QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation,
                        int ARole = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& AIndex) const override;

private:
    QVector<TJournalRecord> FRecords;
};
