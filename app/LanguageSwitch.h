// The interface language: the English language module, the stored choice and the "Язык" menu.
//
// At start the stored choice decides; without one, English is chosen when the English module
// is present (beside the program, or in the data folder of an installed program). A choice
// in the menu is stored at once and applied at once: the translator is installed or removed,
// which sends QEvent::LanguageChange to every widget, and the text table follows.
#pragma once

#include "Dictionary.h"

#include <QObject>
#include <QString>
#include <memory>

class QAction;
class QActionGroup;
class QMenu;
class QMenuBar;
class QTranslator;
class TPreferences;

class TLanguageSwitch : public QObject {
    Q_OBJECT
public:
    // APreferences may be null (nothing is stored then). AModulePath: the English module;
    // empty: looked up for the running program (LanguageModule.h).
    explicit TLanguageSwitch(TPreferences* APreferences, QObject* AParent = nullptr,
                             const QString& AModulePath = QString());
    ~TLanguageSwitch() override;

    // The module of the running program, empty when there is none.
    static QString DefaultModulePath();
    QString ModulePath() const { return FModulePath; }
    bool ModuleLoaded() const { return FTranslatorInstalled; }
    // The module is there to be loaded.
    bool ModuleAvailable() const;

    // The stored choice ("Language" = "ru" or "en"), or the module rule when nothing is stored.
    TLangValue StartLanguage() const;
    // Applies StartLanguage without storing it; call before the window's texts are made.
    void ApplyAtStart();

    // Adds "Язык" with "Русский" and "English" to ABar and keeps it up to date.
    QMenu* AddMenu(QMenuBar* ABar);

    TLangValue Language() const { return FLanguage; }
    // Switches the interface and the text table; stores the choice when AStore.
    void SetLanguage(TLangValue ALang, bool AStore = true);

    static constexpr const char* kPreferenceKey = "Language";

Q_SIGNALS:
    // After the translator and the text table have changed: texts set by the code (window
    // title, status texts) are made again by the receiver.
    void LanguageChanged(TLangValue ALang);

private:
    void Apply(TLangValue ALang);
    void UpdateMenu();

    TPreferences* FPreferences = nullptr;
    QString FModulePath;
    std::unique_ptr<QTranslator> FTranslator;
    bool FTranslatorInstalled = false;
    TLangValue FLanguage = lRus;
    QMenu* FMenu = nullptr;
    QAction* FRussian = nullptr;
    QAction* FEnglish = nullptr;
};
