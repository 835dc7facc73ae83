#pragma once

#include "platform/shell/WindowManagerHints.h"

// Window-manager hints through Qt's own X connection: the Motif hints, which many window
// managers read.
class X11WindowHints final : public WindowManagerHints {
  public:
    // False when the window is not on an X display.
    bool allowMoveAndCloseOnly(quint32 window) override;
};
