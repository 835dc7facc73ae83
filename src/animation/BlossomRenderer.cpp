#include <QPainterPath>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "animation/BlossomShape.h"
#include "animation/EqualizerModel.h"
#include "animation/StyleRenderers.h"

namespace {

// One flower of one frame.
struct BlossomDraw {
    double cx;
    double envelope;
    double age;
    double petalH;
    double petalW;
    int n;
    double angularOffset;
    double spinRate;
    int season;
    double burstTravel;   // how far the petals have flown out from the centre
    double gravityDrift;  // how far they have drifted away from the edge since
};

QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
    return color;
}

struct PlacedPetal {
    QPainterPath outline;  // in canvas coordinates
    QPointF anchor;
    double theta;
};

std::optional<BlossomDraw> blossomDraw(const EqualizerModel::Blossom& blossom, double now, double W,
                                       double H) {
    const double age = now - blossom.startDate;
    if (age < 0 || age >= blossom.lifetime) {
        return std::nullopt;
    }
    const double p = age / blossom.lifetime;
    const double envelope = std::pow(1 - p, 1.4) * blossom.intensity;
    if (envelope <= 0.015) {
        return std::nullopt;
    }
    // The burst is over after 0.32 s; from then on the petals drift away from the edge.
    const double u = std::min(age / 0.32, 1.0);
    const double burstTravel = (1 - std::pow(1 - u, 2.8)) * 0.82 * H;
    const double drifting = std::max(age - 0.32, 0.0);
    const double petalH = (1 - 0.32 * p) * 0.26 * H;
    return BlossomDraw{blossom.centerX * W,
                       envelope,
                       age,
                       petalH,
                       0.4 * petalH,
                       blossom.petalCount,
                       blossom.angularOffset,
                       blossom.spinRate,
                       blossom.season,
                       burstTravel,
                       drifting * drifting * H * 0.55};
}

// Petal i fans out over 0.88 pi around the direction away from the edge, then spins and
// flutters sideways by a fixed pseudo-random amount of its own.
PlacedPetal placePetal(const BlossomDraw& d, int i, double H) {
    const double fan = d.n == 1 ? M_PI / 2 : 0.06 * M_PI + 0.88 * M_PI * i / (d.n - 1);
    const double theta = fan + 0.22 * d.angularOffset;
    const double flutter = std::sin(97.3 * i + 13.7 * d.angularOffset);
    const double drifting = std::max(d.age - 0.32, 0.0);
    const QPointF anchor(d.cx + d.burstTravel * std::cos(theta) + flutter * drifting * H * 0.28,
                         d.burstTravel * std::sin(theta) + d.gravityDrift);
    QTransform placement;
    placement.translate(anchor.x(), anchor.y());
    placement.rotateRadians(theta + M_PI / 2 + d.spinRate * d.age);
    return {placement.map(blossomPetalPath(d.petalH, d.petalW / 2)), anchor, theta};
}

}  // namespace

