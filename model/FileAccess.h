// Opening the files that the installer names. Only regular files are read or replaced: a
// FIFO blocks an open for ever, a pipe or a device reports size 0 and /dev/zero never ends,
// and writing aside and renaming over a device node (as root) would replace the node.
#pragma once

#include "ModelResult.h"

#include <QFile>
#include <QString>

// Opens APath for reading when it is a regular file of at most AMaxSize bytes; otherwise one
// message goes to AResult.Errors and AFile stays closed. Never blocks on a FIFO. AFile is
// opened from a descriptor, so its fileName() is empty: messages take APath.
bool OpenRegularFile(QFile& AFile, const QString& APath, qint64 AMaxSize, TModelResult& AResult);

// Empty when a file may be written at APath (missing, or an existing regular file); otherwise
// why not.
QString OutputTargetProblem(const QString& APath);

// Message texts, one arg() call each, so that a file name holding "%1" stays as it is.
QString NotRegularFileText(const QString& APath);
QString FileTooLargeText(const QString& APath, qint64 AMaxSize);
