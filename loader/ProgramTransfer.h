// Replacing the device's program, without widgets: the loader search on the candidate ports,
// then the program in 128-byte blocks and its 16-bit checksum, each confirmed by the device
// within the reply time-out or sent once more. The window and tarvel-cli drive one each.
//
// Signals are emitted from inside the port's ready-read and the reply timer: a receiver
// that opens a box or runs an event loop must connect with Qt::QueuedConnection.
#pragma once

#include "RSPackNew.h"
#include "StartWrite.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <vector>

class TExchangeLog;

enum class TFileScenary { scnStart, scnTransmit, scnCkSum, scnDone };

enum class TTransferEnd {
    Ok,       // the device confirmed the checksum, or answers with its new program
    NoAnswer, // two reply time-outs in a row while sending blocks
    // The checksum went out and nothing answered for the whole checksum time-out, neither the
    // loader nor a new program: the program may run (it may start late), or may not.
    Unknown,
    Aborted,  // "Прервать"
    Closed,   // the window was closed some other way
    PortLost, // the transfer port went away
};

struct TTransferOptions {
    QStringList Ports;           // the loader search runs on each of them in parallel
    int ReplyTimeoutMs = 5000;   // per frame sent
    uint8_t NumberDevice = 0;    // unit number of every frame
    TExchangeLog* Log = nullptr; // frames are logged when given
};

class TProgramTransfer : public QObject {
    Q_OBJECT
public:
    static constexpr int kBlockSize = 128;
    static constexpr int kMaxProgramSize = 65535;

    // AProgram is kept in the transfer's own copy: nothing else can change it meanwhile.
    TProgramTransfer(const QByteArray& AProgram, const TTransferOptions& AOptions,
                     QObject* AParent = nullptr);
    ~TProgramTransfer() override;

    // Block addresses and the end address are 16-bit: 1..65535 bytes.
    static bool ProgramSizeValid(qint64 ASize) { return ASize >= 1 && ASize <= kMaxProgramSize; }
    static uint16_t ProgramCheckSum(const QByteArray& AProgram);
    // The block starting at AOffset (padded with 0xFF) and the checksum, as packets.
    static TPacket BlockPacket(const QByteArray& AProgram, int AOffset, uint8_t AUnit = 0);
    static TPacket CheckSumPacket(const QByteArray& AProgram, uint8_t AUnit = 0);
    // The bar's position: 100 / total × done rounded, 0 for no total, never above 100.
    static int ProgressPercent(int ATotal, int ADone);

    // Starts the loader search; false (nothing started) for a program outside 1..65535 bytes.
    bool Start();
    // "Прервать": ends at once, sends nothing more.
    void Abort();
    // The window closed without "Прервать": ends at once without the interrupted text.
    void Close();

    TFileScenary Scenary() const { return FScenary; }
    bool Transmission() const { return FTransmission; }
    int CurrentSend() const { return FCurrentSend; }
    QString AnsweredPort() const { return FAnsweredPort; }
    // The transfer has reached its end (its Finished may still be on its way to a receiver).
    bool HasEnded() const { return FHasEnded; }
    TTransferEnd EndReached() const { return FEndReached; }
    QString EndMessage() const { return FEndMessage; }
    int SearchWorkerCount() const { return int(FWorkers.size()); }

Q_SIGNALS:
    // The window's own line ("lbStatus").
    void StatusText(const QString& AText);
    // The main window's status text.
    void MainStatus(const QString& AText);
    void Progress(int APercent);
    void PortAnswered(const QString& APort);
    // A port could not be opened for a reason the installer can fix (once per transfer).
    void PortProblem(const QString& AText);
    // The end; AMessage is the text to show in a box (empty when none is due). An Ok with a
    // text: the checksum's confirmation was lost, but the device runs its new program.
    void Finished(TTransferEnd AEnd, const QString& AMessage);

private:
    void StartLoaderSearch();
    void StopLoaderSearch();
    void WorkerFailed(TStartWrite* AWorker);
    void LoaderAnswer(TSerialPort* AComPort);
    void SendBlock();
    void SendCheckSum();
    // The reply time-out is the transfer's unless given.
    void SendFrame(const TPacket& APacket, int AReplyTimeoutMs = 0);
    void ReceivePacket(const uint8_t* ABuffer, int ALength);
    bool RepliesToFrameInFlight(const TPacket& APacket) const;
    void WriteReply(const TPacket& APacket, const uint8_t* AFrame, int ALength);
    void SendTimeout();
    void CheckSumTimeout();
    void AskWhetherProgramRuns(int AWaitMs);
    void ProgramRuns();
    void Done(const QString& AMessage);
    void ShowProgress(int ATotal, int ADone);
    void End(TTransferEnd AEnd, const QString& AMessage);
    void LogFrame(bool ASent, const uint8_t* AFrame, int ALength);

    const QByteArray FProgram;
    TTransferOptions FOptions;
    std::vector<std::unique_ptr<TStartWrite>> FWorkers;
    TSerialPort* ComPort1 = nullptr;
    std::unique_ptr<TRSPack> FRSPack;
    QTimer TimerSendTimeout;
    TFileScenary FScenary = TFileScenary::scnStart;
    int FCurrentSend = 0;
    bool FDataFull = false;
    int FRepeatSendData = 0;
    bool FTransmission = false;
    bool FPermissionShown = false;
    bool FAskingProgram = false;  // current-parameters requests go out after the checksum
    QElapsedTimer FCheckSumClock; // since the checksum went out
    QString FAnsweredPort;
    QStringList FNetworkFailures; // the texts of the network ports that failed in the loader search
    bool FHasEnded = false;
    TTransferEnd FEndReached = TTransferEnd::Closed;
    QString FEndMessage;
};
