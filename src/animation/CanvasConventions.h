#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <cmath>

#include "animation/raster/ShapeFill.h"

// Small drawing rules every style renderer and the style previews share.

// A colour from hue, saturation and brightness as fractions of 0...1 plus an opacity. The hue
// may lie outside one turn (themes and offsets push it there) and wraps around.
QColor hsb(double hue, double saturation, double brightness, double opacity = 1.0);

// x minus its integer part towards zero: keeps the sign, so frac(-0.2) is -0.2.
inline double frac(double x) {
    return x - std::trunc(x);
}

// Degrees reduced with the floating-point remainder by 360 (the sign is kept).
inline double wrapDegrees(double degrees) {
    return std::fmod(degrees, 360.0);
}

// The square of side d centred on c: the box of a disc of diameter d.
inline QRectF discRect(QPointF centre, double diameter) {
    return QRectF(centre.x() - diameter / 2, centre.y() - diameter / 2, diameter, diameter);
}

// The rectangle of an ellipse centred on c, w wide and h high.
inline QRectF ellipseRect(QPointF centre, double width, double height) {
    return QRectF(centre.x() - width / 2, centre.y() - height / 2, width, height);
}

// Fills the disc of diameter d at c.
void fillDisc(QPainter& painter, QPointF centre, double diameter, const QBrush& brush);

// The same disc through a painter looked at once, in a colour of these channels at `opacity`.
void fillDisc(const ShapeFill::Ellipses& target, QPointF centre, double diameter,
              const ShapeFill::Ellipses::Channels& rgb, double opacity);

// Fills the ellipse inscribed in `rect`.
void fillEllipse(QPainter& painter, const QRectF& rect, const QBrush& brush);

// Fills `path` under its own fill rule.
void fillShape(QPainter& painter, const QPainterPath& path, const QBrush& brush);

// A two-stop gradient from colour a at p to colour b at q.
QLinearGradient linearGradient(QPointF p, const QColor& a, QPointF q, const QColor& b);

// The closed quadrilateral from A to B with half-widths wA at A and wB at B; empty when A and B
// are 0.5 points apart or closer.
QPainterPath taperedSegment(QPointF a, QPointF b, double halfWidthA, double halfWidthB);

// Fills taperedSegment(a, b, ...) with the gradient from colour ca at a to cb at b.
void fillTapered(QPainter& painter, QPointF a, QPointF b, double halfWidthA, double halfWidthB,
                 const QColor& ca, const QColor& cb);

// A pen of this brush and width with flat caps, for strokes of paths and lines.
QPen strokePen(const QBrush& brush, double width, Qt::PenCapStyle cap = Qt::FlatCap);

// Strokes `path` with strokePen(brush, width).
void strokeFlat(QPainter& painter, const QPainterPath& path, const QBrush& brush, double width);
