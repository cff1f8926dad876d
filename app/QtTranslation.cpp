#include "QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace {
// Owned by the application object, so that it lives exactly as long as the texts it serves.
QPointer<QTranslator> gInstalled;
} // namespace

bool InstallQtTranslation(TLangValue ALang) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    if (gInstalled) {
        QCoreApplication::removeTranslator(gInstalled);
        delete gInstalled;
    }
    // Mongolian has no Qt translation; its interface falls back to English like its texts.
    if (ALang != lRus)
        return ALang == lEng;
    auto* translator = new QTranslator(app);
    if (!translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    gInstalled = translator;
    return true;
}
