/*
 * Parses a fault option such as "0x21:once" into a TCodeFault and decides, reply by reply, whether
 * that fault applies. A once-fault marks itself spent on its first hit, after which IsSet reports
 * it off.
 */
#include "SimFaults.h"

#include <QStringList>

bool TCodeFault::Hit(uint8_t ACode) {
    if (!IsSet() || Code != ACode)
        return false;
    if (Once)
        Spent = true;
    return true;
}

namespace {
// Decimal, or hexadecimal with 0x; a leading zero does not mean octal here.
int ParseByteValue(const QString& AText) {
    const QString text = AText.trimmed();
    bool ok = false;
    const bool hex = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    // For example, "0x1F" gives 31 and "010" gives 10. "0x" alone, "256" or "-1" all give -1.
    const int value = hex ? text.mid(2).toInt(&ok, 16) : text.toInt(&ok, 10);
    return ok && value >= 0 && value <= 255 ? value : -1;
}
} // namespace

bool ParseCodeFault(const QString& AText, TCodeFault* AFault) {
    const QStringList parts = AText.trimmed().split(':');
    if (parts.size() > 2)
        return false;
    if (parts.size() == 2 && parts[1].compare(QLatin1String("once"), Qt::CaseInsensitive) != 0)
        return false;
    const int code = ParseByteValue(parts[0]);
    if (code < 0)
        return false;
    *AFault = TCodeFault{code, parts.size() == 2, false};
    return true;
}
