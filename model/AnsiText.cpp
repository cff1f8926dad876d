/*
 * Converts Unicode text to and from Windows-1251 bytes with Qt's codecs and finds the first
 * character that has no one-byte form. Every call builds its own codec, so calls share no state.
 */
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

QString FirstNonAnsiCharacter(QStringView AText) {
    for (qsizetype I = 0; I < AText.size();) {
        const qsizetype Length = AText[I].isHighSurrogate() && I + 1 < AText.size() ? 2 : 1;
        const QStringView Character = AText.mid(I, Length);
        // One encoder per character: a failed conversion leaves its error flag set.
        QStringEncoder Encoder(kCodePage);
        const QByteArray Bytes = Encoder.encode(Character);
        // A character is accepted only when it encodes without error to exactly one byte.
        if (Encoder.hasError() || Bytes.size() != 1)
            return Character.toString();
        I += Length;
    }
    return {};
}
