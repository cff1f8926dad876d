// Window tests: a window polling one simulated device, every question, message and file dialog
// answered by the test, and each case with a preferences file and a data folder of its own.
#pragma once

#include "AppPaths.h"
#include "Dictionary.h"
#include "MainWindow.h"
#include "SimHost.h"
#include "StatusText.h"
#include "UiServices.h"

#include <QDebug>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

struct TQuestion {
    QString Caption;
    QString Text;
    QMessageBox::Icon Icon;
};

// Answers questions and file dialogs as the test says, and remembers what was shown.
class TScriptedUi : public TUiServices {
public:
    bool Answer = true;
    QString FileName;
    QList<TQuestion> Questions;
    QStringList Messages;
    QStringList Suffixes;
    // The answer to "save first?" before work would be replaced; No goes on without saving.
    TSaveAnswer SaveAnswer = TSaveAnswer::No;
    QList<TQuestion> SaveQuestions;
    QStringList FoldersOpened;

    void Information(QWidget*, const QString&, const QString& AText) override { Messages << AText; }
    void Critical(QWidget*, const QString&, const QString& AText) override { Messages << AText; }
    bool Confirm(QWidget*, const QString& ACaption, const QString& AText, QMessageBox::Icon AIcon) override {
        Questions << TQuestion{ACaption, AText, AIcon};
        return Answer;
    }
    // The filters the file dialogs were given, in order.
    QStringList Filters;
    QString OpenFileName(QWidget*, const QString&, const QString&, const QString& AFilter) override {
        Filters << AFilter;
        return FileName;
    }
    // The password box: counted; Cancel while PasswordEntry is empty.
    int PasswordAsks = 0;
    QString PasswordEntry;
    bool AskPassword(QWidget*, const QString&, const QString&, int, QString* APassword) override {
        ++PasswordAsks;
        if (PasswordEntry.isEmpty())
            return false;
        *APassword = PasswordEntry;
        return true;
    }
    // The write's question keeps its details (every change) beside its text.
    QStringList Details;
    bool ConfirmWithDetails(QWidget* AParent, const QString& ACaption, const QString& AText,
                            const QString& ADetails, QMessageBox::Icon AIcon) override {
        Details << ADetails;
        return Confirm(AParent, ACaption, AText, AIcon);
    }
    TSaveAnswer AskSave(QWidget*, const QString& ACaption, const QString& AText) override {
        SaveQuestions << TQuestion{ACaption, AText, QMessageBox::Question};
        return SaveAnswer;
    }
    bool OpenFolder(const QString& APath) override {
        FoldersOpened << APath;
        return true;
    }
    // Like the dialog: the default suffix goes onto a name typed without one.
    QString SaveFileName(QWidget*, const QString&, const QString&, const QString& AFilter,
                         const QString& ADefaultSuffix) override {
        Filters << AFilter;
        Suffixes << ADefaultSuffix;
        return FileName.isEmpty() || !QFileInfo(FileName).suffix().isEmpty()
                   ? FileName
                   : FileName + '.' + ADefaultSuffix;
    }
};

struct TWindowRig {
    TSimHost Host;
    TScriptedUi Ui;
    std::unique_ptr<TfmMain> Window;

    explicit TWindowRig(const QString& APrefs) {
        Host.Start();
        TMainWindowOptions options;
        options.PortScope = TPortScope::SimulatorsOnly;
        options.PreferencesFile = APrefs;
        options.Ui = &Ui;
        options.Arguments = {};
        Window = std::make_unique<TfmMain>(options);
        Window->Connection().SetSearchPorts({Host.DevicePath()});
        Window->Connection().SetTimeoutSeconds(1);
        Window->show();
    }
    TConfiguration& Config() { return Window->Configuration(); }
    bool WaitFound() {
        return QTest::qWaitFor([&] { return Window->Connection().IsFoundDevice(); }, 5000);
    }
    // On a time-out the texts shown meanwhile are printed.
    bool WaitStatus(TTextId AText, int AMs = 8000) {
        QStringList seen;
        const bool ok = QTest::qWaitFor(
            [&] {
                if (seen.isEmpty() || seen.last() != Window->StatusText()->Text())
                    seen << Window->StatusText()->Text();
                return Window->StatusText()->Text() == Dict(AText);
            },
            AMs);
        if (!ok)
            qWarning() << seen;
        return ok;
    }
};

// Call Start() from initTestCase() and Next() from init().
class TWindowCases {
public:
    bool Start() {
        qputenv("XDG_RUNTIME_DIR", FDir.path().toLocal8Bit());
        return FDir.isValid();
    }
    // Every case starts in Russian and without a last-state file of an earlier case.
    void Next() {
        SetCurrentLang(lRus);
        ++FCase;
        SetDataDirOverride(FDir.filePath(QStringLiteral("data%1").arg(FCase)));
    }
    QString Prefs() const { return FDir.filePath(QStringLiteral("prefs%1.ini").arg(FCase)); }
    QString FilePath(const QString& AName) const { return FDir.filePath(AName); }

private:
    QTemporaryDir FDir;
    int FCase = 0;
};
