#include "UserNumber.h"

#include <algorithm>
#include <cmath>

QString WithDecimalPoint(const QString& AText, const QLocale& ALocale) {
    const QString Point = ALocale.decimalPoint();
    QString Text;
    Text.reserve(AText.size());
    // Each '.' and ',' becomes the locale's point, so under a comma locale "1.5" reads as "1,5". A
    // text with two separators keeps both and then fails to read.
    for (const QChar Character : AText) {
        if (Character == QLatin1Char('.') || Character == QLatin1Char(','))
            Text += Point;
        else
            Text += Character;
    }
    return Text;
}

std::optional<double> ReadUserNumber(const QString& AText, const QLocale& ALocale) {
    // Group separators are never meant here: "1,000" is one, not a thousand.
    QLocale Locale = ALocale;
    Locale.setNumberOptions(Locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool Ok = false;
    // Spaces are trimmed before the separators are swapped, so spaces around the number are
    // allowed.
    const double Value = Locale.toDouble(WithDecimalPoint(AText.trimmed(), ALocale), &Ok);
    // A failed read and an infinite or NaN result are both refused.
    if (!Ok || !std::isfinite(Value))
        return std::nullopt;
    return Value;
}

namespace {
// A number being typed: sign, digits, one decimal separator (either), digits. Exponents are
// not numbers an installer types into these fields.
bool LooksLikeNumber(const QString& AText, const TNumberLimits& ALimits, bool* AFinished) {
    const QString Text = AText.trimmed();
    int I = 0;
    if (I < Text.size() && (Text[I] == QLatin1Char('-') || Text[I] == QLatin1Char('+')))
        ++I;
    int Digits = 0;
    int Decimals = 0;
    bool Separator = false;
    for (; I < Text.size(); ++I) {
        const QChar C = Text[I];
        // Only ASCII digits count, so any other Unicode digit makes the text refused.
        if (C.isDigit() && C.unicode() < 128) {
            ++Digits;
            // Digits after the separator count toward Decimals. With Decimals 2, "1,234" is
            // refused at its third fraction digit.
            Decimals += Separator ? 1 : 0;
            if (ALimits.Decimals >= 0 && Decimals > ALimits.Decimals)
                return false;
        } else if ((C == QLatin1Char('.') || C == QLatin1Char(',')) && !Separator && !ALimits.Whole) {
            // The first separator of either kind is accepted, but never in a Whole field. A second
            // separator, or any separator in a Whole field, falls through to the refusal below.
            Separator = true;
        } else {
            return false;
        }
    }
    *AFinished = Digits > 0;
    // Finished needs at least one digit: "-" and "," are unfinished, while "-,5" is finished.
    return true;
}
} // namespace

TEntryState NumberEntryState(const QString& AText, const TNumberLimits& ALimits, const QLocale& ALocale) {
    bool Finished = false;
    if (!LooksLikeNumber(AText, ALimits, &Finished))
        return TEntryState::Refused;
    if (!Finished)
        return TEntryState::Unfinished;
    const std::optional<double> Value = ReadUserNumber(AText, ALocale);
    if (!Value)
        return TEntryState::Unfinished; // "1." reads in no locale; more digits make it one
    // Both limits are inclusive. With Min 0 and Max 10, "12" is Unfinished rather than Refused, so
    // the keystroke stays on screen.
    return *Value >= ALimits.Min && *Value <= ALimits.Max ? TEntryState::Complete : TEntryState::Unfinished;
}

std::optional<TSettledEntry> SettleNumberEntry(const QString& AText, const TNumberLimits& ALimits,
                                               const QLocale& ALocale) {
    bool Finished = false;
    if (!LooksLikeNumber(AText, ALimits, &Finished) || !Finished)
        return std::nullopt;
    std::optional<double> Value = ReadUserNumber(AText, ALocale);
    if (!Value) {
        // Too many digits for a double's range can only mean far beyond a limit.
        Value = AText.trimmed().startsWith(QLatin1Char('-')) ? -HUGE_VAL : HUGE_VAL;
    }
    TSettledEntry Entry;
    Entry.Typed = *Value;
    // With Min 0 and Max 10, a typed 12 gives Value 10, Typed 12 and Clamped true.
    Entry.Value = std::clamp(*Value, ALimits.Min, ALimits.Max);
    Entry.Clamped = Entry.Value != *Value;
    return Entry;
}
