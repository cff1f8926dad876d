/*
 * Keeps a history folder of device operations. Each configuration read, written or backed up is
 * stored as a project file under a name that link() makes unique, and every operation adds one CSV
 * line to index.csv through a single O_APPEND write. Together these let several processes share
 * the folder without taking each other's names or splitting each other's lines. ReadIndex parses
 * the index back and counts lines it cannot read. AddConfiguration compares each snapshot with the
 * last one of the same epoch to summarise the changes.
 */
#include "Logbook.h"

#include "AppPaths.h"
#include "ConfigFiles.h"
#include "Configuration.h"
#include "Dictionary.h"
#include "FileAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr char kIndexName[] = "index.csv";
constexpr char kTimeFormat[] = "yyyy-MM-dd HH:mm:ss";
// Matches the seven columns of LogIndexHeader and of LogIndexLine.
constexpr int kFieldCount = 7;

struct TOperationName {
    TLogOperation Operation;
    const char* Code;
    TTextId Text;
};
// Code is what the index stores and reads back; Text is the dictionary text shown to the user.
constexpr TOperationName kOperations[] = {
    {TLogOperation::Read, "read", dtLogRead},
    {TLogOperation::Write, "write", dtLogWrite},
    {TLogOperation::Backup, "backup", dtLogBackup},
    {TLogOperation::Replacement, "flash", dtLogReplacement},
    {TLogOperation::JournalClear, "journal-clear", dtLogJournalClear},
};

QString CsvField(const QString& AText) {
    // One line per entry whatever the texts hold.
    QString text = AText;
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Quotes only when a comma or quote is present; inner quotes are doubled, so a,"b is written
    // as "a,""b".
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')))
        return text;
    text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The fields of one CSV line; nullopt when a quote is left open.
std::optional<QStringList> SplitCsv(const QString& ALine) {
    // Most lines quote nothing: split them at once (a page opens with thousands of them).
    if (!ALine.contains(QLatin1Char('"')))
        return ALine.split(QLatin1Char(','));
    // A quote opens quoted text anywhere in a field, a doubled quote inside it adds one quote, and
    // a single quote closes it. For example a,"b,""c""",d splits into a, b,"c" and d.
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < ALine.size(); ++i) {
        const QChar c = ALine[i];
        if (quoted) {
            if (c != QLatin1Char('"'))
                field += c;
            else if (i + 1 < ALine.size() && ALine[i + 1] == QLatin1Char('"'))
                field += c, ++i;
            else
                quoted = false;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    // A quote left open makes the whole line unreadable, and ReadIndex counts it as damaged.
    if (quoted)
        return std::nullopt;
    fields << field;
    return fields;
}

// "yyyy-MM-dd HH:mm:ss" read by position (QDateTime::fromString is slow for thousands of
// lines); invalid when the text is not one.
QDateTime ParseTime(const QString& AText) {
    // The separators must sit at fixed positions before any digit is read.
    if (AText.size() != 19 || AText[4] != QLatin1Char('-') || AText[7] != QLatin1Char('-') ||
        AText[10] != QLatin1Char(' ') || AText[13] != QLatin1Char(':') || AText[16] != QLatin1Char(':'))
        return {};
    auto number = [&AText](int AFrom, int ALength) {
        int value = 0;
        for (int i = AFrom; i < AFrom + ALength; ++i) {
            const int digit = AText[i].digitValue();
            // -1 for a character that is not a digit makes the QDate or QTime below invalid, so
            // the line is rejected.
            if (digit < 0 || digit > 9)
                return -1;
            value = value * 10 + digit;
        }
        return value;
    };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2));
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

// A port's name as part of a file name: /dev/ttyUSB0 → ttyUSB0, anything odd → '_'.
QString PortForFileName(const QString& APort) {
    // Keeps only the last path part and replaces characters outside [A-Za-z0-9._-]. An empty
    // result becomes "noport".
    QString name = QFileInfo(APort).fileName();
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    return name.isEmpty() ? QStringLiteral("noport") : name;
}

QString ErrnoText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// ABytes in a file of AFolder that is then linked to the first of ANames that does not exist
// yet: the link decides, never a look, so another process can never take the same name.
// The name taken, or empty with the reason in *AError.
QString WriteAndLinkNew(const QString& AFolder, const std::function<QString(int)>& ANames, int ATries,
                        const QByteArray& ABytes, QString* AError) {
    // Created in the target folder so that link() stays on one file system. The temporary name
    // goes away when temp is destroyed, leaving only the linked name.
    QTemporaryFile temp(QDir(AFolder).filePath(QStringLiteral(".entry-XXXXXX")));
    if (!temp.open() || temp.write(ABytes) != ABytes.size() || !temp.flush()) {
        *AError = temp.errorString();
        return {};
    }
    // Not forced to the disk: that alone would take most of an entry's time budget; a file
    // cut short by a power loss is reported as damaged when it is opened, never taken as whole.
    const QByteArray tempPath = QFile::encodeName(temp.fileName());
    for (int attempt = 1; attempt <= ATries; ++attempt) {
        const QString name = ANames(attempt);
        // link() fails with EEXIST when the name is already taken, which moves on to the next
        // name. Any other error ends the attempt.
        if (::link(tempPath.constData(), QFile::encodeName(QDir(AFolder).filePath(name)).constData()) == 0)
            return name;
        if (errno != EEXIST) {
            *AError = ErrnoText();
            return {};
        }
    }
    *AError = QStringLiteral("no free file name");
    return {};
}

} // namespace

