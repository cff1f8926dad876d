#include "DeviceConnection.h"

#include "Dictionary.h"

#include <algorithm>

TDeviceConnection::TDeviceConnection(QObject* AParent)
    : QObject(AParent), FScenario(std::make_unique<TScenario>(&ComPort1, &FBuffer)) {
    tmGetParams.setInterval(1000 / kDefaultReadsPerSecond);
    connect(&tmGetParams, &QTimer::timeout, this, &TDeviceConnection::tmGetParamsTimer);
    FRescanTimer.setInterval(kRescanIntervalMs);
    connect(&FRescanTimer, &QTimer::timeout, this, &TDeviceConnection::RescanPorts);
    connect(FScenario.get(), &TScenario::OnFinish, this, &TDeviceConnection::ScenarioFinished);
    connect(FScenario.get(), &TScenario::OnStatusMessage, this, &TDeviceConnection::StatusMessage);
    FScenario->SetTimeout(kDefaultTimeoutSeconds);
}

TDeviceConnection::~TDeviceConnection() {
    Shutdown();
}

void TDeviceConnection::SetReadsPerSecond(int AReads) {
    FReadsPerSecond = std::clamp(AReads, 1, 10);
    tmGetParams.setInterval(1000 / FReadsPerSecond);
}

void TDeviceConnection::SetTimeoutSeconds(int ASeconds) {
    FScenario->SetTimeout(std::clamp(ASeconds, 1, 10));
}

void TDeviceConnection::ApplyPortSettings(const QString& APortName, qint32 ABaud) {
    ComPort1.Close();
    const bool Changed = ComPort1.PortName() != APortName;
    ComPort1.SetPortName(APortName);
    ComPort1.SetBaudRate(ABaud);
    if (Changed)
        Q_EMIT PortChanged(APortName);
}

void TDeviceConnection::UsePort(const QString& APortName, qint32 ABaud) {
    StopPortSearch();
    FScenario->Abort(Dict(dtExchangeStopped));
    // A queued command was meant for the device on the port left (or needs a device known to
    // answer); the chosen port is tried first.
    if (!FIsFoundDevice || APortName != ComPort1.PortName())
        DropQueuedCommand();
    ApplyPortSettings(APortName, ABaud);
    PollStep();
}

void TDeviceConnection::SearchNow() {
    FScenario->Abort(Dict(dtExchangeStopped));
    DropQueuedCommand();
    // Where the device answers is to be found out again.
    FIsFoundDevice = false;
    Q_EMIT StatusChanged();
    StartPortSearch();
}

void TDeviceConnection::Begin() {
    if (FAutoDetect)
        StartPortSearch();
    else
        tmGetParams.start();
}

void TDeviceConnection::Shutdown() {
    tmGetParams.stop();
    FRescanTimer.stop();
    FScenario->Stop();
    StopPortSearch();
}

// ---- the polling loop ---------------------------------------------------------------------

void TDeviceConnection::tmGetParamsTimer() {
    if (!PortList.empty())
        StopPortSearch();
    if (FAutoDetect && !FIsFoundDevice) {
        StartPortSearch();
        return;
    }
    PollStep();
}

void TDeviceConnection::PollStep() {
    if (FScenario->Transmission())
        return;
    tmGetParams.stop();
    if (FNextCommand != aNone) {
        RunNextCommand();
        return;
    }
    FBuffer.Prepare(kCurrentParamsLast);
    // No Stop first: the port stays open from poll to poll.
    FScenario->Start(aReadCurrentParam);
}

