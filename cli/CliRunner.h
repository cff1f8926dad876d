// Runs one tarvel-cli command over a device connection and returns its exit status.
#pragma once

#include "CliOptions.h"
#include "Configuration.h"
#include "DeviceConnection.h"
#include "DiffCommand.h"
#include "Scramble.h"

#include <QEventLoop>
#include <QObject>
#include <QTextStream>
#include <QTimer>
#include <functional>
#include <memory>

enum TCliExit { exOk = 0, exDevice = 1, exUsage = 2 };

class QImage;
class TRecordCommand;
// Encodes the scope picture for the output file APath (see EncodeScopePicture).
using TPictureEncoder = std::function<bool(const QImage&, const QString& APath, QByteArray*, QString*)>;

class TCliRunner : public QObject {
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
    // Why the exchange log cannot be written to AFile; empty when it can.
    static QString LogFileProblem(const QString& AFile);

private:
    // Checks made before anything is sent; false after the message (exit 2).
    bool LoadDeviceKey();
    bool PrepareLog();
    bool CheckOutputTarget();
    // Commands that save -o FILE go through here: "-" is standard output, and only a regular
    // file (or a new one) is replaced.
    int WriteOutput(const QByteArray& AData);
    // Progress and outcome lines: standard error when standard output carries the data.
    QTextStream& Info() { return FOptions.OutputFile == QLatin1String("-") ? FErr : FOut; }
    void Begin();
    void AcquireDevice(std::function<void()> AThen);
    void RunCommand();
    void RunParams();
    void RunSingle(TMyAction AExpected, const std::function<void()>& AStart,
                   const std::function<int()>& AOnSuccess = {});
    int SaveJournal();
    int SaveReadProject();
    void RunScope();
    int SaveScope(TMyAction AAction, const QByteArray& AParams);
    void RunWrite();
    void VerifyWrite();
    // diff: the file sides are read first; the device, when named, is read last.
    void BeginDiff();
    void ReadDeviceForDiff();
    void Fail(int ACode, const QString& AMessage);
    void Finish(int ACode);
    QString FailureText() const;

    TCliOptions FOptions;
    QTextStream& FOut;
    QTextStream& FErr;
    TDeviceConnection FConnection;
    TConfiguration FConfiguration;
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
    bool FDone = false;
    int FExit = exOk;
};