QString LogOperationCode(TLogOperation AOperation) {
    for (const TOperationName& name : kOperations)
        if (name.Operation == AOperation)
            return QLatin1String(name.Code);
    return {};
}

std::optional<TLogOperation> LogOperationFromCode(const QString& ACode) {
    for (const TOperationName& name : kOperations)
        if (ACode == QLatin1String(name.Code))
            return name.Operation;
    return std::nullopt;
}

QString LogOperationText(TLogOperation AOperation) {
    for (const TOperationName& name : kOperations)
        if (name.Operation == AOperation)
            return Dict(name.Text);
    return {};
}

QString LogFailedOutcome(const QString& AReason) {
    return QStringLiteral("failed: ") + AReason;
}

QByteArray LogIndexHeader() {
    // Field order here must match LogIndexLine and ParseLogIndexLine.
    return QByteArrayLiteral("time,operation,port,program,outcome,file,changes\n");
}

QByteArray LogIndexLine(const TLogEntry& AEntry) {
    // Time and operation code skip CsvField because their fixed formats hold no comma or quote.
    const QStringList fields{AEntry.Time.toString(QLatin1String(kTimeFormat)),
                             LogOperationCode(AEntry.Operation),
                             CsvField(AEntry.Port),
                             CsvField(AEntry.ProgramName),
                             CsvField(AEntry.Outcome),
                             CsvField(AEntry.FileName),
                             CsvField(AEntry.Summary)};
    return (fields.join(QLatin1Char(',')) + QLatin1Char('\n')).toUtf8();
}

std::optional<TLogEntry> ParseLogIndexLine(const QString& ALine) {
    const std::optional<QStringList> fields = SplitCsv(ALine);
    // Exactly seven fields are required, with a valid time and a known operation code.
    if (!fields || fields->size() != kFieldCount)
        return std::nullopt;
    TLogEntry entry;
    entry.Time = ParseTime(fields->at(0));
    const std::optional<TLogOperation> operation = LogOperationFromCode(fields->at(1));
    if (!entry.Time.isValid() || !operation)
        return std::nullopt;
    entry.Operation = *operation;
    entry.Port = fields->at(2);
    entry.ProgramName = fields->at(3);
    entry.Outcome = fields->at(4);
    entry.FileName = fields->at(5);
    entry.Summary = fields->at(6);
    // An entry's file lies in the logbook folder itself.
    if (entry.FileName.contains(QLatin1Char('/')) || entry.FileName.startsWith(QLatin1Char('.')))
        return std::nullopt;
    return entry;
}

const TLogEntry* TLogIndex::Numbered(int ANumber) const {
    if (ANumber < 1 || ANumber > Entries.size())
        return nullptr;
    // Number 1 is the last line read, the newest. With three entries, number 1 is Entries[2] and
    // number 3 is Entries[0].
    return &Entries[Entries.size() - ANumber];
}

// An empty folder means the default History folder. Entry times come from FClock.
TLogbook::TLogbook(const QString& AFolder)
    : FFolder(AFolder.isEmpty() ? DefaultFolder() : AFolder),
      FClock([] { return QDateTime::currentDateTime(); }) {}

QString TLogbook::DefaultFolder() {
    return DataFilePath(QStringLiteral("History"));
}

QString TLogbook::IndexPath() const {
    return QDir(FFolder).filePath(QLatin1String(kIndexName));
}

QString TLogbook::EntryPath(const TLogEntry& AEntry) const {
    return QDir(FFolder).filePath(AEntry.FileName);
}

QString TLogbook::EnsureFolder() const {
    if (QDir().mkpath(FFolder))
        return {};
    return LocalText("папку %1 не удалось создать", "the folder %1 could not be created").arg(FFolder);
}

QString TLogbook::WriteEntryFile(const QDateTime& ATime, TLogOperation AOperation, const QString& APort,
                                 const QByteArray& ABytes, QString* AName) const {
    // The base joins time, operation code and port. Attempt 1 takes base + ".bin", and later
    // attempts add "-2", "-3" and so on before ".bin".
    const QString base = ATime.toString(QStringLiteral("yyyyMMdd-HHmmss-")) + LogOperationCode(AOperation) +
                         QLatin1Char('-') + PortForFileName(APort);
    auto names = [&base](int AAttempt) {
        return base + (AAttempt == 1 ? QString() : QStringLiteral("-%1").arg(AAttempt)) +
               QStringLiteral(".bin");
    };
    QString error;
    *AName = WriteAndLinkNew(FFolder, names, 100000, ABytes, &error);
    return AName->isEmpty() ? CannotWriteText(QDir(FFolder).filePath(base), error) : QString();
}