void TDeviceConnection::ScenarioFinished(TMyAction AMyAction, TFinishResult AFinishResult) {
    FFinishResult = AFinishResult;
    // A command queued for the device that has just stopped answering never runs in whatever
    // device answers next.
    const TMyAction Dropped = AFinishResult == frError ? std::exchange(FNextCommand, aNone) : aNone;
    if (AFinishResult == frError)
        FIsFoundDevice = false;
    else if (AFinishResult == frOk)
        FIsFoundDevice = true;
    if (AFinishResult == frError && ComPort1.LastError() != TPortError::None && !ComPort1.IsOpen())
        ReportOpenProblem(ComPort1.LastError(), ComPort1.ErrorText());
    Q_EMIT StatusChanged();
    if (AFinishResult == frOk) {
        switch (AMyAction) {
        case aRead:
        case aReadGetLabels:
        case aProgName:
            Q_EMIT ConfigRead();
            break;
        case aReadCurrentParam:
            Q_EMIT CurrentParamsRead(QByteArray(reinterpret_cast<const char*>(FBuffer.Data()), 14));
            break;
        case aXReadSlow:
        case aXReadQuick:
        case aXReadVeryQuick:
            Q_EMIT ScopeRead(AMyAction);
            break;
        default:
            break;
        }
    }
    // Armed only after the data was handed on: no poll may overwrite the buffer or take the
    // port before the decoders are through.
    tmGetParams.start();
    Q_EMIT Finished(AMyAction, AFinishResult);
    if (Dropped != aNone)
        Q_EMIT QueuedCommandDropped(Dropped);
}

void TDeviceConnection::DropQueuedCommand() {
    if (const TMyAction Dropped = std::exchange(FNextCommand, aNone); Dropped != aNone)
        Q_EMIT QueuedCommandDropped(Dropped);
}

// ---- starters and the queue ----------------------------------------------------------------

bool TDeviceConnection::PrepareStarter(TMyAction AAction) {
    if (!FIsFoundDevice)
        return false;
    if (FScenario->Transmission()) {
        FNextCommand = AAction; // replaces an earlier queued operation
        return false;
    }
    tmGetParams.stop();
    // Probers left from the search that found the device still hold its port open until the
    // next tick; a command given before that tick must not find the port taken.
    if (!PortList.empty())
        StopPortSearch();
    FScenario->Stop();
    return true;
}

void TDeviceConnection::StartPrepared(TMyAction AAction, int ALast) {
    if (ALast >= 0)
        FBuffer.Prepare(ALast);
    FScenario->Start(AAction);
}

void TDeviceConnection::StartReadSettings() {
    if (PrepareStarter(aRead))
        StartPrepared(aRead, kSettingsLast);
}

void TDeviceConnection::StartWriteSettings() {
    if (!PrepareStarter(aWrite))
        return;
    FBuffer.Prepare(kSettingsLast);
    if (FBuildConfigImage)
        FBuildConfigImage(FBuffer.Data());
    StartPrepared(aWrite, -1);
}

void TDeviceConnection::ReadErrorJournal() {
    if (!PrepareStarter(aReadError))
        return;
    // The whole area the twelve blocks fill, not only up to BufferLength: a short last block
    // must not leave bytes of an earlier transfer behind.
    FBuffer.Prepare(kJournalAreaLast);
    FBuffer.BufferLength = kJournalLast;
    StartPrepared(aReadError, -1);
}

void TDeviceConnection::ClearErrorJournal() {
    if (PrepareStarter(aClearError))
        StartPrepared(aClearError, -1);
}

void TDeviceConnection::StartScopeCapture(TMyAction AAction, int ALast) {
    if (!PrepareStarter(AAction))
        return;
    Q_EMIT ScopeReset();
    StartPrepared(AAction, ALast);
}

void TDeviceConnection::StartSetDateTime() {
    if (PrepareStarter(aSetDateTime))
        StartPrepared(aSetDateTime, -1);
}

void TDeviceConnection::RunNextCommand() {
    const TMyAction next = FNextCommand;
    switch (next) {
    case aWrite:
        StartWriteSettings();
        break;
    case aRead:
        StartReadSettings();
        break;
    case aXReadSlow:
    case aXReadQuick:
    case aXReadVeryQuick:
        StartScopeCapture(next, kScopeLast);
        break;
    case aReadError:
        ReadErrorJournal();
        break;
    case aClearError:
        ClearErrorJournal();
        break;
    case aSetDateTime:
        StartSetDateTime();
        break;
    default:
        break;
    }
    FNextCommand = aNone;
    // A starter that found no device started nothing; the poll must not stop for good.
    if (!FScenario->Transmission() && !tmGetParams.isActive())
        tmGetParams.start();
}

// ---- port search ---------------------------------------------------------------------------

