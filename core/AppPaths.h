// Where the tool keeps the files it writes beside itself (the exchange log "out.txt", the
// last-state file "values.dat", the "Project", "Stat" and "Pic" folders, the preferences).
//
// Those files live in the program's folder. When that folder cannot be written (an
// installation under /usr or "Program Files"), they go to the per-user data folder instead;
// reading looks in the per-user folder first, so files written there after such a move are
// found again on the next run.
#pragma once

#include <QString>

// The folder of the program's file (the current folder when no application object exists).
QString ProgramDir();

// The per-user data folder (QStandardPaths::AppDataLocation); not created here.
QString UserDataDir();

// True when a file can be created in the existing folder ADir. A probe file is created and
// removed, which also answers for read-only mounts and access rules that permission bits do
// not show.
bool TestWritable(const QString& ADir);

// The rule behind WritableDataDir: AProgramDir when it is writable, otherwise AUserDir,
// created when missing. *AMoved (when given) tells whether AUserDir was chosen. When neither
// can be used, AProgramDir is returned and the caller's write reports the failure.
QString ChooseWritableDir(const QString& AProgramDir, const QString& AUserDir, bool* AMoved = nullptr);

// The rule behind ReadableDataFilePath: AName in AUserDir when it exists there, otherwise
// AName in AProgramDir (whether it exists or not).
QString FindReadableFile(const QString& AName, const QString& AUserDir, const QString& AProgramDir);

// The folder where the tool writes its files. Decided once per process (and again after
// SetDataDirOverride).
QString WritableDataDir();

// True when WritableDataDir is the per-user folder because the program's folder is not
// writable.
bool DataDirMoved();

// Full path for a file or folder that the tool writes, for example "values.dat" or "Project".
QString DataFilePath(const QString& AName);

// Full path from which a file or folder of the tool is read (see FindReadableFile).
QString ReadableDataFilePath(const QString& AName);

// The one path at which a file of the tool is both read and written: the readable copy when
// one exists (see ReadableDataFilePath), otherwise the path where the tool writes. A file
// read from one folder and written to another would lose everything saved at close.
QString DataFileInUse(const QString& AName);

// Points every file of the tool at ADir, for tests and the command-line program: it is then
// both the only place written (created on demand) and the only place read, and DataDirMoved
// is false. An empty ADir returns to the program's folder and its per-user fallback.
void SetDataDirOverride(const QString& ADir);
QString DataDirOverride();
