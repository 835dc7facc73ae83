#pragma once

#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QSize>
#include <QtGlobal>

// Hands a window's frames to the screen past the toolkit's backing store, which clears what is
// repainted and waits for the display server on every frame. The picture keeps what was drawn
// into it from one frame to the next.
class FramePresenter {
  public:
    virtual ~FramePresenter() = default;

    struct Picture {
        QImage* image = nullptr;  // null: frames cannot go this way now
        bool fresh = false;       // new and transparent: everything must be drawn
    };
    // The picture for the next frame of `window`, `pixelSize` device pixels, once the screen
    // no longer reads the last one.
    virtual Picture picture(quintptr window, QSize pixelSize) = 0;
    // Shows `region` (device pixels) of the picture on the window, the picture's top left at
    // `origin` (device pixels) of the window.
    virtual void present(const QRegion& region, QPoint origin) = 0;
    // Lets go of the picture while no frames come; the next one starts fresh.
    virtual void release() = 0;
};
