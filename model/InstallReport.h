// The installation report ("Отчёт об установке"): the vehicle, the customer and the installer,
// the settings as the window shows them, the characteristic of the active kind as a picture and
// as numbers, the error journal and the recording when there are any, laid out on A4 pages.
// The same painting goes to a PDF file and to a printer, so the text stays real text.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

class QPagedPaintDevice;
class TConfiguration;

struct TReportFields {
    QString Vehicle; // make and model
    QString Vin;
    QString Plate;
    QString Odometer;
    QString Customer;
    QString Workshop;
    QString Installer;
    QString Note;
};

struct TReportRecording {
    double Seconds = 0;
    QImage Coverage; // the coverage picture as the window shows it; may be null
};

struct TInstallReport {
    const TConfiguration* Configuration = nullptr;
    TReportFields Fields;
    QDateTime Time;
    QString Version;
    QString Source;                     // the project file, "device" or the logbook entry
    QString Port;                       // when read from a device (or a logbook entry of one)
    QString ProgramName;                // likewise
    std::optional<QStringList> Journal; // one line per record, when the journal was read
    std::optional<TReportRecording> Recording;
};

// "major.minor.patch.tweak" of this build.
QString ToolVersion();

// Paints the report onto ADevice (A4 is set when the device allows it), page after page.
void PaintInstallReport(const TInstallReport& AReport, QPagedPaintDevice& ADevice);
// The report as the bytes of a PDF file.
QByteArray InstallReportPdf(const TInstallReport& AReport);

// The texts of the settings as the window shows them: "category" rows and "name: value" rows.
struct TReportSetting {
    QString Name;
    QString Value;
    bool Category = false;
};
QList<TReportSetting> ReportSettings(const TConfiguration& AConfiguration);
