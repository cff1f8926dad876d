// tarvel-cli flash: brings the device (or, with --each, every device) into its loader and
// writes a program into it.
#pragma once

#include "CliOptions.h"
#include "PortList.h"

#include <QTextStream>

// Without -p or --ports the loader is looked for on every port of AScope.
int RunFlash(const TCliOptions& AOptions, QTextStream& AOut, QTextStream& AErr,
             TPortScope AScope = TPortScope::All);
