// "Отчёт об установке…": the vehicle, the customer, the installer and a note for the report;
// the workshop, the installer's name and the note are kept for the next report, the vehicle
// and the customer never are. The report is then saved as a PDF or printed.
#pragma once

#include "InstallReport.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class TPreferences;

class TReportDialog : public QDialog {
    Q_OBJECT
public:
    enum TChoice { kCancel = 0, kSavePdf = 1, kPrint = 2 };
    explicit TReportDialog(QWidget* AParent = nullptr);

    TReportFields Fields() const;
    void SetFields(const TReportFields& AFields);
    // The fields kept from the last report.
    void Restore(const TPreferences& APreferences);
    void Remember(TPreferences& APreferences) const;

private:
    QLineEdit* FVehicle = nullptr;
    QLineEdit* FVin = nullptr;
    QLineEdit* FPlate = nullptr;
    QLineEdit* FOdometer = nullptr;
    QLineEdit* FCustomer = nullptr;
    QLineEdit* FWorkshop = nullptr;
    QLineEdit* FInstaller = nullptr;
    QPlainTextEdit* FNote = nullptr;
};
