// tarvel-cli scope: one capture at a time base, saved as levels (.csv) or as the picture the
// window draws (.png, .jpg).
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QImage>
#include <QString>
#include <memory>

// A picture needs the GUI font machinery (without a display: the offscreen platform); every
// other command runs on a plain core application.
std::unique_ptr<QCoreApplication> MakeCliApplication(int& AArgc, char** AArgv);

// The picture as the bytes of a .jpg file, or of a .png for any other APath; false with the
// encoder's reason in *AError when it could not be encoded.
bool EncodeScopePicture(const QImage& APicture, const QString& APath, QByteArray* ABytes, QString* AError);
