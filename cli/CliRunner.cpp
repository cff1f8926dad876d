#include "CliRunner.h"

#include "ConfigFiles.h"
#include "CurrentParams.h"
#include "Dictionary.h"
#include "PortList.h"
#include "StatsCommand.h"

#include <QSaveFile>

TCliRunner::TCliRunner(const TCliOptions& AOptions, QTextStream& AOut, QTextStream& AErr)
    : FOptions(AOptions), FOut(AOut), FErr(AErr) {
    SetCurrentLang(AOptions.Lang);
    FConnection.SetTimeoutSeconds(AOptions.TimeoutSeconds);
    FConnection.Scenario().SetPassword(AOptions.Password);
    if (!AOptions.LogFile.isEmpty()) {
        FConnection.Scenario().SetDebug(true);
        FConnection.Scenario().Log().SetFilePath(AOptions.LogFile);
    }
    connect(&FConnection, &TDeviceConnection::StatusMessage, this,
            [this](const QString& s) { FLastStatus = s; });
    FDeadline.setSingleShot(true);
}

int TCliRunner::Run() {
    QTimer::singleShot(0, this, &TCliRunner::Begin);
    FLoop.exec();
    FConnection.Shutdown();
    FOut.flush();
    FErr.flush();
    return FExit;
}

void TCliRunner::Finish(int ACode) {
    if (FDone)
        return;
    FDone = true;
    FExit = ACode;
    FDeadline.stop();
    FConnection.StopPolling();
    FLoop.exit(ACode);
}

void TCliRunner::Fail(int ACode, const QString& AMessage) {
    FErr << AMessage << Qt::endl;
    Finish(ACode);
}

QString TCliRunner::FailureText() const {
    const TSerialPort& port = FConnection.Port();
    if (!port.IsOpen() && port.LastError() != TPortError::None && port.LastError() != TPortError::Lost)
        return FLastStatus + QStringLiteral(": ") + port.ErrorText();
    return FLastStatus;
}

void TCliRunner::Begin() {
    if (FOptions.Command == TCliCommand::Stats)
        return Finish(RunStatsCommand(FOptions.InputFile, FOptions.OutputFile, FOut, FErr));
    if (FOptions.Command == TCliCommand::Write) {
        // Nothing is sent unless the whole project file is sound.
        const TModelResult opened = OpenProjectFile(FConfiguration, FOptions.InputFile);
        for (const QString& line : opened.Errors + opened.Warnings)
            FErr << line << Qt::endl;
        if (!opened.Ok())
            return Finish(exUsage);
    }
    if (FOptions.Command == TCliCommand::Ports) {
        for (const QString& name : SerialPortNames())
            FOut << name << '\n';
        return Finish(exOk);
    }
    AcquireDevice([this] { RunCommand(); });
}

void TCliRunner::AcquireDevice(std::function<void()> AThen) {
    if (!FOptions.Port.isEmpty() && FOptions.Command != TCliCommand::Find) {
        FConnection.ApplyPortSettings(FOptions.Port, FOptions.Baud);
        FConnection.SetAutoDetect(false);
        FConnection.AssumeDeviceFound();
        return AThen();
    }
    FConnection.ApplyPortSettings(QString(), FOptions.Baud);
    FConnection.SetAutoDetect(true);
    if (FOptions.Command == TCliCommand::Find)
        FConnection.SetSearchPorts(FOptions.FindPorts);
    auto found = std::make_shared<QMetaObject::Connection>();
    *found =
        connect(&FConnection, &TDeviceConnection::PortFound, this, [this, found, AThen](const QString& port) {
            disconnect(*found);
            FDeadline.stop();
            // Leave the prober's answer handler before its search is taken down.
            QTimer::singleShot(0, this, [this, port, AThen] {
                FConnection.StopPolling();
                FConnection.StopPortSearch();
                if (FOptions.Command == TCliCommand::Find) {
                    FOut << port << '\n';
                    return Finish(exOk);
                }
                AThen();
            });
        });
    connect(&FDeadline, &QTimer::timeout, this, [this] { Fail(exDevice, Dict(dtNoAnswer)); });
    FDeadline.start(FOptions.WithinSeconds * 1000);
    FConnection.StartPortSearch();
}

void TCliRunner::RunCommand() {
    switch (FOptions.Command) {
    case TCliCommand::Params:
        return RunParams();
    case TCliCommand::SetTime:
        return RunSingle(aSetDateTime, [this] { FConnection.StartSetDateTime(); });
    case TCliCommand::JournalClear:
        return RunSingle(aClearError, [this] { FConnection.ClearErrorJournal(); });
    case TCliCommand::JournalRead:
        return RunSingle(
            aReadError, [this] { FConnection.ReadErrorJournal(); }, [this] { return SaveJournal(); });
    case TCliCommand::Read:
        return RunSingle(
            aProgName, [this] { FConnection.StartReadSettings(); }, [this] { return SaveReadProject(); });
    case TCliCommand::Write:
        return RunWrite();
    default:
        return Fail(exUsage, QStringLiteral("this command is not available in this build"));
    }
}

void TCliRunner::RunSingle(TMyAction AExpected, const std::function<void()>& AStart,
                           const std::function<int()>& AOnSuccess) {
    connect(&FConnection, &TDeviceConnection::Finished, this,
            [this, AExpected, AOnSuccess](TMyAction action, TFinishResult result) {
                if (result == frOk && action == AExpected) {
                    FOut << FLastStatus << '\n';
                    return Finish(AOnSuccess ? AOnSuccess() : exOk);
                }
                if (result != frOk)
                    Fail(exDevice, FailureText());
            });
    AStart();
}

