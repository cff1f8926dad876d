// The oscilloscope snapshot: the picture as a JPEG file in the "Pic" folder, named after the
// local time.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QString>

constexpr int kSnapshotQuality = 90;

// Encodes in memory with libjpeg. Its errors come back as false and a message (the library's
// default handler would end the program).
bool EncodeJpeg(const QImage& AImage, int AQuality, QByteArray* AJpeg, QString* AError = nullptr);
// Decodes a JPEG held in memory; a null image when the data is not one.
QImage DecodeJpeg(const QByteArray& AJpeg);

// The "Pic" folder among the tool's files, created when missing.
QString PictureFolder();
// "yyMMdd_HHmmss.jpg" of the local time ANow.
QString SnapshotFileName(const QDateTime& ANow);

struct TSnapshotResult {
    QString Path;  // the file written (or meant to be written)
    QString Error; // empty on success
    bool Ok() const { return Error.isEmpty(); }
};

// Writes the picture into AFolder, replacing a regular file of the same name (see
// WriteReplacing in FileAccess.h); nothing is left behind when the write fails.
TSnapshotResult SaveSnapshot(const QImage& APicture, const QString& AFolder, const QDateTime& ANow);
