// tarvel-cli record -o FILE.sts [--for DURATION] [--rate N]: live values recorded headless (a
// laptop left in the car, a test bench). Each sample goes to the file as a whole record when it
// arrives, so the file is a valid recording whenever the program stops, even killed; reads that
// fail add nothing (the gap stays in the file) and polling goes on as `params` does.
#pragma once

#include "CliCommand.h"
#include "CliOptions.h"
#include "DeviceConnection.h"
#include "StatAppendFile.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTextStream>
#include <QTimer>
#include <functional>

// The next span of the end timer of a recording of ASeconds, AElapsedMs after its start: at
// most an hour (a timer's milliseconds are an int), 0 when the time is up.
qint64 RecordEndSpanMs(qint64 ASeconds, qint64 AElapsedMs);

class TRecordCommand : public QObject {
    Q_OBJECT
public:
    TRecordCommand(const TCliOptions& AOptions, TDeviceConnection& AConnection, TCliHost& AHost);
    // Puts back the signal handlers that were there before.
    ~TRecordCommand() override;

    // Creates the side file the samples go to before the device is looked for, and from then on
    // ends the run on SIGINT / SIGTERM; false after the message.
    bool Prepare();
    // Polls and records until the duration ends or SIGINT / SIGTERM arrives, then closes the
    // file and ends through the host: 0, or 1 when no sample was recorded.
    void Start();

private:
    void AddRecord(const QByteArray& ARecord);
    void ReadFinished(TMyAction AAction, TFinishResult AResult);
    void ArmEnd();
    QString NothingRecordedText() const;
    void Progress();
    void Stop(int ACode);

    TCliOptions FOptions;
    TDeviceConnection& FConnection;
    TCliHost& FHost;
    QTextStream& FErr;
    TStatAppendFile FFile;
    QTimer FEnd;
    QTimer FProgress;
    QTimer FSignalCheck;
    QTimer FSync;
    QElapsedTimer FRunning;
    double FLastBlue = 50;
    double FLastGray = 50;
    qint64 FFailedReads = 0;
    bool FLost = false;
    bool FStopped = false;
};
