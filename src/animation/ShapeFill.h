#pragma once

#include <QBrush>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <span>

// Antialiased shapes written straight into the pixels of an image painter. Each pixel takes the
// share of its area the shape covers (overlapping parts of one outline count once), which is how
// Qt's own rasteriser measures it, so the picture stays Qt's; but no path is built and the fill
// is never handed to Qt's thread pool. Any world transform (scaled, flipped, turned) and the
// painter's opacity are honoured. Brushes: a solid colour or a padded linear gradient in the
// painter's coordinates. Each function returns false and draws nothing where the painter or the
// brush does not allow the direct route; the caller then draws through Qt.
namespace ShapeFill {

// The ellipse with these radii about `centre`, its axes along the painter's x and y.
bool fillEllipse(QPainter& painter, QPointF centre, double radiusX, double radiusY,
                 const QBrush& brush);

// The closed polygon through `points` (non-zero winding).
bool fillPolygon(QPainter& painter, std::span<const QPointF> points, const QBrush& brush);

// `path` under its own fill rule, curves flattened as Qt flattens them.
bool fillPath(QPainter& painter, const QPainterPath& path, const QBrush& brush);

// `path` stroked `width` wide with flat caps and mitred joins (limit 10): Qt's own outline of
// the stroke, filled. Declines pens a device pixel wide or less, which Qt draws as hairlines.
// Qt strokes paths of straight lines alone with a line rasteriser of its own, a few levels
// apart from this; curves match it.
bool strokePath(QPainter& painter, const QPainterPath& path, double width, const QBrush& brush);

}  // namespace ShapeFill
