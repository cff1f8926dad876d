// "tarvel-cli diff A B": what differs between two projects, two table files, or one of them and
// what the device holds now. One line per difference, nothing when equal; exit 0 equal,
// 1 different, 2 bad input (as diff and cmp do).
#pragma once

#include "ConfigDiff.h"
#include "Dictionary.h"

#include <QString>
#include <QTextStream>

// The word that stands for the device in place of a file.
inline constexpr char kDiffDeviceWord[] = "device";

struct TDiffSide {
    enum class TKind { Project, Table, Device };
    TKind Kind = TKind::Project;
    QString Name;
    // Project and device: their parts. Table file: the draft's cells.
    TConfigContent Content;
    TTableValues Draft{};
};

// A file side: a table file (.val) or a project (any other name). False with the messages
// on AErr when the file cannot be read whole.
bool LoadDiffFile(const QString& APath, TDiffSide& ASide, QTextStream& AErr);

// Prints the differences of AAfter against ABefore and returns the exit status; with
// AEachCell every cell of a table gets a line of its own. Names and numbers are those of the
// window in ALang: the English window's captions (from the language module, when there is
// one) and a decimal point in English, the Russian captions and a decimal comma in Russian.
int PrintDiff(const TDiffSide& ABefore, const TDiffSide& AAfter, bool AEachCell, TLangValue ALang,
              QTextStream& AOut, QTextStream& AErr);