void TDeviceConnection::StartPortSearch() {
    Q_EMIT StatusMessage(Dict(dtNoAnswer));
    tmGetParams.stop();
    ComPort1.Close();
    if (!PortList.empty())
        StopPortSearch();
    FNetworkFailures.clear();
    const QStringList ports = PortsToSearch();
    if (ports.isEmpty()) {
        tmGetParams.start(); // the next tick enumerates again
        return;
    }
    Q_EMIT PortListChanged(ports);
    AddSearchWorkers(ports);
    FRescanTimer.start();
}

void TDeviceConnection::AddSearchWorkers(const QStringList& APorts) {
    for (const QString& name : APorts)
        PortList.emplace_back(name, NewProber(name));
}

std::unique_ptr<TComPing> TDeviceConnection::NewProber(const QString& APort) {
    auto prober = std::make_unique<TComPing>(APort);
    prober->SetOnPortAnswer([this](const QString& port) { PortAnswer(port); });
    return prober;
}

void TDeviceConnection::RescanPorts() {
    if (PortList.empty() || FIsFoundDevice) {
        FRescanTimer.stop();
        return;
    }
    // Nothing in this walk may return to the event loop; what it finds is delivered after it.
    QString problem;
    for (auto& [name, prober] : PortList) {
        if (problem.isEmpty() && prober->OpenError() == TPortError::Permission)
            problem = prober->OpenErrorText();
        if (prober->OpenError() == TPortError::Network)
            FNetworkFailures.insert(name, prober->OpenErrorText());
        // A prober that ended on its own (port missing, refused or unplugged) is replaced, so
        // that a device back under the same name (a replugged adapter, a restarted simulator)
        // is probed again.
        if (prober->Finished() && !prober->Terminated())
            prober = NewProber(name);
    }
    // An adapter plugged in (or a simulator started) after the search began is probed too.
    QStringList fresh;
    const QStringList ports = PortsToSearch();
    for (const QString& name : ports) {
        const bool known =
            std::any_of(PortList.begin(), PortList.end(), [&](const auto& e) { return e.first == name; });
        if (!known)
            fresh << name;
    }
    if (!fresh.isEmpty()) {
        AddSearchWorkers(fresh);
        Q_EMIT PortListChanged(ports);
    }
    if (!problem.isEmpty())
        ReportOpenProblem(TPortError::Permission, problem);
}

QStringList TDeviceConnection::PortsToSearch() const {
    QStringList ports = FSearchPorts.isEmpty() ? SerialPortNames(FPortScope) : FSearchPorts;
    for (const QString& name : FNetworkPorts)
        if (!ports.contains(name))
            ports << name;
    return ports;
}

void TDeviceConnection::StopPortSearch() {
    FRescanTimer.stop();
    for (auto& entry : PortList) {
        entry.second->Terminate();
        entry.second->Port().Close();
    }
    PortList.clear();
}

void TDeviceConnection::PortAnswer(const QString& APort) {
    ComPort1.Close();
    const bool Changed = ComPort1.PortName() != APort;
    ComPort1.SetPortName(APort);
    FIsFoundDevice = true;
    FScenario->Log().Add(QStringLiteral("Port answer: ") + APort);
    for (auto& entry : PortList)
        entry.second->Terminate(); // released at the next tick
    FRescanTimer.stop();
    tmGetParams.start();
    // Last: the search is in a settled state whatever the listeners do.
    if (Changed)
        Q_EMIT PortChanged(APort);
    Q_EMIT PortFound(APort);
}

void TDeviceConnection::ReportOpenProblem(TPortError AError, const QString& AText) {
    if (AError != TPortError::Permission || FPermissionShown)
        return;
    FPermissionShown = true;
    // Raised inside the search or a finish; the listener may well show a box.
    QMetaObject::invokeMethod(
        this, [this, AText] { Q_EMIT PortProblem(AText); }, Qt::QueuedConnection);
}

void TDeviceConnection::ReleaseForProgramWrite() {
    tmGetParams.stop();
    FIsFoundDevice = false;
    ComPort1.Close();
    FScenario->Stop();
    DropQueuedCommand();
    StopPortSearch();
    Q_EMIT StatusChanged();
}

void TDeviceConnection::ResumeAfterProgramWrite() {
    FIsFoundDevice = false;
    Q_EMIT StatusChanged();
    tmGetParams.start();
}
