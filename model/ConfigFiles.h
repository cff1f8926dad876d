// The files of the configuration: the project file (.bin: settings, loadable table, curves),
// the table file (.val: the draft as a zlib stream) and the last-state file "values.dat"
// (project body plus draft), written when the tool closes and read when it starts.
//
// Every writer replaces its file only once the whole new content is on disk, and returns an
// error text when it could not. Every reader checks lengths against the file before it reads
// or allocates, reports each damaged block and keeps what it had already applied.
#pragma once

#include "ModelResult.h"
#include "TableValues.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>

class TConfiguration;
class TTable;

// The version word written into projects and last-state files.
constexpr int32_t kSettingsVersion = 1;
constexpr int kLoadableBlockSize = 1536;
constexpr int kSettingsBlockSize = 23;
constexpr int kCurveBlockSize = 56;
constexpr int kDraftBlockSize = 4608;
constexpr int kProjectFileSize =
    4 + (4 + kLoadableBlockSize) + (4 + kSettingsBlockSize) + 3 * (4 + kCurveBlockSize);
constexpr int kLastStateFileSize = kProjectFileSize + 4 + kDraftBlockSize;

// Whole contents as written.
QByteArray ProjectFileBytes(const TConfiguration& AConfiguration);
QByteArray LastStateFileBytes(const TConfiguration& AConfiguration);
// The draft's 384 records, rows 11 down to 0: the uncompressed content of a table file.
QByteArray TableFileContents(const TTable& ADraft);
// A table file's bytes as SaveTableFile writes them (compressed); empty with AError set when
// they cannot be made.
QByteArray TableFileBytes(const TTable& ADraft, QString* AError);

TModelResult SaveProjectFile(const TConfiguration& AConfiguration, const QString& APath);
// Empties the draft (a project does not hold it) once the file could be opened and its
// version read, then applies the five blocks.
TModelResult OpenProjectFile(TConfiguration& AConfiguration, const QString& APath);

TModelResult SaveTableFile(const TTable& ADraft, const QString& APath);
// The draft changes only when the whole file decompressed into a complete table.
TModelResult LoadTableFile(TTable& ADraft, const QString& APath);
// The values of a table file into AValues (unchanged on failure). A file that cannot be
// opened gets its message in AOpenResult; a file opened that holds no table gets the reason
// returned; AValues were filled when both are empty.
QString ReadTableFile(const QString& APath, TTableValues& AValues, TModelResult& AOpenResult);

// "values.dat" in the tool's data folder, read and written at the same path (the rule of the
// preferences file). The two older names give the same path.
QString LastStatePath();
QString LastStateWritePath();
QString LastStateReadPath();
TModelResult SaveLastState(const TConfiguration& AConfiguration, const QString& APath);
// A missing file is not an error: nothing changes and the result is Ok.
TModelResult LoadLastState(TConfiguration& AConfiguration, const QString& APath);

// The folder "Project" of the tool's data folder, created when missing (before every project
// dialog). Empty when it cannot be created.
QString EnsureProjectFolder();
// Name proposed for a new table file: "yymmddhhnnss.val" from the local date and time.
QString ProposedTableFileName(const QDateTime& ANow);
// The window title with the program version and the project's file name (folder dropped).
QString ProjectWindowTitle(const QString& AVersion, const QString& AProjectPath);
