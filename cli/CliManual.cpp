/*
 * Builds the command-line tool's manual from fixed sections of term-and-text entries: the global
 * options, the commands, examples and exit status. The full page and the per-command page both
 * take their command entries from Commands(). The per-command page keeps only the entries whose
 * first word is the asked command, and RenderManual turns either page into text.
 */
#include "CliManual.h"

#include "ManualText.h"

#include <algorithm>

namespace {
// Both strings are decoded as UTF-8 because some entry texts hold non-ASCII characters, such as
// the quoted label in the table import entry.
TManualEntry E(const char* ATerm, const char* AText) {
    return {QString::fromUtf8(ATerm), QString::fromUtf8(AText)};
}

// The global options section is built anew on each call. Its terms are the switches as the user
// types them, with short and long forms together.
TManualSection GlobalOptions() {
    return {QStringLiteral("OPTIONS"),
            QStringLiteral("Global options come before the command."),
            {E("-h, --help", "Show this help and exit."),
             E("-p, --port NAME",
               "System name or device path of the port (ttyUSB0, /dev/ttyUSB0, COM3), or a port reached "
               "through the network: rfc2217://HOST:PORT (an RFC 2217 server such as ser2net) or "
               "socket://HOST:PORT (a raw TCP stream, as Wi-Fi serial bridges give); the same names go "
               "into --ports. Neither carries any authentication: reach a distant device through an SSH "
               "tunnel. Without -p the port search probes every port at once and takes the first on "
               "which the device answers; write, journal clear and settime go only to the one device "
               "that answers, and with several answering end with exit 2 before anything is sent."),
             E("-b, --baud N", "9600 14400 19200 38400 57600 115200; default 57600."),
             E("-t, --timeout S",
               "Reply time-out in whole seconds, 1..10; default 3 (for flash: the time-out of each "
               "block and of the checksum, default 5)."),
             E("--password PW", "At most 8 characters; default empty."),
             E("--log FILE", "Exchange log (password bytes masked)."),
             E("--lang ru|en", "Language of messages; default ru."),
             E("--history DIR",
               "The logbook folder (default: History in the tool's data folder). Every configuration "
               "read and write, every backup read before a program replacement, every replacement and "
               "every journal clear adds an entry: the configuration as a project file and a line of "
               "DIR/index.csv (time, operation, port, program, outcome, file, changes). Also accepted "
               "after the command."),
             E("--key-file FILE",
               "Ini file with a [DeviceKey] section (P, Q, K): the device's scrambling key, when it is "
               "not the built-in one (the same section as in the tool's preferences).")}};
}

// CliCommandManual matches a command by the first word of each term, so each term must begin with
// the command's name. Several entries may share that word: both stats entries, or table export and
// table import, end up on one page.
TManualSection Commands() {
    return {
        QStringLiteral("COMMANDS"),
        {},
        {E("help [COMMAND]", "This manual, or the part of it about COMMAND."),
         E("ports", "Serial ports, one per line, in search order."),
         E("find [--ports P1,P2,...] [--within S]",
           "Probe those ports (default all; with -p that port alone) in parallel; print the first that "
           "answers; exit 1 after S seconds (default 10)."),
         E("params [-n N] [--format text|csv|json]",
           "N polls (default 1) at 5 per second, one line per sample."),
         E("read -o FILE", "Settings read; save as a project file. -o - writes it to standard output, as do "
                           "journal read, table export, table import and stats."),
         E("write FILE [--verify]",
           "Write the configuration of a project file to the device. --verify reads it back afterwards "
           "and fails when the device holds something else. A change whose confirmation did not come "
           "back (this one, journal clear, settime) ends with exit 1 and a line starting \"unknown:\": "
           "the device may have carried it out; read it to check."),
         E("scope --base 0.25|1|5 -o FILE",
           "Oscilloscope capture to .csv, .png or .jpg. A picture that cannot be encoded is exit 1 "
           "and writes nothing."),
         E("journal read -o FILE | journal clear", "FILE gets the 1536 raw journal bytes."),
         E("settime", "Send the computer's local date and time."),
         E("flash FILE [--within S] [--backup FILE.bin] [--ports P1,P2,... [--each]]",
           "Write a device program (1..65535 bytes) through the loader. Without -p or --each the "
           "devices that answer on the ports (--ports, default all) are looked for first: one is "
           "flashed, several refuse the command (exit 2) before anything is sent, none lets the loader "
           "search take a device that sits in its loader. --within S: seconds to wait for the loader "
           "to answer. --backup FILE.bin: save the configuration of the device to be flashed as a "
           "project file first; with --each one file per port (FILE-PORT.bin), and a port whose "
           "backup fails is not flashed. --each: write the program to the device on every listed "
           "port. One line per port on standard output: \"PORT ok\" or \"PORT failed: reason\"; "
           "exit 1 unless every one is ok."),
         E("table export FILE -o OUT.csv [--separator ,|;|tab]",
           "The draft of a table file (.val), or the loadable table of a project file (.bin), as CSV; "
           "fields separated by commas unless --separator names ';' or tab."),
         E("table import IN.csv -o OUT.val",
           "A table file made from a CSV in the export's layout, its fields separated by ',', ';' or "
           "tabs (the first line decides). An empty field is an unset cell as \"Очистить черновик\" "
           "leaves it (100); values 0..255, with the count of those above 200 on standard error. "
           "-o - writes the table file to standard output."),
         E("stats FILE.sts -o OUT.csv",
           "A statistics recording as CSV, one line per sample. A file cut short (a power loss while "
           "it was written) is converted up to its last whole record; the bytes cut are said on "
           "standard error and the exit status is 0."),
         E("stats FILE.sts --cells [--scale N] [--ratio] [--separator S] -o OUT.csv",
           "The time the engine spent in each cell of the 3D table: 12 lines, row 0 first as table "
           "export writes them, of 32 fields, seconds with one decimal (0.0 where never). Each sample "
           "counts until the next one, at most 1 s; the last counts nothing. --scale 0|1|2: the "
           "engine-speed scale of the columns (default 0: 50 rpm steps; 1: 100; 2: 200). --ratio: "
           "the mean output / input ratio in % there instead, weighted by time (an empty field where "
           "no input was recorded). --separator ,|;|tab: fields separated by commas (default) or tabs "
           "with decimal points, or by ';' with decimal commas, as a spreadsheet of a comma locale reads "
           "them."),
         E("record -o FILE.sts [--for DURATION] [--rate N] [--within S]",
           "Record live values without the window: N reads a second (1..10, default 5), each sample "
           "appended to FILE.sts as a whole record at once and forced to the disk at least every 5 s, "
           "so the file is a valid recording whenever the program stops, even killed. An existing "
           "FILE.sts stays as it was until the first sample is in (the samples go to a hidden file "
           "beside it, which takes its name then). Ends after DURATION (30s, 10m, 8h, at most 366 "
           "days; a plain number is seconds) or at Ctrl+C or SIGTERM, with exit 0; a run that "
           "recorded no sample (no device found, Ctrl+C during the search, a device that never "
           "answered) says so and ends with exit 1. "
           "A progress line every 10 s on standard error. A device that stops answering is polled "
           "again (without -p: searched for again) and the gap stays in the file."),
         E("diff A B [--cells]",
           "What differs from A to B: project files (.bin), table files (.val), or the word device for "
           "what the device holds now (read on -p PORT or the port the search finds). One line per "
           "difference, nothing when equal; a table's cells fold into one line with their count and "
           "largest change (--cells: a line per cell). Against the device only what it holds is "
           "compared: the settings and the characteristic of its kind. history:N names entry N of the "
           "logbook (1 = the newest, as history list numbers them). Exit 0 equal, 1 different, "
           "2 bad input or a device that cannot be read."),
         E("history [list [--format text|csv|json] | show N]",
           "The logbook, newest first, one line each; show N: the entry and its differences to the "
           "earlier kept entry of the same port. Exit 2 when N is not an entry or its file is "
           "damaged."),
         E("report SOURCE -o FILE.pdf [--FIELD TEXT]...",
           "The installation report as an A4 PDF with real text: the date, the tool's version, the "
           "port and program when SOURCE is the device or a logbook entry, the fields given, the "
           "settings as the window shows them (in the --lang language), and the characteristic of "
           "the active kind as a picture and as numbers. SOURCE is a project file, device (read on -p "
           "PORT or the port the search finds; the read goes into the logbook) or history:N. A "
           "damaged project or entry, or a device that does not answer: exit 2, nothing written. FIELD "
           "is one of vehicle, vin, plate, odometer, customer, workshop, installer and note.")}};
}
} // namespace

