/*
 * Decides and applies the interface language. A stored preference, or else whether a translation
 * module is present, picks the start language. Apply installs or removes the translator and
 * updates the text table. SetLanguage stores the choice, calls Apply only when something would
 * change, and then emits LanguageChanged. The menu built by AddMenu triggers SetLanguage and is
 * kept in step by UpdateMenu.
 */
#include "LanguageSwitch.h"

#include "LanguageModule.h"
#include "Preferences.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTranslator>

namespace {
QString PreferencePath() {
    return QStringLiteral("%1/%2").arg(TPreferences::kSection, TLanguageSwitch::kPreferenceKey);
}
} // namespace

TLanguageSwitch::TLanguageSwitch(TPreferences* APreferences, QObject* AParent, const QString& AModulePath)
    : QObject(AParent), FPreferences(APreferences),
      FModulePath(AModulePath.isEmpty() ? DefaultModulePath() : AModulePath),
      FTranslator(std::make_unique<QTranslator>()) {
    // Any current value other than lEng is taken as Russian, so FLanguage holds only these two.
    FLanguage = CurrentLang() == lEng ? lEng : lRus;
}

TLanguageSwitch::~TLanguageSwitch() {
    if (FTranslatorInstalled)
        QCoreApplication::removeTranslator(FTranslator.get());
}

QString TLanguageSwitch::DefaultModulePath() {
    const QString program = QCoreApplication::applicationFilePath();
    return FindLanguageModule(program, LanguageDataDirs(program));
}

bool TLanguageSwitch::ModuleAvailable() const {
    return !FModulePath.isEmpty() && QFileInfo(FModulePath).isFile();
}

TLangValue TLanguageSwitch::StartLanguage() const {
    if (FPreferences) {
        // Trimmed and lowercased, so " EN " counts as English; any other value falls back to the
        // module rule.
        const QString stored =
            FPreferences->Settings().value(PreferencePath()).toString().trimmed().toLower();
        if (stored == QLatin1String("en"))
            return lEng;
        if (stored == QLatin1String("ru"))
            return lRus;
    }
    return ModuleAvailable() ? lEng : lRus;
}

void TLanguageSwitch::ApplyAtStart() {
    Apply(StartLanguage());
}

QMenu* TLanguageSwitch::AddMenu(QMenuBar* ABar) {
    FMenu = ABar->addMenu(QString());
    FMenu->setObjectName(QStringLiteral("mnuLanguage"));
    // The group is exclusive by default, so checking one language unchecks the other.
    auto* group = new QActionGroup(FMenu);
    // Each language is named in itself, so that it can be found whatever is shown.
    FRussian = group->addAction(QString::fromUtf8("Русский"));
    FRussian->setObjectName(QStringLiteral("mnuLangRus"));
    FEnglish = group->addAction(QStringLiteral("English"));
    FEnglish->setObjectName(QStringLiteral("mnuLangEng"));
    for (QAction* action : {FRussian, FEnglish}) {
        action->setCheckable(true);
        FMenu->addAction(action);
    }
    connect(FRussian, &QAction::triggered, this, [this] { SetLanguage(lRus); });
    connect(FEnglish, &QAction::triggered, this, [this] { SetLanguage(lEng); });
    UpdateMenu();
    return FMenu;
}

void TLanguageSwitch::SetLanguage(TLangValue ALang, bool AStore) {
    const TLangValue lang = ALang == lEng ? lEng : lRus;
    if (AStore && FPreferences)
        FPreferences->Write(kPreferenceKey, lang == lEng ? QStringLiteral("en") : QStringLiteral("ru"));
    // There is nothing to redo when the language is already Russian, or already English with the
    // translator in place or with no module to load. Only a module that can be loaded but is not
    // yet installed reaches Apply again.
    if (lang == FLanguage && (lang == lRus || FTranslatorInstalled || !ModuleAvailable())) {
        UpdateMenu();
        return;
    }
    Apply(lang);
    Q_EMIT LanguageChanged(lang);
}

void TLanguageSwitch::Apply(TLangValue ALang) {
    const bool translatorWasInstalled = FTranslatorInstalled;
    const TLangValue before = CurrentLang();
    if (FTranslatorInstalled) {
        QCoreApplication::removeTranslator(FTranslator.get());
        FTranslatorInstalled = false;
    }
    // Without a module the window's own texts stay Russian; the text table still follows.
    if (ALang == lEng && ModuleAvailable() && FTranslator->load(FModulePath))
        FTranslatorInstalled = QCoreApplication::installTranslator(FTranslator.get());
    FLanguage = ALang;
    SetCurrentLang(ALang);
    UpdateMenu();
    // Installing or removing the translator tells every widget; without a module the texts
    // the widgets take from the text table must still follow.
    QCoreApplication* app = QCoreApplication::instance();
    // Example: switching from Russian to English without a module leaves the translator out both
    // before and after, so the event is sent by hand here. With a module, the install has already
    // sent it.
    if (app && translatorWasInstalled == FTranslatorInstalled && before != ALang) {
        QEvent event(QEvent::LanguageChange);
        QCoreApplication::sendEvent(app, &event);
    }
}

void TLanguageSwitch::UpdateMenu() {
    if (!FMenu)
        return;
    FMenu->setTitle(tr("Язык"));
    FRussian->setChecked(FLanguage == lRus);
    FEnglish->setChecked(FLanguage == lEng);
}
