#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <array>
#include <span>

// A rectangle shaded from left to right, written straight into the pixels of an image painter:
// the groove style's space flashes span the whole frame and change colour every frame, so Qt
// would build a new gradient colour table for each of them.
namespace RowFill {

// The horizontal gradient from x = `from` to x = `to` through three shades at 0, 0.5 and 1 of
// the way (padded beyond).
using Shades = std::array<QColor, 3>;

// Fills `rect` with `gradients` laid one over the other, in one pass. Returns false and draws
// nothing when the painter does not allow the direct route (an ARGB32 premultiplied image,
// unclipped, source-over, not turned).
bool fill(QPainter& painter, const QRectF& rect, double from, double to,
          std::span<const Shades> gradients);

}  // namespace RowFill
