// The device connection: the one object that owns the exchange with the device for a
// program run — the serial port, the engine, the exchange buffer, the polling timer, the
// one-slot queue of operations, the found-device flag and the port search. The window, the
// command-line program and the tests each own one and listen to its signals.
//
// RE-ENTRANCY RULE, for every listener now and later. The signals below are emitted from
// inside a port's ready-read, a link timer or a walk over the prober list. A slot reached
// from them never opens a message box or a dialog and never runs an event loop of its own
// (no exec(), no processEvents, no waiting). A nested loop there holds back every later
// reply of that port (Qt does not deliver ready-read again while one is being handled), so
// polls time out and the device is marked lost although it answers, and it lets timers end
// the search and destroy the probers that the caller is still walking over. A message for
// the installer is handed to the window queued (Qt::QueuedConnection or
// QMetaObject::invokeMethod with Qt::QueuedConnection) or collected and shown after the
// exchange. Code here that walks the prober list calls nothing that may return to the event
// loop, and delivers what it found after the walk. PortProblem is always delivered queued.
#pragma once

#include "Actions.h"
#include "ComPing.h"
#include "ExchangeBuffer.h"
#include "PortList.h"
#include "Scenario.h"
#include "SerialPort.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TDeviceConnection : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultReadsPerSecond = 5;
    static constexpr int kDefaultTimeoutSeconds = 3;
    static constexpr int kRescanIntervalMs = 1000;
    static constexpr int kSettingsLast = 511;
    static constexpr int kCurrentParamsLast = 14;
    static constexpr int kScopeLast = 383;
    static constexpr int kJournalLast = 1502;
    static constexpr int kJournalAreaLast = 1535;

    explicit TDeviceConnection(QObject* AParent = nullptr);
    ~TDeviceConnection() override;

    // ---- preferences (clamped where they feed a division or a timer)
    void SetAutoDetect(bool AOn) { FAutoDetect = AOn; }
    bool AutoDetect() const { return FAutoDetect; }
    void SetReadsPerSecond(int AReads);
    int ReadsPerSecond() const { return FReadsPerSecond; }
    // The polling interval itself (the statistics recorder polls every 200 ms).
    void SetPollInterval(int AMs) { tmGetParams.setInterval(AMs); }
    int PollInterval() const { return tmGetParams.interval(); }
    void SetTimeoutSeconds(int ASeconds);
    int TimeoutSeconds() const { return FScenario->Timeout(); }
    // Closes the port and takes the name and speed for the next exchange.
    void ApplyPortSettings(const QString& APortName, qint32 ABaud);
    // The installer chose a port (or turned automatic detection off): a search or an exchange
    // in progress is stopped first (the exchange ends at once with "Обмен прерван"), then the
    // port is polled at once. With automatic detection on, a port that does not answer
    // leads back to the search.
    void UsePort(const QString& APortName, qint32 ABaud);
    // The installer turned automatic detection on: an exchange in progress is stopped and a
    // search starts at once.
    void SearchNow();
    // Which ports the search probes (tests and the window in a test see only simulators).
    void SetPortScope(TPortScope AScope) { FPortScope = AScope; }
    TPortScope PortScope() const { return FPortScope; }
    // Probes exactly these ports instead of the machine's list (empty: the machine's list).
    void SetSearchPorts(const QStringList& APorts) { FSearchPorts = APorts; }
    // Network ports the installer typed: probed by every search after the local ports.
    void SetNetworkPorts(const QStringList& APorts) { FNetworkPorts = APorts; }
    // Why the network ports of this search failed so far (host not found, refused, …), one
    // text per port, for a search that ends without a device.
    QStringList NetworkFailures() const { return FNetworkFailures.values(); }
    // The ports a search would probe now (the loader search takes the same).
    QStringList SearchPortList() const { return PortsToSearch(); }

    // ---- state
    TScenario& Scenario() { return *FScenario; }
    TSerialPort& Port() { return ComPort1; }
    const TSerialPort& Port() const { return ComPort1; }
    TExchangeBuffer& Buffer() { return FBuffer; }
    bool IsFoundDevice() const { return FIsFoundDevice; }
    TFinishResult FinishResult() const { return FFinishResult; }
    TMyAction NextCommand() const { return FNextCommand; }
    bool Searching() const { return !PortList.empty(); }
    int SearchWorkerCount() const { return int(PortList.size()); }
    const QTimer& PollTimer() const { return tmGetParams; }
    // Status text colour rule: red while no device is known or the last exchange failed.
    bool StatusIsError() const { return !FIsFoundDevice || FFinishResult != frOk; }

    // The device is known to be there (a port given by hand to the command-line program).
    void AssumeDeviceFound() { FIsFoundDevice = true; }

    // Builds the configuration image into the buffer just before a settings write.
    void SetConfigImageBuilder(std::function<void(uint8_t*)> ABuilder) {
        FBuildConfigImage = std::move(ABuilder);
    }

    // ---- life cycle
    // First show: search for the device, or poll the configured port.
    void Begin();
    // Stops the engine and the search before anything they write into goes away.
    void Shutdown();

    // ---- operations (starters: need a found device; queued while an exchange runs)
    void StartReadSettings();
    void StartWriteSettings();
    void ReadErrorJournal();
    void ClearErrorJournal();
    void StartScopeCapture(TMyAction AAction, int ALast = kScopeLast);
    void StartSetDateTime();
    void RunNextCommand();

    // ---- port search
    void StartPortSearch();
    void StopPortSearch();
    void PortAnswer(const QString& APort);

    // The program transfer takes the line: polling, the exchange, the queued operation and
    // the search stop, the port closes and the device counts as not found.
    void ReleaseForProgramWrite();
    // After the transfer: the device (running its new program) is looked for or polled again.
    void ResumeAfterProgramWrite();

    // A port that could not be opened, here or by another search on the same ports (the loader
    // search): a refused permission is announced once per run through PortProblem.
    void ReportOpenProblem(TPortError AError, const QString& AText);

    void StopPolling() { tmGetParams.stop(); }
    void StartPolling() { tmGetParams.start(); }

