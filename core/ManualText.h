// Help texts of the command-line programs, laid out like a manual page: NAME, SYNOPSIS,
// DESCRIPTION, OPTIONS, further sections, EXIT STATUS.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct TManualEntry {
    QString Term; // "-b, --baud N" or "0"
    QString Text; // may hold several paragraphs separated by "\n"
};

struct TManualSection {
    QString Title; // "COMMANDS"
    QString Text;  // paragraphs before the entries
    QList<TManualEntry> Entries;
};

struct TManualPage {
    QString Name;    // program name
    QString Summary; // one line: what it is
    QStringList Synopsis;
    QString Description;            // paragraphs separated by "\n"
    QList<TManualSection> Sections; // OPTIONS first, then the others; EXIT STATUS last
};

// The page as plain text, lines wrapped at AWidth columns.
QString RenderManual(const TManualPage& APage, int AWidth = 80);
