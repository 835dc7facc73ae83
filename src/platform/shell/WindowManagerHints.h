#pragma once

#include <QtGlobal>

// What a window asks of the window manager beyond what Qt's window flags can say.
class WindowManagerHints {
  public:
    virtual ~WindowManagerHints() = default;

    // A fixed-size window with a border and a title with its menu and close button, and only
    // moving and closing among its functions: Qt always offers resizing, and window managers
    // that read the hints then allow resizing and full screen. False when it cannot be said.
    virtual bool allowMoveAndCloseOnly(quint32 window) = 0;
};
