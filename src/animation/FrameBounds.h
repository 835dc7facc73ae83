#pragma once

#include <QRectF>
#include <QSizeF>

struct CanvasSettings;
class EqualizerModel;

// Where one frame can put light: the union of its live items' extents, glow included, in the
// frame's own coordinates (y = 0 at the top of the widget, whatever edge it is attached to).
// Conservative: every pixel the frame draws lies inside, and an empty rectangle means the frame
// draws nothing. Cheap: it does the items' arithmetic, never their drawing.
namespace FrameBounds {

QRectF of(QSizeF size, double time, const EqualizerModel& model, const CanvasSettings& settings);

// How far a glow layer of this blur (points) can carry light past what was drawn into it, at
// any pixel density.
double glowReach(double blur);

}  // namespace FrameBounds