int TCliRunner::SaveJournal() {
    QSaveFile file(FOptions.OutputFile);
    const auto* data = reinterpret_cast<const char*>(FConnection.Buffer().Data());
    if (!file.open(QIODevice::WriteOnly) || file.write(data, 1536) != 1536 || !file.commit()) {
        FErr << FOptions.OutputFile << ": " << file.errorString() << Qt::endl;
        return exUsage;
    }
    return exOk;
}

int TCliRunner::SaveReadProject() {
    const TModelResult decoded =
        FConfiguration.DecodeConfigImage(FConnection.Buffer().Data(), TExchangeBuffer::kSize);
    for (const QString& line : decoded.Errors + decoded.Warnings)
        FErr << line << Qt::endl;
    const QStringList labels = FConfiguration.DeviceLabels();
    for (int i = 0; i < labels.size(); ++i)
        FOut << QStringLiteral("label %1: %2").arg(i + 1).arg(labels[i]) << '\n';
    FOut << QStringLiteral("program: %1").arg(FConfiguration.ProgramName()) << '\n';
    const TModelResult saved = SaveProjectFile(FConfiguration, FOptions.OutputFile);
    for (const QString& line : saved.Errors)
        FErr << line << Qt::endl;
    return saved.Ok() ? exOk : exUsage;
}

void TCliRunner::RunWrite() {
    FConnection.SetConfigImageBuilder(
        [this](uint8_t* buffer) { FConfiguration.BuildConfigImage(buffer, TExchangeBuffer::kSize); });
    RunSingle(aWrite, [this] { FConnection.StartWriteSettings(); });
}

void TCliRunner::RunParams() {
    auto polls = std::make_shared<int>(0);
    auto failed = std::make_shared<bool>(false);
    if (FOptions.Format == TParamsFormat::Csv)
        FOut << ParamsCsvHeader() << '\n';
    connect(&FConnection, &TDeviceConnection::CurrentParamsRead, this,
            [this](const QByteArray& record) { FOut << FormatParams(record, FOptions.Format) << Qt::endl; });
    connect(&FConnection, &TDeviceConnection::Finished, this,
            [this, polls, failed](TMyAction action, TFinishResult result) {
                if (result == frBadPassword)
                    return Fail(exDevice, FLastStatus);
                if (action != aReadCurrentParam && result == frOk)
                    return;
                if (result != frOk) {
                    FErr << FailureText() << Qt::endl;
                    *failed = true;
                }
                if (++*polls >= FOptions.Polls)
                    Finish(*failed ? exDevice : exOk);
            });
    FConnection.SetReadsPerSecond(5);
    FConnection.StartPolling();
}

QString TCliRunner::ParamsCsvHeader() {
    return QStringLiteral("input_v,output_v,adv_out_v,yellow_v,yellow_pct,rpm,blue,gray,output_pct");
}

QString TCliRunner::FormatParams(const QByteArray& ARecord, TParamsFormat AFormat) {
    const TCurrentParams p = DecodeCurrentParams(ARecord);
    auto volts = [](uint16_t raw) { return QString::number(RawToVolts(raw), 'f', 2); };
    const int rpm = EngineSpeed(p.RpmPeriod);
    // Machine formats: the same nine values in the same order.
    auto fill = [&](const QString& APattern) {
        return APattern.arg(volts(p.InputRaw), volts(p.OutputRaw), volts(p.AdvOutRaw), volts(p.YellowRaw))
            .arg(p.YellowPercent)
            .arg(rpm)
            .arg(p.BlueState)
            .arg(p.GrayState)
            .arg(p.OutputPercent);
    };
    switch (AFormat) {
    case TParamsFormat::Csv:
        return fill(QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9"));
    case TParamsFormat::Json:
        return fill(QStringLiteral("{\"input_v\": %1, \"output_v\": %2, \"adv_out_v\": %3, \"yellow_v\": %4, "
                                   "\"yellow_pct\": %5, \"rpm\": %6, \"blue\": %7, \"gray\": %8, "
                                   "\"output_pct\": %9}"));
    case TParamsFormat::Text:
        break;
    }
    const bool ru = CurrentLang() == lRus;
    auto wire = [ru](uint8_t state) {
        const QString text = WireStateText(state);
        if (!ru && !text.isNull())
            return QStringList{"not connected", "minus", "plus"}.value(state);
        return text.isNull() ? QStringLiteral("?") : text;
    };
    const QString pattern = ru ? QString::fromUtf8("Вход %1 В  Выход %2 В  Доп.вых %3 В  Желтый %4 В %5 %  "
                                                   "Обороты %6  Синий: %7  Серый: %8  Выход %9 %")
                               : QStringLiteral("In %1 V  Out %2 V  Adv.out %3 V  Yellow %4 V %5 %  "
                                                "Revs %6  Blue: %7  Gray: %8  Output %9 %");
    return pattern.arg(volts(p.InputRaw), volts(p.OutputRaw), volts(p.AdvOutRaw), volts(p.YellowRaw))
        .arg(p.YellowPercent)
        .arg(FormatSpeed(rpm), wire(p.BlueState), wire(p.GrayState))
        .arg(p.OutputPercent);
}
