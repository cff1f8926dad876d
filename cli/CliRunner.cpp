/*
 * Carries out one parsed tarvel-cli command and returns its exit code. Offline commands (ports,
 * stats, diff and report on files, history) finish inside Begin. Device commands load the device
 * key, the log and the output target, then AcquireDevice finds or takes the port. RunCommand
 * starts the exchange, and handlers on TDeviceConnection::Finished decide the outcome. Run drives
 * a private event loop that Finish ends exactly once; later Finish calls do nothing. flash
 * bypasses the loop, and its backup read runs in a nested TCliRunner.
 */
#include "CliRunner.h"

#include "AnsweringPorts.h"
#include "ChangeOutcome.h"
#include "ConfigFiles.h"
#include "CurrentParams.h"
#include "Dictionary.h"
#include "FileAccess.h"
#include "FlashCommand.h"
#include "HistoryCommand.h"
#include "PortList.h"
#include "Preferences.h"
#include "RecordCommand.h"
#include "ReportCommand.h"
#include "ScopeCommand.h"
#include "StatsCommand.h"

#include <QFileInfo>
#include <QSettings>

// The language, timeout and password go to the connection before any exchange. Every status
// message is kept in FLastStatus, because error texts are built from the latest one.
TCliRunner::TCliRunner(const TCliOptions& AOptions, QTextStream& AOut, QTextStream& AErr)
    : FOptions(AOptions), FOut(AOut), FErr(AErr), FLogbook(AOptions.HistoryDir),
      FEncodePicture(EncodeScopePicture) {
    SetCurrentLang(AOptions.Lang);
    FConnection.SetTimeoutSeconds(AOptions.TimeoutSeconds);
    FConnection.Scenario().SetPassword(AOptions.Password);
    connect(&FConnection, &TDeviceConnection::StatusMessage, this,
            [this](const QString& s) { FLastStatus = s; });
    FDeadline.setSingleShot(true);
    // The key in force before this runner is kept so the destructor can restore it. A key loaded
    // here, or by a nested backup runner, then does not stay active after the runner is gone.
    FPreviousKey = ActiveScrambleKey();
}

TCliRunner::~TCliRunner() {
    SetActiveScrambleKey(FPreviousKey);
}

// Returns false, after printing why, only when a key file cannot be used. With no --key-file and
// no preferences file, the active key is kept and true is returned.
bool TCliRunner::LoadDeviceKey() {
    const bool given = !FOptions.KeyFile.isEmpty();
    // The window's preferences file, found by the window's own rule.
    const QString file =
        given ? FOptions.KeyFile : TPreferences::DefaultFileName(TPreferences::kWindowProgram);
    const QFileInfo info(file);
    // Without --key-file, a missing default preferences file is no error. A missing file named by
    // --key-file is one.
    if (!given && !info.exists())
        return true;
    QString problem;
    if (!info.exists())
        problem = QStringLiteral("the file does not exist");
    else if (!info.isFile())
        problem = QStringLiteral("not a regular file");
    else if (!info.isReadable())
        problem = QStringLiteral("the file cannot be read");
    if (problem.isEmpty()) {
        QSettings settings(file, QSettings::IniFormat);
        // Starting from the active key means a failed load leaves the active key as it was.
        TScrambleKey key = ActiveScrambleKey();
        if (settings.status() != QSettings::NoError)
            problem = QStringLiteral("the file cannot be read as an ini file");
        else if (given && !settings.childGroups().contains(QStringLiteral("DeviceKey")))
            problem = QStringLiteral("no [DeviceKey] section");
        else if (!LoadScrambleKey(settings, &key))
            problem = QStringLiteral("[DeviceKey] is not a valid key (P: 128 distinct numbers 0..127, Q: 8 "
                                     "distinct numbers 0..7, K: 0..255)");
        else
            SetActiveScrambleKey(key);
    }
    if (problem.isEmpty())
        return true;
    FErr << QStringLiteral("device key %1: %2").arg(file, problem) << Qt::endl;
    return false;
}

