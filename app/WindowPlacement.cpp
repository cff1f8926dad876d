#include "WindowPlacement.h"

#include <algorithm>

std::optional<QRect> PlacementOnScreens(const QRect& AFrame, const QList<QRect>& AScreens) {
    if (AFrame.width() <= 0 || AFrame.height() <= 0)
        return std::nullopt;
    // Enough of the top edge to take hold of the title bar.
    const int needed = std::min(AFrame.width(), kTitleHold);
    for (const QRect& screen : AScreens) {
        if (AFrame.top() < screen.top() || AFrame.top() > screen.bottom())
            continue;
        const int shared =
            std::min(AFrame.right(), screen.right()) - std::max(AFrame.left(), screen.left()) + 1;
        if (shared < needed)
            continue;
        return QRect(AFrame.topLeft(), QSize(std::min(AFrame.width(), screen.width()),
                                             std::min(AFrame.height(), screen.height())));
    }
    return std::nullopt;
}
