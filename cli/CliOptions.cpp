/*
 * Turns tarvel-cli's argument list into a TCliOptions and an error text. TArgReader walks the
 * arguments once, front to back. ParseCliArguments reads the global options up to the first
 * argument without a leading '-', which it takes as the command name. It then lets
 * ParseCommandOptions take the rest, with each option accepted only for the commands it belongs
 * to. CheckComplete then checks that the command got everything it needs. The first problem found
 * is returned as the error, and parsing stops there.
 */
#include "CliOptions.h"

#include "CliManual.h"
#include "NetPortName.h"

#include <QStringEncoder>

#include <utility>

namespace {
// These are the only values --baud accepts, compared as text. The error message lists them joined
// by spaces.
const QStringList kBaudRates{"9600", "14400", "19200", "38400", "57600", "115200"};

// Walks the argument list; options take their value from the next argument or after "=".
class TArgReader {
public:
    explicit TArgReader(const QStringList& AArgs) : FArgs(AArgs) {}
    bool AtEnd() const { return FPos >= FArgs.size(); }
    // Peek and Next go through value(), so past the end they give an empty string instead of
    // failing. journal with nothing after it reaches its own error this way.
    QString Peek() const { return FArgs.value(FPos); }
    QString Next() { return FArgs.value(FPos++); }
    // True when the current argument is the option (short or long); its value goes to AValue.
    bool Option(const QString& AShort, const QString& ALong, QString* AValue, QString* AError) {
        const QString arg = Peek();
        QString inlineValue;
        bool matched = false;
        // An empty AShort means the option has only a long form. Without the isEmpty test, an
        // empty argument would match it.
        if ((!AShort.isEmpty() && arg == AShort) || arg == ALong) {
            matched = true;
        } else if (arg.startsWith(ALong + '=')) {
            matched = true;
            // For "--baud=9600" the value is "9600": everything after the long name and its '='.
            inlineValue = arg.mid(ALong.size() + 1);
        }
        if (!matched)
            return false;
        // The option is consumed even when its value is missing. AError is then set and true is
        // still returned, so every caller checks AError after a true result.
        ++FPos;
        if (!inlineValue.isEmpty()) {
            *AValue = inlineValue;
        } else if (AtEnd()) {
            *AError = QStringLiteral("%1 needs a value").arg(ALong);
        } else {
            *AValue = Next();
        }
        return true;
    }

private:
    QStringList FArgs;
    int FPos = 0;
};

} // namespace

// For "history:3" this gives 3. For "history:0", "history:-2", "history:x" or "device" it gives 0,
// so 0 doubles as "not a history side".
int HistorySideNumber(const QString& AText) {
    static const QLatin1String prefix("history:");
    if (!AText.startsWith(prefix))
        return 0;
    bool ok = false;
    const int number = AText.mid(prefix.size()).toInt(&ok);
    return ok && number > 0 ? number : 0;
}

// Only one trailing unit letter is stripped. For "10m" the text becomes "10" with unit 60, giving
// 600. A bare "45" keeps unit 1, giving 45. A lone "s" leaves an empty text that fails toLongLong.
qint64 ParseDuration(const QString& AText) {
    QString text = AText.trimmed();
    qint64 unit = 1;
    if (text.endsWith('s'))
        text.chop(1);
    else if (text.endsWith('m'))
        unit = 60, text.chop(1);
    else if (text.endsWith('h'))
        unit = 3600, text.chop(1);
    bool ok = false;
    const qint64 count = text.toLongLong(&ok);
    // Up to a year: far past any drive. Compared before multiplying, so that a huge count is
    // refused instead of wrapping round to a small one.
    constexpr qint64 kLongestSeconds = 366LL * 24 * 3600;
    // The limit is 31622400 seconds. In hours the largest count is 31622400 / 3600 = 8784, so
    // "8784h" passes and "8785h" gives -1. Zero and negative counts are refused as well.
    if (!ok || count <= 0 || count > kLongestSeconds / unit)
        return -1;
    return count * unit;
}

