// Small parts of the main window: its version text, labelled controls in menus, the page tabs.
#pragma once

#include <QHash>
#include <QString>
#include <QTabWidget>

class QMenu;
class QWidget;
class QWidgetAction;
class TConfigDataSource;
struct TSettings;

// The version compiled in, as "a.b.c.d".
QString VersionString();

// A labelled control inside a menu, as the exchange parameters are shown.
QWidgetAction* MenuControl(QMenu* AMenu, const QString& ACaption, QWidget* AControl);

// The settings rows whose value differs from AOther's, with AOther's value as the row shows it.
QHash<int, QString> ComparedSettingRows(TConfigDataSource& AMine, const TSettings& AOther);

// Ctrl+Tab and Ctrl+Shift+Tab step through the tabs the installer can see: QTabWidget's own
// stepping skips disabled tabs but lands on hidden ones (the curve pages a kind hides).
class TPageTabs : public QTabWidget {
public:
    using QTabWidget::QTabWidget;

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
};
