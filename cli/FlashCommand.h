// tarvel-cli flash: brings the device (or, with --each, every device) into its loader and
// writes a program into it.
#pragma once

#include "CliOptions.h"

#include <QTextStream>

int RunFlash(const TCliOptions& AOptions, QTextStream& AOut, QTextStream& AErr);
