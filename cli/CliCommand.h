// What a tarvel-cli command needs from the program that runs it: where its lines go, where its
// -o bytes go and how it ends. The runner provides it; commands know this interface, never the
// runner, so each command can be run (and tested) by anything that provides it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTextStream>

class TLogbook;

enum TCliExit { exOk = 0, exDevice = 1, exUsage = 2 };

class TCliHost {
public:
    virtual ~TCliHost() = default;
    // The command's data lines.
    virtual QTextStream& Out() = 0;
    // Messages about trouble.
    virtual QTextStream& Err() = 0;
    // Progress and outcome lines: standard error when standard output carries the data.
    virtual QTextStream& Info() = 0;
    // The -o bytes: "-" is standard output, a file is written aside and renamed, and only a
    // regular file (or a new one) is replaced. The exit status (exUsage after its message).
    virtual int WriteOutput(const QByteArray& AData) = 0;
    // Ends the command with ACode; nothing after the first call counts.
    virtual void Finish(int ACode) = 0;
    // AMessage on standard error, then Finish(ACode).
    virtual void Fail(int ACode, const QString& AMessage) = 0;
    // What the last device exchange said, and why the last one failed (with the port's error).
    virtual QString LastStatus() const = 0;
    virtual QString FailureText() const = 0;
    // The logbook of device changes (--history DIR or the tool's own).
    virtual TLogbook& Logbook() = 0;
    // A logbook entry that could not be added: said on standard error; the command's outcome
    // stays what the device said.
    void LogbookProblem(const QString& AError) {
        if (!AError.isEmpty())
            Err() << QStringLiteral("history: %1").arg(AError) << Qt::endl;
    }
};

// Why a log (a file appended to) cannot be written at AFile; empty when it can.
QString AppendTargetProblem(const QString& AFile);
