// Runs tarvel-cli in this process, as its main would, and keeps what it printed.
#pragma once

#include "CliOptions.h"
#include "CliRunner.h"

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>

struct TCliRun {
    int Exit = -1;
    QString Out;
    QString Err;
};

// ASetup may adjust the runner before it starts (search ports, binary output).
inline TCliRun RunCli(const QStringList& AArguments, const std::function<void(TCliRunner&)>& ASetup = {}) {
    TCliRun run;
    const TCliParseResult parsed = ParseCliArguments(AArguments);
    if (!parsed.Error.isEmpty()) {
        run.Exit = exUsage;
        run.Err = parsed.Error;
        return run;
    }
    QTextStream out(&run.Out);
    QTextStream err(&run.Err);
    TCliRunner runner(parsed.Options, out, err);
    if (ASetup)
        ASetup(runner);
    run.Exit = runner.Run();
    return run;
}
