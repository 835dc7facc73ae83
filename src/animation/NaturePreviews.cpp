#include <QPainterPath>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>

#include "animation/BlossomShape.h"
#include "animation/CanvasConventions.h"
#include "animation/StylePreviews.h"
#include "animation/StyleRenderers.h"
#include "animation/TreeShape.h"

// The blossom, sapling, deep-sea and cat-paw previews. The first three keep their own colours
// whatever the theme.

namespace {

QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
    return color;
}

}  // namespace

void drawBlossomPreview(PreviewFrame& frame) {
    const double w = frame.w;
    const double h = frame.h;
    const double ph = 0.3 * h;
    const double r = 0.13 * ph;
    struct Flower {
        double cx;
        double cy;
        int season;
    };
    const std::array<Flower, 2> flowers = {{{0.3 * w, 0.18 * h, 0}, {0.72 * w, 0.18 * h, 2}}};
    const QPainterPath petal = blossomPetalPath(ph, 0.06 * h);
    for (const Flower& flower : flowers) {
        const SeasonColors colors = blossomSeasonColors(flower.season);
        struct Placed {
            QPainterPath outline;
            QPointF anchor;
            double theta;
        };
        std::array<Placed, 6> petals;
        for (std::size_t i = 0; i < petals.size(); ++i) {
            const double theta = 0.06 * M_PI + 0.88 * M_PI * i / 5;
            const QPointF anchor(flower.cx + 0.64 * h * std::cos(theta),
                                 flower.cy + 0.64 * h * std::sin(theta));
            QTransform placement;
            placement.translate(anchor.x(), anchor.y());
            placement.rotateRadians(theta + M_PI / 2);
            petals[i] = {placement.map(petal), anchor, theta};
        }
        {
            GlowLayer glow = frame.layers.glowLayer(0.55 * ph);
            for (const Placed& placed : petals) {
                glow->fillPath(placed.outline, withOpacity(colors.petal, 0.6));
            }
        }
        for (const Placed& placed : petals) {
            const QPointF tipward(placed.anchor.x() + 0.55 * ph * std::cos(placed.theta),
                                  placed.anchor.y() + 0.35 * ph * std::sin(placed.theta));
            frame.p.fillPath(placed.outline,
                             linearGradient(placed.anchor, withOpacity(colors.petal, 0.92), tipward,
                                            withOpacity(colors.tip, 0.68)));
        }
        {
            GlowLayer glow = frame.layers.glowLayer(2.5 * r);
            fillDisc(glow.painter(), {flower.cx, flower.cy}, 2 * r,
                     withOpacity(colors.stamen, 0.9));
        }
        fillDisc(frame.p, {flower.cx, flower.cy}, 1.1 * r, hsb(0, 0, 1, 0.95));
    }
}

void drawSaplingPreview(PreviewFrame& frame) {
    const double w = frame.w;
    const double M = 0.82 * frame.h;
    struct Tree {
        double cx;
        double lean;
        double spread;
        double hue;
    };
    const std::array<Tree, 2> trees = {{{0.3 * w, -0.28, 0.88, 0.30}, {0.7 * w, 0.28, 1.05, 0.50}}};
    QPainter& p = frame.p;
    for (const Tree& tree : trees) {
        // Full grown, built like the overlay's saplings with fixed values.
        const double leanOff = tree.lean * 0.06 * M;
        const double s = tree.spread;
        const QPointF root(tree.cx, 0);
        const QPointF tip(tree.cx + leanOff, M);
        const QPointF fork(tree.cx + 0.62 * leanOff, 0.62 * M);
        const QPointF lt(fork.x() - 0.30 * M * s, 0.82 * M);
        const QPointF rt(fork.x() + 0.30 * M * s, 0.82 * M);
        const QPointF ll(lt.x() - 0.18 * M * s, 0.95 * M);
        const QPointF lr(lt.x() + 0.09 * M * s, 0.95 * M);
        const QPointF rl(rt.x() - 0.09 * M * s, 0.95 * M);
        const QPointF rr(rt.x() + 0.18 * M * s, 0.95 * M);
        const double ls = 0.062 * M;
        const TreePalette palette = treePalette(tree.hue);
        const auto c1 = [&](double a) { return hsb(palette.trunkFootHue, 0.90, 1, a); };
        const auto c2 = [&](double a) { return hsb(palette.trunkTopHue, 0.92, 1, a); };
        const auto c3 = [&](double a) { return hsb(palette.branchEndHue, 0.88, 1, a); };

        {
            GlowLayer wood = frame.layers.glowLayer(9);
            fillTapered(wood.painter(), root, tip, 4.0, 1.8, c1(0.75), c2(0.6));
            for (const QPointF& end : {lt, rt}) {
                fillTapered(wood.painter(), fork, end, 2.8, 1.2, c2(0.6), c3(0.5));
            }
        }
        fillTapered(p, root, tip, 3.0, 1.4, c1(0.95), c2(0.88));
        for (const QPointF& end : {lt, rt}) {
            fillTapered(p, fork, end, 2.2, 0.9, c2(0.88), c3(0.78));
        }
        p.setPen(strokePen(c3(0.8), 1.2));
        p.drawLine(lt, ll);
        p.drawLine(lt, lr);
        p.drawLine(rt, rl);
        p.drawLine(rt, rr);

        // The leaf glow lies over the wood it crowns.
        frame.layers.flush();
        const std::array<QPointF, 6> leaves = {ll, lr, rl, rr, lt, rt};
        {
            GlowLayer glow = frame.layers.glowLayer(14);
            for (std::size_t j = 0; j < leaves.size(); ++j) {
                fillDisc(glow.painter(), leaves[j], 5 * ls, hsb(palette.leafHues[j], 0.88, 1, 0.7));
            }
        }
        for (std::size_t j = 0; j < leaves.size(); ++j) {
            drawLeafCluster(p, leaves[j], ls, palette.leafHues[j], 1.0, previewLeafCluster);
        }
    }
}

