/*
 * A modal dialog that collects the vehicle, customer and installer fields for a report and ends
 * with one of two accept codes, kSavePdf or kPrint, or with a rejection. Fields reads the edits
 * trimmed, and SetFields fills them as given. Only the workshop, installer and note persist
 * through preferences: Restore fills them before the dialog is shown, and Remember stores them
 * afterwards.
 */
#include "ReportDialog.h"

#include "Dictionary.h"
#include "Preferences.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Preference keys for the three fields carried between reports; the other fields start empty each
// time unless SetFields fills them.
const QString kWorkshopKey = QStringLiteral("Report/Workshop");
const QString kInstallerKey = QStringLiteral("Report/Installer");
const QString kNoteKey = QStringLiteral("Report/Note");
} // namespace

TReportDialog::TReportDialog(QWidget* AParent) : QDialog(AParent) {
    setObjectName(QStringLiteral("dlgReport"));
    setWindowTitle(Dict(dtReportTitle));
    auto* form = new QFormLayout;
    // Builds one labelled line edit owned by the dialog and returns it; the object name lets tests
    // find the field.
    auto line = [this, form](TTextId ALabel, const char* AName) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(AName));
        form->addRow(Dict(ALabel), edit);
        return edit;
    };
    FVehicle = line(dtReportVehicle, "edVehicle");
    FVin = line(dtReportVin, "edVin");
    FPlate = line(dtReportPlate, "edPlate");
    FOdometer = line(dtReportOdometer, "edOdometer");
    FCustomer = line(dtReportCustomer, "edCustomer");
    FWorkshop = line(dtReportWorkshop, "edWorkshop");
    FInstaller = line(dtReportInstaller, "edInstaller");
    FNote = new QPlainTextEdit(this);
    FNote->setObjectName(QStringLiteral("edNote"));
    // Tall enough for about four lines of text in the dialog's font.
    FNote->setFixedHeight(fontMetrics().height() * 4);
    form->addRow(Dict(dtReportNote), FNote);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    // Both buttons take the accept role, but each closes the dialog through its own handler with a
    // distinct code, so exec's result tells PDF from print.
    QPushButton* save = buttons->addButton(Dict(dtReportSavePdf), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("btSavePdf"));
    QPushButton* print = buttons->addButton(Dict(dtReportPrint), QDialogButtonBox::AcceptRole);
    print->setObjectName(QStringLiteral("btPrint"));
    // Enter in any field saves the PDF.
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, [this] { done(kSavePdf); });
    connect(print, &QPushButton::clicked, this, [this] { done(kPrint); });
    // Cancel ends the dialog with QDialog::Rejected, which is neither of the two codes.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    resize(560, sizeHint().height());
}

// Surrounding whitespace is stripped from every value, so a field holding only spaces comes back
// empty.
TReportFields TReportDialog::Fields() const {
    TReportFields fields;
    fields.Vehicle = FVehicle->text().trimmed();
    fields.Vin = FVin->text().trimmed();
    fields.Plate = FPlate->text().trimmed();
    fields.Odometer = FOdometer->text().trimmed();
    fields.Customer = FCustomer->text().trimmed();
    fields.Workshop = FWorkshop->text().trimmed();
    fields.Installer = FInstaller->text().trimmed();
    fields.Note = FNote->toPlainText().trimmed();
    return fields;
}

// Sets every field, including the persisted three, and applies no trimming.
void TReportDialog::SetFields(const TReportFields& AFields) {
    FVehicle->setText(AFields.Vehicle);
    FVin->setText(AFields.Vin);
    FPlate->setText(AFields.Plate);
    FOdometer->setText(AFields.Odometer);
    FCustomer->setText(AFields.Customer);
    FWorkshop->setText(AFields.Workshop);
    FInstaller->setText(AFields.Installer);
    FNote->setPlainText(AFields.Note);
}

void TReportDialog::Restore(const TPreferences& APreferences) {
    FWorkshop->setText(APreferences.ReadString(kWorkshopKey));
    FInstaller->setText(APreferences.ReadString(kInstallerKey));
    FNote->setPlainText(APreferences.ReadString(kNoteKey));
}

// Saves the trimmed values that Fields returns, not the raw text of the edits.
void TReportDialog::Remember(TPreferences& APreferences) const {
    const TReportFields fields = Fields();
    APreferences.Write(kWorkshopKey, fields.Workshop);
    APreferences.Write(kInstallerKey, fields.Installer);
    APreferences.Write(kNoteKey, fields.Note);
}
