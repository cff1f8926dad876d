/*
 * Turns the tarvel-sim command line into a TSimOptions and then pushes those options onto a
 * TSimHost and its device model. ParseSimOptions registers the options held in TOptionSet and
 * answers help with the manual built from that same set. It then reads settings and faults through
 * ReadInt and ReadCodeFault, which refuse bad values with a message naming the option.
 * ApplySimOptions runs afterwards and sets the key, kind, password and reboot time on the model,
 * then speed, latency, faults and plan on the host.
 */
#include "SimOptions.h"

#include "SimHost.h"
#include "SimManual.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QHostAddress>
#include <QSettings>
#include <QStringEncoder>

namespace {
// With --garbage, each reply is preceded by this many junk bytes, which the host fills from its
// repeating junk pattern.
constexpr int kGarbageBytes = 5;
// With --split, each reply goes out in this many parts; the pause between parts stays at the
// TSimFaults default.
constexpr int kSplitParts = 3;

// Each option object exists here once, so the parser and the manual page use the same names, value
// names and descriptions.
struct TOptionSet {
    QCommandLineOption Baud{"baud", "Line speed in baud (default 57600).", "N"};
    QCommandLineOption Latency{"latency", "Pause before each reply starts, in ms (default 0).", "MS"};
    QCommandLineOption Password{"password", "Device password, up to 8 characters.", "PW"};
    QCommandLineOption Kind{"kind", "Characteristic kind 0..3 (1D, 2D yellow, 2D speed, 3D).", "K"};
    QCommandLineOption Devices{"devices", "Number of simulated devices, each on its own port.", "N"};
    QCommandLineOption RebootMs{"reboot-ms", "Time the device takes to reboot into its loader (150).", "MS"};
    QCommandLineOption Key{"key", "Ini file with a [DeviceKey] section (P, Q, K) to scramble with.", "FILE"};
    QCommandLineOption NoRegister{"no-register", "Do not list the port for the tool's port search."};
    QCommandLineOption Verbose{"verbose", "Print every request and reply as hex on stderr."};
    QCommandLineOption Tcp{"tcp",
                           "Also serve the device as a raw TCP stream on this port (0: any free one; "
                           "the next devices on the next ports). Prints socket://ADDRESS:PORT instead "
                           "of the pseudo-terminal.",
                           "PORT"};
    QCommandLineOption TcpAddress{"tcp-address", "Address the --tcp port listens on (default 127.0.0.1).",
                                  "ADDR"};
    QCommandLineOption Drop{"drop", "Do not answer requests with this code (CODE or CODE:once).", "CODE"};
    QCommandLineOption BadSum{"bad-sum", "Answer this code with a wrong checksum (CODE or CODE:once).",
                              "CODE"};
    QCommandLineOption Late{"late", "Answer this code late, after --late-ms (CODE or CODE:once).", "CODE"};
    QCommandLineOption LateMs{
        "late-ms", "How late --late answers, in ms (default 6000: past any reply time-out).", "MS"};
    QCommandLineOption Garbage{"garbage", "Send a few junk bytes before every reply."};
    QCommandLineOption Split{"split", "Write every reply in three parts with pauses between them."};
    QCommandLineOption D1Data{"d1-data", "Put 0xD1 bytes into labels, program name and parameters."};
    QCommandLineOption Silent{"silent", "Answer nothing."};
    QCommandLineOption Refuse{"refuse-password", "Refuse every password (reply 0x30)."};
    QCommandLineOption LoaderOnly{"loader-only", "Sit in the loader until a program is written."};
    QCommandLineOption RefuseCheckSum{"refuse-checksum",
                                      "In the loader, take every block but accept no checksum."};
    QCommandLineOption ProgramStart{
        "program-start-ms", "A new program starts MS ms after the loader confirmed it, deaf until then.",
        "MS"};
    QCommandLineOption LoseFirstParams{"lose-first-params",
                                       "A newly started program's first current-parameters reply is lost."};
    QCommandLineOption ClearOnAnyCode3{
        "clear-on-any-3", "The program takes any code 3 (a checksum frame too) as \"clear journal\"."};
    QCommandLineOption UnplugAfter{"unplug-after", "Pull the cable after N replies (once).", "N"};
    QCommandLineOption UnplugAfterBytes{"unplug-after-bytes", "Pull the cable after N reply bytes (once).",
                                        "N"};
    QCommandLineOption ReplugAfter{"replug-after", "After an unplug, plug in again after MS ms.", "MS"};
    QCommandLineOption Dump{"dump",
                            "Keep what the device holds (configuration, journal, program, clock) in FILE, "
                            "rewritten after every request that changed it; device N > 0 uses FILE.N.",
                            "FILE"};
    QCommandLineOption Plan{"fault-plan",
                            "Faults for chosen requests, counted from the first: REQUEST:KIND[=N],... with "
                            "KIND lose, drop, damage=BYTE, late=MS, garbage=N, power=MS or unplug.",
                            "PLAN"};

