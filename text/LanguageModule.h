// Where the English language module of the tool lies.
//
// The module is a compiled Qt translation named like the program's file with its extension
// replaced by the language's abbreviation: "tarvel.exe" looks for "tarvel.ENU", then
// "tarvel.EN". The name is worked out from the file name alone, so a dot in a folder name
// never counts, and a program file without an extension (the usual case on Linux) gets the
// abbreviation appended ("tarvel" -> "tarvel.ENU").
//
// Beside the program comes first. An installed program cannot keep anything but programs
// beside itself in /usr/bin, so the data folders (share/tarvel) are looked at next.
#pragma once

#include <QString>
#include <QStringList>

// The three-letter abbreviation of English (United States) and its two-letter fallback.
inline constexpr const char* kEnglishModuleSuffix = "ENU";

// "<name>.<AAbbreviation>" for the program file AProgramPath: its extension replaced, or the
// abbreviation appended when the file name has no dot. Empty for an empty file name.
QString LanguageModuleName(const QString& AProgramPath, const QString& AAbbreviation);

// Every path looked at, in order: in the program's folder and then in each of ADataDirs, the
// full abbreviation first and then its first two letters.
QStringList
LanguageModuleCandidates(const QString& AProgramPath, const QStringList& ADataDirs,
                         const QString& AAbbreviation = QString::fromLatin1(kEnglishModuleSuffix));

// The first candidate that is an existing file; empty when there is none.
QString FindLanguageModule(const QString& AProgramPath, const QStringList& ADataDirs,
                           const QString& AAbbreviation = QString::fromLatin1(kEnglishModuleSuffix));

// The data folders of an installed program: "<prefix>/share/tarvel" for the prefix the
// program's folder lies in ("<prefix>/bin"), then "tarvel" in each of the system's data
// folders (XDG_DATA_DIRS), without repeats.
QStringList LanguageDataDirs(const QString& AProgramPath);