// Collects every command entry whose first word equals ACommand, and one synopsis line per form of
// each. For example, "table" picks up table export and table import, giving two entries and two
// synopsis lines. A name that matches no entry gives an empty string.
QString CliCommandManual(const QString& ACommand) {
    TManualSection part{QStringLiteral("COMMAND"), {}, {}};
    QStringList synopsis;
    for (const TManualEntry& entry : Commands().Entries) {
        // The first space-separated word of the term; a term with no space, such as "ports", is
        // compared whole.
        if (entry.Term.section(QLatin1Char(' '), 0, 0) != ACommand)
            continue;
        part.Entries << entry;
        // "journal read -o FILE | journal clear" is two forms; "history [list | show N]" is one.
        QStringList forms = entry.Term.split(QStringLiteral(" | "));
        if (!std::all_of(forms.begin(), forms.end(),
                         [&ACommand](const QString& AForm) { return AForm.startsWith(ACommand + ' '); }))
            forms = QStringList{entry.Term};
        for (const QString& form : forms)
            synopsis << QStringLiteral("tarvel-cli [global options] %1").arg(form);
    }
    // An empty string tells the caller that no command has that name.
    if (part.Entries.isEmpty())
        return {};
    TManualPage page;
    page.Name = QStringLiteral("tarvel-cli %1").arg(ACommand);
    page.Summary = QStringLiteral("one command of tarvel-cli");
    page.Synopsis = synopsis;
    // The per-command page points to the full help for the global options and exit status instead
    // of repeating them.
    page.Description =
        QStringLiteral("The global options (port, speed, time-out, password, log, language, key "
                       "file) and the exit status are in tarvel-cli --help.");
    page.Sections << part;
    return RenderManual(page);
}

