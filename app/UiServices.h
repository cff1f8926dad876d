// Message boxes and file dialogs behind one small interface, so that a window built in a
// test never blocks on a dialog.
#pragma once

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
};

// The real boxes and dialogs.
class TWidgetUiServices : public TUiServices {
public:
    void Information(QWidget* AParent, const QString& ACaption, const QString& AText) override;
    void Critical(QWidget* AParent, const QString& ACaption, const QString& AText) override;
    bool Confirm(QWidget* AParent, const QString& ACaption, const QString& AText,
                 QMessageBox::Icon AIcon) override;
    QString OpenFileName(QWidget* AParent, const QString& ATitle, const QString& ADir,
                         const QString& AFilter) override;
    QString SaveFileName(QWidget* AParent, const QString& ATitle, const QString& APath,
                         const QString& AFilter, const QString& ADefaultSuffix) override;
};
