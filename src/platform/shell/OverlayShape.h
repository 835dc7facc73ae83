#pragma once

#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QtGlobal>

// Cuts the overlay window down to its light where no compositor blends it: there a transparent
// pixel is drawn black, and a full strip would hide the task bar below. Where a compositor runs
// the window stays whole. Follows compositors that start or stop while the window lives.
class OverlayShape {
  public:
    virtual ~OverlayShape() = default;

    // The native window to keep; until its first frame it shows nothing where nothing blends.
    virtual void attach(quintptr window) = 0;
    // A frame about to be shown: `picture` (device pixels) with its top left at `origin` of the
    // window, of which `changed` (picture pixels) differs from the last frame.
    virtual void frameShown(const QImage& picture, QPoint origin, const QRegion& changed) = 0;
};
