#pragma once

#include <QtGlobal>
#include <optional>
#include <vector>

// Where the overlay belongs among the screen's top-level windows: right above the topmost
// window that the window manager manages, and never above a window that bypasses it (menus,
// tooltips, notifications, screen lockers), so those always stay over the strip. Some window
// managers (icewm) make their own frames bypass themselves; a frame is told by the application
// window it holds; their task bars (icewm's again) by being the manager's own, screen-wide.
namespace OverlayStackingRule {

struct TopLevel {
    quint32 id = 0;
    bool viewable = false;
    bool overrideRedirect = false;
    // It is, or holds, a window of the window manager's client list.
    bool holdsClient = false;
    // A panel the window manager draws itself, which bypasses it as menus do.
    bool panelOfWindowManager = false;
};

// `windows` from bottom to top, as the server lists them. The window to restack the overlay
// right above, or none when it already sits where it belongs (or is not in the list).
std::optional<quint32> windowToRiseAbove(const std::vector<TopLevel>& windows, quint32 overlay);

}  // namespace OverlayStackingRule
