#include "FlashCommand.h"

#include "AnsweringPorts.h"
#include "Dictionary.h"
#include "ExchangeLog.h"
#include "FileAccess.h"
#include "Logbook.h"
#include "PortList.h"
#include "ProgramFile.h"
#include "ProgramTransfer.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

QString EndText(TTransferEnd AEnd, const QString& AMessage) {
    switch (AEnd) {
    case TTransferEnd::Ok:
        // A text with success: the checksum's confirmation was lost, the new program answers.
        return AMessage.isEmpty() ? QStringLiteral("ok") : QStringLiteral("ok: ") + AMessage;
    case TTransferEnd::NoAnswer:
    case TTransferEnd::PortLost:
        return QStringLiteral("failed: ") + AMessage;
    case TTransferEnd::Unknown:
        // Neither written nor failed: a script must not flash again blindly, nor take it as done.
        return QStringLiteral("unknown: the program may be running; read the device to check");
    case TTransferEnd::Aborted:
    case TTransferEnd::Closed:
        break;
    }
    return QStringLiteral("failed: ") + Dict(dtProgrammingBroken);
}

QString NoLoaderText(int ASeconds) {
    return QStringLiteral("failed: no loader answer within %1 s").arg(ASeconds);
}

// Runs the transfers side by side on this thread until every one that found its loader has
// ended and the time for finding one is over.
class TFlashRun {
public:
    TFlashRun(const QByteArray& AProgram, const TCliOptions& AOptions, TCliHost& AHost)
        : FProgram(AProgram), FOptions(AOptions), FHost(AHost), FOut(AHost.Out()), FErr(AHost.Err()) {
        if (!AOptions.LogFile.isEmpty()) {
            FLog = std::make_unique<TExchangeLog>();
            FLog->SetFilePath(AOptions.LogFile);
        }
    }

