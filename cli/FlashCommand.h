// tarvel-cli flash: brings the device (or, with --each, every device) into its loader and
// writes a program into it.
#pragma once

#include "CliCommand.h"
#include "CliOptions.h"
#include "PortList.h"

#include <QString>
#include <functional>

// --backup: reads the configuration of the device on APort into the project file AFile; the
// reason it failed, empty when it was read.
using TBackupReader = std::function<QString(const QString& APort, const QString& AFile)>;

// Without -p or --ports the loader is looked for on every port of AScope. Runs to its end and
// returns the exit status; its lines go to AHost.
int RunFlash(const TCliOptions& AOptions, TCliHost& AHost, TPortScope AScope,
             const TBackupReader& AReadBackup);
