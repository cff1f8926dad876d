#include "SimManual.h"

#include "ManualText.h"

namespace {
// Single-letter names get one dash and longer ones two, so names "l" and "latency" with value name
// "MS" become "-l, --latency MS". A flag without a value name gets no trailing word.
QString Term(const QCommandLineOption& AOption) {
    QStringList names;
    for (const QString& name : AOption.names())
        names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    QString term = names.join(QStringLiteral(", "));
    if (!AOption.valueName().isEmpty())
        term += QLatin1Char(' ') + AOption.valueName();
    return term;
}
} // namespace

// Builds the help page of tarvel-sim from fixed text plus the options the parser was given, and
// leaves the layout to RenderManual. Term turns each option into the label of its OPTIONS entry.
// The page is then filled with name, summary, synopsis, description and three sections in a fixed
// order: options, examples, exit status.
QString SimManual(const QList<QCommandLineOption>& AOptions) {
    TManualPage page;
    page.Name = QStringLiteral("tarvel-sim");
    page.Summary = QStringLiteral("simulated Tarvel device on a pseudo-terminal");
    // The synopsis is a list of usage lines; this program has one.
    page.Synopsis = {QStringLiteral("tarvel-sim [OPTION]...")};
    page.Description = QStringLiteral(
        "Runs one or more simulated Tarvel devices, each behind its own pseudo-terminal, so that "
        "the tool, tarvel-cli and the tests talk to them as to a device on a serial port. The "
        "device answers the tool's operations, its loader and the program transfer included.\n"
        "The path of each device's port is printed on its own line of standard output, and the "
        "program runs until it is interrupted (Ctrl+C or SIGTERM). Each port is also listed in "
        "the per-user runtime folder, where the tool's port search finds it.\n"
        "The fault options make the device misbehave the way real lines and devices do.");

    TManualSection options{QStringLiteral("OPTIONS"), {}, {}};
    // The help option comes from the parser's addHelpOption and is not in AOptions, so its entry
    // is written by hand. It is placed ahead of the program's own options, which follow in the
    // order AOptions gives them.
    options.Entries << TManualEntry{QStringLiteral("-h, --help"), QStringLiteral("Show this help and exit.")};
    for (const QCommandLineOption& option : AOptions)
        options.Entries << TManualEntry{Term(option), option.description()};
    page.Sections << options;

    // Each example is a command line built from the options listed above, paired with what the
    // simulated device then does.
    page.Sections << TManualSection{
        QStringLiteral("EXAMPLES"),
        {},
        {{QStringLiteral("tarvel-sim --kind 3 --password 1234"),
          QStringLiteral("A device with the 3D characteristic that wants the password 1234.")},
         {QStringLiteral("tarvel-sim --devices 2 --latency 20"),
          QStringLiteral("Two devices on two ports, each answering 20 ms late.")},
         {QStringLiteral("tarvel-sim --tcp 4001"),
          QStringLiteral("The device as a raw TCP stream on the loopback: tarvel-cli -p "
                         "socket://127.0.0.1:4001 reaches it as a Wi-Fi serial bridge.")},
         {QStringLiteral("tarvel-sim --drop 0x21:once --verbose"),
          QStringLiteral("Ignores the first configuration write request and prints the exchange.")},
         {QStringLiteral("tarvel-sim --drop 3:once --program-start-ms 7000 --clear-on-any-3"),
          QStringLiteral("Loses the checksum confirmation of a program transfer; the new program starts "
                         "7 s later and would erase its journal on a repeated checksum frame.")}}};

    page.Sections << TManualSection{
        QStringLiteral("EXIT STATUS"),
        {},
        {{QStringLiteral("0"), QStringLiteral("Stopped by an interrupt or a termination signal.")},
         {QStringLiteral("1"),
          QStringLiteral("A device could not be started (no pseudo-terminal, unusable key file, a TCP "
                         "port that cannot be listened on).")},
         {QStringLiteral("2"), QStringLiteral("Bad usage: an unknown option or a value out of range.")}}};
    return RenderManual(page);
}
