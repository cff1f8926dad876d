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
