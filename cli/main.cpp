// tarvel-cli: the command-line companion of the configuration tool, for production lines,
// scripts and service work.
#include "CliOptions.h"
#include "CliRunner.h"
#include "ScopeCommand.h"
#include "TableCommands.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <memory>

int main(int argc, char* argv[]) {
    const std::unique_ptr<QCoreApplication> app = MakeCliApplication(argc, argv);
    // The window's names: its per-user data folder and preferences file are shared.
    QCoreApplication::setApplicationName(QStringLiteral("tarvel"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tarvel"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    const TCliParseResult parsed = ParseCliArguments(app->arguments().mid(1));
    if (!parsed.Error.isEmpty()) {
        err << "tarvel-cli: " << parsed.Error << "\n\n" << CliUsage();
        return exUsage;
    }
    if (parsed.Options.Help) {
        out << CliHelp(parsed.Options);
        return 0;
    }
    QFile binaryOut;
    const bool haveBinaryOut = binaryOut.open(stdout, QIODevice::WriteOnly);
    if (parsed.Options.Command == TCliCommand::Table) {
        SetCurrentLang(parsed.Options.Lang);
        return RunTableCommand(parsed.Options.TableArgs, haveBinaryOut ? &binaryOut : nullptr, out, err);
    }
    TCliRunner runner(parsed.Options, out, err);
    if (haveBinaryOut)
        runner.SetBinaryOutput(&binaryOut);
    return runner.Run();
}
