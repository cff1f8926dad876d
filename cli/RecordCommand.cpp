#include "RecordCommand.h"

#include "CurrentParams.h"
#include "DayNumber.h"
#include "StatRecording.h"

#include <atomic>
#include <cmath>
#include <csignal>

namespace {
std::atomic<int> gStopSignal{0};

extern "C" void NoteStopSignal(int ASignal) {
    gStopSignal.store(ASignal);
}

using THandler = void (*)(int);
THandler gPreviousInt = SIG_DFL;
THandler gPreviousTerm = SIG_DFL;

constexpr int kProgressSeconds = 10;
} // namespace

TRecordCommand::TRecordCommand(const TCliOptions& AOptions, TDeviceConnection& AConnection, TCliHost& AHost)
    : FOptions(AOptions), FConnection(AConnection), FHost(AHost), FErr(AHost.Err()) {}

TRecordCommand::~TRecordCommand() {
    FFile.Close();
    if (FSignalCheck.isActive()) {
        std::signal(SIGINT, gPreviousInt);
        std::signal(SIGTERM, gPreviousTerm);
    }
}

bool TRecordCommand::Prepare() {
    QString error;
    if (FFile.Open(FOptions.OutputFile, &error))
        return true;
    FErr << QStringLiteral("-o %1").arg(error) << Qt::endl;
    return false;
}

void TRecordCommand::Start() {
    FRunning.start();
    // Ctrl+C and SIGTERM end the recording like its duration does: the handler only notes the
    // signal, the event loop closes the file.
    gStopSignal.store(0);
    gPreviousInt = std::signal(SIGINT, NoteStopSignal);
    gPreviousTerm = std::signal(SIGTERM, NoteStopSignal);
    connect(&FSignalCheck, &QTimer::timeout, this, [this] {
        if (gStopSignal.load() != 0)
            Stop(0);
    });
    FSignalCheck.start(50);
    if (FOptions.RecordSeconds > 0) {
        FEnd.setSingleShot(true);
        FEnd.setTimerType(Qt::PreciseTimer);
        connect(&FEnd, &QTimer::timeout, this, [this] { Stop(0); });
        FEnd.start(std::chrono::seconds(FOptions.RecordSeconds));
    }
    connect(&FProgress, &QTimer::timeout, this, &TRecordCommand::Progress);
    FProgress.setTimerType(Qt::PreciseTimer);
    FProgress.start(kProgressSeconds * 1000);
    // Samples may stop coming (a lost device): what was written is forced to the disk anyway.
    connect(&FSync, &QTimer::timeout, this, [this] { FFile.Sync(); });
    FSync.start(kStatSyncSeconds * 1000);

    connect(&FConnection, &TDeviceConnection::CurrentParamsRead, this, &TRecordCommand::AddRecord);
    connect(&FConnection, &TDeviceConnection::Finished, this, &TRecordCommand::ReadFinished);
    FConnection.SetReadsPerSecond(FOptions.RecordRate);
    FConnection.StartPolling();
}

void TRecordCommand::AddRecord(const QByteArray& ARecord) {
    if (FStopped)
        return;
    const TStatSample sample =
        PlottedSample(DecodeCurrentParams(ARecord), DayNumberNow(), &FLastBlue, &FLastGray);
    if (!FFile.Append(sample) && FFile.Records() == 0)
        FErr << QStringLiteral("%1: %2").arg(FOptions.OutputFile, FFile.Error()) << Qt::endl;
}

void TRecordCommand::ReadFinished(TMyAction AAction, TFinishResult AResult) {
    if (FStopped)
        return;
    if (AResult == frBadPassword) {
        FErr << FHost.FailureText() << Qt::endl;
        return Stop(1);
    }
    if (AAction != aReadCurrentParam)
        return;
    if (AResult == frOk) {
        if (FLost)
            FErr << QStringLiteral("record: the device answers again") << Qt::endl;
        FLost = false;
        return;
    }
    ++FFailedReads;
    // One line when the device is lost, not one per retry for hours.
    if (!FLost)
        FErr << FHost.FailureText() << Qt::endl;
    FLost = true;
}

void TRecordCommand::Progress() {
    FErr << QStringLiteral("record: %1 s, %2 samples, %3 failed reads%4")
                .arg(qint64(std::nearbyint(FRunning.elapsed() / 1000.0)))
                .arg(FFile.Records())
                .arg(FFailedReads)
                .arg(FLost ? QStringLiteral(", no answer now") : QString())
         << Qt::endl;
}

void TRecordCommand::Stop(int ACode) {
    if (FStopped)
        return;
    FStopped = true;
    FEnd.stop();
    FProgress.stop();
    FSync.stop();
    FConnection.StopPolling();
    FFile.Close();
    FErr << QStringLiteral("record: %1 samples written to %2 (%3 failed reads)")
                .arg(FFile.Records())
                .arg(FOptions.OutputFile)
                .arg(FFailedReads)
         << Qt::endl;
    if (!FFile.Error().isEmpty() && FFile.Records() > 0)
        FErr << QStringLiteral("%1: %2").arg(FOptions.OutputFile, FFile.Error()) << Qt::endl;
    FHost.Finish(ACode);
}
