// tarvel: the configuration and diagnostic tool of the Tarvel device.
#include "ActionIcon.h"
#include "AppPaths.h"
#include "LanguageSwitch.h"
#include "MainWindow.h"
#include "QtTranslation.h"
#include "SingleInstance.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tarvel"));
    QApplication::setOrganizationName(QStringLiteral("Tarvel"));
    // Ties the window to its desktop entry and icon.
    QApplication::setDesktopFileName(QStringLiteral("org.tarvel.Tarvel"));
    QApplication::setWindowIcon(AppIcon());
    // One window per data folder: a second start brings the running one to the front and ends.
    TSingleInstance instance(WritableDataDir());
    if (!instance.Claim()) {
        const bool shown = instance.BringRunningToFront();
        QMessageBox::information(nullptr, QStringLiteral("tarvel"), instance.RefusalText(shown));
        return 1;
    }
    TMainWindowOptions options;
    options.Arguments = app.arguments().mid(1);
    // The window chooses the language (stored choice, else the module) before it makes its texts.
    TfmMain window(options);
    // File dialogs and box buttons speak the interface's language, not the system's, and follow
    // a switch.
    InstallQtTranslation(window.LanguageSwitch()->Language());
    QObject::connect(window.LanguageSwitch(), &TLanguageSwitch::LanguageChanged, &app,
                     [](TLangValue ALang) { InstallQtTranslation(ALang); });
    QObject::connect(&instance, &TSingleInstance::ActivateRequested, &window,
                     [&window] { TSingleInstance::BringToFront(&window); });
    window.show();
    return app.exec();
}
