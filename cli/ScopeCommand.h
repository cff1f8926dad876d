// tarvel-cli scope: one capture at a time base, saved as levels (.csv) or as the picture the
// window draws (.png, .jpg).
#pragma once

#include "CliCommand.h"
#include "CliOptions.h"
#include "DeviceConnection.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QImage>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

// Encodes the scope picture for the output file APath (see EncodeScopePicture).
using TPictureEncoder = std::function<bool(const QImage&, const QString& APath, QByteArray*, QString*)>;

class TScopeCommand : public QObject {
    Q_OBJECT
public:
    TScopeCommand(const TCliOptions& AOptions, TDeviceConnection& AConnection, TCliHost& AHost,
                  TPictureEncoder AEncoder);
    // Polls once, so that the picture carries the live values of the moment as the window's
    // does; then captures and saves. Ends through the host.
    void Start();

private:
    int Save(TMyAction AAction, const QByteArray& AParams);

    const TCliOptions& FOptions;
    TDeviceConnection& FConnection;
    TCliHost& FHost;
    TPictureEncoder FEncodePicture;
};

// A picture needs the GUI font machinery (without a display: the offscreen platform); every
// other command runs on a plain core application.
std::unique_ptr<QCoreApplication> MakeCliApplication(int& AArgc, char** AArgv);

// The picture as the bytes of a .jpg file, or of a .png for any other APath; false with the
// encoder's reason in *AError when it could not be encoded.
bool EncodeScopePicture(const QImage& APicture, const QString& APath, QByteArray* ABytes, QString* AError);
