// The exchange debug log: one line per frame ("14:03:07.125-> D1 05 00 03 00 00 03") plus
// a few notes. Every frame line brings the file up to date with all lines so far; lines
// are appended, so a long session never rewrites the file. The password field of a
// request and that request's checksum are written as "**".
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTime>
#include <cstdint>
#include <functional>

class TExchangeLog {
public:
    enum TDirection { dirReceived, dirSent };

    // The file that frame lines bring up to date; empty keeps the log in memory only. The
    // file is started afresh on the first frame line.
    void SetFilePath(const QString& APath);
    QString FilePath() const { return FFilePath; }

    // Adds a note line; it reaches the file with the next frame line.
    void Add(const QString& ALine);
    // Adds a frame line and brings the file up to date.
    void AddFrame(TDirection ADirection, const uint8_t* AFrame, int ALength);

    // The formatted frame line (masking applied), without line end.
    static QString FrameLine(const QTime& ATime, TDirection ADirection, const uint8_t* AFrame, int ALength);

    // The most recent lines (a bounded tail; the file holds the whole log).
    QStringList Lines() const { return FTail; }
    // Text of the last failure to write the file, empty when none.
    QString WriteError() const { return FWriteError; }

    void SetClock(std::function<QTime()> AClock) { FClock = std::move(AClock); }

    static constexpr int kTailLines = 2000;

private:
    void Remember(const QString& ALine);
    void FlushPending();

    QString FFilePath;
    QFile FFile;
    QStringList FPending; // lines not yet in the file
    QStringList FTail;
    QString FWriteError;
    std::function<QTime()> FClock = [] { return QTime::currentTime(); };
};
