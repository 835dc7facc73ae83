#pragma once

#include <QtGlobal>

// Window-manager hints Qt cannot express through its window flags.
namespace X11WindowHints {

// Motif hints of a fixed-size window: a border and a title with its menu and close button, and
// only moving and closing among its functions. Qt always offers resizing there, and window
// managers that read the hints (icewm) then allow resizing and full screen. False when the
// window is not on an X display.
bool allowMoveAndCloseOnly(quint32 window);

}  // namespace X11WindowHints
