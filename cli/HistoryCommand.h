// "tarvel-cli history [list|show N]": the logbook of device changes, newest first, and one
// entry's differences; and "history:N" as a side of diff and report.
#pragma once

#include "CliCommand.h"
#include "CliOptions.h"
#include "Logbook.h"

#include <QTextStream>

class TConfiguration;

// Prints the list or the entry and returns the exit status (2: no such entry, an unreadable
// index or a damaged entry file).
int RunHistoryCommand(const TCliOptions& AOptions, TCliHost& AHost);

// Entry ANumber (1 = the newest) of ALogbook opened into AConfiguration, its index line into
// *AEntry. False after the message on AErr when there is no such entry, it keeps no
// configuration, or its file is missing or damaged.
bool LoadHistoryEntry(const TLogbook& ALogbook, int ANumber, TConfiguration& AConfiguration,
                      TLogEntry* AEntry, QTextStream& AErr);
