#include "FlashCommand.h"

#include "CliRunner.h"
#include "Dictionary.h"
#include "ExchangeLog.h"
#include "PortList.h"
#include "ProgramFile.h"
#include "ProgramTransfer.h"

#include <QEventLoop>
#include <QTimer>
#include <memory>
#include <vector>

namespace {

QString EndText(TTransferEnd AEnd, const QString& AMessage) {
    switch (AEnd) {
    case TTransferEnd::Ok:
        return QStringLiteral("ok");
    case TTransferEnd::NoAnswer:
    case TTransferEnd::NoCrcAnswer:
    case TTransferEnd::PortLost:
        return QStringLiteral("failed: ") + AMessage;
    case TTransferEnd::Aborted:
    case TTransferEnd::Closed:
        break;
    }
    return QStringLiteral("failed: ") + Dict(dtProgrammingBroken);
}

// Runs the transfers side by side on this thread until every one that found its loader has
// ended and the time for finding one is over.
class TFlashRun {
public:
    TFlashRun(const QByteArray& AProgram, const TCliOptions& AOptions, QTextStream& AOut, QTextStream& AErr)
        : FProgram(AProgram), FOptions(AOptions), FOut(AOut), FErr(AErr) {
        if (!AOptions.LogFile.isEmpty()) {
            FLog = std::make_unique<TExchangeLog>();
            FLog->SetFilePath(AOptions.LogFile);
        }
    }

    int Run(const QStringList& APorts) {
        if (FOptions.Each)
            for (const QString& Port : APorts)
                Add({Port});
        else
            Add(APorts);
        QTimer Deadline;
        Deadline.setSingleShot(true);
        QObject::connect(&Deadline, &QTimer::timeout, [this] { SearchTimeIsOver(); });
        Deadline.start(FOptions.WithinSeconds * 1000);
        for (auto& Entry : FTransfers)
            Entry->Transfer.Start();
        FLoop.exec();
        if (FAnswered == 0) {
            FErr << Dict(dtNoAnswer) << Qt::endl;
            return exDevice;
        }
        return FFailed == 0 ? exOk : exDevice;
    }

private:
    struct TEntry {
        TProgramTransfer Transfer;
        QString Port;
        int Percent = -1;
        bool Answered = false;
        bool Ended = false;
        TEntry(const QByteArray& AProgram, const TTransferOptions& AOptions) : Transfer(AProgram, AOptions) {}
    };

    void Add(const QStringList& APorts) {
        TTransferOptions Options;
        Options.Ports = APorts;
        Options.Log = FLog.get();
        if (FOptions.TimeoutGiven)
            Options.ReplyTimeoutMs = FOptions.TimeoutSeconds * 1000;
        auto Entry = std::make_unique<TEntry>(FProgram, Options);
        TEntry* E = Entry.get();
        QObject::connect(&E->Transfer, &TProgramTransfer::PortAnswered, [this, E](const QString& APort) {
            E->Port = APort;
            E->Answered = true;
            ++FAnswered;
        });
        QObject::connect(&E->Transfer, &TProgramTransfer::PortProblem,
                         [this](const QString& AText) { FErr << AText << Qt::endl; });
        QObject::connect(&E->Transfer, &TProgramTransfer::Progress, [this, E](int APercent) {
            if (APercent == E->Percent || !E->Answered)
                return;
            E->Percent = APercent;
            FErr << E->Port << ": " << APercent << '%' << Qt::endl;
        });
        QObject::connect(&E->Transfer, &TProgramTransfer::Finished,
                         [this, E](TTransferEnd AEnd, const QString& AMessage) {
                             E->Ended = true;
                             if (E->Answered) {
                                 FOut << E->Port << ' ' << EndText(AEnd, AMessage) << Qt::endl;
                                 if (AEnd != TTransferEnd::Ok)
                                     ++FFailed;
                             }
                             CheckDone();
                         });
        FTransfers.push_back(std::move(Entry));
    }

    void SearchTimeIsOver() {
        // A port whose loader did not answer in time is simply not taken.
        for (auto& Entry : FTransfers)
            if (!Entry->Answered)
                Entry->Transfer.Close();
        CheckDone();
    }

    void CheckDone() {
        bool AllEnded = true;
        for (auto& Entry : FTransfers)
            AllEnded = AllEnded && Entry->Ended;
        if (AllEnded)
            FLoop.quit();
    }

    const QByteArray FProgram;
    const TCliOptions& FOptions;
    QTextStream& FOut;
    QTextStream& FErr;
    std::unique_ptr<TExchangeLog> FLog;
    std::vector<std::unique_ptr<TEntry>> FTransfers;
    QEventLoop FLoop;
    int FAnswered = 0;
    int FFailed = 0;
};

} // namespace

int RunFlash(const TCliOptions& AOptions, QTextStream& AOut, QTextStream& AErr, TPortScope AScope) {
    SetCurrentLang(AOptions.Lang);
    QByteArray Program;
    QString Reason;
    if (!ReadProgramFile(AOptions.InputFile, &Program, &Reason)) {
        AErr << Dict(dtProgramFileBad).arg(AOptions.InputFile, Reason) << Qt::endl;
        return exUsage;
    }
    if (!AOptions.LogFile.isEmpty()) {
        const QString Problem = TCliRunner::LogFileProblem(AOptions.LogFile);
        if (!Problem.isEmpty()) {
            AErr << QStringLiteral("--log %1: %2").arg(AOptions.LogFile, Problem) << Qt::endl;
            return exUsage;
        }
    }
    if (!AOptions.BackupFile.isEmpty()) {
        TCliOptions Read = AOptions;
        Read.Command = TCliCommand::Read;
        Read.OutputFile = AOptions.BackupFile;
        TCliRunner Runner(Read, AOut, AErr);
        Runner.Connection().SetPortScope(AScope);
        const int Code = Runner.Run();
        if (Code != exOk)
            return Code;
    }
    const QStringList Ports = !AOptions.Port.isEmpty()        ? QStringList{AOptions.Port}
                              : !AOptions.FindPorts.isEmpty() ? AOptions.FindPorts
                                                              : SerialPortNames(AScope);
    if (Ports.isEmpty()) {
        AErr << Dict(dtNoAnswer) << Qt::endl;
        return exDevice;
    }
    TFlashRun Run(Program, AOptions, AOut, AErr);
    return Run.Run(Ports);
}
