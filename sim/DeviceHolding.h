// What the simulated device holds, as one value that tests compare before and after an
// operation, and as the text that tarvel-sim keeps in its --dump file.
#pragma once

#include "DeviceModel.h"

#include <QByteArray>
#include <QString>

struct TDeviceHolding {
    QByteArray Image;       // the configuration image, plain (512 bytes)
    QByteArray CfgImage;    // the second image area
    QByteArray Journal;     // 1536 bytes
    QByteArray ProgramName; // the 24 bytes a program-name reply carries
    QByteArray Program;     // the last program the loader accepted (empty: the factory one)
    QByteArray ClockBytes;  // the 7 bytes of the last date-and-time request (empty before any)
    TDeviceMode Mode = TDeviceMode::Program;

    bool operator==(const TDeviceHolding&) const = default;
};

TDeviceHolding HoldingOf(const TDeviceModel& AModel, qint64 ANowMs);

// "key: value" lines: image, cfg-image, journal and clock in hex, the program name as text,
// the program's size and 16-bit byte sum, the mode (program, rebooting, loader, starting).
QByteArray HoldingText(const TDeviceHolding& AHolding);
// The fields that differ, by their key in HoldingText ("image", "journal", ...).
QStringList HoldingDifferences(const TDeviceHolding& ABefore, const TDeviceHolding& AAfter);

// Writes the text aside and puts it in place, so that a reader never sees half of it. An
// empty string on success, else why it failed.
QString WriteHoldingFile(const QString& APath, const TDeviceHolding& AHolding);