// A missing --log leaves logging as it is. Otherwise the file is checked before the scenario's
// debug output is pointed at it, so no exchange starts with a log that cannot be written.
bool TCliRunner::PrepareLog() {
    const QString& file = FOptions.LogFile;
    if (file.isEmpty())
        return true;
    const QString problem = AppendTargetProblem(file);
    if (!problem.isEmpty()) {
        FErr << QStringLiteral("--log %1: %2").arg(file, problem) << Qt::endl;
        return false;
    }
    FConnection.Scenario().SetDebug(true);
    FConnection.Scenario().Log().SetFilePath(file);
    return true;
}

bool TCliRunner::CheckOutputTarget() {
    const QString& file = FOptions.OutputFile;
    if (file.isEmpty())
        return true;
    QString problem;
    // "-" is usable only when FBinaryOut, a raw device for standard output, has been set.
    if (file == QLatin1String("-"))
        problem = FBinaryOut ? QString() : QStringLiteral("standard output is not available");
    else
        problem = OutputTargetProblem(file);
    if (problem.isEmpty())
        return true;
    FErr << QStringLiteral("-o %1: %2").arg(file, problem) << Qt::endl;
    return false;
}

int TCliRunner::WriteOutput(const QByteArray& AData) {
    const QString& file = FOptions.OutputFile;
    if (file == QLatin1String("-")) {
        // Text already sent to FOut is flushed first, so it comes out before the binary data on
        // the same stream.
        FOut.flush();
        // Anything short of a full write counts as failure.
        if (FBinaryOut && FBinaryOut->write(AData) == AData.size()) {
            if (auto* out = qobject_cast<QFileDevice*>(FBinaryOut))
                out->flush();
            return exOk;
        }
        FErr << QStringLiteral("-o -: cannot write to standard output") << Qt::endl;
        return exUsage;
    }
    // The target is checked again: the device exchange took a while.
    const QString error = WriteReplacing(file, AData);
    if (error.isEmpty())
        return exOk;
    FErr << error << Qt::endl;
    return exUsage;
}

// flash returns directly from RunFlash. The backup callback lets the flash read the configuration
// first through a nested runner.
int TCliRunner::Run() {
    // The program transfer has its own workers and ports; no device connection takes part.
    if (FOptions.Command == TCliCommand::Flash)
        return RunFlash(
            FOptions, *this, FConnection.PortScope(),
            [this](const QString& APort, const QString& AFile) { return ReadBackup(APort, AFile); });
    // Begin is queued so that it runs inside FLoop. Finish can then exit the loop even when Begin
    // finishes synchronously.
    QTimer::singleShot(0, this, &TCliRunner::Begin);
    FLoop.exec();
    FConnection.Shutdown();
    FOut.flush();
    FErr.flush();
    return FExit;
}

// Only the first call sets the exit code. Timers and polling are stopped so that no later signal
// starts more work before the loop returns.
void TCliRunner::Finish(int ACode) {
    if (FDone)
        return;
    FDone = true;
    FExit = ACode;
    FDeadline.stop();
    FSearchBound.stop();
    FConnection.StopPolling();
    FLoop.exit(ACode);
}

void TCliRunner::Fail(int ACode, const QString& AMessage) {
    FErr << AMessage << Qt::endl;
    Finish(ACode);
}

// Reads the configuration on APort into AFile through a nested runner, with BackupRead set so the
// logbook files it as a backup. Returns an empty string on success; otherwise "backup not read:"
// with a reason.
QString TCliRunner::ReadBackup(const QString& APort, const QString& AFile) {
    TCliOptions read = FOptions;
    read.Command = TCliCommand::Read;
    read.Port = APort;
    read.FindPorts.clear();
    read.OutputFile = AFile;
    read.BackupRead = true;
    QString errors;
    QTextStream err(&errors);
    // What the read prints on its way goes with the flash's progress, on standard error.
    TCliRunner runner(read, FErr, err);
    if (runner.Run() == exOk)
        return {};
    err.flush();
    const QStringList lines = errors.split('\n', Qt::SkipEmptyParts);
    // When the nested run printed nothing to its error stream, dtNoAnswer is used as the reason.
    return QStringLiteral("backup not read: %1").arg(lines.isEmpty() ? Dict(dtNoAnswer) : lines.last());
}

