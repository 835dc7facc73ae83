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
// painter's opacity are honoured. Brushes: a solid colour or a two-point linear gradient in the
// painter's coordinates. Each function returns false and draws nothing where the painter or the
// brush does not allow the direct route; the caller then draws through Qt.
namespace ShapeFill {

// The ellipse with these radii about `centre`, its axes along the painter's x and y.
bool fillEllipse(QPainter& painter, QPointF centre, double radiusX, double radiusY,
                 const QBrush& brush);

// The closed polygon through `points` (non-zero winding).
bool fillPolygon(QPainter& painter, std::span<const QPointF> points, const QBrush& brush);

// The open line through `points` stroked `width` wide with flat caps and mitred joins.
bool strokePolyline(QPainter& painter, std::span<const QPointF> points, double width,
                    const QBrush& brush);

// Every subpath of `path` stroked like strokePolyline, curves followed closely.
bool strokePath(QPainter& painter, const QPainterPath& path, double width, const QBrush& brush);

}  // namespace ShapeFill
