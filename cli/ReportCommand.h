// "tarvel-cli report SOURCE -o FILE.pdf": the installation report of a project file, of what the
// device holds (SOURCE "device") or of a logbook entry (SOURCE "history:N").
#pragma once

#include "CliCommand.h"
#include "CliOptions.h"

class TConfiguration;

// Where the configuration of the report came from: the port and program name of a device read
// or a logbook entry.
struct TReportOrigin {
    QString Source;
    QString Port;
    QString ProgramName;
};

// A project file or history:N opened into AConfiguration; false after the message (a damaged
// file or entry: nothing is written).
bool LoadReportSource(const TCliOptions& AOptions, TCliHost& AHost, TConfiguration& AConfiguration,
                      TReportOrigin* AOrigin);

// The report as a PDF into -o; the exit status.
int WriteReport(const TCliOptions& AOptions, TCliHost& AHost, const TConfiguration& AConfiguration,
                const TReportOrigin& AOrigin);
