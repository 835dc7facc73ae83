#pragma once

#include <QRect>

// The window the animation is drawn in, as the delegate drives it.
class OverlayHost {
  public:
    virtual ~OverlayHost() = default;
    // Moves and resizes the window and redraws it.
    virtual void setFrame(const QRect& frame) = 0;
    virtual QRect frame() const = 0;
    // Shows the window above everything without taking focus.
    virtual void showOverlay() = 0;
    virtual void hideOverlay() = 0;
    virtual bool isShown() const = 0;
};
