#include "DayNumber.h"

#include <cmath>

namespace {
const QDate kDayZero(1899, 12, 30);
constexpr qint64 kDayMs = 86400000;
// 0001-01-01 and the first day after 9999-12-31.
constexpr double kFirstDay = -693593.0;
constexpr double kEndDay = 2958466.0;

// Whole days and milliseconds of the day; the milliseconds are always 0..kDayMs-1.
void Split(double ADays, qint64* AWhole, qint64* AMs) {
    const double whole = std::trunc(ADays);
    qint64 ms = qint64(std::nearbyint(std::fabs(ADays - whole) * double(kDayMs)));
    qint64 day = qint64(whole);
    if (ms >= kDayMs) {
        ms -= kDayMs;
        day += ADays < 0 ? -1 : 1;
    }
    *AWhole = day;
    *AMs = ms;
}
} // namespace

double DayNumber(const QDate& ADate, const QTime& ATime) {
    const double days = double(kDayZero.daysTo(ADate));
    const double fraction = double(ATime.msecsSinceStartOfDay()) / double(kDayMs);
    return days >= 0 ? days + fraction : days - fraction;
}

double DayNumber(const QDateTime& AValue) {
    return DayNumber(AValue.date(), AValue.time());
}

double DayNumberNow() {
    return DayNumber(QDateTime::currentDateTime());
}

bool IsValidDayNumber(double ADays) {
    if (!(std::isfinite(ADays) && ADays >= kFirstDay && ADays < kEndDay))
        return false;
    // Checked as it will be written: a last millisecond that rounds up to midnight of
    // 10000-01-01 is no time of the years 1..9999.
    qint64 whole = 0, ms = 0;
    Split(ADays, &whole, &ms);
    return whole < qint64(kEndDay);
}

QDate DayNumberDate(double ADays) {
    if (!IsValidDayNumber(ADays))
        return {};
    qint64 whole = 0, ms = 0;
    Split(ADays, &whole, &ms);
    return kDayZero.addDays(whole);
}

QTime DayNumberTime(double ADays) {
    if (!IsValidDayNumber(ADays))
        return {};
    qint64 whole = 0, ms = 0;
    Split(ADays, &whole, &ms);
    return QTime::fromMSecsSinceStartOfDay(int(ms));
}

QDateTime DayNumberToDateTime(double ADays) {
    if (!IsValidDayNumber(ADays))
        return {};
    return QDateTime(DayNumberDate(ADays), DayNumberTime(ADays));
}
