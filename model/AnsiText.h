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
