/*
 * Maps a command action's object name to an icon: a desktop theme name where one is listed, with a
 * drawing compiled into the resources as the fallback. CommandIcon looks the name up in a fixed
 * table and hands both names to ActionIcon. ActionIcon resolves the drawing's resource path and
 * asks the theme first. ApplyCommandIcons passes each of a window's actions through that path and
 * switches its tool bars to show captions beside the icons.
 */
#include "ActionIcon.h"

#include <QAction>
#include <QHash>
#include <QToolBar>
#include <QWidget>

// The drawings are built into the tool's static library; its resources are registered by
// hand, since nothing else refers to them and the linker would drop them.
static void InitCommandIconResources() {
    // A function-local static runs the registration once, on the first call, however many icons
    // are made later.
    static const bool done = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {
// An empty Theme means the command has no theme icon and always shows its drawing.
struct TIconNames {
    const char* Theme;
    const char* Drawing;
};

const QHash<QString, TIconNames>& CommandIcons() {
    static const QHash<QString, TIconNames> icons{
        {"mnuWriteSettings", {"", "write-device"}},
        {"mnuReadSettings", {"", "read-device"}},
        {"acSaveConfig", {"document-save", "project-save"}},
        {"acOpenConfiguration", {"document-open", "project-open"}},
        {"mnuNewTable", {"edit-clear", "draft-clear"}},
        {"mnuCopyConfToTable", {"edit-copy", "copy-to-draft"}},
        {"mnuInterpol", {"", "interpolation"}},
        {"mnuMoveToConf", {"", "move-to-table"}},
        {"acSaveStatFile", {"", "stat-save"}},
        {"acOpenStatFile", {"", "stat-open"}},
        {"acPlay", {"media-playback-start", "stat-start"}},
        {"acStop", {"media-playback-stop", "stat-stop"}},
        {"acPause", {"media-playback-pause", "stat-pause"}},
        {"acReplay", {"", "replay"}},
        {"acReplayPlay", {"", "replay-play"}},
        {"acReplaySpeed", {"", "replay-speed"}},
        {"acCoverage", {"", "coverage"}},
        {"acXSlow", {"", "scope-025"}},
        {"acXQuick", {"", "scope-1"}},
        {"acXVeryQuick", {"", "scope-5"}},
        {"acPrtScr", {"camera-photo", "snapshot"}},
        {"acGetErrorCodes", {"", "errors-read"}},
        {"acClearError", {"", "errors-clear"}},
        {"acUndo", {"edit-undo", "undo"}},
        {"acRedo", {"edit-redo", "redo"}},
    };
    return icons;
}

// A name that starts with ':' or contains any '/' is already a path and is kept; a bare name
// becomes a resource, e.g. "write-device" gives ":/icons/write-device.svg".
QString DrawingPath(const QString& AFallback) {
    if (AFallback.startsWith(QLatin1Char(':')) || AFallback.contains(QLatin1Char('/')))
        return AFallback;
    return QStringLiteral(":/icons/%1.svg").arg(AFallback);
}
} // namespace

QIcon ActionIcon(const QString& AThemeName, const QString& AFallback) {
    InitCommandIconResources();
    const QIcon fallback = AFallback.isEmpty() ? QIcon() : QIcon(DrawingPath(AFallback));
    if (AThemeName.isEmpty())
        return fallback;
    // fromTheme returns the drawing whenever the current theme lacks that name.
    return QIcon::fromTheme(AThemeName, fallback);
}

QIcon AppIcon() {
    return ActionIcon(QStringLiteral("org.tarvel.Tarvel"), QStringLiteral("tarvel"));
}

QIcon CommandIcon(const QString& AObjectName) {
    const auto it = CommandIcons().constFind(AObjectName);
    if (it == CommandIcons().constEnd())
        return {};
    return ActionIcon(QString::fromLatin1(it->Theme), QString::fromLatin1(it->Drawing));
}

void ApplyCommandIcons(QWidget* AWindow) {
    for (QAction* action : AWindow->findChildren<QAction*>()) {
        const QIcon icon = CommandIcon(action->objectName());
        // A name missing from the table gives a null icon, so such actions keep whatever icon they
        // had.
        if (!icon.isNull())
            action->setIcon(icon);
    }
    for (QToolBar* bar : AWindow->findChildren<QToolBar*>())
        bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}
