// tarvel: the configuration and diagnostic tool of the Tarvel device.
#include "ActionIcon.h"
#include "MainWindow.h"
#include "QtTranslation.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tarvel"));
    QApplication::setOrganizationName(QStringLiteral("Tarvel"));
    // File dialogs and box buttons speak the interface's language, not the system's.
    InstallQtTranslation(CurrentLang());
    // Ties the window to its desktop entry and icon.
    QApplication::setDesktopFileName(QStringLiteral("org.tarvel.Tarvel"));
    QApplication::setWindowIcon(AppIcon());
    TMainWindowOptions options;
    options.Arguments = app.arguments().mid(1);
    TfmMain window(options);
    window.show();
    return app.exec();
}
