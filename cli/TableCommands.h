// "tarvel-cli table export FILE -o OUT.csv" and "tarvel-cli table import IN.csv -o OUT.val":
// tables between the tool's files and spreadsheets, without a device.
#pragma once

#include <QIODevice>
#include <QStringList>
#include <QTextStream>

// AArguments: what follows "table" on the command line; ABinaryOut takes a table file made
// for "-o -" (standard output). Returns the exit status (0, or 2 for bad usage and for an
// input that cannot be read or is not a table; nothing is written then).
int RunTableCommand(const QStringList& AArguments, QIODevice* ABinaryOut, QTextStream& AOut,
                    QTextStream& AErr);
