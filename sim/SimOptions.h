// The command line of tarvel-sim.
#pragma once

#include "FaultPlan.h"
#include "SimFaults.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class TSimHost;

struct TSimOptions {
    int Baud = 57600;
    int LatencyMs = 0;
    int Devices = 1;
    int RebootMs = 150;
    int ReplugAfterMs = -1; // after an unplug fault: plug in again after this long (-1: never)
    std::optional<QString> Password;
    int Kind = -1; // -1: factory kind
    QString KeyFile;
    bool Register = true;
    bool Verbose = false;
    int TcpPort = -1;                 // the device on this TCP port too (0: any free port); -1: no
    QString TcpAddress = "127.0.0.1"; // where that port listens
    TSimFaults Faults;
    // What the device holds, kept up to date in this file (device i > 0: FILE.i); empty: none.
    QString DumpFile;
    std::optional<TFaultPlan> Plan; // --fault-plan
};

enum class TParseResult { Run, Help, Error };

// AArguments as from QCoreApplication::arguments() (program name first). On Help, AText is the
// help text; on Error, the message.
TParseResult ParseSimOptions(const QStringList& AArguments, TSimOptions* AOptions, QString* AText);

// Puts the options into a host that has not started yet; false with a message when the key
// file cannot be used.
bool ApplySimOptions(const TSimOptions& AOptions, TSimHost* AHost, QString* AError);