namespace {
// The output forms of params and history list.
bool ParseFormat(const QString& AText, TParamsFormat* AFormat) {
    // The names are compared exactly, so "CSV" or "Json" are not accepted.
    static const std::pair<const char*, TParamsFormat> kForms[] = {
        {"text", TParamsFormat::Text}, {"csv", TParamsFormat::Csv}, {"json", TParamsFormat::Json}};
    for (const auto& [name, format] : kForms)
        if (AText == QLatin1String(name)) {
            *AFormat = format;
            return true;
        }
    return false;
}

// Both bounds are inclusive. On failure *AValue is left untouched, so the option keeps its
// default.
bool ToInt(const QString& AText, int AMin, int AMax, int* AValue) {
    bool ok = false;
    const int v = AText.toInt(&ok);
    if (!ok || v < AMin || v > AMax)
        return false;
    *AValue = v;
    return true;
}

// Stops at the first argument not starting with '-', which is the command. -h only sets Help and
// the loop goes on, so options after it are still checked and can still produce an error.
QString ParseGlobal(TArgReader& AReader, TCliOptions& AOpt) {
    QString value, error;
    while (!AReader.AtEnd() && AReader.Peek().startsWith('-')) {
        if (AReader.Peek() == "-h" || AReader.Peek() == "--help") {
            AReader.Next();
            AOpt.Help = true;
        } else if (AReader.Option("-p", "--port", &value, &error)) {
            // The error.isEmpty() test skips the port check when the value is missing. That error
            // is then returned at the foot of the loop.
            if (const QString problem = PortNameProblem(value); error.isEmpty() && !problem.isEmpty())
                return problem;
            AOpt.Port = value;
        } else if (AReader.Option("-b", "--baud", &value, &error)) {
            if (error.isEmpty() && !kBaudRates.contains(value))
                return QStringLiteral("--baud must be one of %1").arg(kBaudRates.join(' '));
            // Reached only for one of kBaudRates, or with an error pending that is returned below,
            // so toInt here never sees other text.
            AOpt.Baud = value.toInt();
        } else if (AReader.Option("-t", "--timeout", &value, &error)) {
            if (error.isEmpty() && !ToInt(value, 1, 10, &AOpt.TimeoutSeconds))
                return QStringLiteral("--timeout must be a whole number of seconds from 1 to 10");
            AOpt.TimeoutGiven = true;
        } else if (AReader.Option({}, "--password", &value, &error)) {
            // The length is counted in characters before encoding. windows-1251 uses one byte per
            // character, so 8 characters give at most 8 bytes.
            if (value.size() > 8)
                return QStringLiteral("--password takes at most 8 characters");
            QStringEncoder encoder("windows-1251");
            AOpt.Password = encoder.encode(value);
            // A character with no windows-1251 byte makes the encoder report an error, and the
            // password is refused instead of being stored altered.
            if (encoder.hasError())
                return QStringLiteral("--password has characters the device cannot store");
        } else if (AReader.Option({}, "--log", &value, &error)) {
            AOpt.LogFile = value;
        } else if (AReader.Option({}, "--key-file", &value, &error)) {
            AOpt.KeyFile = value;
        } else if (AReader.Option({}, "--history", &value, &error)) {
            AOpt.HistoryDir = value;
        } else if (AReader.Option({}, "--lang", &value, &error)) {
            if (value == "ru")
                AOpt.Lang = lRus;
            else if (value == "en")
                AOpt.Lang = lEng;
            else if (error.isEmpty())
                return QStringLiteral("--lang must be ru or en");
        } else {
            return QStringLiteral("unknown option %1").arg(AReader.Peek());
        }
        // A missing value from any Option call above ends parsing here, after its branch has run.
        if (!error.isEmpty())
            return error;
    }
    return {};
}

// One of report's field options; its value goes to AFields.
bool ReportOption(TArgReader& AReader, TReportFields& AFields, QString* AError) {
    // Each of the eight options writes straight into its field of AFields. A repeated option keeps
    // the last value.
    const std::pair<const char*, QString*> options[] = {
        {"--vehicle", &AFields.Vehicle},   {"--vin", &AFields.Vin},
        {"--plate", &AFields.Plate},       {"--odometer", &AFields.Odometer},
        {"--customer", &AFields.Customer}, {"--installer", &AFields.Installer},
        {"--workshop", &AFields.Workshop}, {"--note", &AFields.Note}};
    for (const auto& [name, field] : options)
        if (AReader.Option({}, QLatin1String(name), field, AError))
            return true;
    return false;
}

// Takes every argument after the command. Branches are tried in order and the first that matches
// wins. Most are gated on the command, so an option that belongs to another command ends in
// "unexpected argument".
QString ParseCommandOptions(TArgReader& AReader, TCliOptions& AOpt) {
    QString value, error;
    while (!AReader.AtEnd()) {
        const QString arg = AReader.Peek();
        const TCliCommand c = AOpt.Command;
        if ((c == TCliCommand::Find || c == TCliCommand::Flash) &&
            AReader.Option({}, "--ports", &value, &error)) {
            AOpt.FindPorts = value.split(',', Qt::SkipEmptyParts);
            for (const QString& name : std::as_const(AOpt.FindPorts))
                if (const QString problem = PortNameProblem(name); !problem.isEmpty())
                    return problem;
        } else if (c == TCliCommand::Flash && arg == "--each") {
            AReader.Next();
            AOpt.Each = true;
        } else if (c == TCliCommand::Flash && AReader.Option({}, "--backup", &value, &error)) {
            AOpt.BackupFile = value;
        } else if ((c == TCliCommand::Find || c == TCliCommand::Flash || c == TCliCommand::Params ||
                    c == TCliCommand::Record) &&
                   AReader.Option({}, "--within", &value, &error)) {
            if (error.isEmpty() && !ToInt(value, 1, 3600, &AOpt.WithinSeconds))
                return QStringLiteral("--within takes whole seconds");
            AOpt.WithinGiven = true;
        } else if (c == TCliCommand::Params && AReader.Option("-n", "--count", &value, &error)) {
            if (error.isEmpty() && !ToInt(value, 1, 1000000, &AOpt.Polls))
                return QStringLiteral("-n takes a positive number of polls");
        } else if (AReader.Option({}, "--history", &value, &error)) {
            AOpt.HistoryDir = value;
        } else if (c == TCliCommand::History && arg == "list" && !AOpt.HistoryNumber) {
            AReader.Next();
            AOpt.HistoryAction = THistoryAction::List;
        } else if (c == TCliCommand::History && arg == "show" && !AOpt.HistoryNumber) {
            AReader.Next();
            AOpt.HistoryAction = THistoryAction::Show;
            // Next() past the end gives an empty string, which ToInt rejects, so "history show"
            // with nothing after it gets this message too.
            if (AReader.AtEnd() || !ToInt(AReader.Next(), 1, 1000000000, &AOpt.HistoryNumber))
                return QStringLiteral("history show takes the number of an entry (1 is the newest)");
        } else if (c == TCliCommand::History && AReader.Option({}, "--format", &value, &error)) {
            if (!ParseFormat(value, &AOpt.Format) && error.isEmpty())
                return QStringLiteral("--format must be text, csv or json");
        } else if (c == TCliCommand::Report && ReportOption(AReader, AOpt.Report, &error)) {
        } else if (c == TCliCommand::Report && !arg.startsWith('-') && AOpt.InputFile.isEmpty()) {
            AOpt.InputFile = AReader.Next();
        } else if (c == TCliCommand::Params && AReader.Option({}, "--format", &value, &error)) {
            if (!ParseFormat(value, &AOpt.Format) && error.isEmpty())
                return QStringLiteral("--format must be text, csv or json");
        } else if (c == TCliCommand::Stats && arg == "--cells") {
            AReader.Next();
            AOpt.StatsCells = true;
        } else if (c == TCliCommand::Stats && arg == "--ratio") {
            AReader.Next();
            AOpt.StatsRatio = true;
        } else if (c == TCliCommand::Stats && AReader.Option({}, "--separator", &value, &error)) {
            // The literal tab character is accepted as well as the word "tab".
            if (value == "," || value == ";")
                AOpt.StatsSeparator = value.front();
            else if (value == "tab" || value == "\t")
                AOpt.StatsSeparator = QLatin1Char('\t');
            else if (error.isEmpty())
                return QStringLiteral("--separator needs ',', ';' or tab");
            AOpt.StatsSeparatorGiven = true;
        } else if (c == TCliCommand::Stats && AReader.Option({}, "--scale", &value, &error)) {
            if (error.isEmpty() && !ToInt(value, 0, 2, &AOpt.StatsScale))
                return QStringLiteral("--scale must be 0, 1 or 2");
        } else if (c == TCliCommand::Record && AReader.Option({}, "--for", &value, &error)) {
            // On a missing value, ParseDuration sees the previous value. The error is returned at
            // the foot of the loop regardless.
            AOpt.RecordSeconds = ParseDuration(value);
            if (error.isEmpty() && AOpt.RecordSeconds < 0)
                return QStringLiteral("--for takes a duration such as 30s, 10m or 8h");
        } else if (c == TCliCommand::Record && AReader.Option({}, "--rate", &value, &error)) {
            if (error.isEmpty() && !ToInt(value, 1, 10, &AOpt.RecordRate))
                return QStringLiteral("--rate takes 1 to 10 reads per second");
        } else if ((c == TCliCommand::Read || c == TCliCommand::Scope || c == TCliCommand::JournalRead ||
                    c == TCliCommand::Stats || c == TCliCommand::Record || c == TCliCommand::Report) &&
                   AReader.Option("-o", "--output", &value, &error)) {
            AOpt.OutputFile = value;
        } else if (c == TCliCommand::Scope && AReader.Option({}, "--base", &value, &error)) {
            // Exact text match: "0.250" or "1.0" are refused.
            if (error.isEmpty() && value != "0.25" && value != "1" && value != "5")
                return QStringLiteral("--base must be 0.25, 1 or 5");
            AOpt.ScopeBase = value;
        } else if (c == TCliCommand::Write && arg == "--verify") {
            AReader.Next();
            AOpt.Verify = true;
        } else if (c == TCliCommand::Diff && arg == "--cells") {
            AReader.Next();
            AOpt.EachCell = true;
        } else if (c == TCliCommand::Diff && !arg.startsWith('-') && AOpt.OtherFile.isEmpty()) {
            (AOpt.InputFile.isEmpty() ? AOpt.InputFile : AOpt.OtherFile) = AReader.Next();
        } else if ((c == TCliCommand::Write || c == TCliCommand::Flash || c == TCliCommand::Stats) &&
                   !arg.startsWith('-') && AOpt.InputFile.isEmpty()) {
            AOpt.InputFile = AReader.Next();
        } else {
            return QStringLiteral("unexpected argument %1").arg(arg);
        }
        if (!error.isEmpty())
            return error;
    }
    return {};
}

// Either one port or a list to look on: one of them would be ignored.
QString OnePortOrAList(const TCliOptions& AOpt, const char* ACommand) {
    if (!AOpt.Port.isEmpty() && !AOpt.FindPorts.isEmpty())
        return QStringLiteral("%1 takes -p or --ports, not both").arg(QLatin1String(ACommand));
    return {};
}

// Checks what no single option can: the arguments each command requires and the combinations it
// refuses. Commands not listed need nothing more.
QString CheckComplete(const TCliOptions& AOpt) {
    switch (AOpt.Command) {
    case TCliCommand::Read:
    case TCliCommand::JournalRead:
        return AOpt.OutputFile.isEmpty() ? QStringLiteral("-o FILE is required") : QString();
    case TCliCommand::Scope:
        if (AOpt.ScopeBase.isEmpty())
            return QStringLiteral("--base is required");
        if (AOpt.OutputFile.isEmpty())
            return QStringLiteral("-o FILE is required");
        if (!AOpt.OutputFile.endsWith(".csv", Qt::CaseInsensitive) &&
            !AOpt.OutputFile.endsWith(".png", Qt::CaseInsensitive) &&
            !AOpt.OutputFile.endsWith(".jpg", Qt::CaseInsensitive))
            return QStringLiteral("-o FILE must end in .csv, .png or .jpg");
        return {};
    case TCliCommand::Write:
        return AOpt.InputFile.isEmpty() ? QStringLiteral("FILE is required") : QString();
    case TCliCommand::Flash:
        if (AOpt.InputFile.isEmpty())
            return QStringLiteral("FILE is required");
        return OnePortOrAList(AOpt, "flash");
    case TCliCommand::Find:
        return OnePortOrAList(AOpt, "find");
    case TCliCommand::Diff:
        if (AOpt.OtherFile.isEmpty())
            return QStringLiteral("diff needs two sides: files or the word device");
        if (AOpt.InputFile == QLatin1String("device") && AOpt.OtherFile == QLatin1String("device"))
            return QStringLiteral("diff compares the device with a file, not with itself");
        return {};
    case TCliCommand::Stats:
        if (AOpt.InputFile.isEmpty())
            return QStringLiteral("FILE.sts is required");
        // StatsScale != 0 is how "--scale given" is seen. So --scale 0 on its own is allowed
        // without --cells.
        if ((AOpt.StatsRatio || AOpt.StatsScale != 0 || AOpt.StatsSeparatorGiven) && !AOpt.StatsCells)
            return QStringLiteral("--scale, --ratio and --separator go with --cells");
        return AOpt.OutputFile.isEmpty() ? QStringLiteral("-o FILE is required") : QString();
    case TCliCommand::Report:
        if (AOpt.InputFile.isEmpty())
            return QStringLiteral("report needs its source: a project file, device or history:N");
        // A "history:" source is checked here, and any other text is taken as a project file or
        // the device later. For example, "history:0" stops here.
        if (AOpt.InputFile.startsWith(QLatin1String("history:")) && HistorySideNumber(AOpt.InputFile) == 0)
            return QStringLiteral("history:N takes the number of an entry (1 is the newest)");
        return AOpt.OutputFile.isEmpty() ? QStringLiteral("-o FILE.pdf is required") : QString();
    case TCliCommand::Record:
        if (AOpt.OutputFile.isEmpty())
            return QStringLiteral("-o FILE.sts is required");
        // record needs a file it can write, so "-" for standard output is refused here.
        return AOpt.OutputFile == QLatin1String("-") ? QStringLiteral("record writes to a file, not to -")
                                                     : QString();
    default:
        return {};
    }
}
} // namespace

