/*
 * Provides menu entries that mirror either a source action or a set of callbacks: Refresh copies
 * text, icon, check and enabled state into the entry, and triggering the entry runs the source or
 * the callback. Refresh runs at construction, on each change of the source and on each enabled
 * change of the watched widget. OnLanguageChange attaches a helper that reruns a callback after a
 * language switch.
 */
#include "BarCommand.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <utility>

TBarCommand::TBarCommand(QAction* ASource, TTest AShown, const QKeySequence& AKey, QObject* AParent,
                         TText AText)
    : QAction(AParent), FSource(ASource), FShown(std::move(AShown)), FText(std::move(AText)) {
    // The suffix keeps the entry's name apart from the source's, e.g. "acPlay" gives
    // "acPlayCommand".
    setObjectName(ASource->objectName() + QStringLiteral("Command"));
    setShortcut(AKey);
    // Copied once here; Refresh later syncs only the checked state, not checkability.
    setCheckable(ASource->isCheckable());
    if (!FText)
        FText = [ASource] { return ASource->text().simplified(); };
    connect(ASource, &QAction::changed, this, &TBarCommand::Refresh);
    // A checkable entry has toggled itself by now; the source toggles and the entry follows it.
    connect(this, &QAction::triggered, ASource, [ASource] { ASource->trigger(); });
    Refresh();
}

TBarCommand::TBarCommand(TText AText, TTest AShown, TTest AEnabled, std::function<void()> ARun,
                         QWidget* AWatched, const QKeySequence& AKey, QObject* AParent)
    : QAction(AParent), FShown(std::move(AShown)), FEnabled(std::move(AEnabled)), FText(std::move(AText)) {
    setShortcut(AKey);
    connect(this, &QAction::triggered, this, std::move(ARun));
    if (AWatched)
        AWatched->installEventFilter(this);
    Refresh();
}

void TBarCommand::Refresh() {
    setText(FText());
    if (FSource) {
        setIcon(FSource->icon());
        if (isCheckable())
            setChecked(FSource->isChecked());
    }
    // A source-based entry reads only the source, so FEnabled is never called there; AShown must
    // be callable in both constructors.
    const bool enabled = FSource ? FSource->isEnabled() && FSource->isVisible() : FEnabled();
    setEnabled(FShown() && enabled);
}

bool TBarCommand::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AEvent->type() == QEvent::EnabledChange)
        Refresh();
    return QAction::eventFilter(AWatched, AEvent);
}

namespace {
class TLanguageWatch : public QObject {
public:
    TLanguageWatch(QWidget* AWidget, std::function<void()> ARefresh)
        : QObject(AWidget), FRefresh(std::move(ARefresh)) {
        AWidget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
        // After the window has set its own texts again, which the entries may copy.
        if (AEvent->type() == QEvent::LanguageChange)
            QTimer::singleShot(0, this, FRefresh);
        return QObject::eventFilter(AWatched, AEvent);
    }

private:
    std::function<void()> FRefresh;
};
} // namespace

void OnLanguageChange(QWidget* AWidget, std::function<void()> ARefresh) {
    // The watch is owned by AWidget; each call adds one more, so calling twice refreshes twice per
    // change.
    new TLanguageWatch(AWidget, std::move(ARefresh));
}
