/*
 * Reads the logbook index and either lists every entry as text, CSV or JSON, numbered from 1 as
 * the index numbers them, or shows one entry and compares its kept configuration with the nearest
 * older one of the same port. ReadIndex is the common gate: a failed index read ends the command,
 * while damaged lines only cause a warning. LoadHistoryEntry reads the index again on its own, so
 * each of Show's two loads rereads it, and it also serves other commands that take a history:N
 * side.
 */
#include "HistoryCommand.h"

#include "ConfigDiff.h"
#include "Configuration.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString TimeText(const TLogEntry& AEntry) {
    return AEntry.Time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Fields are joined by two spaces; an empty port prints as "-", while an empty program name or
// summary drops its field, so two lines may have different field counts.
QString TextLine(int ANumber, const TLogEntry& AEntry) {
    QStringList fields{QString::number(ANumber), TimeText(AEntry), LogOperationText(AEntry.Operation),
                       AEntry.Port.isEmpty() ? QStringLiteral("-") : AEntry.Port};
    if (!AEntry.ProgramName.isEmpty())
        fields << AEntry.ProgramName;
    // A succeeded entry shows the dictionary's ok text rather than its stored outcome.
    fields << (AEntry.Succeeded() ? Dict(dtLogOk) : AEntry.Outcome);
    if (!AEntry.Summary.isEmpty())
        fields << AEntry.Summary;
    return fields.join(QStringLiteral("  "));
}

QString JsonLine(int ANumber, const TLogEntry& AEntry) {
    // Unlike the text line, every key is present even when its value is empty, and the time is ISO
    // 8601; Compact keeps the object on one line.
    const QJsonObject object{{"number", ANumber},
                             {"time", AEntry.Time.toString(Qt::ISODate)},
                             {"operation", LogOperationCode(AEntry.Operation)},
                             {"port", AEntry.Port},
                             {"program", AEntry.ProgramName},
                             {"outcome", AEntry.Outcome},
                             {"file", AEntry.FileName},
                             {"changes", AEntry.Summary}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

bool ReadIndex(const TLogbook& ALogbook, TLogIndex* AIndex, QTextStream& AErr) {
    *AIndex = ALogbook.ReadIndex();
    // Only an Error fails the read; damaged lines are reported with the index path and left out,
    // and the rest of the index is still used.
    if (!AIndex->Error.isEmpty()) {
        AErr << AIndex->Error << Qt::endl;
        return false;
    }
    if (AIndex->DamagedLines > 0)
        AErr << QStringLiteral("%1: %2 lines are not entries and were left out")
                    .arg(ALogbook.IndexPath())
                    .arg(AIndex->DamagedLines)
             << Qt::endl;
    return true;
}

int List(const TLogIndex& AIndex, TParamsFormat AFormat, QTextStream& AOut) {
    if (AFormat == TParamsFormat::Csv)
        AOut << "number," << LogIndexHeader();
    // Entries are reached through Numbered, from 1 up to the entry count, so the printed number is
    // the one that show and history:N accept.
    for (int number = 1; number <= AIndex.Entries.size(); ++number) {
        const TLogEntry& entry = *AIndex.Numbered(number);
        switch (AFormat) {
        case TParamsFormat::Text:
            AOut << TextLine(number, entry) << '\n';
            break;
        case TParamsFormat::Csv:
            AOut << number << ',' << QString::fromUtf8(LogIndexLine(entry));
            break;
        case TParamsFormat::Json:
            AOut << JsonLine(number, entry) << '\n';
            break;
        }
    }
    return exOk;
}

// The older entry that kept a configuration of the same port; 0 when there is none.
int PreviousKept(const TLogIndex& AIndex, int ANumber) {
    const TLogEntry& entry = *AIndex.Numbered(ANumber);
    // Higher numbers are older entries, so the search walks from the next number to the end and
    // returns the first, that is the nearest, match that kept a configuration; ports compare as
    // exact strings.
    for (int older = ANumber + 1; older <= AIndex.Entries.size(); ++older) {
        const TLogEntry& candidate = *AIndex.Numbered(older);
        if (candidate.HasConfiguration() && candidate.Port == entry.Port)
            return older;
    }
    return 0;
}

int Show(const TLogbook& ALogbook, const TLogIndex& AIndex, int ANumber, QTextStream& AOut,
         QTextStream& AErr) {
    const TLogEntry* entry = AIndex.Numbered(ANumber);
    if (!entry) {
        AErr << QStringLiteral("history: there is no entry %1 (the logbook holds %2)")
                    .arg(ANumber)
                    .arg(AIndex.Entries.size())
             << Qt::endl;
        return exUsage;
    }
    // The entry's own line is printed first, so an entry without a configuration shows just that
    // line and succeeds.
    AOut << TextLine(ANumber, *entry) << '\n';
    if (!entry->HasConfiguration())
        return exOk;
    TConfiguration configuration;
    if (!LoadHistoryEntry(ALogbook, ANumber, configuration, nullptr, AErr))
        return exUsage;
    const int older = PreviousKept(AIndex, ANumber);
    if (older == 0) {
        AOut << QStringLiteral("no earlier entry of %1 to compare with").arg(entry->Port) << '\n';
        return exOk;
    }
    TConfiguration before;
    if (!LoadHistoryEntry(ALogbook, older, before, nullptr, AErr))
        return exUsage;
    AOut << QStringLiteral("compared with entry %1 (%2):").arg(older).arg(TimeText(*AIndex.Numbered(older)))
         << '\n';
    // The older configuration is the first argument, so the lines describe what changed from it to
    // this entry.
    const QStringList lines = CompareConfigs(DeviceContent(before), DeviceContent(configuration)).Lines();
    if (lines.isEmpty())
        AOut << Dict(dtLogNoChanges) << '\n';
    for (const QString& line : lines)
        AOut << line << '\n';
    return exOk;
}

} // namespace

bool LoadHistoryEntry(const TLogbook& ALogbook, int ANumber, TConfiguration& AConfiguration,
                      TLogEntry* AEntry, QTextStream& AErr) {
    TLogIndex index;
    if (!ReadIndex(ALogbook, &index, AErr))
        return false;
    const TLogEntry* entry = index.Numbered(ANumber);
    const QString side = QStringLiteral("history:%1").arg(ANumber);
    if (!entry) {
        AErr << QStringLiteral("%1: there is no such entry (the logbook %2 holds %3)")
                    .arg(side, ALogbook.Folder())
                    .arg(index.Entries.size())
             << Qt::endl;
        return false;
    }
    const TModelResult loaded = ALogbook.LoadEntry(*entry, AConfiguration);
    // Warnings are printed as well as errors, each prefixed with history:N, but only errors make
    // the load fail.
    for (const QString& line : loaded.Errors + loaded.Warnings)
        AErr << side << ": " << line << Qt::endl;
    if (!loaded.Ok())
        return false;
    // The entry holds what the device held: its program name comes from the index.
    AConfiguration.SetProgramName(entry->ProgramName);
    if (AEntry)
        *AEntry = *entry;
    return true;
}

int RunHistoryCommand(const TCliOptions& AOptions, TCliHost& AHost) {
    const TLogbook& logbook = AHost.Logbook();
    TLogIndex index;
    if (!ReadIndex(logbook, &index, AHost.Err()))
        return exUsage;
    if (AOptions.HistoryAction == THistoryAction::Show)
        return Show(logbook, index, AOptions.HistoryNumber, AHost.Out(), AHost.Err());
    return List(index, AOptions.Format, AHost.Out());
}