void drawBlossom(RenderFrame& frame, const EqualizerModel& model) {
    const double H = frame.H();
    const double glowBlur = 0.13 * H * frame.gm();
    QPainter& painter = frame.p;

    std::vector<BlossomDraw> draws;
    for (const EqualizerModel::Blossom& blossom : model.blossoms()) {
        if (auto draw = blossomDraw(blossom, frame.now, frame.W, H)) {
            draws.push_back(*draw);
        }
    }
    if (draws.empty()) {
        return;
    }
    std::vector<std::vector<PlacedPetal>> petals;
    petals.reserve(draws.size());
    for (const BlossomDraw& d : draws) {
        std::vector<PlacedPetal>& flower = petals.emplace_back();
        for (int i = 0; i < d.n; ++i) {
            flower.push_back(placePetal(d, i, H));
        }
    }

    if (frame.glowOn()) {
        GlowLayer glow = frame.glowLayer(glowBlur);
        for (std::size_t index = 0; index < draws.size(); ++index) {
            const QColor color = withOpacity(blossomSeasonColors(draws[index].season).petal,
                                             draws[index].envelope * frame.glow * 0.65);
            for (const PlacedPetal& petal : petals[index]) {
                fillShape(glow.painter(), petal.outline, color);
            }
        }
    }
    for (std::size_t index = 0; index < draws.size(); ++index) {
        const BlossomDraw& d = draws[index];
        const SeasonColors colors = blossomSeasonColors(d.season);
        for (const PlacedPetal& petal : petals[index]) {
            const QPointF tipward(petal.anchor.x() + 0.55 * d.petalH * std::cos(petal.theta),
                                  petal.anchor.y() + 0.38 * d.petalH * std::sin(petal.theta));
            fillShape(painter, petal.outline,
                      linearGradient(petal.anchor, withOpacity(colors.petal, 0.95 * d.envelope),
                                     tipward, withOpacity(colors.tip, 0.68 * d.envelope)));
            strokeFlat(painter, petal.outline, hsb(0, 0, 1, 0.22 * d.envelope), 0.6);
        }
    }

    // The flash and the stamen lie over the petals that still crowd the centre.
    const auto flashOf = [](const BlossomDraw& d) {
        return std::max(0.0, 1 - 4.5 * d.age) * d.envelope;
    };
    const bool centreGlows =
        frame.glowOn() || std::any_of(draws.begin(), draws.end(),
                                      [&](const BlossomDraw& d) { return flashOf(d) > 0.01; });
    if (centreGlows) {
        frame.layers.flush();
        GlowLayer glow = frame.glowLayer(0.9 * glowBlur);
        for (const BlossomDraw& d : draws) {
            const double r = 0.14 * d.petalH;
            const double flash = flashOf(d);
            if (flash > 0.01) {
                fillDisc(glow.painter(), {d.cx, 0}, 7 * r, hsb(0, 0, 1, 0.85 * flash));
            }
            if (frame.glowOn()) {
                fillDisc(glow.painter(), {d.cx, 0}, 2 * r,
                         withOpacity(blossomSeasonColors(d.season).stamen,
                                     d.envelope * frame.glow * 0.9));
            }
        }
    }
    for (const BlossomDraw& d : draws) {
        fillDisc(painter, {d.cx, 0}, 1.1 * 0.14 * d.petalH, hsb(0, 0, 1, 0.9 * d.envelope));
    }
}

SeasonColors blossomSeasonColors(int season) {
    switch (season) {
        case 0:
            return {hsb(0.94, 0.38, 1), hsb(0.95, 0.16, 1), hsb(0.083, 0.78, 1)};
        case 1:
            return {hsb(0.878, 0.80, 1), hsb(0.90, 0.48, 1), hsb(0.12, 0.88, 1)};
        case 2:
            return {hsb(0.10, 0.95, 1), hsb(0.082, 0.72, 0.95), hsb(0.063, 0.55, 1)};
        default:
            return {hsb(0.968, 0.76, 0.95), hsb(0.0, 0.52, 1), hsb(0.952, 0.26, 1)};
    }
}

void blossomBounds(const FrameBounds::Inputs& in, FrameBounds::Extent& extent) {
    const double reach = FrameBounds::glowReach(0.13 * in.H * in.gm);
    for (const EqualizerModel::Blossom& blossom : in.model.blossoms()) {
        const double age = in.now - blossom.startDate;
        if (age < 0 || age >= blossom.lifetime) {
            continue;
        }
        const double travel = (1 - std::pow(1 - std::min(age / 0.32, 1.0), 2.8)) * 0.82 * in.H;
        const double drifting = std::max(age - 0.32, 0.0);
        const double sideways = travel + drifting * in.H * 0.28;
        const double fall = drifting * drifting * in.H * 0.55;
        const double petal = 0.26 * in.H;
        const double cx = blossom.centerX * in.W;
        extent.add(cx - sideways, -travel + fall, cx + sideways, travel + fall, petal + reach);
        extent.addDisc({cx, 0}, petal + reach);
    }
}

// Keeps its own colours whatever the theme.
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