// The port's own error text is added only for a closed port whose error is not None, Lost or
// Network. In the other cases FLastStatus is returned unchanged.
QString TCliRunner::FailureText() const {
    const TSerialPort& port = FConnection.Port();
    if (!port.IsOpen() && port.LastError() != TPortError::None && port.LastError() != TPortError::Lost &&
        port.LastError() != TPortError::Network)
        return FLastStatus + QStringLiteral(": ") + port.ErrorText();
    return FLastStatus;
}

// Commands that need no device are dispatched first, so the key file, --log and -o are not checked
// for them here. stats with --cells has its own runner.
void TCliRunner::Begin() {
    if (FOptions.Command == TCliCommand::Stats && FOptions.StatsCells)
        return Finish(RunStatsCellsCommand(FOptions.InputFile, FOptions.OutputFile, FOptions.StatsScale,
                                           FOptions.StatsRatio, FOptions.StatsSeparator, FOut, FErr));
    if (FOptions.Command == TCliCommand::Stats)
        return Finish(RunStatsCommand(FOptions.InputFile, FOptions.OutputFile, FOut, FErr));
    if (FOptions.Command == TCliCommand::Diff)
        return BeginDiff();
    if (FOptions.Command == TCliCommand::History)
        return Finish(RunHistoryCommand(FOptions, *this));
    if (FOptions.Command == TCliCommand::Report)
        return BeginReport();
    if (FOptions.Command == TCliCommand::Ports) {
        for (const QString& name : SerialPortNames())
            FOut << name << '\n';
        return Finish(exOk);
    }
    // Nothing is sent with a wrong key, without the log asked for, or towards an output that
    // cannot take the result.
    if (!LoadDeviceKey() || !PrepareLog() || !CheckOutputTarget())
        return Finish(exUsage);
    if (FOptions.Command == TCliCommand::Record) {
        FRecord = std::make_unique<TRecordCommand>(FOptions, FConnection, *this);
        if (!FRecord->Prepare())
            return Finish(exUsage);
    }
    if (FOptions.Command == TCliCommand::Write) {
        // Nothing is sent unless the whole project file is sound.
        const TModelResult opened = OpenProjectFile(FConfiguration, FOptions.InputFile);
        for (const QString& line : opened.Errors + opened.Warnings)
            FErr << line << Qt::endl;
        if (!opened.Ok())
            return Finish(exUsage);
    }
    // The command starts only once a port is settled, either at once or after a search.
    AcquireDevice([this] { RunCommand(); });
}

namespace {
// Commands that change the device, and so must never go to whichever of several devices answers
// first.
bool ChangesDevice(TCliCommand ACommand) {
    return ACommand == TCliCommand::Write || ACommand == TCliCommand::JournalClear ||
           ACommand == TCliCommand::SetTime;
}
} // namespace

