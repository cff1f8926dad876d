// Message boxes and file dialogs behind one small interface, so that a window built in a
// test never blocks on a dialog.
//
// Every call here runs a nested event loop. Never call one from a slot reached from a port's
// ready-read, a link timer or a walk over a container (the device connection's signals are
// such slots): post it to the event loop instead. See the rule in link/DeviceConnection.h;
// tests/NestedBoxUi.h makes a box opened in the wrong place fail the window tests.
#pragma once

#include <QDialog>
#include <QMessageBox>
#include <QString>

class QWidget;

class TUiServices {
public:
    virtual ~TUiServices() = default;
    virtual void Information(QWidget* AParent, const QString& ACaption, const QString& AText) = 0;
    virtual void Critical(QWidget* AParent, const QString& ACaption, const QString& AText) = 0;
    // Yes/No box; true for Yes.
    virtual bool Confirm(QWidget* AParent, const QString& ACaption, const QString& AText,
                         QMessageBox::Icon AIcon) = 0;
    virtual QString OpenFileName(QWidget* AParent, const QString& ATitle, const QString& ADir,
                                 const QString& AFilter) = 0;
    // ADefaultSuffix (without the dot) is added by the dialog to a name typed without one,
    // before it asks whether an existing file may be replaced.
    virtual QString SaveFileName(QWidget* AParent, const QString& ATitle, const QString& APath,
                                 const QString& AFilter, const QString& ADefaultSuffix) = 0;
    // Runs a modal window to its end and returns its result.
    virtual int RunDialog(QDialog* ADialog);
    // The Yes/No box before an irreversible change: No is the default, so that Enter changes
    // nothing. Tests that only script the answer get Confirm.
    virtual bool ConfirmIrreversible(QWidget* AParent, const QString& ACaption, const QString& AText,
                                     QMessageBox::Icon AIcon) {
        return Confirm(AParent, ACaption, AText, AIcon);
    }
    // A small box with a password field (at most APasswordMax characters); false when it was
    // cancelled. Without a box of its own the question is taken as cancelled.
    virtual bool AskPassword(QWidget* AParent, const QString& ACaption, const QString& AText,
                             int APasswordMax, QString* APassword) {
        Q_UNUSED(AParent);
        Q_UNUSED(ACaption);
        Q_UNUSED(AText);
        Q_UNUSED(APasswordMax);
        Q_UNUSED(APassword);
        return false;
    }
    // A Yes / No / Cancel box (Cancel also for Esc and closing it), run through RunDialog.
    // Without an own version it is the Yes/No box of Confirm: Yes goes on without saving.
    enum class TSaveAnswer { Yes, No, Cancel };
    virtual TSaveAnswer AskSave(QWidget* AParent, const QString& ACaption, const QString& AText);
    // A Yes / No / Cancel question; Cancel is the default, and Esc and closing the box mean
    // Cancel. Without an own version it is the Yes/No box of Confirm (never Cancel).
    virtual TSaveAnswer AskYesNoCancel(QWidget* AParent, const QString& ACaption, const QString& AText,
                                       QMessageBox::Icon AIcon);
    // A Yes / No box with a folded text and a part the installer unfolds; without an own
    // version the folded text alone goes to Confirm.
    virtual bool ConfirmWithDetails(QWidget* AParent, const QString& ACaption, const QString& AText,
                                    const QString& ADetails, QMessageBox::Icon AIcon);
    // Shows a folder in the desktop's file manager; false when none could be started.
    virtual bool OpenFolder(const QString& APath);
};

// The real boxes and dialogs.
class TWidgetUiServices : public TUiServices {
public:
    void Information(QWidget* AParent, const QString& ACaption, const QString& AText) override;
    void Critical(QWidget* AParent, const QString& ACaption, const QString& AText) override;
    bool Confirm(QWidget* AParent, const QString& ACaption, const QString& AText,
                 QMessageBox::Icon AIcon) override;
    bool ConfirmIrreversible(QWidget* AParent, const QString& ACaption, const QString& AText,
                             QMessageBox::Icon AIcon) override;
    bool AskPassword(QWidget* AParent, const QString& ACaption, const QString& AText, int APasswordMax,
                     QString* APassword) override;
    QString OpenFileName(QWidget* AParent, const QString& ATitle, const QString& ADir,
                         const QString& AFilter) override;
    QString SaveFileName(QWidget* AParent, const QString& ATitle, const QString& APath,
                         const QString& AFilter, const QString& ADefaultSuffix) override;
    bool ConfirmWithDetails(QWidget* AParent, const QString& ACaption, const QString& AText,
                            const QString& ADetails, QMessageBox::Icon AIcon) override;
    TSaveAnswer AskSave(QWidget* AParent, const QString& ACaption, const QString& AText) override;
    TSaveAnswer AskYesNoCancel(QWidget* AParent, const QString& ACaption, const QString& AText,
                               QMessageBox::Icon AIcon) override;
};
