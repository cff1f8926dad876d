/*
 * Formats each sent or received frame as a timestamped hex line, keeps the newest lines in a
 * bounded tail and, once a path is set, appends lines to a file. Notes wait in the pending list
 * until the next frame line flushes them, so the file receives lines in the order they were added.
 */
#include "ExchangeLog.h"

namespace {
// Requests with a length byte of 13 carry the 8-byte password field at offsets 6..13.
constexpr int kPasswordRequestLength = 13;
constexpr int kPasswordFirst = 6;
constexpr int kPasswordLast = 13;

bool IsMasked(TExchangeLog::TDirection ADirection, const uint8_t* AFrame, int ALength, int AIndex) {
    if (ADirection != TExchangeLog::dirSent || ALength != kPasswordRequestLength + 2 ||
        AFrame[1] != kPasswordRequestLength)
        return false;
    // The checksum is masked too: with the rest of the frame known it would give away the
    // sum of the password characters.
    return (AIndex >= kPasswordFirst && AIndex <= kPasswordLast) || AIndex == ALength - 1;
}
} // namespace

QString TExchangeLog::FrameLine(const QTime& ATime, TDirection ADirection, const uint8_t* AFrame,
                                int ALength) {
    static const char kHex[] = "0123456789ABCDEF";
    QString line = ATime.toString(QStringLiteral("HH:mm:ss.zzz"));
    line += ADirection == dirSent ? QLatin1String("->") : QLatin1String("<-");
    line.reserve(line.size() + 3 * ALength);
    for (int i = 0; i < ALength; ++i) {
        line += QLatin1Char(' ');
        if (IsMasked(ADirection, AFrame, ALength, i)) {
            line += QLatin1String("**");
        } else {
            line += QLatin1Char(kHex[AFrame[i] >> 4]);
            line += QLatin1Char(kHex[AFrame[i] & 0x0F]);
        }
    }
    return line;
}

void TExchangeLog::SetFilePath(const QString& APath) {
    // With the same path the open file stays open and keeps appending; a different path closes it,
    // so the next flush truncates and starts the new file afresh.
    if (APath == FFilePath)
        return;
    FFile.close();
    FFilePath = APath;
}

void TExchangeLog::Remember(const QString& ALine) {
    FTail << ALine;
    if (FTail.size() > kTailLines)
        FTail.erase(FTail.begin(), FTail.begin() + (FTail.size() - kTailLines));
}

void TExchangeLog::Add(const QString& ALine) {
    Remember(ALine);
    // Without a path a note goes to the tail only; it never reaches a file that is set later.
    if (!FFilePath.isEmpty())
        FPending << ALine;
}

void TExchangeLog::AddFrame(TDirection ADirection, const uint8_t* AFrame, int ALength) {
    Add(FrameLine(FClock(), ADirection, AFrame, ALength));
    FlushPending();
}

void TExchangeLog::FlushPending() {
    if (FFilePath.isEmpty() || FPending.isEmpty())
        return;
    if (!FFile.isOpen()) {
        FFile.setFileName(FFilePath);
        // A new run starts a new log.
        if (!FFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            // A failed open discards the waiting lines and leaves the file closed, so the next
            // frame line tries to open it again.
            FWriteError = FFile.errorString();
            FPending.clear();
            return;
        }
    }
    QByteArray bytes;
    for (const QString& line : std::as_const(FPending)) {
        bytes += line.toLatin1();
        bytes += "\r\n";
    }
    FPending.clear();
    if (FFile.write(bytes) != bytes.size() || !FFile.flush())
        FWriteError = FFile.errorString();
}
