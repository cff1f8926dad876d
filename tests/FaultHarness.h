// Every outcome held against the device: one operation that changes a device, run by the tool
// against simulated devices under a fault schedule made from a seed, and what the tool reported
// compared with what the devices hold afterwards.
//
// The rules held:
//  - "written" (exit 0, "ok") only when the device holds exactly what was sent;
//  - "not written" only when it holds what it held before (a failure whose message says the
//    device may be changed counts as "unknown");
//  - "unknown" may go with any state of the target;
//  - nothing else changes: not the parts of the device the operation does not write (the
//    journal is never cleared unless asked), and nothing at all on another device.
//
// The same seed makes the same schedule, so a failing one is run again alone.
#pragma once

#include "FaultPlan.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

enum class TFaultOperation { Write, WriteVerify, Flash, ClearJournal, SetClock };
enum class TReported { Written, NotWritten, Unknown, Refused };
// Who runs the operation: tarvel-cli, or the window's command layer (the device connection,
// the device epoch and the configuration exchange, as the window wires them, without widgets).
enum class TFaultDriver { Cli, Window };

struct TFaultSchedule {
    uint64_t Seed = 0;
    TFaultOperation Operation = TFaultOperation::Write;
    TFaultDriver Driver = TFaultDriver::Cli;
    TFaultPlan Plan;          // on the target device
    bool OtherDevice = false; // a second device on another port
    bool PortNamed = true;    // false: the tool is given both ports to search
    int ProgramSize = 0;      // flash: bytes of the new program
    int TableSeed = 0;        // write: what the project holds
    // The device as it is after a program replacement: its new program starts this late and
    // loses its first current-parameters reply. Every schedule's program takes any code 3 as
    // "clear journal".
    int ProgramStartMs = 0;
    bool LoseFirstParams = false;
};

TFaultSchedule MakeFaultSchedule(uint64_t ASeed);
QString OperationName(TFaultOperation AOperation);
QString ReportedName(TReported AReported);

struct TFaultOutcome {
    TReported Reported = TReported::Unknown;
    int Exit = -1;
    // Each broken rule on a line of its own, starting with "false success", "false failure" or
    // "unasked change"; empty when the tool told the truth.
    QStringList Problems;
    QString ToolOutput; // what the tool printed, for the report of a failing schedule
    int ElapsedMs = 0;

    bool Passed() const { return Problems.isEmpty(); }
    int Count(const QString& AKind) const;
};

// Runs the schedule through its driver (in this process, on the real serial layer) against
// simulated devices on pseudo-terminals. AWorkDir takes the project and program files.
TFaultOutcome RunFaultSchedule(const TFaultSchedule& ASchedule, const QString& AWorkDir);

// One line of a worker's report, and back.
QString OutcomeLine(const TFaultSchedule& ASchedule, const TFaultOutcome& AOutcome);

// The tally of many schedules, as the workers report them.
struct TFaultTally {
    int Schedules = 0;
    int FalseSuccesses = 0;
    int FalseFailures = 0;
    int UnaskedChanges = 0;
    int Reported[4] = {};
    QStringList FailedLines;

    void Add(const QString& AOutcomeLine);
    QString Summary() const;
};

// Runs the schedules ASeedFirst .. ASeedFirst + ACount - 1 in AJobs worker processes of
// AProgram (each started as "AProgram --fault-worker FIRST COUNT"), AProgress called with the
// schedules done so far. Every line a worker prints is added to the tally.
TFaultTally RunFaultWorkers(const QString& AProgram, uint64_t ASeedFirst, int ACount, int AJobs,
                            const std::function<void(const TFaultTally&)>& AProgress = {});

// The worker's side: runs the schedules and prints one outcome line each on standard output.
// Returns the process's exit code.
int RunFaultWorker(uint64_t ASeedFirst, int ACount);
// Runs one schedule and prints it in full (the plan, the tool's output, the verdict).
int RunOneFaultSchedule(uint64_t ASeed);
// Handles "--fault-worker FIRST COUNT" and "--seed N" for a program's main; -1 when neither
// was given.
int HandleFaultWorkerArguments(int argc, char** argv);
