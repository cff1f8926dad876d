// The logbook of device changes ("История устройства"): every configuration read or written,
// every backup before a program replacement, every replacement and every journal clear. Each
// entry that holds a configuration keeps it as a project file of its own in the logbook folder;
// every entry adds one line to "index.csv" there.
//
// Several processes may write into one folder at once (a production line flashing eight
// devices): an entry's file is written aside and linked to a name that does not exist yet, and
// an index line is one append, so nothing is overwritten and no two lines interleave. Nothing
// is ever deleted here.
#pragma once

#include "ConfigDiff.h"
#include "ModelResult.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TConfiguration;

enum class TLogOperation { Read, Write, Backup, Replacement, JournalClear };

// The word an operation has in the index ("read", "write", "backup", "flash", "journal-clear").
QString LogOperationCode(TLogOperation AOperation);
std::optional<TLogOperation> LogOperationFromCode(const QString& ACode);
// The operation as the window names it, in the interface language.
QString LogOperationText(TLogOperation AOperation);

// The outcome word of an entry that went through.
inline constexpr char kLogOutcomeOk[] = "ok";

struct TLogEntry {
    QDateTime Time; // local wall-clock time, to the second
    TLogOperation Operation = TLogOperation::Read;
    QString Port;
    QString ProgramName;
    QString Outcome;  // kLogOutcomeOk, or "failed: " and what went wrong
    QString FileName; // the project file in the logbook folder; empty when nothing was kept
    QString Summary;  // the differences to the previous entry of the same device epoch

    bool Succeeded() const { return Outcome == QLatin1String(kLogOutcomeOk); }
    bool HasConfiguration() const { return !FileName.isEmpty(); }
};

// One line of index.csv with its line end: the fields quoted where they need it.
QByteArray LogIndexLine(const TLogEntry& AEntry);
// The entry of one line of index.csv (without its line end); nullopt when it is not one.
std::optional<TLogEntry> ParseLogIndexLine(const QString& ALine);
// The first line of index.csv.
QByteArray LogIndexHeader();

struct TLogIndex {
    QList<TLogEntry> Entries; // oldest first, as in the file
    int DamagedLines = 0;     // lines that are not entries (kept in the file, left out here)
    QString Error;            // the index exists but cannot be read

    // N = 1 is the newest entry; null when there is no such entry.
    const TLogEntry* Numbered(int ANumber) const;
};

class TLogbook {
public:
    // AFolder empty: the folder "History" of the tool's data folder.
    explicit TLogbook(const QString& AFolder = QString());
    static QString DefaultFolder();

    QString Folder() const { return FFolder; }
    QString IndexPath() const;
    QString EntryPath(const TLogEntry& AEntry) const;
    // Tests set the time of the entries.
    void SetClock(std::function<QDateTime()> AClock) { FClock = std::move(AClock); }

    // An entry that keeps the configuration AConfiguration (as a project file) and its
    // differences to the previous kept entry of the same epoch AEpoch. The error text, empty
    // when the entry was added; *AAdded gets the entry when given.
    QString AddConfiguration(TLogOperation AOperation, const QString& APort, const QString& AProgramName,
                             const TConfiguration& AConfiguration, quint64 AEpoch,
                             TLogEntry* AAdded = nullptr);
    // An entry without a configuration: a failed read or write, a replacement, a journal clear.
    QString AddEvent(TLogOperation AOperation, const QString& APort, const QString& AProgramName,
                     const QString& AOutcome, TLogEntry* AAdded = nullptr);

    // A missing index is an empty logbook.
    TLogIndex ReadIndex() const;
    // The configuration kept by AEntry, opened as a project file.
    TModelResult LoadEntry(const TLogEntry& AEntry, TConfiguration& AConfiguration) const;

private:
    QString EnsureFolder() const;
    TLogEntry NewEntry(TLogOperation AOperation, const QString& APort, const QString& AProgramName,
                       const QString& AOutcome) const;
    QString WriteEntryFile(const QDateTime& ATime, TLogOperation AOperation, const QString& APort,
                           const QByteArray& ABytes, QString* AName) const;
    QString AppendIndexLine(const TLogEntry& AEntry) const;

    QString FFolder;
    std::function<QDateTime()> FClock;
    // The configuration of the last kept entry, with the epoch it came from.
    std::optional<std::pair<quint64, TConfigContent>> FLast;
};

// "failed: " and AReason: the outcome of an operation that did not go through.
QString LogFailedOutcome(const QString& AReason);
