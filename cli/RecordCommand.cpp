#include "RecordCommand.h"

#include "CurrentParams.h"
#include "DayNumber.h"
#include "StatRecording.h"

#include <algorithm>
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
constexpr qint64 kLongestSpanMs = 3600 * 1000;
} // namespace

qint64 RecordEndSpanMs(qint64 ASeconds, qint64 AElapsedMs) {
    const qint64 remaining = ASeconds * 1000 - AElapsedMs;
    return remaining <= 0 ? 0 : std::min(remaining, kLongestSpanMs);
}

TRecordCommand::TRecordCommand(const TCliOptions& AOptions, TDeviceConnection& AConnection, TCliHost& AHost)
    : FOptions(AOptions), FConnection(AConnection), FHost(AHost), FErr(AHost.Err()) {}

TRecordCommand::~TRecordCommand() {
    // The run ended before the recording did (no device found): the side file goes.
    if (!FStopped && FFile.IsOpen())
        FErr << NothingRecordedText() << Qt::endl;
    FFile.Close();
    if (FSignalCheck.isActive()) {
        std::signal(SIGINT, gPreviousInt);
        std::signal(SIGTERM, gPreviousTerm);
    }
}

bool TRecordCommand::Prepare() {
    QString error;
    // Written beside the target, which stays as it was until the first sample is in.
    if (!FFile.OpenBeside(FOptions.OutputFile, &error)) {
        FErr << QStringLiteral("-o %1").arg(error) << Qt::endl;
        return false;
    }
    // Ctrl+C and SIGTERM end the run cleanly from now on, the device search included: the
    // handler only notes the signal, the event loop closes the file.
    gStopSignal.store(0);
    gPreviousInt = std::signal(SIGINT, NoteStopSignal);
    gPreviousTerm = std::signal(SIGTERM, NoteStopSignal);
    connect(&FSignalCheck, &QTimer::timeout, this, [this] {
        if (gStopSignal.load() != 0)
            Stop(exOk);
    });
    FSignalCheck.start(50);
    return true;
}

QString TRecordCommand::NothingRecordedText() const {
    return QStringLiteral("record: no sample was recorded (%1 failed reads); %2 was left as it was")
        .arg(FFailedReads)
        .arg(FOptions.OutputFile);
}

void TRecordCommand::Start() {
    if (FStopped)
        return;
    FRunning.start();
    if (FOptions.RecordSeconds > 0) {
        FEnd.setSingleShot(true);
        FEnd.setTimerType(Qt::PreciseTimer);
        connect(&FEnd, &QTimer::timeout, this, &TRecordCommand::ArmEnd);
        ArmEnd();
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

// A timer holds at most about 24 days in milliseconds: a long duration is waited for in
// spans, each measured from the start.
void TRecordCommand::ArmEnd() {
    const qint64 span = RecordEndSpanMs(FOptions.RecordSeconds, FRunning.elapsed());
    if (span == 0)
        return Stop(exOk);
    FEnd.start(std::chrono::milliseconds(span));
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
    const bool placed = FFile.Records() > 0;
    FFile.Close();
    // Nothing recorded is a failed run, and the file named keeps what it held.
    if (!placed) {
        FErr << NothingRecordedText() << Qt::endl;
        return FHost.Finish(exDevice);
    }
    FErr << QStringLiteral("record: %1 samples written to %2 (%3 failed reads)")
                .arg(FFile.Records())
                .arg(FOptions.OutputFile)
                .arg(FFailedReads)
         << Qt::endl;
    if (!FFile.Error().isEmpty())
        FErr << QStringLiteral("%1: %2").arg(FOptions.OutputFile, FFile.Error()) << Qt::endl;
    FHost.Finish(ACode);
}
