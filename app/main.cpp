// tarvel: the configuration and diagnostic tool of the Tarvel device.
#include "ActionIcon.h"
#include "MainWindow.h"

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
    TfmMain window(options);
    window.show();
    return app.exec();
}
