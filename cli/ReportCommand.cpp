/*
 * Opens the source of an installation report, either a logbook entry named history:N or a project
 * file, and renders it as a PDF through the host's output. LoadReportSource fills the
 * configuration and a TReportOrigin, and WriteReport copies both into the report together with the
 * current time and the tool version.
 */
#include "ReportCommand.h"

#include "ConfigFiles.h"
#include "Configuration.h"
#include "HistoryCommand.h"
#include "InstallReport.h"

bool LoadReportSource(const TCliOptions& AOptions, TCliHost& AHost, TConfiguration& AConfiguration,
                      TReportOrigin* AOrigin) {
    AOrigin->Source = AOptions.InputFile;
    // A positive HistorySideNumber means a logbook entry; the origin then names the entry's file
    // and takes its port and program name, which a project file leaves empty.
    if (const int number = HistorySideNumber(AOptions.InputFile); number > 0) {
        TLogEntry entry;
        if (!LoadHistoryEntry(AHost.Logbook(), number, AConfiguration, &entry, AHost.Err()))
            return false;
        AOrigin->Source = QStringLiteral("%1 (%2)").arg(AOptions.InputFile, entry.FileName);
        AOrigin->Port = entry.Port;
        AOrigin->ProgramName = entry.ProgramName;
        return true;
    }
    const TModelResult opened = OpenProjectFile(AConfiguration, AOptions.InputFile);
    for (const QString& line : opened.Errors + opened.Warnings)
        AHost.Err() << AOptions.InputFile << ": " << line << Qt::endl;
    return opened.Ok();
}

int WriteReport(const TCliOptions& AOptions, TCliHost& AHost, const TConfiguration& AConfiguration,
                const TReportOrigin& AOrigin) {
    TInstallReport report;
    report.Configuration = &AConfiguration;
    report.Fields = AOptions.Report;
    report.Time = QDateTime::currentDateTime();
    report.Version = ToolVersion();
    report.Source = AOrigin.Source;
    report.Port = AOrigin.Port;
    report.ProgramName = AOrigin.ProgramName;
    const int code = AHost.WriteOutput(InstallReportPdf(report));
    // The output path is confirmed only after a successful write, and not when the output is "-".
    if (code == exOk && AOptions.OutputFile != QLatin1String("-"))
        AHost.Info() << QStringLiteral("report: %1").arg(AOptions.OutputFile) << '\n';
    return code;
}
