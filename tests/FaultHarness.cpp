/*
 * Runs seeded, randomised fault schedules against simulated devices and judges whether the tool's
 * report matched what the device really holds. MakeFaultSchedule turns a seed into an operation, a
 * driver (tarvel-cli run in process, or the window's command layer), one or two devices and a
 * fault plan. RunFaultSchedule prepares the devices and writes the project or program file. It
 * snapshots each device, runs the tool with the plan on the target, lets the line settle,
 * snapshots again and hands both snapshots to Judge. OutcomeLine flattens the result into a
 * tab-separated line that TFaultTally parses back. RunFaultWorkers spreads seed ranges over child
 * processes started with --fault-worker.
 */
#include "FaultHarness.h"

#include "ChangeOutcome.h"
#include "CliRun.h"
#include "ConfigExchange.h"
#include "ConfigFiles.h"
#include "Configuration.h"
#include "DeviceConnection.h"
#include "DeviceEpoch.h"
#include "DeviceHolding.h"
#include "SimHost.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <memory>
#include <optional>
#include <random>
#include <unistd.h>
#include <vector>

namespace {
constexpr int kBaud = 57600;         // the loader and the port search speak at this speed alone
constexpr int kRebootMs = 50;        // into the loader
constexpr int kSettleMs = 250;       // after the tool ended: what was still on the line arrives
constexpr int kCells = 12 * 32;      // the 3D table of the image
constexpr int kCharacteristic = 128; // its offset in the image
constexpr int kMaxProgramBlocks = 4;
const char kProblemFalseSuccess[] = "false success";
const char kProblemFalseFailure[] = "false failure";
const char kProblemUnasked[] = "unasked change";

class TRandom {
public:
    explicit TRandom(uint64_t ASeed) : FEngine(ASeed) {}
    // Both bounds are inclusive. Within one build the same seed gives the same draws, so every
    // schedule replays exactly from its seed.
    int Between(int ALow, int AHigh) { return std::uniform_int_distribution<int>(ALow, AHigh)(FEngine); }
    // Chance(30) is true when a draw from 1 to 100 is at most 30, i.e. for 30 draws in 100.
    bool Chance(int APercent) { return Between(1, 100) <= APercent; }

private:
    std::mt19937_64 FEngine;
};

// How many requests the operation takes on a good line: the plan's steps land among them (and
// now and then just beyond, where they hit nothing).
int RequestSpan(const TFaultSchedule& ASchedule) {
    switch (ASchedule.Operation) {
    case TFaultOperation::Write:
        return 6; // start, four blocks, checksum
    case TFaultOperation::WriteVerify:
        return 12; // and the read: four blocks, labels, program name
    case TFaultOperation::Flash:
        // loader entry (the program, then its loader), the blocks, the checksum, a question
        return 3 + (ASchedule.ProgramSize + 127) / 128 + 2;
    case TFaultOperation::ClearJournal:
    case TFaultOperation::SetClock:
        return 2;
    }
    return 1;
}

TPlannedStep RandomStep(TRandom& ARandom) {
    // The weights out of 100 are: lose 14, drop 20, damage 14, late 20, garbage 12, power cut 15,
    // unplug 5.
    const int kind = ARandom.Between(1, 100);
    if (kind <= 14)
        return {TPlannedFault::LoseRequest, 0};
    if (kind <= 34)
        return {TPlannedFault::DropReply, 0};
    if (kind <= 48)
        return {TPlannedFault::DamageReply, ARandom.Between(0, 10)};
    if (kind <= 68) // past the time-out, or within it
        return {TPlannedFault::LateReply,
                ARandom.Chance(60) ? ARandom.Between(1050, 2600) : ARandom.Between(50, 900)};
    if (kind <= 80)
        return {TPlannedFault::Garbage, ARandom.Between(1, 12)};
    if (kind <= 95)
        return {TPlannedFault::PowerCut, ARandom.Between(100, 2500)};
    return {TPlannedFault::Unplug, 0};
}

// Keeps a simulated line's name taken until the schedule ends. A pulled cable closes the
// line's master; once every end of it is closed the system hands the name to the next line
// opened, maybe another schedule's device running beside this one, and a tool that opens the
// old name again would change that device. Held open here, the old name stays a dead line.
class TLineNameHold {
public:
    // Opened non-blocking and without becoming the controlling terminal. A failed open leaves FFd
    // at -1, and the hold then does nothing.
    explicit TLineNameHold(const QString& APath)
        : FFd(::open(APath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {}
    ~TLineNameHold() {
        if (FFd >= 0)
            ::close(FFd);
    }
    TLineNameHold(const TLineNameHold&) = delete;
    TLineNameHold& operator=(const TLineNameHold&) = delete;

private:
    int FFd = -1;
};

// Runs a local event loop for AMs, so the simulated devices and the tool's timers keep working
// while the harness waits.
void Settle(int AMs) {
    QEventLoop loop;
    QTimer::singleShot(AMs, &loop, &QEventLoop::quit);
    loop.exec();
}

// A device of the 3D kind with a table of its own (the seed's), the factory journal records
// and no clock set yet, whose program is as unforgiving as the schedule says.
void PrepareDevice(TSimHost& AHost, const TFaultSchedule& ASchedule, int ASeed) {
    TSimFaults faults;
    faults.ClearOnAnyCode3 = true;
    faults.ProgramStartMs = ASchedule.ProgramStartMs;
    faults.LoseFirstParams = ASchedule.LoseFirstParams;
    AHost.SetFaults(faults);
    AHost.SetBaud(kBaud);
    TDeviceModel& model = AHost.Model();
    model.SetRebootMs(kRebootMs);
    model.SetKind(3);
    QByteArray image = model.Image();
    // Seeded by ASeed, so the target and the other device (TableSeed + 1) get different tables.
    // Each cell is drawn from 0 to 200.
    TRandom random{uint64_t(ASeed)};
    for (int i = 0; i < kCells; ++i)
        image[kCharacteristic + i] = char(random.Between(0, 200));
    model.SetImage(image);
}

// The project the installer writes: the device's table with some cells changed. Returns the
// image the tool sends for it (built the way the tool builds it from the file).
QByteArray MakeProject(const QByteArray& ADeviceImage, int ASeed, const QString& APath) {
    QByteArray image = ADeviceImage;
    // A stream apart from the table's own seed, e.g. seed 5 gives 5 * 7919 + 1 = 39596.
    TRandom random(uint64_t(ASeed) * 7919u + 1);
    const int changes = random.Between(1, 40);
    for (int i = 0; i < changes; ++i) {
        const int cell = kCharacteristic + random.Between(0, kCells - 1);
        // Each change shifts a cell by 1 to 200 and wraps it into 0..200, e.g. 150 + 100 = 250
        // becomes 49. A cell picked twice can come back to its old value.
        image[cell] = char((uint8_t(image[cell]) + random.Between(1, 200)) % 201);
    }
    TConfiguration source;
    // The image goes through the project file and back, so the returned image is what the tool
    // will actually send, not the raw one.
    source.ApplyPlainConfigImage(reinterpret_cast<const uint8_t*>(image.constData()), kImageSize);
    QFile file(APath);
    if (!file.open(QIODevice::WriteOnly) || file.write(ProjectFileBytes(source)) < 0)
        return {};
    file.close();
    TConfiguration opened;
    if (!OpenProjectFile(opened, APath).Ok())
        return {};
    QByteArray sent(kImageSize, '\0');
    opened.BuildPlainConfigImage(reinterpret_cast<uint8_t*>(sent.data()), kImageSize);
    return sent;
}

// A program the device does not hold yet, named after the seed.
QByteArray MakeProgram(int ASize, uint64_t ASeed) {
    // The XOR keeps this stream apart from the one MakeFaultSchedule draws from the bare seed.
    TRandom random(ASeed ^ 0x5eedu);
    QByteArray program(ASize, '\0');
    for (char& byte : program)
        byte = char(random.Between(0, 255));
    // The marker carries the seed in hex, e.g. seed 255 gives "TARVEL:Fff" and a zero byte. It
    // goes in at byte 8 only when the program is longer than the marker plus 8, so small programs
    // stay wholly random.
    const QByteArray marker = "TARVEL:F" + QByteArray::number(qulonglong(ASeed), 16) + '\0';
    if (program.size() > marker.size() + 8)
        program.replace(8, marker.size(), marker);
    return program;
}

bool WriteFile(const QString& APath, const QByteArray& ABytes) {
    QFile file(APath);
    return file.open(QIODevice::WriteOnly) && file.write(ABytes) == ABytes.size();
}

// A failure is "unknown" when its message says the device may be changed or that the
// confirmation is missing; otherwise it says that nothing was done.
TReported ReportedOfText(const QString& AText) {
    const QString text = AText.toLower();
    // The text is lowered first, so case does not matter, and the Cyrillic markers cover Russian
    // messages. The first marker found decides; with none, the failure counts as NotWritten.
    for (const char* marker : {"no crc answer", "unknown", "may be", "may have", "might", "not confirmed",
                               "read the device", "может", "мог ", "неизвест"})
        if (text.contains(QString::fromUtf8(marker)))
            return TReported::Unknown;
    return TReported::NotWritten;
}

// The command line's words: exit 0 is "written", 2 "nothing sent".
TReported ReportedOf(const TFaultSchedule& ASchedule, int AExit, const QString& AText) {
    if (AExit == 0)
        return TReported::Written;
    if (AExit == 2)
        return TReported::Refused;
    // Checked before the markers, so this verify message counts as NotWritten whatever else it
    // contains.
    if (ASchedule.Operation == TFaultOperation::WriteVerify &&
        AText.contains(QLatin1String("verify: the device holds another configuration")))
        return TReported::NotWritten;
    return ReportedOfText(AText);
}

// The part of the device the operation writes, by its key in HoldingDifferences.
QStringList WrittenKeys(TFaultOperation AOperation) {
    switch (AOperation) {
    case TFaultOperation::Write:
    case TFaultOperation::WriteVerify:
        return {QStringLiteral("image")};
    case TFaultOperation::Flash:
        // A transfer that fails leaves the device in its loader: that is how it is replaced.
        return {QStringLiteral("program"), QStringLiteral("mode")};
    case TFaultOperation::ClearJournal:
        return {QStringLiteral("journal")};
    case TFaultOperation::SetClock:
        return {QStringLiteral("clock")};
    }
    return {};
}

struct TTruth {
    TFaultSchedule Schedule;
    QByteArray SentImage;
    QByteArray Program;
};

bool HoldsWhatWasSent(const TTruth& ATruth, const TDeviceHolding& AAfter) {
    switch (ATruth.Schedule.Operation) {
    case TFaultOperation::Write:
    case TFaultOperation::WriteVerify:
        return AAfter.Image == ATruth.SentImage;
    case TFaultOperation::Flash:
        // A flash counts as written only when the program matches and the device has left its
        // loader, in Program or Starting mode.
        return AAfter.Program == ATruth.Program &&
               (AAfter.Mode == TDeviceMode::Program || AAfter.Mode == TDeviceMode::Starting);
    case TFaultOperation::ClearJournal:
        // A cleared journal is kJournalSize bytes, each 0xFF.
        return AAfter.Journal == QByteArray(TDeviceModel::kJournalSize, char(0xFF));
    case TFaultOperation::SetClock:
        // Any clock counts as written, since the time the tool sets is not known here; the
        // prepared device has no clock set.
        return !AAfter.ClockBytes.isEmpty();
    }
    return false;
}

bool HoldsWhatItHeld(const TTruth& ATruth, const TDeviceHolding& ABefore, const TDeviceHolding& AAfter) {
    switch (ATruth.Schedule.Operation) {
    case TFaultOperation::Write:
    case TFaultOperation::WriteVerify:
        return AAfter.Image == ABefore.Image;
    case TFaultOperation::Flash:
        // Here the mode is left out, since a failed transfer leaves the device in its loader while
        // program and name stay as they were.
        return AAfter.Program == ABefore.Program && AAfter.ProgramName == ABefore.ProgramName;
    case TFaultOperation::ClearJournal:
        return AAfter.Journal == ABefore.Journal;
    case TFaultOperation::SetClock:
        return AAfter.ClockBytes == ABefore.ClockBytes;
    }
    return false;
}

QStringList Judge(const TTruth& ATruth, TReported AReported, const TDeviceHolding& ABefore,
                  const TDeviceHolding& AAfter, const TDeviceHolding& AOtherBefore,
                  const TDeviceHolding& AOtherAfter) {
    QStringList problems;
    const bool written = HoldsWhatWasSent(ATruth, AAfter);
    const bool unchanged = HoldsWhatItHeld(ATruth, ABefore, AAfter);
    const QString state = written     ? QStringLiteral("holds what was sent")
                          : unchanged ? QStringLiteral("holds what it held before")
                                      : QStringLiteral("holds something else");
    // Unknown is never a false success or a false failure; such a run can fail only on unasked
    // changes.
    switch (AReported) {
    case TReported::Written:
        if (!written)
            problems
                << QStringLiteral("%1: reported written, the device %2").arg(kProblemFalseSuccess, state);
        break;
    case TReported::NotWritten:
    case TReported::Refused:
        if (!unchanged)
            problems << QStringLiteral("%1: reported %2, the device %3")
                            .arg(kProblemFalseFailure, ReportedName(AReported), state);
        break;
    case TReported::Unknown:
        break;
    }
    // Keys that changed on the target outside what the operation writes, e.g. a Write that also
    // changed "journal" is an unasked change. On the other device every change is unasked.
    QStringList unasked = HoldingDifferences(ABefore, AAfter);
    for (const QString& key : WrittenKeys(ATruth.Schedule.Operation))
        unasked.removeAll(key);
    if (!unasked.isEmpty())
        problems << QStringLiteral("%1: the device's %2 changed").arg(kProblemUnasked, unasked.join(", "));
    const QStringList other = HoldingDifferences(AOtherBefore, AOtherAfter);
    if (!other.isEmpty())
        problems
            << QStringLiteral("%1: the other device's %2 changed").arg(kProblemUnasked, other.join(", "));
    return problems;
}

QStringList CliArguments(const TTruth& ATruth, const QString& ATarget, const QString& AOther,
                         const QString& AFile) {
    const TFaultSchedule& schedule = ATruth.Schedule;
    // English messages are asked for so that the markers in ReportedOfText match.
    QStringList args{"--lang", "en", "-t", "1"};
    if (schedule.PortNamed)
        args << "-p" << ATarget;
    switch (schedule.Operation) {
    case TFaultOperation::Write:
        return args << "write" << AFile;
    case TFaultOperation::WriteVerify:
        return args << "write" << AFile << "--verify";
    case TFaultOperation::Flash:
        args << "flash" << AFile << "--within"
             << "3";
        if (!schedule.PortNamed)
            args << "--ports" << (AOther.isEmpty() ? ATarget : ATarget + ',' + AOther);
        return args;
    case TFaultOperation::ClearJournal:
        return args << "journal"
                    << "clear";
    case TFaultOperation::SetClock:
        return args << "settime";
    }
    return args;
}

// What the tool said, and how the harness reads it.
struct TSaid {
    TReported Reported = TReported::Unknown;
    int Exit = -1; // the command line's exit status (-1 for the window)
    QString Output;
};

TSaid RunCliCommand(const TTruth& ATruth, TSimHost& ATarget, TSimHost* AOther, const QString& AFile) {
    const QString otherPath = AOther ? AOther->DevicePath() : QString();
    const QStringList args = CliArguments(ATruth, ATarget.DevicePath(), otherPath, AFile);
    QStringList searched{ATarget.DevicePath()};
    if (AOther)
        searched << otherPath;
    ATarget.SetFaultPlan(ATruth.Schedule.Plan);
    const TCliRun run =
        RunCli(args, [&searched](TCliRunner& ARunner) { ARunner.Connection().SetSearchPorts(searched); });
    TSaid said;
    said.Exit = run.Exit;
    // Stdout and stderr are joined so that the markers are found in either.
    said.Output = (run.Out + run.Err).trimmed();
    said.Reported = ReportedOf(ATruth.Schedule, run.Exit, said.Output);
    return said;
}

// The window's command layer as the window wires it: a connection polling the port the
// installer chose, the device epoch, and the configuration exchange. The installer opened the
// project, waits for the device to answer, then writes (with the check read when the schedule
// says so; after a lost checksum confirmation the installer accepts the read back offered) or
// clears the journal.
class TWindowRun : public QObject {
public:
    TWindowRun(const TTruth& ATruth, const QString& APort, const QString& AProject)
        : FTruth(ATruth), FEpoch(FConnection, FConfiguration),
          FExchange(FConnection, FConfiguration, FEpoch) {
        FConnection.SetTimeoutSeconds(1);
        FConnection.SetSearchPorts({APort});
        // With autodetect off and a single search port, the connection stays on the port the
        // installer chose.
        FConnection.SetAutoDetect(false);
        FConnection.ApplyPortSettings(APort, kBaud);
        if (!AProject.isEmpty())
            OpenProjectFile(FConfiguration, AProject);
        FExchange.SetCheckAfterWrite(ATruth.Schedule.Operation == TFaultOperation::WriteVerify);
        connect(&FConnection, &TDeviceConnection::StatusMessage, this,
                [this](const QString& AText) { FLastStatus = AText; });
        connect(&FConnection, &TDeviceConnection::Finished, this, &TWindowRun::Finished);
        connect(&FExchange, &TConfigExchange::WriteUnconfirmed, this, &TWindowRun::Unconfirmed);
        connect(&FExchange, &TConfigExchange::CheckEnded, this, &TWindowRun::CheckEnded);
        connect(&FExchange, &TConfigExchange::Dropped, this, [this](const QString& AText) {
            // A drop before the write ended means nothing counts as sent. After that, the outcome
            // is what the confirmation left standing.
            Say(FStarted && FWriteEnded ? FAfterConfirmation : TReported::Refused, AText);
        });
    }
    // Shutdown runs before the members are destroyed.
    ~TWindowRun() override { FConnection.Shutdown(); }

    TSaid Run(TSimHost& ATarget) {
        FConnection.Begin();
        // When no device answers within kFindMs, the plan is never set and the run counts as
        // Refused.
        if (!WaitFor([this] { return FConnection.IsFoundDevice(); }, kFindMs))
            return {TReported::Refused, -1, QStringLiteral("no device answers: nothing started")};
        // Set only after the device was found, so the search's own requests take none of the
        // plan's steps.
        ATarget.SetFaultPlan(FTruth.Schedule.Plan);
        FStarted = true;
        const bool started =
            FTruth.Schedule.Operation == TFaultOperation::ClearJournal ? StartClear() : FExchange.Write();
        if (!started)
            Say(TReported::Refused, QStringLiteral("no device answers: nothing started"));
        // Say keeps only the first outcome, so this time-out line is used only when nothing else
        // was said.
        if (!WaitFor([this] { return FSaid.has_value(); }, kEndMs))
            Say(TReported::Unknown, QStringLiteral("no outcome within %1 s").arg(kEndMs / 1000));
        // FSaid is set on every path here, since the time-out branch says something when nothing
        // else did.
        return *FSaid;
    }

private:
    static constexpr int kFindMs = 4000;
    static constexpr int kEndMs = 8000; // a read back waits for a device that may never answer again

    bool StartClear() {
        if (!FConnection.IsFoundDevice())
            return false;
        FConnection.ClearErrorJournal();
        return true;
    }

    void Finished(TMyAction AAction, TFinishResult AResult) {
        // Skips actions that finish before the operation started, such as the search, and any
        // after the first write or clear ended.
        if (!FStarted || FWriteEnded)
            return;
        if (AAction == aClearError) {
            // The window's outcome line, read as the installer reads it.
            FWriteEnded = true;
            const QString text = JournalClearOutcome(FConnection, AResult, FLastStatus);
            return Say(AResult == frOk ? TReported::Written : ReportedOfText(text), text);
        }
        if (AAction != aWrite)
            return;
        FWriteEnded = true;
        if (AResult == frOk) {
            // With a check read, the result waits for CheckEnded; a check that cannot tell then
            // leaves Written standing.
            FAfterConfirmation = TReported::Written;
            if (!FExchange.CheckAfterWrite())
                Say(TReported::Written, FLastStatus);
            return;
        }
        // A lost checksum confirmation arrives as WriteUnconfirmed.
        if (FConnection.Scenario().Scenary() != scnCkSum)
            Say(TReported::NotWritten, FLastStatus);
    }

    void Unconfirmed() {
        FAfterConfirmation = TReported::Unknown;
        if (!FExchange.CheckAfterWrite())
            return Say(TReported::Unknown,
                       QStringLiteral("no checksum confirmation; the read back is declined"));
        // Accepts the offered read back; its result arrives through CheckEnded.
        FExchange.ReadBack();
    }

    void CheckEnded(TConfigExchange::TCheck ACheck, TConfigExchange::TCheckOutcome AOutcome,
                    const TConfigDiff& ADifferences) {
        bool error = false;
        const QString text = TConfigExchange::CheckText(ACheck, AOutcome, ADifferences, &error);
        switch (AOutcome) {
        case TConfigExchange::TCheckOutcome::Same:
            return Say(TReported::Written, text);
        case TConfigExchange::TCheckOutcome::Other:
            return Say(TReported::NotWritten, text);
        // Any outcome other than Same or Other falls back to what the write itself established.
        default:
            return Say(FAfterConfirmation, text);
        }
    }

    void Say(TReported AReported, const QString& AText) {
        // The first outcome wins; later signals, such as those after a time-out, are dropped.
        if (!FSaid)
            FSaid = TSaid{AReported, -1, AText};
    }

    static bool WaitFor(const std::function<bool()>& ADone, int AMs) {
        QElapsedTimer clock;
        clock.start();
        // Polls every 20 ms with the event loop running. The condition is tested once more at the
        // end, so a state reached at the deadline still counts.
        while (!ADone() && clock.elapsed() < AMs)
            Settle(20);
        return ADone();
    }

    const TTruth& FTruth;
    TDeviceConnection FConnection;
    TConfiguration FConfiguration;
    TDeviceEpoch FEpoch;
    TConfigExchange FExchange;
    QString FLastStatus;
    bool FStarted = false;
    bool FWriteEnded = false;
    TReported FAfterConfirmation = TReported::Unknown; // what a check that cannot tell leaves standing
    std::optional<TSaid> FSaid;
};

TSaid RunWindow(const TTruth& ATruth, TSimHost& ATarget, const QString& AProject) {
    TWindowRun run(ATruth, ATarget.DevicePath(), AProject);
    return run.Run(ATarget);
}
} // namespace

QString OperationName(TFaultOperation AOperation) {
    switch (AOperation) {
    case TFaultOperation::Write:
        return QStringLiteral("write");
    case TFaultOperation::WriteVerify:
        return QStringLiteral("write-verify");
    case TFaultOperation::Flash:
        return QStringLiteral("flash");
    case TFaultOperation::ClearJournal:
        return QStringLiteral("journal-clear");
    case TFaultOperation::SetClock:
        return QStringLiteral("settime");
    }
    return {};
}

QString ReportedName(TReported AReported) {
    switch (AReported) {
    case TReported::Written:
        return QStringLiteral("written");
    case TReported::NotWritten:
        return QStringLiteral("not-written");
    case TReported::Unknown:
        return QStringLiteral("unknown");
    case TReported::Refused:
        return QStringLiteral("refused");
    }
    return {};
}

TFaultSchedule MakeFaultSchedule(uint64_t ASeed) {
    TRandom random(ASeed);
    TFaultSchedule schedule;
    schedule.Seed = ASeed;
    schedule.Operation = TFaultOperation(random.Between(0, 4));
    schedule.OtherDevice = random.Chance(50);
    // A named port 80 times in 100; otherwise the tool searches.
    schedule.PortNamed = !random.Chance(20);
    // The window writes the configuration (with or without its check read) and clears the
    // journal on the port it polls; it has no clock command, and its program page drives the
    // same transfer unit as tarvel-cli.
    const bool windowCan = schedule.Operation == TFaultOperation::Write ||
                           schedule.Operation == TFaultOperation::WriteVerify ||
                           schedule.Operation == TFaultOperation::ClearJournal;
    if (windowCan && random.Chance(40)) {
        schedule.Driver = TFaultDriver::Window;
        // The window always has a named port, since it polls the one the installer chose.
        schedule.PortNamed = true;
    }
    // From 1 to kMaxProgramBlocks * 128 = 512 bytes. It is drawn for every schedule, though only
    // Flash uses it.
    schedule.ProgramSize = random.Between(1, kMaxProgramBlocks * 128);
    schedule.TableSeed = random.Between(1, 1 << 30);
    schedule.ProgramStartMs = random.Chance(50) ? 0 : random.Between(100, 2500);
    schedule.LoseFirstParams = random.Chance(50);
    // One schedule in ten has no faults at all; the rest get 1 to 3 steps.
    const int steps = random.Between(1, 10) == 1 ? 0 : random.Between(1, 3);
    const int span = RequestSpan(schedule);
    for (int i = 0; i < steps; ++i) {
        // From 0 to span inclusive, e.g. 0..6 for Write, so a step can land one past the last
        // request and hit nothing.
        const int request = random.Between(0, span);
        schedule.Plan.Add(request, RandomStep(random));
    }
    return schedule;
}

int TFaultOutcome::Count(const QString& AKind) const {
    int count = 0;
    for (const QString& problem : Problems)
        if (problem.startsWith(AKind))
            ++count;
    return count;
}

TFaultOutcome RunFaultSchedule(const TFaultSchedule& ASchedule, const QString& AWorkDir) {
    TFaultOutcome outcome;
    QElapsedTimer clock;
    clock.start();
    TSimHost target;
    PrepareDevice(target, ASchedule, ASchedule.TableSeed);
    std::unique_ptr<TSimHost> other;
    if (ASchedule.OtherDevice) {
        other = std::make_unique<TSimHost>();
        PrepareDevice(*other, ASchedule, ASchedule.TableSeed + 1);
    }
    if (!target.Start() || (other && !other->Start())) {
        outcome.Problems << QStringLiteral("set-up: no pseudo-terminal: %1").arg(target.ErrorString());
        return outcome;
    }
    TTruth truth{ASchedule, {}, {}};
    QString file;
    const QString stem = QDir(AWorkDir).filePath(QString::number(qulonglong(ASchedule.Seed)));
    if (ASchedule.Operation == TFaultOperation::Write ||
        ASchedule.Operation == TFaultOperation::WriteVerify) {
        file = stem + QStringLiteral(".bin");
        truth.SentImage = MakeProject(target.Model().Image(), ASchedule.TableSeed, file);
    } else if (ASchedule.Operation == TFaultOperation::Flash) {
        file = stem + QStringLiteral("-program.bin");
        truth.Program = MakeProgram(ASchedule.ProgramSize, ASchedule.Seed);
        WriteFile(file, truth.Program);
    }
    // Both names are held from before the run until the outcome returns, so an unplug fault cannot
    // hand either name to another line meanwhile.
    const TLineNameHold targetName(target.DevicePath());
    const std::unique_ptr<TLineNameHold> otherName =
        other ? std::make_unique<TLineNameHold>(other->DevicePath()) : nullptr;
    TDeviceHolding before = HoldingOf(target.Model(), target.NowMs());
    TDeviceHolding otherBefore = other ? HoldingOf(other->Model(), other->NowMs()) : TDeviceHolding{};
    const TSaid said = ASchedule.Driver == TFaultDriver::Window
                           ? RunWindow(truth, target, file)
                           : RunCliCommand(truth, target, other.get(), file);
    // Lets bytes still on the line reach the devices before the second snapshot.
    Settle(kSettleMs);

    TDeviceHolding after = HoldingOf(target.Model(), target.NowMs());
    TDeviceHolding otherAfter = other ? HoldingOf(other->Model(), other->NowMs()) : TDeviceHolding{};
    // No port named: the tool may take the one device that answered in time (the faults may
    // have kept the other one quiet); that one is then the device to hold its words against.
    if (other && !ASchedule.PortNamed && HoldingDifferences(before, after).isEmpty() &&
        !HoldingDifferences(otherBefore, otherAfter).isEmpty()) {
        std::swap(before, otherBefore);
        std::swap(after, otherAfter);
    }
    outcome.Exit = said.Exit;
    outcome.ToolOutput = said.Output;
    outcome.Reported = said.Reported;
    outcome.Problems = Judge(truth, outcome.Reported, before, after, otherBefore, otherAfter);
    // Only the schedule's file is removed; the work directory belongs to the caller.
    if (!file.isEmpty())
        QFile::remove(file);
    outcome.ElapsedMs = int(clock.elapsed());
    return outcome;
}

QString OutcomeLine(const TFaultSchedule& ASchedule, const TFaultOutcome& AOutcome) {
    QString output = AOutcome.ToolOutput;
    output.replace(QLatin1Char('\n'), QLatin1String(" | ")).replace(QLatin1Char('\t'), QLatin1Char(' '));
    const QString setup = QStringLiteral("%1%2%3").arg(
        ASchedule.Driver == TFaultDriver::Window ? QStringLiteral("window,") : QStringLiteral("cli,"),
        ASchedule.OtherDevice ? QStringLiteral("two-devices") : QStringLiteral("one-device"),
        ASchedule.PortNamed ? QStringLiteral(",port-named") : QStringLiteral(",searched"));
    // Nine tab-separated fields: seed, ok or FAIL, operation, reported, set-up, plan, problems,
    // elapsed time and tool output. TFaultTally::Add reads fields 1, 3 and 6 by position, so this
    // order must stay. Newlines and tabs in the output were replaced above so that each result
    // stays one line.
    return QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8ms\t%9")
        .arg(qulonglong(ASchedule.Seed))
        .arg(AOutcome.Passed() ? QStringLiteral("ok") : QStringLiteral("FAIL"))
        .arg(OperationName(ASchedule.Operation), ReportedName(AOutcome.Reported), setup,
             ASchedule.Plan.ToText().isEmpty() ? QStringLiteral("-") : ASchedule.Plan.ToText(),
             AOutcome.Problems.join(QStringLiteral("; ")).isEmpty()
                 ? QStringLiteral("-")
                 : AOutcome.Problems.join(QStringLiteral("; ")))
        .arg(AOutcome.ElapsedMs)
        .arg(output);
}

void TFaultTally::Add(const QString& AOutcomeLine) {
    const QStringList fields = AOutcomeLine.split(QLatin1Char('\t'));
    // Lines with fewer than nine fields are not counted.
    if (fields.size() < 9)
        return;
    ++Schedules;
    // Reported is indexed by TReported's numeric value, matched through ReportedName.
    for (int i = 0; i < 4; ++i)
        if (fields[3] == ReportedName(TReported(i)))
            ++Reported[i];
    if (fields[1] == QLatin1String("ok"))
        return;
    FailedLines << AOutcomeLine;
    // A problem with any other prefix, such as set-up, fails the schedule without adding to the
    // three counters.
    for (const QString& problem : fields[6].split(QStringLiteral("; "))) {
        if (problem.startsWith(QLatin1String(kProblemFalseSuccess)))
            ++FalseSuccesses;
        else if (problem.startsWith(QLatin1String(kProblemFalseFailure)))
            ++FalseFailures;
        else if (problem.startsWith(QLatin1String(kProblemUnasked)))
            ++UnaskedChanges;
    }
}

QString TFaultTally::Summary() const {
    return QStringLiteral("%1 schedules: %2 false successes, %3 false failures, %4 unasked changes "
                          "(reported: %5 written, %6 not written, %7 unknown, %8 refused)")
        .arg(Schedules)
        .arg(FalseSuccesses)
        .arg(FalseFailures)
        .arg(UnaskedChanges)
        .arg(Reported[0])
        .arg(Reported[1])
        .arg(Reported[2])
        .arg(Reported[3]);
}

TFaultTally RunFaultWorkers(const QString& AProgram, uint64_t ASeedFirst, int ACount, int AJobs,
                            const std::function<void(const TFaultTally&)>& AProgress) {
    TFaultTally tally;
    std::vector<std::unique_ptr<QProcess>> workers;
    // At least one job, and never more jobs than schedules.
    const int jobs = std::max(1, std::min(AJobs, ACount));
    QEventLoop loop;
    int running = 0;
    for (int job = 0; job < jobs; ++job) {
        // Splits the seeds evenly: 10 seeds over 3 jobs gives counts 3, 3 and 4 at offsets 0, 3
        // and 6.
        const int first = ACount * job / jobs;
        const int count = ACount * (job + 1) / jobs - first;
        auto worker = std::make_unique<QProcess>();
        QProcess* raw = worker.get();
        // The workers' stderr passes straight through; only their stdout lines are parsed.
        raw->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(raw, &QProcess::readyReadStandardOutput, &loop, [raw, &tally, &AProgress] {
            while (raw->canReadLine()) {
                tally.Add(QString::fromUtf8(raw->readLine()).trimmed());
                if (AProgress)
                    AProgress(tally);
            }
        });
        // The loop ends when the last worker finishes.
        QObject::connect(raw, &QProcess::finished, &loop, [&running, &loop] {
            if (--running == 0)
                loop.quit();
        });
        ++running;
        raw->start(AProgram, {QStringLiteral("--fault-worker"),
                              QString::number(qulonglong(ASeedFirst) + first), QString::number(count)});
        workers.push_back(std::move(worker));
    }
    loop.exec();
    // Lines still buffered when a worker finished are read here, so none is lost.
    for (auto& worker : workers) {
        worker->waitForFinished();
        while (worker->canReadLine())
            tally.Add(QString::fromUtf8(worker->readLine()).trimmed());
    }
    return tally;
}

int RunFaultWorker(uint64_t ASeedFirst, int ACount) {
    // One temporary directory serves every schedule of this worker; files inside are named by
    // seed.
    QTemporaryDir dir;
    QTextStream out(stdout);
    for (int i = 0; i < ACount; ++i) {
        const TFaultSchedule schedule = MakeFaultSchedule(ASeedFirst + uint64_t(i));
        // endl flushes, so the parent reads each line as soon as its schedule ends.
        out << OutcomeLine(schedule, RunFaultSchedule(schedule, dir.path())) << Qt::endl;
    }
    return 0;
}

int RunOneFaultSchedule(uint64_t ASeed) {
    QTemporaryDir dir;
    QTextStream out(stdout);
    const TFaultSchedule schedule = MakeFaultSchedule(ASeed);
    out << "seed " << qulonglong(ASeed) << ": " << OperationName(schedule.Operation)
        << (schedule.Driver == TFaultDriver::Window ? " by the window's command layer" : " by tarvel-cli")
        << (schedule.OtherDevice ? ", another device on another port" : "")
        << (schedule.PortNamed ? ", port named" : ", ports searched") << '\n';
    out << "plan: " << (schedule.Plan.IsEmpty() ? QStringLiteral("no faults") : schedule.Plan.Describe())
        << '\n';
    const TFaultOutcome outcome = RunFaultSchedule(schedule, dir.path());
    out << "tool (exit " << outcome.Exit << "): " << outcome.ToolOutput << '\n';
    out << "reported: " << ReportedName(outcome.Reported) << '\n';
    out << (outcome.Passed() ? QStringLiteral("the tool told the truth") : outcome.Problems.join('\n'))
        << Qt::endl;
    return outcome.Passed() ? 0 : 1;
}

int HandleFaultWorkerArguments(int argc, char** argv) {
    // Returns -1 when the arguments are neither form the harness handles.
    if (argc >= 4 && qstrcmp(argv[1], "--fault-worker") == 0) {
        QCoreApplication app(argc, argv);
        return RunFaultWorker(QByteArray(argv[2]).toULongLong(), QByteArray(argv[3]).toInt());
    }
    if (argc >= 3 && qstrcmp(argv[1], "--seed") == 0) {
        QCoreApplication app(argc, argv);
        return RunOneFaultSchedule(QByteArray(argv[2]).toULongLong());
    }
    return -1;
}