// Order: global options, then the command, its options, then the completeness check. Help from -h
// returns before a command is needed.
TCliParseResult ParseCliArguments(const QStringList& AArguments) {
    TCliParseResult result;
    TCliOptions& opt = result.Options;
    TArgReader reader(AArguments);
    result.Error = ParseGlobal(reader, opt);
    // -h or --help ends parsing at once, so no command is required with it.
    if (!result.Error.isEmpty() || opt.Help)
        return result;
    if (reader.AtEnd()) {
        result.Error = QStringLiteral("no command given");
        return result;
    }
    const QString command = reader.Next();
    // "help" takes at most one command name. It is checked against the manual so that an unknown
    // name is an error instead of an empty page.
    if (command == "help") {
        opt.Help = true;
        if (!reader.AtEnd())
            opt.HelpCommand = reader.Next();
        if (!reader.AtEnd())
            result.Error = QStringLiteral("help takes one command name");
        else if (!opt.HelpCommand.isEmpty() && CliCommandManual(opt.HelpCommand).isEmpty())
            result.Error = QStringLiteral("help: unknown command %1").arg(opt.HelpCommand);
        return result;
    }
    if (command == "ports") {
        opt.Command = TCliCommand::Ports;
    } else if (command == "find") {
        opt.Command = TCliCommand::Find;
    } else if (command == "params") {
        opt.Command = TCliCommand::Params;
    } else if (command == "read") {
        opt.Command = TCliCommand::Read;
    } else if (command == "write") {
        opt.Command = TCliCommand::Write;
    } else if (command == "scope") {
        opt.Command = TCliCommand::Scope;
    } else if (command == "settime") {
        opt.Command = TCliCommand::SetTime;
    } else if (command == "flash") {
        opt.Command = TCliCommand::Flash;
        // flash's own default search time. It is set before the options are read, so --within
        // still overrides it.
        opt.WithinSeconds = 30;
    } else if (command == "table") {
        opt.Command = TCliCommand::Table;
        // Everything after "table" is kept unparsed in TableArgs, so the per-command options and
        // checks are skipped.
        while (!reader.AtEnd())
            opt.TableArgs << reader.Next();
        return result;
    } else if (command == "stats") {
        opt.Command = TCliCommand::Stats;
    } else if (command == "diff") {
        opt.Command = TCliCommand::Diff;
    } else if (command == "record") {
        opt.Command = TCliCommand::Record;
    } else if (command == "history") {
        opt.Command = TCliCommand::History;
    } else if (command == "report") {
        opt.Command = TCliCommand::Report;
    } else if (command == "journal") {
        // An empty Next() result at the end falls to the error branch as well.
        const QString what = reader.Next();
        if (what == "read") {
            opt.Command = TCliCommand::JournalRead;
        } else if (what == "clear") {
            opt.Command = TCliCommand::JournalClear;
        } else {
            result.Error = QStringLiteral("journal needs read or clear");
            return result;
        }
    } else {
        result.Error = QStringLiteral("unknown command %1").arg(command);
        return result;
    }
    // CheckComplete runs only when every argument was understood, so its messages never hide a
    // parse error.
    result.Error = ParseCommandOptions(reader, opt);
    if (result.Error.isEmpty())
        result.Error = CheckComplete(opt);
    return result;
}

QString CliUsage() {
    return CliManual();
}

// With no command named, the whole manual is shown. ParseCliArguments has already refused names
// that have no manual part.
QString CliHelp(const TCliOptions& AOptions) {
    return AOptions.HelpCommand.isEmpty() ? CliManual() : CliCommandManual(AOptions.HelpCommand);
}
