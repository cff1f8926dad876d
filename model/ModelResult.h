// What a model operation that the installer started has to tell him: errors (each shown in
// the standard error box, in order) and warnings about data that had to be repaired.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

struct TModelResult {
    QStringList Errors;
    QStringList Warnings;
    // The version word of a project or last-state file, once it was read.
    std::optional<int32_t> LoadedVersion;

    bool Ok() const { return Errors.isEmpty(); }
    // Errors, then warnings, one per line.
    QString Text() const { return (Errors + Warnings).join(QLatin1Char('\n')); }
};

// A message of this implementation in the interface language: Russian, or English for the
// other interfaces (the Mongolian column of the tool mostly repeats English).
QString LocalText(const char* ARussian, const char* AEnglish);
