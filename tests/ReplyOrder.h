// Reads an exchange log back into frames and checks that the tool took each step of a
// transfer only after the device's own reply to the step before it (same code, same address):
// a late reply to an earlier frame must never stand in for that confirmation.
#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

struct TLoggedFrame {
    bool Sent = false;
    uint8_t Code = 0;
    uint16_t Addr = 0;
    QString Bytes; // as logged, the masked password field included
};

// The frame lines of the log ("hh:mm:ss.zzz-> D1 05 ..."); note lines are skipped.
inline QList<TLoggedFrame> LoggedFrames(const QStringList& ALines) {
    QList<TLoggedFrame> frames;
    for (const QString& line : ALines) {
        const int arrow = line.indexOf(QLatin1String("->")) >= 0 ? line.indexOf(QLatin1String("->"))
                                                                 : line.indexOf(QLatin1String("<-"));
        if (arrow < 0)
            continue;
        const QString bytes = line.mid(arrow + 2).trimmed();
        const QStringList hex = bytes.split(QLatin1Char(' '));
        if (hex.size() < 7 || hex[0] != QLatin1String("D1"))
            continue;
        TLoggedFrame frame;
        frame.Sent = line.mid(arrow, 2) == QLatin1String("->");
        frame.Code = uint8_t(hex[3].toUInt(nullptr, 16));
        frame.Addr = uint16_t(hex[4].toUInt(nullptr, 16) | (hex[5].toUInt(nullptr, 16) << 8));
        frame.Bytes = bytes;
        frames << frame;
    }
    return frames;
}

struct TStepOrder {
    QString TakenUnconfirmed; // the first step sent before the step ahead of it was confirmed
    bool LastConfirmed = false;
};

// Steps are the distinct frames sent; a frame sent again is a repeat, not a step. Frames with
// AIgnoredCode (a question asked on the side) are neither.
inline TStepOrder CheckStepOrder(const QList<TLoggedFrame>& AFrames, int AIgnoredCode = -1) {
    TStepOrder order;
    std::optional<TLoggedFrame> step;
    QSet<QString> sent;
    bool confirmed = true;
    for (const TLoggedFrame& frame : AFrames) {
        if (frame.Sent) {
            if (frame.Code == AIgnoredCode || sent.contains(frame.Bytes))
                continue;
            if (!confirmed && order.TakenUnconfirmed.isEmpty())
                order.TakenUnconfirmed = frame.Bytes;
            sent.insert(frame.Bytes);
            step = frame;
            confirmed = false;
        } else if (step && frame.Code == step->Code && frame.Addr == step->Addr) {
            confirmed = true;
        }
    }
    order.LastConfirmed = step && confirmed;
    return order;
}
