// 8-bit texts of the device and of the files (password, labels, program name) are in the
// Windows-1251 code page whatever the machine's own locale is.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

QString FromAnsi(QByteArrayView ABytes);
// A character without a Windows-1251 form becomes one substitute byte.
QByteArray ToAnsi(QStringView AText);
// The first character of AText (a surrogate pair counts as one) that has no Windows-1251
// form; empty when the whole text converts exactly.
QString FirstNonAnsiCharacter(QStringView AText);