    // AEach: one transfer per port. AListed: the installer named the ports, and each of them
    // gets its result line, also when its loader never answered.
    int Run(const QStringList& APorts, bool AEach, bool AListed) {
        if (AEach)
            for (const QString& Port : APorts)
                Add({Port}, AListed ? Port : QString());
        else
            Add(APorts, AListed && APorts.size() == 1 ? APorts.first() : QString());
        QTimer Deadline;
        Deadline.setSingleShot(true);
        QObject::connect(&Deadline, &QTimer::timeout, [this] { SearchTimeIsOver(); });
        Deadline.start(FOptions.WithinSeconds * 1000);
        for (auto& Entry : FTransfers)
            Entry->Transfer.Start();
        FLoop.exec();
        if (FAnswered == 0)
            FErr << Dict(dtNoAnswer) << Qt::endl;
        return FAnswered > 0 && FFailed == 0 ? exOk : exDevice;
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

    // AListed: the port as the installer listed it, when the transfer has one port of its own;
    // that port is reported whether or not its loader answers.
    void Add(const QStringList& APorts, const QString& AListed) {
        TTransferOptions Options;
        Options.Ports = APorts;
        Options.Log = FLog.get();
        if (FOptions.TimeoutGiven)
            Options.ReplyTimeoutMs = FOptions.TimeoutSeconds * 1000;
        auto Entry = std::make_unique<TEntry>(FProgram, Options);
        TEntry* E = Entry.get();
        E->Port = AListed;
        QObject::connect(&E->Transfer, &TProgramTransfer::PortAnswered, [this, E](const QString& APort) {
            if (E->Port.isEmpty())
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
        QObject::connect(
            &E->Transfer, &TProgramTransfer::Finished, [this, E](TTransferEnd AEnd, const QString& AMessage) {
                E->Ended = true;
                if (E->Answered) {
                    FOut << E->Port << ' ' << EndText(AEnd, AMessage) << Qt::endl;
                    FHost.LogbookProblem(FHost.Logbook().AddEvent(
                        TLogOperation::Replacement, E->Port, QFileInfo(FOptions.InputFile).fileName(),
                        AEnd == TTransferEnd::Ok ? QString::fromLatin1(kLogOutcomeOk)
                                                 : EndText(AEnd, AMessage)));
                    if (AEnd != TTransferEnd::Ok)
                        ++FFailed;
                } else if (!E->Port.isEmpty()) {
                    // A network port that failed says why; a silent one ran out of time.
                    FOut << E->Port << ' '
                         << (AMessage.isEmpty() ? NoLoaderText(FOptions.WithinSeconds)
                                                : QStringLiteral("failed: ") + AMessage)
                         << Qt::endl;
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
    TCliHost& FHost;
    QTextStream& FOut;
    QTextStream& FErr;
    std::unique_ptr<TExchangeLog> FLog;
    std::vector<std::unique_ptr<TEntry>> FTransfers;
    QEventLoop FLoop;
    int FAnswered = 0;
    int FFailed = 0;
};

// FILE with the port's name before its suffix: b.bin and /dev/ttyUSB0 give b-ttyUSB0.bin.
QString BackupFileOfPort(const QString& AFile, const QString& APort) {
    const QFileInfo File(AFile);
    const QString Suffix = File.completeSuffix();
    const QString Name =
        File.baseName() + '-' + QFileInfo(APort).fileName() + (Suffix.isEmpty() ? QString() : '.' + Suffix);
    return File.dir().filePath(Name);
}

// The file a name stands for: links followed when the file exists, else the cleaned absolute
// path, so that two names of one device or one file compare equal.
QString ResolvedPath(const QString& APath) {
    const QFileInfo Info(APath);
    const QString Canonical = Info.canonicalFilePath();
    return Canonical.isEmpty() ? QDir::cleanPath(Info.absoluteFilePath()) : Canonical;
}

// Two names of one device (a link beside its target, a port listed twice) would run two
// transfers into it at once: the second loader request lands in the middle of the first.
QString SameDeviceProblem(const QStringList& APorts) {
    QHash<QString, QString> Seen;
    for (const QString& Port : APorts) {
        const QString Device = ResolvedPath(Port);
        const auto It = Seen.constFind(Device);
        if (It != Seen.constEnd())
            return It.value() == Port ? QStringLiteral("--ports names %1 twice").arg(Port)
                                      : QStringLiteral("--ports: %1 and %2 are one device (%3)")
                                            .arg(It.value(), Port, Device);
        Seen.insert(Device, Port);
    }
    return {};
}

// A backup written over the program file (or over another port's backup) loses what it was
// meant to keep.
QString BackupTargetProblem(const QString& AProgramFile, const QStringList& ABackups,
                            const QStringList& APorts) {
    const QString Program = ResolvedPath(AProgramFile);
    QHash<QString, int> Seen;
    for (int I = 0; I < ABackups.size(); ++I) {
        const QString Target = ResolvedPath(ABackups[I]);
        if (Target == Program)
            return QStringLiteral("--backup %1 is the program file %2").arg(ABackups[I], AProgramFile);
        const auto It = Seen.constFind(Target);
        if (It != Seen.constEnd())
            return QStringLiteral("--backup: the ports %1 and %2 would both keep their configuration in %3")
                .arg(APorts[It.value()], APorts[I], ABackups[I]);
        Seen.insert(Target, I);
    }
    return {};
}

} // namespace

int RunFlash(const TCliOptions& AOptions, TCliHost& AHost, TPortScope AScope,
             const TBackupReader& AReadBackup) {
    QTextStream& Out = AHost.Out();
    QTextStream& Err = AHost.Err();
    SetCurrentLang(AOptions.Lang);
    QByteArray Program;
    QString Reason;
    if (!ReadProgramFile(AOptions.InputFile, &Program, &Reason)) {
        Err << Dict(dtProgramFileBad).arg(AOptions.InputFile, Reason) << Qt::endl;
        return exUsage;
    }
    if (!AOptions.LogFile.isEmpty()) {
        const QString Problem = AppendTargetProblem(AOptions.LogFile);
        if (!Problem.isEmpty()) {
            Err << QStringLiteral("--log %1: %2").arg(AOptions.LogFile, Problem) << Qt::endl;
            return exUsage;
        }
    }
    // An output that cannot take the backup stops the command before anything is sent.
    if (!AOptions.BackupFile.isEmpty()) {
        const QString Problem = OutputTargetProblem(AOptions.BackupFile);
        if (!Problem.isEmpty()) {
            Err << QStringLiteral("--backup %1: %2").arg(AOptions.BackupFile, Problem) << Qt::endl;
            return exUsage;
        }
    }
    // Ports the installer named (-p, --ports) each get their result line; of all ports only
    // those where something answered do.
    const bool Listed = !AOptions.Port.isEmpty() || !AOptions.FindPorts.isEmpty();
    QStringList Ports = !AOptions.Port.isEmpty()        ? QStringList{AOptions.Port}
                        : !AOptions.FindPorts.isEmpty() ? AOptions.FindPorts
                                                        : SerialPortNames(AScope);
    if (Ports.isEmpty()) {
        Err << Dict(dtNoAnswer) << Qt::endl;
        return exDevice;
    }
    const bool Each = AOptions.Each && AOptions.Port.isEmpty();
    const bool Backup = !AOptions.BackupFile.isEmpty();
    if (const QString Problem = SameDeviceProblem(Ports); !Problem.isEmpty()) {
        Err << Problem << Qt::endl;
        return exUsage;
    }
    if (Backup) {
        QStringList Files;
        for (const QString& Port : Ports)
            Files << (Each ? BackupFileOfPort(AOptions.BackupFile, Port) : AOptions.BackupFile);
        if (!Each)
            Files = QStringList{AOptions.BackupFile};
        const QString Problem = BackupTargetProblem(AOptions.InputFile, Files, Each ? Ports : QStringList{});
        if (!Problem.isEmpty()) {
            Err << Problem << Qt::endl;
            return exUsage;
        }
    }
    // Without a port named, the program goes to the one device that answers; the loader
    // search of every port is only for a device that sits in its loader and cannot answer.
    const int FindMs = AOptions.TimeoutSeconds * 1000;
    bool Found = false;
    if (AOptions.Port.isEmpty() && !Each) {
        const QStringList Answering = AnsweringPorts(Ports, FindMs);
        if (Answering.size() > 1) {
            Err << QStringLiteral("several devices answer: name one with -p, or use --each (%1)")
                       .arg(Answering.join(QStringLiteral(", ")))
                << Qt::endl;
            return exUsage;
        }
        Found = Answering.size() == 1;
        if (Found)
            Ports = Answering;
    } else if (Each && Backup && !Listed) {
        // Only a device that runs its program has a configuration to keep.
        Ports = AnsweringPorts(Ports, FindMs);
    }
    // The backup comes from the device that is flashed; a port without one is not flashed.
    int BackupFailed = 0;
    if (Backup) {
        if (!Each && Ports.size() > 1) {
            Err << QStringLiteral("backup not read: %1").arg(Dict(dtNoAnswer)) << Qt::endl;
            return exDevice;
        }
        QStringList Backed;
        for (const QString& Port : Ports) {
            const QString File = Each ? BackupFileOfPort(AOptions.BackupFile, Port) : AOptions.BackupFile;
            const QString Failure = AReadBackup(Port, File);
            if (Failure.isEmpty()) {
                Backed << Port;
                continue;
            }
            Out << Port << QStringLiteral(" failed: ") << Failure << Qt::endl;
            ++BackupFailed;
        }
        Ports = Backed;
        if (Ports.isEmpty())
            return exDevice;
    }
    TFlashRun Run(Program, AOptions, AHost);
    const int Code = Run.Run(Ports, Each, Listed || Found || Backup);
    return BackupFailed > 0 ? exDevice : Code;
}
