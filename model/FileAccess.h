// Opening the files that the installer names, by the rule of RegularFile.h: only regular files
// are read or replaced, each with one clear message when it is not one.
#pragma once

#include "ModelResult.h"

#include <QByteArray>
#include <QFile>
#include <QString>

// Opens APath for reading when it is a regular file of at most AMaxSize bytes; otherwise one
// message goes to AResult.Errors and AFile stays closed. Never blocks on a FIFO. AFile is
// opened from a descriptor, so its fileName() is empty: messages take APath.
bool OpenRegularFile(QFile& AFile, const QString& APath, qint64 AMaxSize, TModelResult& AResult);

// Empty when a file may be written at APath (missing, or an existing regular file); otherwise
// why not.
QString OutputTargetProblem(const QString& APath);

// Writes AData to APath through a file written aside and then put in place, when APath may be
// written (see OutputTargetProblem). Empty on success, otherwise the message; nothing is left
// behind then. AOwnerOnly: the new file is readable and writable by its owner alone before it
// takes the place of the old one, so that it is never readable by others, not even for a moment.
QString WriteReplacing(const QString& APath, const QByteArray& AData, bool AOwnerOnly = false);

// Message texts, one arg() call each, so that a file name holding "%1" stays as it is.
QString NotRegularFileText(const QString& APath);
QString FileTooLargeText(const QString& APath, qint64 AMaxSize);
QString CannotWriteText(const QString& APath, const QString& AReason);