QString TLogbook::AppendIndexLine(const TLogEntry& AEntry) const {
    const QString path = IndexPath();
    const QByteArray nativePath = QFile::encodeName(path);
    // Whoever creates the index writes the header in the same step through link(), so no writer
    // ever appends to a file that lacks one.
    if (!QFileInfo::exists(path)) {
        // The header comes with the file: whoever creates the index writes it first.
        QString error;
        const QString name = QFileInfo(path).fileName();
        // A header already there (another writer was first) is as good as one made here.
        if (WriteAndLinkNew(
                FFolder, [&name](int) { return name; }, 1, LogIndexHeader(), &error)
                .isEmpty() &&
            !QFileInfo::exists(path))
            return CannotWriteText(path, error);
    }
    // No O_CREAT: the file must already exist from the step above.
    const int fd = ::open(nativePath.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return CannotWriteText(path, ErrnoText());
    // One write: with O_APPEND the line lands whole after every other writer's line.
    const QByteArray line = LogIndexLine(AEntry);
    const ssize_t written = ::write(fd, line.constData(), size_t(line.size()));
    // A short write counts as a failure.
    const QString error = written == line.size() ? QString() : CannotWriteText(path, ErrnoText());
    ::close(fd);
    return error;
}

TLogEntry TLogbook::NewEntry(TLogOperation AOperation, const QString& APort, const QString& AProgramName,
                             const QString& AOutcome) const {
    TLogEntry entry;
    entry.Time = FClock();
    entry.Operation = AOperation;
    entry.Port = APort;
    entry.ProgramName = AProgramName;
    entry.Outcome = AOutcome;
    return entry;
}

QString TLogbook::AddConfiguration(TLogOperation AOperation, const QString& APort,
                                   const QString& AProgramName, const TConfiguration& AConfiguration,
                                   quint64 AEpoch, TLogEntry* AAdded) {
    if (const QString error = EnsureFolder(); !error.isEmpty())
        return error;
    // Every configuration entry is logged with kLogOutcomeOk; failures are logged through
    // AddEvent.
    TLogEntry entry = NewEntry(AOperation, APort, AProgramName, QLatin1String(kLogOutcomeOk));
    if (const QString error =
            WriteEntryFile(entry.Time, AOperation, APort, ProjectFileBytes(AConfiguration), &entry.FileName);
        !error.isEmpty())
        return error;
    // The entry file is written first, so a failure there leaves no index line.
    const TConfigContent content = DeviceContent(AConfiguration);
    // A summary needs a previous snapshot from the same epoch. On the first snapshot, or after the
    // epoch changes, Summary stays empty.
    if (FLast && FLast->first == AEpoch) {
        const TConfigDiff diff = CompareConfigs(FLast->second, content);
        entry.Summary = diff.Empty() ? Dict(dtLogNoChanges) : diff.CountsText();
    }
    // The snapshot is remembered, and *AAdded filled, before the index line is written, so both
    // happen even when the append fails.
    FLast = std::make_pair(AEpoch, content);
    if (AAdded)
        *AAdded = entry;
    return AppendIndexLine(entry);
}

QString TLogbook::AddEvent(TLogOperation AOperation, const QString& APort, const QString& AProgramName,
                           const QString& AOutcome, TLogEntry* AAdded) {
    if (const QString error = EnsureFolder(); !error.isEmpty())
        return error;
    // Events keep no file, so FileName stays empty.
    TLogEntry entry = NewEntry(AOperation, APort, AProgramName, AOutcome);
    if (AAdded)
        *AAdded = entry;
    return AppendIndexLine(entry);
}

TLogIndex TLogbook::ReadIndex() const {
    TLogIndex index;
    QFile file(IndexPath());
    // A missing index is an empty history, not an error.
    if (!file.exists())
        return index;
    if (!file.open(QIODevice::ReadOnly)) {
        index.Error = LocalText("%1 не удалось прочитать: %2", "%1 could not be read: %2")
                          .arg(file.fileName(), file.errorString());
        return index;
    }
    const QString text = QString::fromUtf8(file.readAll());
    // Blank lines are skipped, and a trailing carriage return is dropped so CRLF files read the
    // same.
    const QList<QStringView> lines = QStringView(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    index.Entries.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QStringView line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // A header is recognised only on the first line. Any later line that fails to parse adds
        // to DamagedLines.
        if (i == 0 && line.startsWith(QLatin1String("time,")))
            continue;
        if (std::optional<TLogEntry> entry = ParseLogIndexLine(line.toString()))
            index.Entries << std::move(*entry);
        else
            ++index.DamagedLines;
    }
    return index;
}

TModelResult TLogbook::LoadEntry(const TLogEntry& AEntry, TConfiguration& AConfiguration) const {
    // An entry without a kept configuration reports dtLogbookNothingKept instead of opening a
    // file.
    if (!AEntry.HasConfiguration()) {
        TModelResult result;
        result.Errors << Dict(dtLogbookNothingKept);
        return result;
    }
    return OpenProjectFile(AConfiguration, EntryPath(AEntry));
}
