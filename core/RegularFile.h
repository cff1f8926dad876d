// The rule for every file the tools read: only a regular file, and only up to a size the
// reader names. A FIFO blocks an open for ever, a pipe or a device reports size 0 and
// /dev/zero never ends; a window or a script that meets one must answer at once.
//
// Each reader words its own messages (the model's, the loader's), so the rule gives back
// what went wrong rather than a text.
#pragma once

#include <QFile>
#include <QString>

enum class TRegularOpen { Ok, CannotOpen, NotRegular, TooLarge };

// Opens APath for reading when it is a regular file of at most AMaxSize bytes; otherwise AFile
// stays closed. Never blocks. AFile is opened from a descriptor, so its fileName() is empty.
// On CannotOpen *AReason (when given) gets the system's reason.
TRegularOpen OpenRegularForReading(QFile& AFile, const QString& APath, qint64 AMaxSize,
                                   QString* AReason = nullptr);

// True when a file may be written at APath: nothing there yet (a dangling link included), or
// an existing regular file. A device node or a FIFO is never replaced.
bool MayWriteFileAt(const QString& APath);
