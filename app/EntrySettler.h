// Every command of the window looks at the values only after an entry still being typed has
// ended: a number typed into the settings grid, a table cell or "Масштаб" and not yet confirmed
// is taken as leaving the field would take it (held at a limit, with the field's message), so
// that what a command writes, saves or compares is what the installer sees.
//
// Commands start in many ways (a bar button, a menu, a short-cut, a tab, a click elsewhere in
// the window) and most of them leave the keyboard focus where it is, so the field never hears
// that its entry is over. The settler watches the application's input for the events that
// start a command and settles first; the close and the commands called from code call
// SettleAll themselves.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QWidget;

class TEntrySettler : public QObject {
    Q_OBJECT
public:
    // Watches the input of AWindow and of the menus and popups it opens.
    explicit TEntrySettler(QWidget* AWindow);

    // One place where an entry can be open; ASettle ends it (and does nothing when none is).
    void Add(std::function<void()> ASettle);
    void SettleAll();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    // A press or key on AWidget starts something other than more typing in the focused field.
    bool LeavesTheEntry(const QWidget* AWidget) const;
    bool OfThisWindow(const QWidget* AWidget) const;

    QPointer<QWidget> FWindow;
    std::vector<std::function<void()>> FSettlers;
    bool FSettling = false;
};
