#include "UserNumber.h"

#include <cmath>

QString WithDecimalPoint(const QString& AText, const QLocale& ALocale) {
    const QString Point = ALocale.decimalPoint();
    QString Text;
    Text.reserve(AText.size());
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
    const double Value = Locale.toDouble(WithDecimalPoint(AText.trimmed(), ALocale), &Ok);
    if (!Ok || !std::isfinite(Value))
        return std::nullopt;
    return Value;
}