    // Device options come first, then fault options; the manual lists them in this order after its
    // hand-written help entry.
    QList<QCommandLineOption> All() const {
        const QList<QCommandLineOption> device{Baud, Latency,    Password, Kind, Devices,    RebootMs,
                                               Key,  NoRegister, Verbose,  Tcp,  TcpAddress, Dump};
        const QList<QCommandLineOption> faults{Drop,
                                               BadSum,
                                               Late,
                                               LateMs,
                                               Garbage,
                                               Split,
                                               D1Data,
                                               Silent,
                                               Refuse,
                                               LoaderOnly,
                                               RefuseCheckSum,
                                               ProgramStart,
                                               LoseFirstParams,
                                               ClearOnAnyCode3,
                                               UnplugAfter,
                                               UnplugAfterBytes,
                                               ReplugAfter,
                                               Plan};
        return device + faults;
    }
    void AddTo(QCommandLineParser* AParser) const { AParser->addOptions(All()); }
};

// Reads an integer option within limits; a missing option leaves the value alone.
bool ReadInt(const QCommandLineParser& AParser, const QCommandLineOption& AOption, int AMin, int AMax,
             int* AValue, QString* AError) {
    // An absent option keeps whatever the caller put in AValue, so the defaults of TSimOptions and
    // TSimFaults stand.
    if (!AParser.isSet(AOption))
        return true;
    bool ok = false;
    // toInt accepts only a whole decimal number, so "20ms" or "1e3" fail. Both bounds are
    // inclusive: --tcp 65535 passes, while --tcp 65536 reports "--tcp: a number from 0 to 65535 is
    // expected" and leaves AValue unchanged.
    const int value = AParser.value(AOption).toInt(&ok);
    if (ok && value >= AMin && value <= AMax) {
        *AValue = value;
        return true;
    }
    *AError = QStringLiteral("--%1: a number from %2 to %3 is expected")
                  .arg(AOption.names().constFirst())
                  .arg(AMin)
                  .arg(AMax);
    return false;
}

bool ReadCodeFault(const QCommandLineParser& AParser, const QCommandLineOption& AOption, TCodeFault* AFault,
                   QString* AError) {
    // ParseCodeFault writes AFault only on success, so an absent or a bad option leaves the fault
    // as it was.
    if (!AParser.isSet(AOption) || ParseCodeFault(AParser.value(AOption), AFault))
        return true;
    *AError = QStringLiteral("--%1: CODE or CODE:once is expected, CODE 0..255 or 0x00..0xFF")
                  .arg(AOption.names().constFirst());
    return false;
}

bool ReadFaults(const QCommandLineParser& AParser, const TOptionSet& AOpt, TSimFaults* AFaults,
                QString* AError) {
    // Flag faults are overwritten whether or not they are given, so an absent flag turns its fault
    // off. The code and number faults below change only when their option is present.
    AFaults->GarbageBytes = AParser.isSet(AOpt.Garbage) ? kGarbageBytes : 0;
    AFaults->SplitParts = AParser.isSet(AOpt.Split) ? kSplitParts : 0;
    AFaults->D1InData = AParser.isSet(AOpt.D1Data);
    AFaults->Silent = AParser.isSet(AOpt.Silent);
    AFaults->RefusePassword = AParser.isSet(AOpt.Refuse);
    AFaults->LoaderOnly = AParser.isSet(AOpt.LoaderOnly);
    AFaults->RefuseCheckSum = AParser.isSet(AOpt.RefuseCheckSum);
    AFaults->LoseFirstParams = AParser.isSet(AOpt.LoseFirstParams);
    AFaults->ClearOnAnyCode3 = AParser.isSet(AOpt.ClearOnAnyCode3);
    // The chain stops at the first bad option, so AError names only that one, and later faults
    // keep their earlier values. Late and program-start times are capped at one minute, and an
    // unplug count of 0 means off.
    return ReadCodeFault(AParser, AOpt.Drop, &AFaults->Drop, AError) &&
           ReadCodeFault(AParser, AOpt.BadSum, &AFaults->BadSum, AError) &&
           ReadCodeFault(AParser, AOpt.Late, &AFaults->Late, AError) &&
           ReadInt(AParser, AOpt.LateMs, 0, 60'000, &AFaults->LateMs, AError) &&
           ReadInt(AParser, AOpt.ProgramStart, 0, 60'000, &AFaults->ProgramStartMs, AError) &&
           ReadInt(AParser, AOpt.UnplugAfter, 0, 1'000'000, &AFaults->UnplugAfterReplies, AError) &&
           ReadInt(AParser, AOpt.UnplugAfterBytes, 0, 1'000'000'000, &AFaults->UnplugAfterBytes, AError);
}

bool ReadSettings(const QCommandLineParser& AParser, const TOptionSet& AOpt, TSimOptions* AOptions,
                  QString* AError) {
    if (AParser.isSet(AOpt.Password)) {
        AOptions->Password = AParser.value(AOpt.Password);
        // The limit counts QString characters before the windows-1251 encoding in ApplySimOptions;
        // the image holds a length byte and 8 characters.
        if (AOptions->Password->size() > 8) {
            *AError = QStringLiteral("--password: at most 8 characters");
            return false;
        }
    }
    // value() of an absent option is empty, and ApplySimOptions reads no key file when KeyFile is
    // empty.
    AOptions->KeyFile = AParser.value(AOpt.Key);
    AOptions->Register = !AParser.isSet(AOpt.NoRegister);
    AOptions->Verbose = AParser.isSet(AOpt.Verbose);
    if (AParser.isSet(AOpt.TcpAddress)) {
        AOptions->TcpAddress = AParser.value(AOpt.TcpAddress);
        // QHostAddress parses only numeric addresses, so a host name such as "localhost" is
        // refused, just as a malformed address is.
        if (QHostAddress(AOptions->TcpAddress).isNull()) {
            *AError = QStringLiteral("--tcp-address: an IPv4 or IPv6 address is expected");
            return false;
        }
    }
    AOptions->DumpFile = AParser.value(AOpt.Dump);
    if (AParser.isSet(AOpt.Plan)) {
        // On failure TFaultPlan::Parse leaves its own message in AError, and the option name is
        // put in front of it.
        AOptions->Plan = TFaultPlan::Parse(AParser.value(AOpt.Plan), AError);
        if (!AOptions->Plan) {
            *AError = QStringLiteral("--fault-plan: ") + *AError;
            return false;
        }
    }
    // The limits are 50 to 4 000 000 baud, kind 0..3 as in the option's help and 1 to 32 devices.
    // A TCP port of 0 asks for any free port.
    return ReadInt(AParser, AOpt.Baud, 50, 4'000'000, &AOptions->Baud, AError) &&
           ReadInt(AParser, AOpt.Latency, 0, 60'000, &AOptions->LatencyMs, AError) &&
           ReadInt(AParser, AOpt.Kind, 0, 3, &AOptions->Kind, AError) &&
           ReadInt(AParser, AOpt.Devices, 1, 32, &AOptions->Devices, AError) &&
           ReadInt(AParser, AOpt.RebootMs, 0, 60'000, &AOptions->RebootMs, AError) &&
           ReadInt(AParser, AOpt.ReplugAfter, 0, 3'600'000, &AOptions->ReplugAfterMs, AError) &&
           ReadInt(AParser, AOpt.Tcp, 0, 65535, &AOptions->TcpPort, AError);
}
} // namespace

// parse() is used instead of process(), so the parser never prints or exits on its own. Every
// outcome comes back as a TParseResult, with its text in AText.
TParseResult ParseSimOptions(const QStringList& AArguments, TSimOptions* AOptions, QString* AText) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulated Tarvel device on a pseudo-terminal. Prints the port path (one line per "
                       "device) and runs until interrupted."));
    const QCommandLineOption help = parser.addHelpOption();
    const TOptionSet options;
    options.AddTo(&parser);
    if (!parser.parse(AArguments)) {
        *AText = parser.errorText();
        return TParseResult::Error;
    }
    // Help is checked before positional arguments and option values, so --help together with a bad
    // --baud still shows the page.
    if (parser.isSet(help)) {
        *AText = SimManual(options.All());
        return TParseResult::Help;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *AText = QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().constFirst());
        return TParseResult::Error;
    }
    // Settings are read before faults; when both hold an error, only the settings error reaches
    // AText.
    const bool ok = ReadSettings(parser, options, AOptions, AText) &&
                    ReadFaults(parser, options, &AOptions->Faults, AText);
    return ok ? TParseResult::Run : TParseResult::Error;
}

// The key file is checked before anything else is applied, so a bad key file returns false with
// the model and host untouched. No later step can fail.
bool ApplySimOptions(const TSimOptions& AOptions, TSimHost* AHost, QString* AError) {
    TDeviceModel& model = AHost->Model();
    if (!AOptions.KeyFile.isEmpty()) {
        // Only a regular file is read: a FIFO would hold the start up until someone wrote to it.
        if (!QFileInfo(AOptions.KeyFile).isFile()) {
            *AError = QStringLiteral("--key: %1 is not a regular file").arg(AOptions.KeyFile);
            return false;
        }
        QSettings settings(AOptions.KeyFile, QSettings::IniFormat);
        // The key starts as the model's current one and reaches SetKey only after both checks
        // pass, so a failed load keeps the old key.
        TScrambleKey key = model.Key();
        if (!settings.childGroups().contains(QStringLiteral("DeviceKey")) ||
            !LoadScrambleKey(settings, &key)) {
            *AError = QStringLiteral("--key: no usable [DeviceKey] in %1").arg(AOptions.KeyFile);
            return false;
        }
        model.SetKey(key);
    }
    // Only a non-negative Kind is applied; a Kind below zero leaves the model's characteristic
    // kind as it is.
    if (AOptions.Kind >= 0)
        model.SetKind(uint8_t(AOptions.Kind));
    if (AOptions.Password) {
        // The password reaches the model as windows-1251 bytes, which is a single-byte encoding.
        QStringEncoder encoder("windows-1251");
        model.SetPassword(encoder.encode(*AOptions.Password));
    }
    model.SetRebootMs(AOptions.RebootMs);
    AHost->SetBaud(AOptions.Baud);
    AHost->SetLatencyMs(AOptions.LatencyMs);
    // SetFaults comes first and restarts the host's unplug counters; the plan set after it counts
    // from the next request the host receives.
    AHost->SetFaults(AOptions.Faults);
    if (AOptions.Plan)
        AHost->SetFaultPlan(*AOptions.Plan);
    return true;
}
