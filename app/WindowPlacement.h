// Where the window goes at start: the placement of the last run, when it still fits the
// screens there are now.
#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <optional>

// Window states as the preferences keep them.
enum TStoredWindowState { wsNormal = 0, wsMinimized = 1, wsMaximized = 2 };

// AFrame (the window's position with its client size) as it may be restored on AScreens
// (their geometries): nothing unless one screen holds the window's top edge over at least
// kTitleHold pixels (all of it for a narrower window), so that a window never opens where its
// title bar cannot be taken hold of (a screen that was unplugged, a smaller resolution, an
// edited file); otherwise AFrame with its size cut to that screen.
constexpr int kTitleHold = 100;
std::optional<QRect> PlacementOnScreens(const QRect& AFrame, const QList<QRect>& AScreens);

// Size of the window at its first start. It was laid out at 891 x 497 for an 8-point font whose
// lines are 13 pixels high; with today's larger desktop fonts that size would cut the live values
// and the settings grid off, so it keeps those proportions at the font in use (ALineHeight
// pixels a line), never smaller, within 90 % of AAvailable (the screen without its panels).
QSize StartSizeFor(int ALineHeight, const QSize& AAvailable);