Q_SIGNALS:
    void StatusMessage(const QString& AMessage);
    // The found flag or the last result changed: repaint the status.
    void StatusChanged();
    void PortListChanged(const QStringList& APorts);
    void PortFound(const QString& APort);
    // The port the exchange uses was set to another name: whatever answers there is another
    // device until it shows otherwise.
    void PortChanged(const QString& APort);
    // A command queued behind a running exchange will not run: the device it was meant for
    // stopped answering or the port changed before it could start.
    void QueuedCommandDropped(TMyAction AAction);
    // A port could not be opened for a reason the installer can fix (shown once). Always
    // delivered from the event loop, never from inside the search.
    void PortProblem(const QString& AText);
    // Successful reads, their data in the buffer.
    void CurrentParamsRead(const QByteArray& ARecord);
    void ConfigRead();
    void ScopeRead(TMyAction AAction);
    // A capture starts: the old picture is no longer valid.
    void ScopeReset();
    // Every finish, after the state above was stored, the data handed on and the polling
    // timer armed again (a listener may stop it or start another operation).
    void Finished(TMyAction AAction, TFinishResult AResult);

private:
    bool PrepareStarter(TMyAction AAction);
    void StartPrepared(TMyAction AAction, int ALast);
    void tmGetParamsTimer();
    void PollStep();
    void ScenarioFinished(TMyAction AMyAction, TFinishResult AFinishResult);
    void AddSearchWorkers(const QStringList& APorts);
    std::unique_ptr<TComPing> NewProber(const QString& APort);
    void RescanPorts();
    // The queued command ends unstarted (the device it was meant for is gone).
    void DropQueuedCommand();
    QStringList PortsToSearch() const;

    TSerialPort ComPort1;
    TExchangeBuffer FBuffer;
    std::unique_ptr<TScenario> FScenario;
    QTimer tmGetParams;
    QTimer FRescanTimer;
    TMyAction FNextCommand = aNone;
    TFinishResult FFinishResult = frOk;
    bool FIsFoundDevice = false;
    bool FAutoDetect = true;
    int FReadsPerSecond = kDefaultReadsPerSecond;
    TPortScope FPortScope = TPortScope::All;
    QStringList FSearchPorts;
    QStringList FNetworkPorts;
    QHash<QString, QString> FNetworkFailures;
    std::vector<std::pair<QString, std::unique_ptr<TComPing>>> PortList;
    std::function<void(uint8_t*)> FBuildConfigImage;
    bool FPermissionShown = false;
};
