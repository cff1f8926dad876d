// Runs one tarvel-cli command over a device connection and returns its exit status.
#pragma once

#include "CliCommand.h"
#include "CliOptions.h"
#include "Configuration.h"
#include "DeviceConnection.h"
#include "DiffCommand.h"
#include "Logbook.h"
#include "ScopeCommand.h"
#include "Scramble.h"

#include <QEventLoop>
#include <QObject>
#include <QTextStream>
#include <QTimer>
#include <functional>
#include <memory>

class TRecordCommand;

// Runs the command over its own connection and event loop, and is the commands' host.
class TCliRunner : public QObject, public TCliHost {
    Q_OBJECT
public:
    TCliRunner(const TCliOptions& AOptions, QTextStream& AOut, QTextStream& AErr);
    // Puts back the scrambling key that was active before.
    ~TCliRunner() override;
    // Where "-o -" writes its bytes (standard output in the program).
    void SetBinaryOutput(QIODevice* AOutput) { FBinaryOut = AOutput; }
    // Replaces the scope picture's encoder (tests: one that fails).
    void SetPictureEncoder(TPictureEncoder AEncoder) { FEncodePicture = std::move(AEncoder); }
    int Run();

    TDeviceConnection& Connection() { return FConnection; }

    // One params line in the chosen format (csv and json with a '.' decimal point).
    static QString FormatParams(const QByteArray& ARecord, TParamsFormat AFormat);
    static QString ParamsCsvHeader();
    QTextStream& Out() override { return FOut; }
    QTextStream& Err() override { return FErr; }
    QTextStream& Info() override { return FOptions.OutputFile == QLatin1String("-") ? FErr : FOut; }
    int WriteOutput(const QByteArray& AData) override;
    void Finish(int ACode) override;
    void Fail(int ACode, const QString& AMessage) override;
    QString LastStatus() const override { return FLastStatus; }
    QString FailureText() const override;
    TLogbook& Logbook() override { return FLogbook; }

private:
    // Checks made before anything is sent; false after the message (exit 2).
    bool LoadDeviceKey();
    bool PrepareLog();
    bool CheckOutputTarget();
    void Begin();
    void AcquireDevice(std::function<void()> AThen);
    void RunCommand();
    void RunParams();
    // AUnconfirmed: what the device may have done when its confirmation is missing (the
    // outcome is then "unknown", never "not done").
    void RunSingle(TMyAction AExpected, const std::function<void()>& AStart,
                   const std::function<int()>& AOnSuccess = {}, const QString& AUnconfirmed = {});
    bool RequestMayHaveArrived(TMyAction AAction);
    int SaveJournal();
    void RunJournalClear();
    // The logbook's outcome of AAction: ok, "unknown: ..." when the request may have been carried
    // out without its confirmation, otherwise "failed: ...".
    QString LogOutcome(TMyAction AAction, TFinishResult AResult);
    int SaveReadProject();
    void RunWrite();
    void VerifyWrite();
    // diff: the file sides are read first; the device, when named, is read last.
    void BeginDiff();
    void BeginReport();
    // A history:N side; false after the message when the entry is missing or damaged.
    bool LoadHistorySide(int ANumber, TDiffSide& ASide);
    // The port the exchange went to.
    QString PortName() const { return FConnection.Port().PortName(); }
    void ReadDeviceForDiff();
    void DecodeReadImage();
    // flash --backup: the configuration of the device on APort into AFile by a read of its
    // own; the reason it failed, empty when it was read.
    QString ReadBackup(const QString& APort, const QString& AFile);

    TCliOptions FOptions;
    QTextStream& FOut;
    QTextStream& FErr;
    TDeviceConnection FConnection;
    TConfiguration FConfiguration;
    TLogbook FLogbook;
    QEventLoop FLoop;
    QTimer FDeadline;
    QTimer FSearchBound; // params without -p: how long a lost device is searched for
    QIODevice* FBinaryOut = nullptr;
    TPictureEncoder FEncodePicture;
    TScrambleKey FPreviousKey;
    QByteArray FSentImage;
    std::array<TDiffSide, 2> FDiffSides;
    QString FLastStatus;
    std::unique_ptr<TRecordCommand> FRecord;
    std::unique_ptr<TScopeCommand> FScope;
    bool FDone = false;
    int FExit = exOk;
};
