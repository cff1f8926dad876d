// Command line of tarvel-cli: global options, then a command and its own options.
#pragma once

#include "Dictionary.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

enum class TCliCommand {
    None,
    Ports,
    Find,
    Params,
    Read,
    Write,
    Scope,
    JournalRead,
    JournalClear,
    SetTime,
    Flash,
    Stats
};
enum class TParamsFormat { Text, Csv, Json };

struct TCliOptions {
    // global
    QString Port;
    qint32 Baud = 57600;
    int TimeoutSeconds = 3;
    QByteArray Password; // 8-bit characters, at most 8
    QString LogFile;
    TLangValue Lang = lRus;
    // command
    TCliCommand Command = TCliCommand::None;
    QStringList FindPorts;
    int WithinSeconds = 10;
    int Polls = 1;
    TParamsFormat Format = TParamsFormat::Text;
    QString OutputFile;
    QString InputFile;
    QString ScopeBase; // "0.25", "1" or "5"
    bool Help = false;
};

struct TCliParseResult {
    TCliOptions Options;
    QString Error; // empty when the command line is good
};

// AArguments without the program name.
TCliParseResult ParseCliArguments(const QStringList& AArguments);
QString CliUsage();
