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

QSize StartSizeFor(int ALineHeight, const QSize& AAvailable) {
    constexpr QSize kDesignSize(891, 497);
    constexpr double kDesignLineHeight = 13.0;
    const double scale = std::max(1.0, ALineHeight / kDesignLineHeight);
    const QSize size(qRound(kDesignSize.width() * scale), qRound(kDesignSize.height() * scale));
    // A screen smaller than the design (a netbook, a projector) gets the window inside it too.
    return AAvailable.isEmpty() ? size : size.boundedTo(AAvailable * 0.9);
}
