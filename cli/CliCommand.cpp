/*
 * Checks a log file first with the output-target rules, then by opening it for append, which
 * creates a missing file.
 */
#include "CliCommand.h"

#include "FileAccess.h"

#include <QFile>

QString AppendTargetProblem(const QString& AFile) {
    QString problem = OutputTargetProblem(AFile);
    if (problem.isEmpty()) {
        QFile probe(AFile);
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Append))
            problem = probe.errorString();
    }
    return problem;
}
