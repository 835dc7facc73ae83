#pragma once

#include <QtGlobal>
#include <functional>
#include <memory>

// Keeps a window that bypasses the window manager above the managed windows, below menus and
// screen lockers, where the display server leaves that to the window itself.
class OverlayStacking {
  public:
    // One for the native window `window`, made once the window exists.
    using Factory = std::function<std::unique_ptr<OverlayStacking>(quint32 window)>;

    virtual ~OverlayStacking() = default;

    // Puts the window where it belongs now; true when it had to move.
    virtual bool restack() = 0;
};