void drawDeepSeaPreview(PreviewFrame& frame) {
    struct Bubble {
        double x;
        double y;
        double r;  // fraction of the height
        double hue;
        double a;
    };
    constexpr std::array<Bubble, 7> bubbles = {{{0.22, 0.72, 0.055, 0.52, 0.90},
                                                {0.45, 0.48, 0.075, 0.58, 0.95},
                                                {0.68, 0.78, 0.048, 0.50, 0.85},
                                                {0.32, 0.28, 0.038, 0.62, 0.80},
                                                {0.80, 0.42, 0.062, 0.56, 0.92},
                                                {0.55, 0.18, 0.030, 0.64, 0.70},
                                                {0.12, 0.52, 0.028, 0.54, 0.65}}};
    const double w = frame.w;
    const double h = frame.h;
    {
        GlowLayer glow = frame.layers.glowLayer(8);
        for (const Bubble& b : bubbles) {
            fillDisc(glow.painter(), {b.x * w, b.y * h}, 4 * b.r * h,
                     hsb(b.hue, 0.72, 0.95, 0.55 * b.a));
        }
    }
    QPainter& p = frame.p;
    for (const Bubble& b : bubbles) {
        const double x = b.x * w;
        const double y = b.y * h;
        const double r = b.r * h;
        fillDisc(p, {x, y}, 2 * r, hsb(b.hue, 0.78, 1, 0.12 * b.a));
        QPainterPath rim;
        rim.addEllipse(QPointF(x, y), r, r);
        p.strokePath(rim, strokePen(hsb(b.hue, 0.78, 1, 0.85 * b.a), 0.12 * r));

        const double hr = 0.38 * r;
        QPainterPath highlight;
        highlight.addEllipse(ellipseRect({x - 0.3 * r, y - 0.28 * r}, 1.6 * hr, hr));
        p.fillPath(highlight, hsb(0, 0, 1, 0.85 * b.a));

        // From 35 to 145 degrees through 90, turning from +x towards +y (Qt turns the other way).
        const double arcRadius = 0.76 * r;
        const QRectF arcBox(x - arcRadius, y - arcRadius, 2 * arcRadius, 2 * arcRadius);
        QPainterPath reflection;
        reflection.arcMoveTo(arcBox, -35);
        reflection.arcTo(arcBox, -35, -110);
        p.strokePath(reflection, strokePen(hsb(frac(b.hue + 0.14), 0.9, 1, 0.4 * b.a), 0.07 * r));

        fillDisc(p, {x + 0.2 * r, y + 0.26 * r}, 2 * 0.13 * r, hsb(0, 0, 1, 0.55 * b.a));
    }
}

void drawPawShape(PreviewFrame& frame, double cx, double cy, double sz, double rot,
                  const QColor& color, const QColor& glowColor, double glowRadius) {
    const QRectF pad(-0.28 * sz, 0.02 * sz, 0.56 * sz, 0.44 * sz);
    constexpr std::array<QPointF, 4> toeCorners = {QPointF(-0.44, -0.26), QPointF(-0.13, -0.38),
                                                   QPointF(-0.09, -0.38), QPointF(0.22, -0.26)};
    const auto fillParts = [&](QPainter& painter, const QColor& fill) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(pad);
        for (const QPointF& corner : toeCorners) {
            painter.drawEllipse(QRectF(corner.x() * sz, corner.y() * sz, 0.22 * sz, 0.20 * sz));
        }
    };
    QPainter& p = frame.p;
    p.save();
    p.translate(cx, cy);
    p.rotate(rot * 180.0 / M_PI);
    {
        GlowLayer glow = frame.layers.glowLayer(glowRadius);
        fillParts(glow.painter(), glowColor);
    }
    fillParts(p, color);
    p.setBrush(hsb(0, 0, 1, 0.4));
    p.drawEllipse(QRectF(pad.left() + 0.18 * pad.width(), pad.top() + 0.12 * pad.height(),
                         0.30 * pad.width(), 0.26 * pad.height()));
    p.restore();
}

void drawCatPawPreview(PreviewFrame& frame) {
    struct Paw {
        double f;
        double opacity;
        double size;  // fraction of the height
        double x;
        double y;
        double rot;
    };
    constexpr std::array<Paw, 3> paws = {{{0.20, 0.95, 0.52, 0.22, 0.62, -0.3},
                                          {0.52, 1.00, 0.58, 0.54, 0.58, 0.15},
                                          {0.82, 0.85, 0.48, 0.82, 0.64, 0.28}}};
    for (const Paw& paw : paws) {
        const double sz = paw.size * frame.h;
        drawPawShape(frame, paw.x * frame.w, paw.y * frame.h, sz, paw.rot,
                     frame.themeColor(paw.f, paw.opacity),
                     hsb(frame.hue(paw.f), 0.6 * frame.theme.saturation, 1, 0.55 * paw.opacity),
                     0.3 * sz);
    }
}
