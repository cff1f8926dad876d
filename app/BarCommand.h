// Menu entries that reach the commands of the page bars and pages by keyboard.
#pragma once

#include <QAction>
#include <functional>

class QWidget;

// A menu entry with a short-cut that runs a command of a page bar or a button of a page. It
// takes its text, icon and check state from the command it runs, and is enabled only while
// that command is: while its bar or page is shown and the command itself may run. The command
// keeps its own state; the entry only follows it.
class TBarCommand : public QAction {
    Q_OBJECT
public:
    using TTest = std::function<bool()>;
    using TText = std::function<QString()>;

    // Runs ASource. AText, when given, replaces the source's own text in the menu.
    TBarCommand(QAction* ASource, TTest AShown, const QKeySequence& AKey, QObject* AParent, TText AText = {});
    // Runs ARun, which is no action of its own (a button, a box to move the focus to); AWatched
    // is the widget whose enabled state AEnabled reads.
    TBarCommand(TText AText, TTest AShown, TTest AEnabled, std::function<void()> ARun, QWidget* AWatched,
                const QKeySequence& AKey, QObject* AParent);

    QAction* Source() const { return FSource; }
    // Takes the state of the command and of its bar or page again.
    void Refresh();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    QAction* FSource = nullptr;
    TTest FShown;
    TTest FEnabled;
    TText FText;
};

// Runs ARefresh whenever AWidget is told that the interface language changed.
void OnLanguageChange(QWidget* AWidget, std::function<void()> ARefresh);
