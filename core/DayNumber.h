// Local date-times as day numbers: days since 30 December 1899 00:00 of the local wall clock,
// the fraction being the time of day. The statistics samples and files store them; this is the
// one place that converts them. The conversion never goes through UTC, so a day number shows
// the same wall-clock time in every time zone and across daylight-saving changes.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

constexpr double kDaySeconds = 86400.0;
constexpr double kOneSecondDays = 1.0 / kDaySeconds;
constexpr double kOneMinuteDays = 1.0 / 1440.0;

// Wall-clock date and time of AValue (its local date and local time fields).
double DayNumber(const QDateTime& AValue);
double DayNumber(const QDate& ADate, const QTime& ATime);
// The present moment as a day number.
double DayNumberNow();

// True for day numbers of the years 1 to 9999 (the range that files may hold).
bool IsValidDayNumber(double ADays);

// Date and time of day of a valid day number (milliseconds rounded half to even; a time that
// rounds up to midnight belongs to the next day). Negative day numbers count the date by
// their whole part and the time of day by the magnitude of their fraction.
QDate DayNumberDate(double ADays);
QTime DayNumberTime(double ADays);
// Local date-time of a valid day number; invalid QDateTime otherwise.
QDateTime DayNumberToDateTime(double ADays);
