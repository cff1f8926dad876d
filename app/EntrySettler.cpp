#include "EntrySettler.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

TEntrySettler::TEntrySettler(QWidget* AWindow) : QObject(AWindow), FWindow(AWindow) {
    qApp->installEventFilter(this);
}

void TEntrySettler::Add(std::function<void()> ASettle) {
    FSettlers.push_back(std::move(ASettle));
}

void TEntrySettler::SettleAll() {
    // A field's message may reach a view that repaints or a grid that takes the focus back:
    // none of that starts settling again.
    if (FSettling)
        return;
    FSettling = true;
    for (const auto& Settle : FSettlers)
        Settle();
    FSettling = false;
}

bool TEntrySettler::OfThisWindow(const QWidget* AWidget) const {
    if (!FWindow || !AWidget)
        return false;
    const QWidget* Top = AWidget->window();
    // A menu or a list that drops down is a window of its own, opened from this one.
    while (Top && Top != FWindow && Top->parentWidget())
        Top = Top->parentWidget()->window();
    return Top == FWindow;
}

bool TEntrySettler::LeavesTheEntry(const QWidget* AWidget) const {
    if (!OfThisWindow(AWidget))
        return false;
    // The field's own parts (its text, its arrows) go on with the entry.
    const QWidget* Focus = QApplication::focusWidget();
    return !Focus || !(AWidget == Focus || Focus->isAncestorOf(AWidget));
}

bool TEntrySettler::eventFilter(QObject* AWatched, QEvent* AEvent) {
    switch (AEvent->type()) {
    case QEvent::Shortcut:
        // A short-cut fires only in the active window: a key of the bars, the menus or the
        // edit menu, or a menu's letter.
        if (FWindow && FWindow->isActiveWindow())
            SettleAll();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (AWatched->isWidgetType() && LeavesTheEntry(static_cast<QWidget*>(AWatched)))
            SettleAll();
        break;
    case QEvent::KeyPress:
        // The menus are worked by keys too once they are open.
        if ((qobject_cast<QMenu*>(AWatched) || qobject_cast<QMenuBar*>(AWatched)) &&
            OfThisWindow(static_cast<QWidget*>(AWatched)))
            SettleAll();
        break;
    default:
        break;
    }
    return false;
}
