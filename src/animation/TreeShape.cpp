#include "animation/TreeShape.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "animation/CanvasConventions.h"
#include "model/Theme.h"

namespace {

// Remainder by 1 that keeps the sign, like the hue arithmetic of the other styles.
double fractionalPart(double x) {
    return x - std::trunc(x);
}

}  // namespace

TreePalette treePalette(double leafHue) {
    TreePalette palette;
    palette.trunkFootHue = fractionalPart(leafHue + 0.09);
    palette.trunkTopHue = leafHue;
    palette.branchEndHue = fractionalPart(leafHue - 0.04 + 1);
    for (int j = 0; j < 6; ++j) {
        palette.leafHues[j] = std::max(0.0, fractionalPart(leafHue + 0.055 * j - 0.14));
    }
    return palette;
}

void drawLeafCluster(QPainter& painter, QPointF centre, double leafSize, double hue, double opacity,
                     const LeafClusterShape& shape) {
    for (int k = 0; k < shape.discCount; ++k) {
        const double angle = 2.399 * k;
        const double distance = (shape.firstDistance + shape.distanceStep * k) * leafSize;
        const QPointF disc(centre.x() + std::cos(angle) * distance,
                           centre.y() + std::sin(angle) * distance * 0.55);
        const double radius = (shape.firstRadius - shape.radiusStep * k) * leafSize;
        const double saturation = k < 2 ? 0.96 : 0.88;
        const double discOpacity = (k == 0 ? 0.95 : 0.72) * opacity;
        fillDisc(painter, disc, 2 * radius, Theme::hsbColor(hue, saturation, 1.0, discOpacity));
    }
    const double white = shape.centreRadius * leafSize;
    fillDisc(painter, centre, 2 * white, Theme::hsbColor(0, 0, 1, 0.85 * opacity));
}
