#include "animation/CanvasConventions.h"

#include <array>

#include "animation/raster/ShapeFill.h"
#include "model/Theme.h"

QColor hsb(double hue, double saturation, double brightness, double opacity) {
    return Theme::hsbColor(hue, saturation, brightness, opacity);
}

void fillDisc(QPainter& painter, QPointF centre, double diameter, const QBrush& brush) {
    if (diameter > 0) {
        fillEllipse(painter, discRect(centre, diameter), brush);
    }
}

void fillDisc(const ShapeFill::Ellipses& target, QPointF centre, double diameter,
              const ShapeFill::Ellipses::Channels& rgb, double opacity) {
    if (diameter > 0) {
        const QRectF rect = discRect(centre, diameter);
        target.fill(rect.center(), rect.width() / 2, rect.height() / 2, rgb, opacity);
    }
}

void fillEllipse(QPainter& painter, const QRectF& rect, const QBrush& brush) {
    if (!(rect.width() > 0) || !(rect.height() > 0)) {
        return;
    }
    if (ShapeFill::fillEllipse(painter, rect.center(), rect.width() / 2, rect.height() / 2,
                               brush)) {
        return;
    }
    QPainterPath path;
    path.addEllipse(rect);
    painter.fillPath(path, brush);
}

void fillShape(QPainter& painter, const QPainterPath& path, const QBrush& brush) {
    if (!ShapeFill::fillPath(painter, path, brush)) {
        painter.fillPath(path, brush);
    }
}

QLinearGradient linearGradient(QPointF p, const QColor& a, QPointF q, const QColor& b) {
    QLinearGradient gradient(p, q);
    gradient.setColorAt(0, a);
    gradient.setColorAt(1, b);
    return gradient;
}

namespace {

// The corners of a tapered segment; false when its ends are 0.5 points apart or closer.
bool taperedCorners(QPointF a, QPointF b, double halfWidthA, double halfWidthB,
                    std::array<QPointF, 4>& corners) {
    const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
    if (length <= 0.5) {
        return false;
    }
    const QPointF normal(-(b.y() - a.y()) / length, (b.x() - a.x()) / length);
    corners = {a + halfWidthA * normal, b + halfWidthB * normal, b - halfWidthB * normal,
               a - halfWidthA * normal};
    return true;
}

}  // namespace

QPainterPath taperedSegment(QPointF a, QPointF b, double halfWidthA, double halfWidthB) {
    QPainterPath path;
    std::array<QPointF, 4> corners;
    if (taperedCorners(a, b, halfWidthA, halfWidthB, corners)) {
        path.moveTo(corners[0]);
        path.lineTo(corners[1]);
        path.lineTo(corners[2]);
        path.lineTo(corners[3]);
        path.closeSubpath();
    }
    return path;
}

void fillTapered(QPainter& painter, QPointF a, QPointF b, double halfWidthA, double halfWidthB,
                 const QColor& ca, const QColor& cb) {
    std::array<QPointF, 4> corners;
    if (!taperedCorners(a, b, halfWidthA, halfWidthB, corners)) {
        return;
    }
    const QBrush brush(linearGradient(a, ca, b, cb));
    if (!ShapeFill::fillPolygon(painter, corners, brush)) {
        painter.fillPath(taperedSegment(a, b, halfWidthA, halfWidthB), brush);
    }
}

QPen strokePen(const QBrush& brush, double width, Qt::PenCapStyle cap) {
    QPen pen(brush, width);
    pen.setCapStyle(cap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

void strokeFlat(QPainter& painter, const QPainterPath& path, const QBrush& brush, double width) {
    if (!ShapeFill::strokePath(painter, path, width, brush)) {
        painter.strokePath(path, strokePen(brush, width));
    }
}
