// Runs one tarvel-cli command over a device connection and returns its exit status.
#pragma once

#include "CliOptions.h"
#include "Configuration.h"
#include "DeviceConnection.h"

#include <QEventLoop>
#include <QObject>
#include <QTextStream>
#include <QTimer>
#include <functional>

enum TCliExit { exOk = 0, exDevice = 1, exUsage = 2 };

class TCliRunner : public QObject {
    Q_OBJECT
public:
    TCliRunner(const TCliOptions& AOptions, QTextStream& AOut, QTextStream& AErr);
    int Run();

    TDeviceConnection& Connection() { return FConnection; }

    // One params line in the chosen format (csv and json with a '.' decimal point).
    static QString FormatParams(const QByteArray& ARecord, TParamsFormat AFormat);
    static QString ParamsCsvHeader();

private:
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
    QString FLastStatus;
    bool FDone = false;
    int FExit = exOk;
};
