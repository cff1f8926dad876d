// tarvel-cli: the command-line companion of the configuration tool, for production lines,
// scripts and service work.
#include "CliOptions.h"
#include "CliRunner.h"
#include "TableCommands.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const TCliParseResult parsed = ParseCliArguments(app.arguments().mid(1));
    if (parsed.Options.Help) {
        out << CliUsage();
        return 0;
    }
    if (!parsed.Error.isEmpty()) {
        err << "tarvel-cli: " << parsed.Error << "\n\n" << CliUsage();
        return exUsage;
    }
    if (parsed.Options.Command == TCliCommand::Table) {
        SetCurrentLang(parsed.Options.Lang);
        return RunTableCommand(parsed.Options.TableArgs, out, err);
    }
    TCliRunner runner(parsed.Options, out, err);
    return runner.Run();
}
