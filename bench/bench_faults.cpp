// The long run of the fault schedules (tests/FaultHarness.h): device-changing commands under
// random faults, each outcome held against what the simulated device holds. Prints the tally
// (schedules run, false successes, false failures, unasked changes) and every failing schedule
// with its seed; "tarvel-bench-faults --seed N" runs one again alone and prints it in full.
//
//   tarvel-bench-faults [--schedules N] [--first SEED] [--jobs J]
//
// Defaults: 10000 schedules from seed 1000000 in 20 worker processes (the schedules wait on
// reply time-outs far more than they compute, so more workers than cores pay off).
#include "FaultHarness.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

int main(int argc, char** argv) {
    const int worker = HandleFaultWorkerArguments(argc, argv);
    if (worker >= 0)
        return worker;
    QCoreApplication app(argc, argv);
    int schedules = 10000;
    uint64_t first = 1'000'000;
    int jobs = 20;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--schedules"))
            schedules = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--first"))
            first = args[i + 1].toULongLong();
        else if (args[i] == QLatin1String("--jobs"))
            jobs = args[i + 1].toInt();
    }
    QTextStream out(stdout);
    out << "fault schedules " << qulonglong(first) << ".." << qulonglong(first) + uint64_t(schedules) - 1
        << " in " << jobs << " workers" << Qt::endl;
    QElapsedTimer clock;
    clock.start();
    int reported = 0;
    const TFaultTally tally = RunFaultWorkers(
        QCoreApplication::applicationFilePath(), first, schedules, jobs, [&](const TFaultTally& AT) {
            if (AT.Schedules / 500 > reported / 500)
                out << AT.Summary() << " after " << clock.elapsed() / 1000 << " s" << Qt::endl;
            reported = AT.Schedules;
        });
    for (const QString& line : tally.FailedLines)
        out << "FAIL " << line << '\n';
    out << tally.Summary() << " in " << clock.elapsed() / 1000 << " s" << Qt::endl;
    return tally.FailedLines.isEmpty() && tally.Schedules == schedules ? 0 : 1;
}
