#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSizeF>
#include <functional>
#include <optional>

#include "animation/ResonanceCanvas.h"

// The overlay's picture, kept between frames: each frame redraws only where it or the picture
// it finds puts light, and says which region changed, so that only that region reaches the
// screen. The picture is the window's own (its backing store), or an image of this object's.
class OverlayFrame {
  public:
    explicit OverlayFrame(ResonanceCanvas& canvas) : m_canvas(canvas) {}

    // The region (points) that the frame at `time` changes in the picture painted so far:
    // where it puts light and where the picture still holds some.
    QRegion changes(QSizeF size, double time);
    // Paints the frame at `time` inside `region` of `picture`, where the view's top left lies at
    // `origin` (points). The caller has cleared the region; the rest of the picture is left as
    // it was.
    void paint(QPaintDevice& picture, QPoint origin, const QRegion& region, QSizeF size,
               double time);

    // The same into an image of its own, for a view of `size` points at `ratio` device pixels
    // per point; returns the region that changed. A new size or ratio redraws everything.
    QRegion advance(QSizeF size, double ratio, double time);
    // The same into `picture`, the view's size in device pixels at its ratio, which keeps what
    // this object drew into it last; `also` is redrawn too.
    QRegion advance(QImage& picture, const QRegion& also, QSizeF size, double time);
    const QImage& image() const { return m_image; }

  private:
    QRegion lightAt(QSizeF size, double time) const;

    ResonanceCanvas& m_canvas;
    QImage m_image;
    // Where the picture may hold light.
    QRegion m_lit;
    // Where the frame that changes() looked at puts light, for the paint that follows it.
    struct Bounds {
        QSizeF size;
        double time = 0;
        QRegion light;
    };
    std::optional<Bounds> m_next;
};

// The device pixels a region or rectangle of points covers at `ratio`.
QRegion toPixels(const QRegion& region, double ratio);
QRect toPixels(const QRect& rect, double ratio);

// Clears `region` (points) of `picture` to transparent.
void clearRegion(QImage& picture, const QRegion& region);

// Runs `work` on a thread of Qt's global pool while the calling thread waits, or right here when
// no pool thread is free. Qt's raster engine hands its larger fills to that pool and waits for
// them; a painter used from inside the pool fills on the spot, so a frame of many small shapes
// costs no hand-overs. Only painters on images may be used this way.
void runInsideRasterPool(const std::function<void()>& work);
