// Numbers as the installer types them: a dot and a comma both separate the fraction, whatever
// the locale says; anything else that is not part of a plain number makes the text unreadable.
#pragma once

#include <QLocale>
#include <QString>

#include <optional>

// AText with every '.' and ',' replaced by ALocale's decimal point.
QString WithDecimalPoint(const QString& AText, const QLocale& ALocale = QLocale());

// The value of AText (spaces around it allowed), or nothing when it is not a finite number.
std::optional<double> ReadUserNumber(const QString& AText, const QLocale& ALocale = QLocale());

// What a number field makes of the text being typed. A keystroke is never dropped for the
// value it makes: a number outside the field's limits stays on screen and is clamped when the
// entry ends, with a message; only a character that cannot be part of a number is refused.
enum class TEntryState {
    Refused,    // no number can start so: the keystroke is refused, with a message
    Unfinished, // "", "-", "1," and numbers outside the limits: kept, settled when the entry ends
    Complete    // a number within the limits
};

struct TNumberLimits {
    double Min = 0;
    double Max = 0;
    bool Whole = false; // only whole numbers (a decimal separator is refused)
    int Decimals = -1;  // digits after the separator the field shows; more are refused (-1: any)
};

TEntryState NumberEntryState(const QString& AText, const TNumberLimits& ALimits,
                             const QLocale& ALocale = QLocale());

// The value an entry ends with, held at the limits; nothing for a text that is not a number.
struct TSettledEntry {
    double Value = 0;
    bool Clamped = false;
    double Typed = 0; // the number as typed when it was clamped
};
std::optional<TSettledEntry> SettleNumberEntry(const QString& AText, const TNumberLimits& ALimits,
                                               const QLocale& ALocale = QLocale());
