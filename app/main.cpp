// tarvel: the configuration and diagnostic tool of the Tarvel device.
#include "ActionIcon.h"
#include "LanguageSwitch.h"
#include "MainWindow.h"
#include "QtTranslation.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tarvel"));
    QApplication::setOrganizationName(QStringLiteral("Tarvel"));
    // Ties the window to its desktop entry and icon.
    QApplication::setDesktopFileName(QStringLiteral("org.tarvel.Tarvel"));
    QApplication::setWindowIcon(AppIcon());
    TMainWindowOptions options;
    options.Arguments = app.arguments().mid(1);
    // The window chooses the language (stored choice, else the module) before it makes its texts.
    TfmMain window(options);
    // File dialogs and box buttons speak the interface's language, not the system's, and follow
    // a switch.
    InstallQtTranslation(window.LanguageSwitch()->Language());
    QObject::connect(window.LanguageSwitch(), &TLanguageSwitch::LanguageChanged, &app,
                     [](TLangValue ALang) { InstallQtTranslation(ALang); });
    window.show();
    return app.exec();
}
