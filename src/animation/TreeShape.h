#pragma once

#include <QColor>
#include <QPointF>
#include <array>

class QPainter;

// The colours of one little tree, all derived from its leaf hue: warm at the foot of the trunk,
// the leaf hue itself at the fork, a little cooler at the branch ends, and a spread of six hues
// over the leaf clusters (ll, lr, rl, rr, lt, rt).
struct TreePalette {
    double trunkFootHue = 0;
    double trunkTopHue = 0;
    double branchEndHue = 0;
    std::array<double, 6> leafHues{};
};

TreePalette treePalette(double leafHue);

// A leaf cluster is a handful of discs on a golden-angle spiral, squashed vertically, with a
// white spark in the middle. The overlay and the preview use slightly different spirals.
struct LeafClusterShape {
    int discCount;
    double firstDistance;
    double distanceStep;
    double firstRadius;
    double radiusStep;
    double centreRadius;
};

inline constexpr LeafClusterShape overlayLeafCluster{8, 0.25, 0.28, 0.8, 0.06, 0.28};
inline constexpr LeafClusterShape previewLeafCluster{7, 0.2, 0.26, 0.78, 0.06, 0.26};

// Draws one cluster of leaf size ls around centre; opacity scales every disc.
void drawLeafCluster(QPainter& painter, QPointF centre, double leafSize, double hue, double opacity,
                     const LeafClusterShape& shape);