// With a known port, the command runs at once. Otherwise a port search runs and AThen runs on the
// first PortFound. FDeadline ends the command if nothing answers within WithinSeconds.
void TCliRunner::AcquireDevice(std::function<void()> AThen) {
    QString port = FOptions.Command == TCliCommand::Find ? QString() : FOptions.Port;
    // A change goes to the one device that answers, never to whichever of several answers first.
    if (port.isEmpty() && ChangesDevice(FOptions.Command)) {
        const QStringList answering =
            AnsweringPorts(FConnection.SearchPortList(), FOptions.TimeoutSeconds * 1000);
        // Zero answering ports do not fail here: the command falls through to the ordinary search
        // below.
        if (answering.size() > 1)
            return Fail(exUsage, QStringLiteral("several devices answer: name one with -p (%1)")
                                     .arg(answering.join(QStringLiteral(", "))));
        if (answering.size() == 1)
            port = answering.first();
    }
    // For Find, port is always empty here, so find searches even when -p is given.
    if (!port.isEmpty()) {
        FConnection.ApplyPortSettings(port, FOptions.Baud);
        FConnection.SetAutoDetect(false);
        FConnection.AssumeDeviceFound();
        return AThen();
    }
    FConnection.ApplyPortSettings(QString(), FOptions.Baud);
    FConnection.SetAutoDetect(true);
    // find -p PORT probes that port alone, like --ports PORT.
    if (FOptions.Command == TCliCommand::Find)
        FConnection.SetSearchPorts(FOptions.Port.isEmpty() ? FOptions.FindPorts : QStringList{FOptions.Port});
    // The connection handle is shared with its own lambda so that the handler can disconnect
    // itself, and only the first port found is used.
    auto found = std::make_shared<QMetaObject::Connection>();
    *found =
        connect(&FConnection, &TDeviceConnection::PortFound, this, [this, found, AThen](const QString& port) {
            disconnect(*found);
            FDeadline.stop();
            // Leave the prober's answer handler before its search is taken down.
            QTimer::singleShot(0, this, [this, port, AThen] {
                FConnection.StopPolling();
                FConnection.StopPortSearch();
                if (FOptions.Command == TCliCommand::Find) {
                    FOut << port << '\n';
                    return Finish(exOk);
                }
                AThen();
            });
        });
    // diff's exit 1 means "different": a device that could not be read is trouble (2) there.
    const int missing = FOptions.Command == TCliCommand::Diff ? exUsage : exDevice;
    // A network port that could not be reached says why; the others simply did not answer.
    connect(&FDeadline, &QTimer::timeout, this, [this, missing] {
        const QStringList failures = FConnection.NetworkFailures();
        Fail(missing, failures.isEmpty()
                          ? Dict(dtNoAnswer)
                          : Dict(dtNoAnswer) + QStringLiteral(": ") + failures.join(QStringLiteral("; ")));
    });
    // For example, the default --within of 10 gives a 10000 ms deadline.
    FDeadline.start(FOptions.WithinSeconds * 1000);
    FConnection.StartPortSearch();
}

// Every device command reaches here with the port settled and, for Record, FRecord prepared in
// Begin.
void TCliRunner::RunCommand() {
    switch (FOptions.Command) {
    case TCliCommand::Params:
        return RunParams();
    case TCliCommand::Record:
        return FRecord->Start();
    case TCliCommand::SetTime:
        return RunSingle(
            aSetDateTime, [this] { FConnection.StartSetDateTime(); }, {},
            QStringLiteral("the device's clock may have been set"));
    case TCliCommand::JournalClear:
        return RunJournalClear();
    case TCliCommand::JournalRead:
        return RunSingle(
            aReadError, [this] { FConnection.ReadErrorJournal(); }, [this] { return SaveJournal(); });
    case TCliCommand::Read:
        return RunSingle(
            aProgName, [this] { FConnection.StartReadSettings(); }, [this] { return SaveReadProject(); });
    case TCliCommand::Write:
        return RunWrite();
    case TCliCommand::Scope:
        FScope = std::make_unique<TScopeCommand>(FOptions, FConnection, *this, FEncodePicture);
        return FScope->Start();
    default:
        return Fail(exUsage, QStringLiteral("this command is not available in this build"));
    }
}

// Finished fires for each step of an exchange. A success for another action is only an
// intermediate step and is ignored. Any failure ends the command. AUnconfirmed, when given, turns
// an unconfirmed change into an "unknown:" outcome instead of a plain failure.
void TCliRunner::RunSingle(TMyAction AExpected, const std::function<void()>& AStart,
                           const std::function<int()>& AOnSuccess, const QString& AUnconfirmed) {
    connect(&FConnection, &TDeviceConnection::Finished, this,
            [this, AExpected, AOnSuccess, AUnconfirmed](TMyAction action, TFinishResult result) {
                if (result == frOk && action == AExpected) {
                    Info() << FLastStatus << '\n';
                    return Finish(AOnSuccess ? AOnSuccess() : exOk);
                }
                // The handler is not disconnected. Finish ignores calls after the first one, so
                // later signals have no effect.
                if (result == frOk)
                    return;
                // A request that went out and got no confirmation may still have been carried out.
                if (!AUnconfirmed.isEmpty() && RequestMayHaveArrived(AExpected))
                    return Fail(exDevice,
                                QStringLiteral("unknown: %1 (%2)").arg(AUnconfirmed, FailureText()));
                Fail(exDevice, FailureText());
            });
    AStart();
}

