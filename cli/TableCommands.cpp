/*
 * Parses the arguments after "table" and runs one of two conversions. Export reads a project
 * (.bin) or a table file and writes its values as CSV; import reads a CSV and writes a table file.
 * ParseTableArgs collects the verb, input, output and separator and stops at the first error, and
 * RunTableCommand dispatches only when no error is left. Either verb writes to a path, or to
 * standard output for "-": export sends text through AOut, and import sends table-file bytes
 * through ABinaryOut. Every failure returns exit status 2.
 */
#include "TableCommands.h"

#include "ConfigFiles.h"
#include "Configuration.h"
#include "FileAccess.h"
#include "TableEdits.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <optional>

namespace {
constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;
// A 12 x 32 CSV of numbers up to 200 is about 15 kB; anything far larger is not one.
constexpr qint64 kMaxCsvSize = 1 << 20;

// The parsed arguments; when Error is not empty, the other fields may be incomplete and are not
// used.
struct TTableArgs {
    QString Verb;
    QString Input;
    QString Output;
    // A comma unless --separator is given; only export reads it.
    QChar Separator = QLatin1Char(',');
    QString Error;
};

// "," ";" or "tab" (a tab is awkward to type in a shell).
std::optional<QChar> SeparatorNamed(const QString& AName) {
    // AName.front() is the single character itself, ',' or ';'; a literal tab is accepted just
    // below, as well as the word "tab".
    if (AName == QLatin1String(",") || AName == QLatin1String(";"))
        return AName.front();
    if (AName == QLatin1String("tab") || AName == QLatin1String("\t"))
        return QLatin1Char('\t');
    return std::nullopt;
}

TTableArgs ParseTableArgs(const QStringList& AArgs) {
    TTableArgs Args;
    if (AArgs.isEmpty()) {
        Args.Error = QStringLiteral("table needs export or import");
        return Args;
    }
    Args.Verb = AArgs.first();
    if (Args.Verb != QLatin1String("export") && Args.Verb != QLatin1String("import")) {
        Args.Error = QStringLiteral("table needs export or import, not %1").arg(Args.Verb);
        return Args;
    }
    // Options may come in any order; the first argument not starting with '-' becomes the input,
    // and a second such argument is rejected as unexpected.
    for (int I = 1; I < AArgs.size(); ++I) {
        const QString& Arg = AArgs[I];
        if (Arg == QLatin1String("-o") || Arg == QLatin1String("--output")) {
            // The index moves onto the value, so the file name is not examined again as an
            // argument; a "-o" at the very end is an error.
            if (++I >= AArgs.size()) {
                Args.Error = QStringLiteral("%1 needs a file name").arg(Arg);
                return Args;
            }
            Args.Output = AArgs[I];
        } else if (Arg.startsWith(QLatin1String("--output="))) {
            // Skips the 9 characters of "--output="; a bare "--output=" leaves Output empty, which
            // is caught after the loop.
            Args.Output = Arg.mid(9);
        } else if (Arg == QLatin1String("--separator") && Args.Verb == QLatin1String("export")) {
            const std::optional<QChar> Separator =
                ++I < AArgs.size() ? SeparatorNamed(AArgs[I]) : std::nullopt;
            if (!Separator) {
                Args.Error = QStringLiteral("--separator needs ',', ';' or tab");
                return Args;
            }
            Args.Separator = *Separator;
        } else if (!Arg.startsWith(QLatin1Char('-')) && Args.Input.isEmpty()) {
            Args.Input = Arg;
        } else {
            Args.Error = QStringLiteral("unexpected argument %1").arg(Arg);
            return Args;
        }
    }
    // The input is checked before the output, so a command missing both reports the input.
    if (Args.Input.isEmpty())
        Args.Error = QStringLiteral("table %1 needs an input file").arg(Args.Verb);
    else if (Args.Output.isEmpty())
        Args.Error = QStringLiteral("-o FILE is required");
    return Args;
}

// Only the suffix decides, case-insensitively: "x.BIN" is a project, and any other name is read as
// a table file.
bool IsProjectFile(const QString& APath) {
    return QFileInfo(APath).suffix().compare(QLatin1String("bin"), Qt::CaseInsensitive) == 0;
}

void Report(QTextStream& AErr, const TModelResult& AResult) {
    for (const QString& Line : AResult.Errors + AResult.Warnings)
        AErr << Line << Qt::endl;
}

int Export(const TTableArgs& AArgs, QTextStream& AOut, QTextStream& AErr) {
    TTableValues Values{};
    if (IsProjectFile(AArgs.Input)) {
        // The loadable table of a project.
        TConfiguration Configuration;
        const TModelResult Opened = OpenProjectFile(Configuration, AArgs.Input);
        // Warnings are printed even when opening succeeds.
        Report(AErr, Opened);
        if (!Opened.Ok())
            return kExitUsage;
        Values = Configuration.Loadable().TableValues();
    } else {
        // The draft held by a table file; the window's words about its draft have no place here.
        TModelResult Opened;
        const QString Reason = ReadTableFile(AArgs.Input, Values, Opened);
        Report(AErr, Opened);
        if (!Opened.Ok())
            return kExitUsage;
        // A non-empty reason from ReadTableFile fails the export even when Opened holds no error.
        if (!Reason.isEmpty()) {
            AErr << QStringLiteral("%1: %2").arg(AArgs.Input, Reason) << Qt::endl;
            return kExitUsage;
        }
    }
    const QString Csv = TableToCsv(Values, AArgs.Separator);
    if (AArgs.Output == QLatin1String("-")) {
        AOut << Csv;
        AOut.flush();
        return kExitOk;
    }
    const QString Error = WriteReplacing(AArgs.Output, Csv.toUtf8());
    if (!Error.isEmpty()) {
        AErr << Error << Qt::endl;
        return kExitUsage;
    }
    AOut << LocalText("Таблица записана в %1", "Table written to %1").arg(AArgs.Output) << Qt::endl;
    return kExitOk;
}

int Import(const TTableArgs& AArgs, QIODevice* ABinaryOut, QTextStream& AOut, QTextStream& AErr) {
    QFile File;
    TModelResult Opened;
    if (!OpenRegularFile(File, AArgs.Input, kMaxCsvSize, Opened)) {
        Report(AErr, Opened);
        return kExitUsage;
    }
    // At most kMaxCsvSize bytes are read, the same limit that was given to OpenRegularFile.
    const TCsvTable Table = TableFromCsvBytes(File.read(kMaxCsvSize));
    if (!Table.Ok()) {
        AErr << AArgs.Input << ": " << Table.Error << Qt::endl;
        return kExitUsage;
    }
    // Cells above 200 are only counted and reported; the import goes on.
    if (Table.AboveCellMax > 0)
        AErr << LocalText("Клеток со значением больше 200: %1", "Cells above 200: %1").arg(Table.AboveCellMax)
             << Qt::endl;
    TTable Draft;
    Draft.SetTableValues(Table.Values);
    if (AArgs.Output == QLatin1String("-")) {
        QString Error;
        const QByteArray Contents = TableFileBytes(Draft, &Error);
        // Text queued on AOut is flushed first, so it is not mixed into the binary bytes sent to
        // the same standard output.
        AOut.flush();
        // No bytes, no binary device and a short write all end with the same single message.
        if (Contents.isEmpty() || !ABinaryOut || ABinaryOut->write(Contents) != Contents.size()) {
            AErr << QStringLiteral("-o -: cannot write to standard output") << Qt::endl;
            return kExitUsage;
        }
        // Flushing the file device pushes the bytes out before the command returns.
        if (auto* Out = qobject_cast<QFileDevice*>(ABinaryOut))
            Out->flush();
        return kExitOk;
    }
    // Output to a path is written by SaveTableFile, and its errors and warnings are printed.
    const TModelResult Saved = SaveTableFile(Draft, AArgs.Output);
    Report(AErr, Saved);
    if (!Saved.Ok())
        return kExitUsage;
    AOut << LocalText("Таблица записана в %1", "Table written to %1").arg(AArgs.Output) << Qt::endl;
    return kExitOk;
}
} // namespace

int RunTableCommand(const QStringList& AArguments, QIODevice* ABinaryOut, QTextStream& AOut,
                    QTextStream& AErr) {
    const TTableArgs Args = ParseTableArgs(AArguments);
    if (!Args.Error.isEmpty()) {
        // Usage errors get the program-name prefix; errors from the verbs are printed as they
        // come.
        AErr << "tarvel-cli: " << Args.Error << Qt::endl;
        return kExitUsage;
    }
    return Args.Verb == QLatin1String("export") ? Export(Args, AOut, AErr)
                                                : Import(Args, ABinaryOut, AOut, AErr);
}
