#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>

class QPainter;

// Soft shadows for the poster: the shape's silhouette, blurred like a Gaussian of standard
// deviation `radius` points (three box passes), drawn in `color` under whatever comes next.
namespace PosterShadow {

void draw(QPainter& painter, const QPainterPath& shape, const QColor& color, double radius,
          QPointF offset = {});

// Blurs an 8-bit alpha image in place with three box passes approximating a Gaussian of the
// given standard deviation in pixels.
void blurAlpha(QImage& alpha, double sigmaPixels);

}  // namespace PosterShadow
