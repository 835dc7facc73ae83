#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QSizeF>
#include <functional>

#include "animation/ResonanceCanvas.h"

// The overlay's picture, kept in an image of its own between frames. Each frame redraws only
// where this frame or the last one puts light and says which region changed; the window then
// copies just that region to the screen.
class OverlayFrame {
  public:
    explicit OverlayFrame(ResonanceCanvas& canvas) : m_canvas(canvas) {}

    // Draws the frame at `time` for a view of `size` points at `ratio` device pixels per point
    // and returns the region (in points) whose pixels may have changed. A new size or ratio
    // redraws everything.
    QRegion advance(QSizeF size, double ratio, double time);

    const QImage& image() const { return m_image; }
    // Whether the picture is one for a view of this size and ratio.
    bool fits(QSizeF size, double ratio) const;

  private:
    void draw(const QRegion& dirty, QSizeF size, double time);

    ResonanceCanvas& m_canvas;
    QImage m_image;
    QRect m_lastBounds;
};

// Runs `work` on a thread of Qt's global pool while the calling thread waits, or right here when
// no pool thread is free. Qt's raster engine hands its larger fills to that pool and waits for
// them; a painter used from inside the pool fills on the spot, so a frame of many small shapes
// costs no hand-overs. Only painters on images may be used this way.
void runInsideRasterPool(const std::function<void()>& work);