// Says whether a request that ended without success may still have reached the device. For aWrite
// outside scnCkSum the answer is always no. Other actions are left to ChangeMayHaveArrived.
bool TCliRunner::RequestMayHaveArrived(TMyAction AAction) {
    // The check read after a write: whatever stopped it, the write before it may have been taken.
    if (AAction == aProgName)
        return true;
    // The device takes a configuration only with its checksum.
    if (AAction == aWrite && FConnection.Scenario().Scenary() != scnCkSum)
        return false;
    return ChangeMayHaveArrived(FConnection);
}

// The outcome text for a logbook entry: the OK text, "unknown:" with the failure, or a failed
// outcome.
QString TCliRunner::LogOutcome(TMyAction AAction, TFinishResult AResult) {
    if (AResult == frOk)
        return QString::fromLatin1(kLogOutcomeOk);
    if (RequestMayHaveArrived(AAction))
        return QStringLiteral("unknown: ") + FailureText();
    return LogFailedOutcome(FailureText());
}

void TCliRunner::RunJournalClear() {
    auto logged = std::make_shared<bool>(false);
    // Connected before RunSingle's handler, so Qt calls it first and the logbook entry exists
    // before Finish. The shared flag keeps the entry to one: the first failure, or the successful
    // clear.
    connect(&FConnection, &TDeviceConnection::Finished, this,
            [this, logged](TMyAction action, TFinishResult result) {
                if (*logged || (result == frOk && action != aClearError))
                    return;
                *logged = true;
                LogbookProblem(FLogbook.AddEvent(TLogOperation::JournalClear, PortName(), QString(),
                                                 LogOutcome(aClearError, result)));
            });
    RunSingle(
        aClearError, [this] { FConnection.ClearErrorJournal(); }, {},
        QStringLiteral("the device may have cleared its journal; read it to check"));
}

int TCliRunner::SaveJournal() {
    // The first 1536 bytes of the exchange buffer are written as the journal.
    return WriteOutput(QByteArray(reinterpret_cast<const char*>(FConnection.Buffer().Data()), 1536));
}

// The configuration image just read becomes FConfiguration; what the decoding had to repair or
// doubts goes to standard error.
void TCliRunner::DecodeReadImage() {
    const TModelResult decoded =
        FConfiguration.DecodeConfigImage(FConnection.Buffer().Data(), TExchangeBuffer::kSize);
    for (const QString& line : decoded.Errors + decoded.Warnings)
        FErr << line << Qt::endl;
}

int TCliRunner::SaveReadProject() {
    DecodeReadImage();
    const QStringList labels = FConfiguration.DeviceLabels();
    for (int i = 0; i < labels.size(); ++i)
        Info() << QStringLiteral("label %1: %2").arg(QString::number(i + 1), labels[i]) << '\n';
    Info() << QStringLiteral("program: %1").arg(FConfiguration.ProgramName()) << '\n';
    // The write's exit code is kept and returned after the logbook entry is added.
    const int code = WriteOutput(ProjectFileBytes(FConfiguration));
    // The logbook keeps what was read, also when -o could not take it.
    LogbookProblem(
        FLogbook.AddConfiguration(FOptions.BackupRead ? TLogOperation::Backup : TLogOperation::Read,
                                  PortName(), FConfiguration.ProgramName(), FConfiguration, 1));
    return code;
}

