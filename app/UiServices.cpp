/*
 * Implements the dialog interface twice: TUiServices gives fallbacks built on Confirm and plain
 * exec for the calls a test double need not override, and TWidgetUiServices shows real message
 * boxes and file dialogs, with Yes, No and Cancel labelled from the text table.
 */
#include "UiServices.h"

#include "Dictionary.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QUrl>

void TWidgetUiServices::Information(QWidget* AParent, const QString& ACaption, const QString& AText) {
    QMessageBox::information(AParent, ACaption, AText);
}

void TWidgetUiServices::Critical(QWidget* AParent, const QString& ACaption, const QString& AText) {
    QMessageBox::critical(AParent, ACaption, AText);
}

namespace {
bool AskYesNo(QWidget* AParent, const QString& ACaption, const QString& AText, QMessageBox::Icon AIcon,
              QMessageBox::StandardButton ADefault) {
    // Confirm and ConfirmIrreversible differ only in the button that Enter presses.
    QMessageBox box(AIcon, ACaption, AText, QMessageBox::Yes | QMessageBox::No, AParent);
    box.button(QMessageBox::Yes)->setText(Dict(dtYes));
    box.button(QMessageBox::No)->setText(Dict(dtNo));
    box.setDefaultButton(ADefault);
    return box.exec() == QMessageBox::Yes;
}
} // namespace

bool TWidgetUiServices::Confirm(QWidget* AParent, const QString& ACaption, const QString& AText,
                                QMessageBox::Icon AIcon) {
    return AskYesNo(AParent, ACaption, AText, AIcon, QMessageBox::Yes);
}

bool TWidgetUiServices::ConfirmIrreversible(QWidget* AParent, const QString& ACaption, const QString& AText,
                                            QMessageBox::Icon AIcon) {
    return AskYesNo(AParent, ACaption, AText, AIcon, QMessageBox::No);
}

bool TWidgetUiServices::AskPassword(QWidget* AParent, const QString& ACaption, const QString& AText,
                                    int APasswordMax, QString* APassword) {
    QInputDialog dialog(AParent);
    dialog.setWindowTitle(ACaption);
    dialog.setLabelText(AText);
    dialog.setTextEchoMode(QLineEdit::Password);
    // QInputDialog has no length setting of its own, so the limit goes on its line edit; if none
    // is found the text is not limited.
    if (auto* field = dialog.findChild<QLineEdit*>())
        field->setMaxLength(APasswordMax);
    // APassword is written only when the dialog was accepted.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *APassword = dialog.textValue();
    return true;
}

QString TWidgetUiServices::OpenFileName(QWidget* AParent, const QString& ATitle, const QString& ADir,
                                        const QString& AFilter) {
    return QFileDialog::getOpenFileName(AParent, ATitle, ADir, AFilter);
}

QString TWidgetUiServices::SaveFileName(QWidget* AParent, const QString& ATitle, const QString& APath,
                                        const QString& AFilter, const QString& ADefaultSuffix) {
    // The suffix must be the dialog's: added afterwards, "proj" would replace an existing
    // "proj.bin" without the question.
    QFileDialog dialog(AParent, ATitle, APath, AFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile lets the installer name a file that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(ADefaultSuffix);
    // Cancelling, or accepting with no file chosen, gives an empty path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// Plain exec; a test version can return a result without showing the window.
int TUiServices::RunDialog(QDialog* ADialog) {
    return ADialog->exec();
}

TUiServices::TSaveAnswer TUiServices::AskSave(QWidget* AParent, const QString& ACaption,
                                              const QString& AText) {
    // Fallback: Yes on the Confirm box means go on without saving (No), anything else cancels, so
    // Yes is never returned.
    return Confirm(AParent, ACaption, AText, QMessageBox::Question) ? TSaveAnswer::No : TSaveAnswer::Cancel;
}

TUiServices::TSaveAnswer TUiServices::AskYesNoCancel(QWidget* AParent, const QString& ACaption,
                                                     const QString& AText, QMessageBox::Icon AIcon) {
    // Fallback: Confirm's Yes is Yes and everything else is No.
    return Confirm(AParent, ACaption, AText, AIcon) ? TSaveAnswer::Yes : TSaveAnswer::No;
}

TUiServices::TSaveAnswer TWidgetUiServices::AskSave(QWidget* AParent, const QString& ACaption,
                                                    const QString& AText) {
    return AskYesNoCancel(AParent, ACaption, AText, QMessageBox::Question);
}

TUiServices::TSaveAnswer TWidgetUiServices::AskYesNoCancel(QWidget* AParent, const QString& ACaption,
                                                           const QString& AText, QMessageBox::Icon AIcon) {
    QMessageBox box(AIcon, ACaption, AText, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                    AParent);
    box.button(QMessageBox::Yes)->setText(Dict(dtYes));
    box.button(QMessageBox::No)->setText(Dict(dtNo));
    box.button(QMessageBox::Cancel)->setText(Dict(dtCancel));
    // Nothing is lost by pressing Enter without reading.
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    // Run through RunDialog so that an override can drive the box; the return value is not used,
    // the clicked button decides.
    RunDialog(&box);
    if (box.clickedButton() == box.button(QMessageBox::Yes))
        return TSaveAnswer::Yes;
    if (box.clickedButton() == box.button(QMessageBox::No))
        return TSaveAnswer::No;
    // Esc clicks the escape button, Cancel; any outcome other than Yes or No also ends here.
    return TSaveAnswer::Cancel;
}

bool TUiServices::ConfirmWithDetails(QWidget* AParent, const QString& ACaption, const QString& AText,
                                     const QString&, QMessageBox::Icon AIcon) {
    // The details are dropped; only the folded text is asked.
    return Confirm(AParent, ACaption, AText, AIcon);
}

bool TWidgetUiServices::ConfirmWithDetails(QWidget* AParent, const QString& ACaption, const QString& AText,
                                           const QString& ADetails, QMessageBox::Icon AIcon) {
    QMessageBox box(AIcon, ACaption, AText, QMessageBox::Yes | QMessageBox::No, AParent);
    box.button(QMessageBox::Yes)->setText(Dict(dtYes));
    box.button(QMessageBox::No)->setText(Dict(dtNo));
    // The unfolding part is offered only when there are details.
    if (!ADetails.isEmpty())
        box.setDetailedText(ADetails);
    return box.exec() == QMessageBox::Yes;
}

bool TUiServices::OpenFolder(const QString& APath) {
    // The path becomes a file URL, and the desktop's handler for it opens the folder.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(APath));
}
