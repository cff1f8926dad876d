/*
 * Renders a manual page as plain text laid out like a man page: fixed section headings, section
 * bodies indented by kIndent and entry texts by kEntryIndent. Fill wraps each paragraph word by
 * word to the given width, and Entry puts a short term on the same line as its text.
 */
#include "ManualText.h"

namespace {
constexpr int kIndent = 7;       // body of a section
constexpr int kEntryIndent = 14; // text of an entry

// Words of AText filled into lines of at most AWidth columns, each starting with AIndent spaces.
QString Fill(const QString& AText, int AIndent, int AWidth) {
    QString out;
    const QString pad(AIndent, QLatin1Char(' '));
    for (const QString& paragraph : AText.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // A line breaks only when it already holds a word, so a word wider than the width
            // still gets a line of its own.
            if (!line.isEmpty() && pad.size() + line.size() + 1 + word.size() > AWidth) {
                out += pad + line + QLatin1Char('\n');
                line.clear();
            }
            line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
        }
        // An empty paragraph gives a blank line, so paragraph breaks survive the wrapping.
        out += (line.isEmpty() ? QString() : pad + line) + QLatin1Char('\n');
    }
    return out;
}

QString Entry(const TManualEntry& AEntry, int AWidth) {
    const QString term = QString(kIndent, QLatin1Char(' ')) + AEntry.Term;
    // A short term shares its line with the text, as exit codes do.
    if (term.size() < kEntryIndent - 1) {
        QString text = Fill(AEntry.Text, kEntryIndent, AWidth);
        return term + text.mid(term.size());
    }
    return term + QLatin1Char('\n') + Fill(AEntry.Text, kEntryIndent, AWidth);
}
} // namespace

QString RenderManual(const TManualPage& APage, int AWidth) {
    QString out;
    out +=
        QStringLiteral("NAME\n") + Fill(APage.Name + QStringLiteral(" - ") + APage.Summary, kIndent, AWidth);
    out += QStringLiteral("\nSYNOPSIS\n");
    for (const QString& line : APage.Synopsis)
        out += QString(kIndent, QLatin1Char(' ')) + line + QLatin1Char('\n');
    out += QStringLiteral("\nDESCRIPTION\n") + Fill(APage.Description, kIndent, AWidth);
    for (const TManualSection& section : APage.Sections) {
        out += QLatin1Char('\n') + section.Title + QLatin1Char('\n');
        if (!section.Text.isEmpty())
            out += Fill(section.Text, kIndent, AWidth);
        for (const TManualEntry& entry : section.Entries)
            out += Entry(entry, AWidth);
    }
    return out;
}
