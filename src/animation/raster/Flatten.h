#pragma once

#include <QPointF>
#include <cstddef>
#include <span>
#include <vector>

// Curves flattened into straight edges as Qt's rasteriser flattens them: a cubic is halved
// until each piece is flat within the threshold (the control points' distance from its chord),
// at most nine times.
namespace Flatten {

// The cubic from p0 to p3: the points after p0 appended to `out`.
void cubic(QPointF p0, QPointF p1, QPointF p2, QPointF p3, double threshold,
           std::vector<QPointF>& out);

// The first quarter of Qt's outline of the ellipse with these radii about the origin (four
// cubic quarters, mirror images of each other that flatten alike), written over `out`: from
// (radiusX, 0) to (0, radiusY).
//
// A quarter is the unit quarter stretched by the radii, as is every piece of its halving: the
// pieces of the unit quarter are kept in a table, and one ellipse only asks of each piece
// whether it is flat at these radii.
void ellipseQuarter(double radiusX, double radiusY, double threshold, std::vector<QPointF>& out);

// Calls point(x, y) for every point of the whole outline whose first quarter is `quarter`, in
// order: through (0, radiusY), (-radiusX, 0) and (0, -radiusY); the first point is not repeated
// at the end.
template <typename Point>
void aroundEllipse(std::span<const QPointF> quarter, Point&& point) {
    const std::size_t last = quarter.size() - 1;
    for (std::size_t i = 0; i <= last; ++i) {
        point(quarter[i].x(), quarter[i].y());
    }
    for (std::size_t i = last; i-- > 0;) {
        point(-quarter[i].x(), quarter[i].y());
    }
    for (std::size_t i = 1; i <= last; ++i) {
        point(-quarter[i].x(), -quarter[i].y());
    }
    for (std::size_t i = last; i-- > 1;) {
        point(quarter[i].x(), -quarter[i].y());
    }
}

}  // namespace Flatten