// The full manual page. Its sections are appended in this order: options, commands, examples, exit
// status.
QString CliManual() {
    TManualPage page;
    page.Name = QStringLiteral("tarvel-cli");
    page.Summary = QStringLiteral("command-line companion of the Tarvel setup tool");
    page.Synopsis = {QStringLiteral("tarvel-cli [global options] COMMAND [command options]"),
                     QStringLiteral("tarvel-cli --help")};
    page.Description = QStringLiteral(
        "Runs one operation of the Tarvel setup tool from a script, a production line or a service "
        "laptop: finds the device, polls its live values, reads and writes its configuration, "
        "captures oscilloscope traces, reads and clears its journal, sets its clock and replaces its "
        "program; and converts the tool's files. It speaks to the device the way the window does, "
        "one exchange at a time with the same time-outs and repeats.\n"
        "Results go to standard output or to the named file; messages go to standard error.");
    page.Sections << GlobalOptions() << Commands();
    // The params example polls 50 times at five per second, which is where its "Ten seconds" comes
    // from.
    page.Sections << TManualSection{
        QStringLiteral("EXAMPLES"),
        {},
        {E("tarvel-cli find", "Print the port on which the device answers."),
         E("tarvel-cli -p ttyUSB0 params -n 50 --format csv", "Ten seconds of live values as CSV."),
         E("tarvel-cli --password 1234 read -o car.bin", "Save the device's configuration.")}};
    // The exit codes listed here match TCliExit: exOk 0, exDevice 1, exUsage 2.
    page.Sections << TManualSection{
        QStringLiteral("EXIT STATUS"),
        {},
        {E("0", "Success."),
         E("1", "The device failed: no answer, a refused password, a checksum not confirmed; or the "
                "captured picture could not be encoded."),
         E("2", "Bad usage; an input file that is unreadable, invalid or not a regular file; an output "
                "that is not a regular file or cannot be written.")}};
    return RenderManual(page);
}
