// Command line of tarvel-cli: global options, then a command and its own options.
#pragma once

#include "Dictionary.h"
#include "InstallReport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

enum class TCliCommand {
    None,
    Ports,
    Find,
    Params,
    Read,
    Write,
    Scope,
    JournalRead,
    JournalClear,
    SetTime,
    Flash,
    Table,   // export / import of a table file, no device
    Stats,   // a statistics file to CSV, no device
    Diff,    // two configurations or tables, one of them may be the device
    Record,  // live values into a statistics file, headless
    History, // the logbook of device changes
    Report   // the installation report as a PDF
};
enum class THistoryAction { List, Show };

enum class TParamsFormat { Text, Csv, Json };

struct TCliOptions {
    // global
    QString Port;
    qint32 Baud = 57600;
    int TimeoutSeconds = 3;
    bool TimeoutGiven = false; // flash keeps the loader's own time-out unless -t is given
    QByteArray Password;       // 8-bit characters, at most 8
    QString LogFile;
    QString KeyFile; // empty: the [DeviceKey] of the window's preferences file, when it has one
    TLangValue Lang = lRus;
    QString HistoryDir; // empty: the folder "History" of the tool's data folder
    // command
    TCliCommand Command = TCliCommand::None;
    QStringList FindPorts;
    int WithinSeconds = 10;
    bool WithinGiven = false;
    int Polls = 1;
    TParamsFormat Format = TParamsFormat::Text;
    QString OutputFile; // "-": standard output
    QString InputFile;
    QString ScopeBase;   // "0.25", "1" or "5"
    bool Each = false;   // flash: every answering port gets its own transfer
    QString BackupFile;  // flash: the configuration is read into this project file first
    bool Verify = false; // write: read the image back and compare
    bool Help = false;
    QString HelpCommand;   // help COMMAND: the part of the manual about that command
    QStringList TableArgs; // what follows "table"
    QString OtherFile;     // diff: the second side (InputFile the first); "device" for the device
    bool EachCell = false; // diff: a line per table cell instead of one folded line
    // stats --cells: seconds (or with --ratio the mean output / input ratio) per table cell
    // under the engine-speed scale StatsScale.
    bool StatsCells = false;
    bool StatsRatio = false;
    int StatsScale = 0;
    // Between the fields of stats --cells: ',' or a tab with decimal points, ';' with decimal
    // commas (what a spreadsheet of a comma locale reads).
    QChar StatsSeparator = QLatin1Char(',');
    bool StatsSeparatorGiven = false;
    // record: how long (0: until Ctrl+C or SIGTERM) and how many reads a second.
    qint64 RecordSeconds = 0;
    int RecordRate = 5;
    // history list | show N
    THistoryAction HistoryAction = THistoryAction::List;
    int HistoryNumber = 0;
    // read: the read is the backup before a program replacement (flash --backup)
    bool BackupRead = false;
    TReportFields Report;
};

// "history:N" names the logbook's entry N (1 = the newest); 0 when AText is not one.
int HistorySideNumber(const QString& AText);

// "30s", "10m", "8h" (a plain number is seconds) in seconds; -1 when the text is not one.
qint64 ParseDuration(const QString& AText);

struct TCliParseResult {
    TCliOptions Options;
    QString Error; // empty when the command line is good
};

// AArguments without the program name.
TCliParseResult ParseCliArguments(const QStringList& AArguments);
QString CliUsage();
// What -h, --help and help [COMMAND] print.
QString CliHelp(const TCliOptions& AOptions);