void TCliRunner::RunWrite() {
    // The builder fills the outgoing buffer. Its first kImageSize bytes are kept in FSentImage for
    // a later verify.
    FConnection.SetConfigImageBuilder([this](uint8_t* buffer) {
        FConfiguration.BuildConfigImage(buffer, TExchangeBuffer::kSize);
        FSentImage = QByteArray(reinterpret_cast<const char*>(buffer), kImageSize);
    });
    // The logbook takes the write's own outcome, before a verifying read.
    auto logged = std::make_shared<bool>(false);
    connect(&FConnection, &TDeviceConnection::Finished, this,
            [this, logged](TMyAction action, TFinishResult result) {
                // A failure of any step is logged as a failed write. A success is logged only for
                // aWrite itself, with the configuration.
                if (*logged || (result == frOk && action != aWrite))
                    return;
                *logged = true;
                LogbookProblem(result == frOk ? FLogbook.AddConfiguration(TLogOperation::Write, PortName(),
                                                                          FConfiguration.ProgramName(),
                                                                          FConfiguration, 1)
                                              : FLogbook.AddEvent(TLogOperation::Write, PortName(), QString(),
                                                                  LogFailedOutcome(FailureText())));
            });
    if (!FOptions.Verify)
        return RunSingle(
            aWrite, [this] { FConnection.StartWriteSettings(); }, {},
            QStringLiteral("the device may hold the configuration written; read it to check"));
    auto written = std::make_shared<QMetaObject::Connection>();
    *written = connect(&FConnection, &TDeviceConnection::Finished, this,
                       [this, written](TMyAction action, TFinishResult result) {
                           // Both a successful write and any failed step lead on to the verify
                           // read. Only a bad password stops it.
                           if (result == frOk && action != aWrite)
                               return;
                           disconnect(*written);
                           Info() << FLastStatus << '\n';
                           if (result == frBadPassword)
                               return Fail(exDevice, FLastStatus);
                           // Also after a lost confirmation: the device may hold the image anyway.
                           FConnection.StopPolling();
                           // Deferred to the next loop turn so the read does not start from inside
                           // the write's Finished handler.
                           QTimer::singleShot(0, this, &TCliRunner::VerifyWrite);
                       });
    FConnection.StartWriteSettings();
}

void TCliRunner::VerifyWrite() {
    // A failed exchange marks the device lost; the port it was on is the one to ask.
    FConnection.AssumeDeviceFound();
    RunSingle(
        aProgName, [this] { FConnection.StartReadSettings(); },
        [this] {
            // Compared over kImageSize bytes, the same span that was kept from the image sent.
            const QByteArray held(reinterpret_cast<const char*>(FConnection.Buffer().Data()), kImageSize);
            if (held == FSentImage) {
                Info() << QStringLiteral("verify: the device holds the configuration written") << '\n';
                return int(exOk);
            }
            FErr << QStringLiteral("verify: the device holds another configuration") << Qt::endl;
            return int(exDevice);
        },
        QStringLiteral("verify: the device could not be read; whether it holds the configuration written is "
                       "not known"));
}

// Both sides are loaded first. A history entry or file that cannot be loaded ends the command with
// exUsage before any device is touched.
void TCliRunner::BeginDiff() {
    const QStringList names{FOptions.InputFile, FOptions.OtherFile};
    bool device = false;
    for (int i = 0; i < 2; ++i) {
        TDiffSide& side = FDiffSides[size_t(i)];
        if (names[i] == QLatin1String(kDiffDeviceWord)) {
            side.Kind = TDiffSide::TKind::Device;
            side.Name = names[i];
            device = true;
        } else if (const int number = HistorySideNumber(names[i]); number > 0) {
            if (!LoadHistorySide(number, side))
                return Finish(exUsage);
        } else if (!LoadDiffFile(names[i], side, FErr)) {
            return Finish(exUsage);
        }
    }
    // With no device side, the key file and --log are not needed, and the diff is printed
    // directly.
    if (!device)
        return Finish(PrintDiff(FDiffSides[0], FDiffSides[1], FOptions.EachCell, FOptions.Lang, FOut, FErr));
    // diff prints to FOut, so there is no -o target to check.
    if (!LoadDeviceKey() || !PrepareLog())
        return Finish(exUsage);
    AcquireDevice([this] { ReadDeviceForDiff(); });
}

