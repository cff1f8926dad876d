#include "AnsiText.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {
constexpr const char* kCodePage = "windows-1251";
}

QString FromAnsi(QByteArrayView ABytes) {
    QStringDecoder Decoder(kCodePage);
    return Decoder.decode(ABytes);
}

QByteArray ToAnsi(QStringView AText) {
    QStringEncoder Encoder(kCodePage);
    return Encoder.encode(AText);
}
