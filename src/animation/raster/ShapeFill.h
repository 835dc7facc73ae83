#pragma once

#include <QBrush>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QTransform>
#include <array>
#include <optional>
#include <span>

#include "animation/raster/AreaCells.h"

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
// Whether strokePath() takes a pen `width` wide on this painter.
bool strokes(const QPainter& painter, double width);
// The outline strokePath() fills: the same shape stroked again elsewhere can be this, moved.
QPainterPath strokeOutline(const QPainterPath& path, double width);

// An image painter that allows the direct route, looked at once for many ellipses in plain
// colours (a frame's sparks): its pixels, transform and opacity as they were when it was taken.
// The painter must not change while it is used.
class Ellipses {
  public:
    // Opaque red, green and blue, 0...1, as QColor gives them.
    using Channels = std::array<float, 3>;

    // Empty where fillEllipse would decline the painter.
    static std::optional<Ellipses> of(QPainter& painter);
    // Whether this is still the painter it was taken from, with the same transform and
    // opacity (a glow layer's painter opened again for the next spark). Its clip and composition
    // are not looked at again.
    bool stillFits(QPainter& painter) const;
    // fillEllipse with the colour of these channels at `opacity`.
    void fill(QPointF centre, double radiusX, double radiusY, const Channels& rgb,
              double opacity) const;

  private:
    Ellipses() = default;

    const QPainter* m_painter = nullptr;
    AreaCells::Pixels m_image;
    QTransform m_toPixels;
    bool m_scaleOnly = false;
    double m_painterOpacity = 1;
    float m_opacity = 1;
    double m_threshold = 0;
};

}  // namespace ShapeFill