void TCliRunner::BeginReport() {
    if (!CheckOutputTarget())
        return Finish(exUsage);
    // Every source except the device word is loaded without a connection.
    if (FOptions.InputFile != QLatin1String(kDiffDeviceWord)) {
        TReportOrigin origin;
        if (!LoadReportSource(FOptions, *this, FConfiguration, &origin))
            return Finish(exUsage);
        return Finish(WriteReport(FOptions, *this, FConfiguration, origin));
    }
    if (!LoadDeviceKey() || !PrepareLog())
        return Finish(exUsage);
    // A device that does not answer is no report: exit 2, nothing written.
    AcquireDevice([this] {
        connect(&FConnection, &TDeviceConnection::Finished, this,
                [this](TMyAction action, TFinishResult result) {
                    // Any failed step ends with exUsage. A report that could not be read is never
                    // written.
                    if (result != frOk)
                        return Fail(exUsage, FailureText());
                    if (action != aProgName)
                        return;
                    DecodeReadImage();
                    LogbookProblem(FLogbook.AddConfiguration(
                        TLogOperation::Read, PortName(), FConfiguration.ProgramName(), FConfiguration, 1));
                    const TReportOrigin origin{FOptions.InputFile, PortName(), FConfiguration.ProgramName()};
                    Finish(WriteReport(FOptions, *this, FConfiguration, origin));
                });
        FConnection.StartReadSettings();
    });
}

// Fills ASide from logbook entry ANumber, with ANumber 1 the newest. Only the device content is
// kept; the entry's other details are passed as nullptr.
bool TCliRunner::LoadHistorySide(int ANumber, TDiffSide& ASide) {
    TConfiguration configuration;
    if (!LoadHistoryEntry(FLogbook, ANumber, configuration, nullptr, FErr))
        return false;
    // An entry is what a device held: its settings and the characteristic of their kind.
    ASide.Kind = TDiffSide::TKind::Project;
    ASide.Name = QStringLiteral("history:%1").arg(ANumber);
    ASide.Content = DeviceContent(configuration);
    return true;
}

// A device that cannot be read is trouble (2), never "different" (1).
void TCliRunner::ReadDeviceForDiff() {
    // Success for steps other than aProgName is ignored. The finished read gives the content for
    // the device side.
    connect(&FConnection, &TDeviceConnection::Finished, this, [this](TMyAction action, TFinishResult result) {
        if (result != frOk)
            return Fail(exUsage, FailureText());
        if (action != aProgName)
            return;
        DecodeReadImage();
        // CheckComplete refuses "device" on both sides, so at most one side is filled here.
        for (TDiffSide& side : FDiffSides)
            if (side.Kind == TDiffSide::TKind::Device)
                side.Content = DeviceContent(FConfiguration);
        Finish(PrintDiff(FDiffSides[0], FDiffSides[1], FOptions.EachCell, FOptions.Lang, FOut, FErr));
    });
    FConnection.StartReadSettings();
}

// Polls the current values until FOptions.Polls results have been counted. The exit code is
// exDevice when any poll failed.
void TCliRunner::RunParams() {
    auto polls = std::make_shared<int>(0);
    auto failed = std::make_shared<bool>(false);
    // One poll counted: the command ends after N, with exit 1 when any failed.
    auto count = [this, polls, failed](bool AOk) {
        if (!AOk)
            *failed = true;
        // For example, with -n 3 the third counted result ends the command.
        if (++*polls >= FOptions.Polls)
            Finish(*failed ? exDevice : exOk);
    };
    if (FOptions.Format == TParamsFormat::Csv)
        FOut << ParamsCsvHeader() << '\n';
    // Without -p a failed poll starts a port search, which would wait for the device for ever:
    // each span of the bound without it counts as one more failed poll.
    const int boundSeconds = FOptions.WithinGiven ? FOptions.WithinSeconds : FOptions.TimeoutSeconds;
    // With -t 3 and no --within, the bound is 3000 ms. The timer repeats, so a device that stays
    // away adds one failed poll every 3 s until the count is reached.
    FSearchBound.setInterval(boundSeconds * 1000);
    connect(&FSearchBound, &QTimer::timeout, this, [this, count] {
        FErr << Dict(dtNoAnswer) << Qt::endl;
        count(false);
    });
    connect(&FConnection, &TDeviceConnection::CurrentParamsRead, this,
            [this](const QByteArray& record) { FOut << FormatParams(record, FOptions.Format) << Qt::endl; });
    connect(&FConnection, &TDeviceConnection::Finished, this,
            [this, count](TMyAction action, TFinishResult result) {
                // A wrong password ends at once, whatever -n says.
                if (result == frBadPassword)
                    return Fail(exDevice, FLastStatus);
                if (action != aReadCurrentParam && result == frOk)
                    return;
                FSearchBound.stop();
                if (result != frOk) {
                    FErr << FailureText() << Qt::endl;
                    // The bound is restarted only when auto-detection is on, that is, when no port
                    // was fixed for the run.
                    if (FConnection.AutoDetect())
                        FSearchBound.start();
                }
                count(result == frOk);
            });
    // Five reads a second are requested from the connection.
    FConnection.SetReadsPerSecond(5);
    FConnection.StartPolling();
}

