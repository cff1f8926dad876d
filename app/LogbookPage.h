// The page "История устройства": the logbook's entries newest first, a text filter, and for the
// selected entries: compare with the window, compare two entries, load into the window, open
// the folder. It reads the index only; an entry's file is opened when a command needs it.
#pragma once

#include "Logbook.h"

#include <QAbstractTableModel>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

class TLogbookModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { kTime, kOperation, kPort, kProgram, kOutcome, kChanges, kColumnCount };
    using QAbstractTableModel::QAbstractTableModel;

    void SetEntries(QList<TLogEntry> AEntries);
    void Add(const TLogEntry& AEntry);
    // Row 0 is the newest entry.
    const TLogEntry& Entry(int ARow) const { return FEntries[FEntries.size() - 1 - ARow]; }
    int EntryCount() const { return int(FEntries.size()); }

    int rowCount(const QModelIndex& AParent = {}) const override;
    int columnCount(const QModelIndex& AParent = {}) const override;
    QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation,
                        int ARole = Qt::DisplayRole) const override;

private:
    QList<TLogEntry> FEntries; // oldest first, as in the index
};

class TLogbookPage : public QWidget {
    Q_OBJECT
public:
    // ALogbook: the logbook the page shows (asked again at each reload: the folder may change).
    explicit TLogbookPage(std::function<TLogbook&()> ALogbook, QWidget* AParent = nullptr);

    // Reads the index again.
    void Reload();
    void Add(const TLogEntry& AEntry);
    void Retranslate();
    // The entries selected, newest first.
    QList<TLogEntry> SelectedEntries() const;
    QTableView* Table() const { return FTable; }
    QLineEdit* Filter() const { return FFilter; }
    TLogbookModel* Model() const { return FModel; }

    // "запись от 13.12.2026 15:43:10"
    static QString EntryName(const TLogEntry& AEntry);

Q_SIGNALS:
    void CompareWithWindow(const QString& APath, const QString& AName);
    void LoadIntoWindow(const QString& APath, const QString& AName);
    void OpenFolder(const QString& APath);
    // A text for the installer (a box), and an outcome line.
    void Message(const QString& ATitle, const QString& AText);

private:
    void UpdateButtons();
    // The entry selected, when exactly one that keeps a configuration is.
    const TLogEntry* OneKept(QString* AWhyNot) const;
    void CompareTwo();

    std::function<TLogbook&()> FLogbook;
    TLogbookModel* FModel = nullptr;
    QSortFilterProxyModel* FProxy = nullptr;
    QTableView* FTable = nullptr;
    QLineEdit* FFilter = nullptr;
    QLabel* FCount = nullptr;
    QPushButton* FCompareWindow = nullptr;
    QPushButton* FCompareTwo = nullptr;
    QPushButton* FLoad = nullptr;
    QPushButton* FFolder = nullptr;
};
