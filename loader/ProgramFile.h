// Reading a device program file: a raw image of 1..65535 bytes with no header.
#pragma once

#include <QByteArray>
#include <QString>

// Reads the whole file into *AProgram. A file that is not a regular file, lies outside
// 1..65535 bytes (checked before reading) or cannot be read in full gives false with the
// reason in *AReason, and *AProgram is left alone.
bool ReadProgramFile(const QString& APath, QByteArray* AProgram, QString* AReason);