QString TCliRunner::ParamsCsvHeader() {
    return QStringLiteral("input_v,output_v,adv_out_v,yellow_v,yellow_pct,rpm,blue,gray,output_pct");
}

// Turns one current-parameters record into a line of the chosen format. The volt values have two
// decimals. The machine formats give the raw engine speed and wire states as numbers; the text
// format uses FormatSpeed and words.
QString TCliRunner::FormatParams(const QByteArray& ARecord, TParamsFormat AFormat) {
    const TCurrentParams p = DecodeCurrentParams(ARecord);
    auto volts = [](uint16_t raw) { return QString::number(RawToVolts(raw), 'f', 2); };
    const int rpm = EngineSpeed(p.RpmPeriod);
    // Machine formats: the same nine values in the same order.
    auto fill = [&](const QString& APattern) {
        // Each chained arg() fills the lowest-numbered marker left. The four strings take %1 to
        // %4, and the later calls take %5 to %9 in order.
        return APattern.arg(volts(p.InputRaw), volts(p.OutputRaw), volts(p.AdvOutRaw), volts(p.YellowRaw))
            .arg(p.YellowPercent)
            .arg(rpm)
            .arg(p.BlueState)
            .arg(p.GrayState)
            .arg(p.OutputPercent);
    };
    switch (AFormat) {
    case TParamsFormat::Csv:
        return fill(QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9"));
    case TParamsFormat::Json:
        return fill(QStringLiteral("{\"input_v\": %1, \"output_v\": %2, \"adv_out_v\": %3, \"yellow_v\": %4, "
                                   "\"yellow_pct\": %5, \"rpm\": %6, \"blue\": %7, \"gray\": %8, "
                                   "\"output_pct\": %9}"));
    case TParamsFormat::Text:
        break;
    }
    const bool ru = CurrentLang() == lRus;
    // In English the state is looked up by its number in the list below, and only when
    // WireStateText knows the state. An unknown state, whose text is null, shows as "?".
    auto wire = [ru](uint8_t state) {
        const QString text = WireStateText(state);
        if (!ru && !text.isNull())
            return QStringList{"not connected", "minus", "plus"}.value(state);
        return text.isNull() ? QStringLiteral("?") : text;
    };
    const QString pattern = ru ? QString::fromUtf8("Вход %1 В  Выход %2 В  Доп.вых %3 В  Желтый %4 В %5 %  "
                                                   "Обороты %6  Синий: %7  Серый: %8  Выход %9 %")
                               : QStringLiteral("In %1 V  Out %2 V  Adv.out %3 V  Yellow %4 V %5 %  "
                                                "Revs %6  Blue: %7  Gray: %8  Output %9 %");
    return pattern.arg(volts(p.InputRaw), volts(p.OutputRaw), volts(p.AdvOutRaw), volts(p.YellowRaw))
        .arg(p.YellowPercent)
        .arg(FormatSpeed(rpm), wire(p.BlueState), wire(p.GrayState))
        .arg(p.OutputPercent);
}
