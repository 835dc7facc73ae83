#include "animation/CanvasConventions.h"

#include "animation/ShapeFill.h"
#include "model/Theme.h"

QColor hsb(double hue, double saturation, double brightness, double opacity) {
    return Theme::hsbColor(hue, saturation, brightness, opacity);
}

void fillDisc(QPainter& painter, QPointF centre, double diameter, const QBrush& brush) {
    if (diameter > 0) {
        fillEllipse(painter, discRect(centre, diameter), brush);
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

QLinearGradient linearGradient(QPointF p, const QColor& a, QPointF q, const QColor& b) {
    QLinearGradient gradient(p, q);
    gradient.setColorAt(0, a);
    gradient.setColorAt(1, b);
    return gradient;
}

QPainterPath taperedSegment(QPointF a, QPointF b, double halfWidthA, double halfWidthB) {
    QPainterPath path;
    const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
    if (length <= 0.5) {
        return path;
    }
    const QPointF normal(-(b.y() - a.y()) / length, (b.x() - a.x()) / length);
    path.moveTo(a + halfWidthA * normal);
    path.lineTo(b + halfWidthB * normal);
    path.lineTo(b - halfWidthB * normal);
    path.lineTo(a - halfWidthA * normal);
    path.closeSubpath();
    return path;
}

QPen strokePen(const QBrush& brush, double width, Qt::PenCapStyle cap) {
    QPen pen(brush, width);
    pen.setCapStyle(cap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}
