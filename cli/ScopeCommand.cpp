/*
 * Runs the scope command: it polls the device once for its current parameters, then starts a
 * capture at the chosen time base and saves that capture as CSV levels or as an encoded picture.
 * Start connects two connection signals before polling. The parameters record is kept in a shared
 * buffer that both lambdas capture, so it outlives Start and reaches Save. MakeCliApplication
 * parses the arguments before any application object exists, to decide whether a GUI application
 * is needed. Save calls the picture encoder passed to the constructor only for outputs not ending
 * in .csv.
 */
#include "ScopeCommand.h"

#include "CliOptions.h"
#include "Oscillogram.h"
#include "Snapshot.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageWriter>
#include <QTimer>

// The command line is parsed here before main parses it, because the kind of application must be
// chosen before one exists; a parse error is ignored here and left for main to report.
std::unique_ptr<QCoreApplication> MakeCliApplication(int& AArgc, char** AArgv) {
    QStringList arguments;
    for (int i = 1; i < AArgc; ++i)
        arguments << QString::fromLocal8Bit(AArgv[i]);
    const TCliOptions options = ParseCliArguments(arguments).Options;
    // A picture is drawn for every report and for scope output not ending in .csv,
    // case-insensitively: "OUT.CSV" stays CSV, while "cap.png" or a bare "cap" gets a GUI
    // application.
    const bool picture = (options.Command == TCliCommand::Scope &&
                          !options.OutputFile.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)) ||
                         options.Command == TCliCommand::Report;
    if (!picture)
        return std::make_unique<QCoreApplication>(AArgc, AArgv);
    // A platform already set in the environment is kept; only an unset or empty one becomes
    // offscreen, so fonts and images work without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(AArgc, AArgv);
}

TScopeCommand::TScopeCommand(const TCliOptions& AOptions, TDeviceConnection& AConnection, TCliHost& AHost,
                             TPictureEncoder AEncoder)
    : FOptions(AOptions), FConnection(AConnection), FHost(AHost), FEncodePicture(std::move(AEncoder)) {}

void TScopeCommand::Start() {
    const TMyAction action = ScopeActionForBase(FOptions.ScopeBase);
    // Shared by both lambdas, so the record read by the poll is still there when the capture
    // finishes.
    auto params = std::make_shared<QByteArray>();
    connect(&FConnection, &TDeviceConnection::CurrentParamsRead, this,
            [params](const QByteArray& record) { *params = record; });
    connect(&FConnection, &TDeviceConnection::Finished, this,
            [this, action, params](TMyAction done, TFinishResult result) {
                // Any failed step ends the command with the device exit status; the return only
                // leaves the lambda.
                if (result != frOk)
                    return FHost.Fail(exDevice, FHost.FailureText());
                if (done == aReadCurrentParam) {
                    FConnection.StopPolling();
                    // Out of the port's reply handling before the capture closes and reopens it.
                    QTimer::singleShot(0, this, [this, action] { FConnection.StartScopeCapture(action); });
                } else if (done == action) {
                    // The capture at this time base has finished, and the status line is printed
                    // before the file is written.
                    FHost.Out() << FHost.LastStatus() << '\n';
                    FHost.Finish(Save(action, *params));
                }
            });
    FConnection.StartPolling();
}

// JPEG is chosen only by a case-insensitive ".jpg" suffix; ".jpeg" and every other name get PNG,
// written into ABytes through an in-memory buffer.
bool EncodeScopePicture(const QImage& APicture, const QString& APath, QByteArray* ABytes, QString* AError) {
    if (APath.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive))
        return EncodeJpeg(APicture, kSnapshotQuality, ABytes, AError);
    QBuffer buffer(ABytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (writer.write(APicture))
        return true;
    *AError = writer.errorString();
    return false;
}

int TScopeCommand::Save(TMyAction AAction, const QByteArray& AParams) {
    const QByteArray capture = TakeScopeCapture(FConnection.Buffer());
    const QString& path = FOptions.OutputFile;
    QByteArray bytes;
    if (path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)) {
        bytes = ScopeCsv(capture);
    } else {
        // The captions come from the parameters record saved by the poll in Start.
        const QImage picture = ScopePicture(capture, AAction, ScopeCaptions(DecodeCurrentParams(AParams)));
        QString error;
        // The capture was taken but cannot be kept: nothing is written, not even an empty file.
        if (!FEncodePicture(picture, path, &bytes, &error)) {
            FHost.Err() << QStringLiteral("%1: the picture could not be encoded: %2").arg(path, error)
                        << Qt::endl;
            return exDevice;
        }
    }
    // The exit status is the host's result for writing the CSV or encoded bytes.
    return FHost.WriteOutput(bytes);
}
