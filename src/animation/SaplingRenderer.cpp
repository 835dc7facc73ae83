#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "animation/EqualizerModel.h"
#include "animation/StyleRenderers.h"
#include "animation/TreeShape.h"

namespace {

// One tree of one frame, as far as it has grown.
struct TreeDraw {
    QPointF root;
    QPointF tip;
    QPointF fork;
    QPointF lt;
    QPointF rt;
    QPointF ll;
    QPointF lr;
    QPointF rl;
    QPointF rr;
    double gT = 0;  // growth of trunk, branches, twigs and leaves, 0...1
    double gB = 0;
    double gS = 0;
    double gL = 0;
    double envelope = 0;
    double leafHue = 0;
    double ls = 0;  // leaf size
    double age = 0;

    std::array<QPointF, 6> leafPoints() const { return {ll, lr, rl, rr, lt, rt}; }
};

// 0 until the part starts growing, then linear up to 1.
double growth(double age, double start, double duration) {
    if (!(age > start)) {
        return 0;
    }
    return std::min((age - start) / duration, 1.0);
}

std::optional<TreeDraw> treeDraw(const EqualizerModel::Sapling& sapling, double now, double W,
                                 double H) {
    const double age = now - sapling.startDate;
    if (age < 0 || age >= sapling.lifetime) {
        return std::nullopt;
    }
    const double t = age / sapling.lifetime;
    const double envelope =
        sapling.intensity * (t < 0.65 ? 1.0 : std::pow(1 - (t - 0.65) / 0.35, 1.8));
    if (envelope <= 0.015) {
        return std::nullopt;
    }
    TreeDraw d;
    d.gT = std::min(age / 0.28, 1.0);
    d.gB = growth(age, 0.17, 0.25);
    d.gS = growth(age, 0.30, 0.24);
    d.gL = growth(age, 0.42, 0.24);

    const double M = 0.76 * H;
    const double rootX = sapling.centerX * W;
    const double leanOff = sapling.lean * 0.06 * M;
    const double spread = sapling.branchSpread;
    d.root = {rootX, 0};
    d.tip = {rootX + leanOff * d.gT, M * d.gT};
    d.fork = {rootX + 0.62 * leanOff, 0.62 * M};
    const double branchY = 0.62 * M + 0.20 * M * d.gB;
    d.lt = {d.fork.x() - 0.34 * M * spread * d.gB, branchY};
    d.rt = {d.fork.x() + 0.34 * M * spread * d.gB, branchY};
    const double twigY = branchY + 0.13 * M * d.gS;
    d.ll = {d.lt.x() - 0.20 * M * spread * d.gS, twigY};
    d.lr = {d.lt.x() + 0.10 * M * spread * d.gS, twigY};
    d.rl = {d.rt.x() - 0.10 * M * spread * d.gS, twigY};
    d.rr = {d.rt.x() + 0.20 * M * spread * d.gS, twigY};
    d.ls = 0.068 * H * d.gL;
    d.envelope = envelope;
    d.leafHue = sapling.leafHue;
    d.age = age;
    return d;
}

// Qt draws straight strokes with a rasteriser of its own; they stay with Qt to keep its look.
void strokeTwigs(QPainter& painter, const TreeDraw& d, const QColor& color, double width) {
    painter.setPen(strokePen(color, width));
    painter.drawLine(d.lt, d.ll);
    painter.drawLine(d.lt, d.lr);
    painter.drawLine(d.rt, d.rl);
    painter.drawLine(d.rt, d.rr);
}

// Leaves sway with the frame time; the phase depends on where the leaf is, so neighbouring
// trees do not move in step.
QPointF swayed(QPointF point, double ls, double T) {
    return {point.x() + std::sin(0.007 * point.x() + 1.4 * T) * ls * 0.9,
            point.y() + std::sin(0.01 * point.y() + T) * ls * 0.5};
}

}  // namespace

void drawSapling(RenderFrame& frame, const EqualizerModel& model) {
    const double H = frame.H();
    const double gm = frame.gm();
    const double T = frame.T;
    QPainter& painter = frame.p;

    std::vector<TreeDraw> draws;
    for (const EqualizerModel::Sapling& sapling : model.saplings()) {
        if (auto draw = treeDraw(sapling, frame.now, frame.W, H)) {
            draws.push_back(*draw);
        }
    }
    if (draws.empty()) {
        return;
    }

    if (frame.glowOn()) {
        GlowLayer wood = frame.glowLayer(11 * gm);
        for (const TreeDraw& d : draws) {
            const TreePalette palette = treePalette(d.leafHue);
            const double a = d.envelope * frame.glow;
            if (d.gT > 0) {
                fillTapered(wood.painter(), d.root, d.tip, 4.5, 2.0,
                            hsb(palette.trunkFootHue, 0.90, 1, 0.8 * a),
                            hsb(palette.trunkTopHue, 0.92, 1, 0.7 * a));
            }
            if (d.gT >= 0.6 && d.gB > 0) {
                for (const QPointF& end : {d.lt, d.rt}) {
                    fillTapered(wood.painter(), d.fork, end, 3.2, 1.4,
                                hsb(palette.trunkTopHue, 0.92, 1, 0.65 * a),
                                hsb(palette.branchEndHue, 0.88, 1, 0.55 * a));
                }
            }
            if (d.gS > 0) {
                strokeTwigs(wood.painter(), d, hsb(palette.branchEndHue, 0.88, 1, 0.55 * a), 3.0);
            }
        }
    }
    if (frame.glowOn()) {
        GlowLayer leaves = frame.glowLayer(22 * gm);
        for (const TreeDraw& d : draws) {
            if (d.gL <= 0) {
                continue;
            }
            const TreePalette palette = treePalette(d.leafHue);
            const double alpha = d.gL * d.envelope * frame.glow * 0.72;
            const std::array<QPointF, 6> points = d.leafPoints();
            for (std::size_t j = 0; j < points.size(); ++j) {
                fillDisc(leaves.painter(), swayed(points[j], d.ls, T), 6 * d.ls,
                         hsb(palette.leafHues[j], 0.88, 1, alpha));
            }
        }
    }

    for (const TreeDraw& d : draws) {
        const TreePalette palette = treePalette(d.leafHue);
        const double e = d.envelope;
        if (d.gT > 0) {
            fillTapered(painter, d.root, d.tip, 3.2, 1.5,
                        hsb(palette.trunkFootHue, 0.90, 1, 0.95 * e),
                        hsb(palette.trunkTopHue, 0.92, 1, 0.88 * e));
        }
        if (d.gT >= 0.6 && d.gB > 0) {
            for (const QPointF& end : {d.lt, d.rt}) {
                fillTapered(painter, d.fork, end, 2.4, 1.0,
                            hsb(palette.trunkTopHue, 0.92, 1, 0.88 * e),
                            hsb(palette.branchEndHue, 0.88, 1, 0.78 * e));
                QPainterPath highlight(d.fork);
                highlight.quadTo(
                    QPointF((d.fork.x() + end.x()) / 2, d.fork.y() + 0.22 * (end.y() - d.fork.y())),
                    end);
                strokeFlat(painter, highlight, hsb(palette.trunkTopHue, 0.92, 1, 0.28 * e), 0.8);
            }
        }
        if (d.gS > 0) {
            strokeTwigs(painter, d, hsb(palette.branchEndHue, 0.88, 1, 0.82 * e), 1.3);
        }
    }

    for (const TreeDraw& d : draws) {
        if (d.gL <= 0) {
            continue;
        }
        const TreePalette palette = treePalette(d.leafHue);
        const std::array<QPointF, 6> points = d.leafPoints();
        for (std::size_t j = 0; j < points.size(); ++j) {
            drawLeafCluster(painter, swayed(points[j], d.ls, T), d.ls, palette.leafHues[j],
                            d.gL * d.envelope, overlayLeafCluster);
        }
    }

    for (const TreeDraw& d : draws) {
        if (d.gL <= 0.4) {
            continue;
        }
        const double a = d.gL * d.envelope;
        for (const QPointF& point : d.leafPoints()) {
            for (int k = 0; k < 5; ++k) {
                const double R = (1.8 + 0.6 * std::sin(2.5 * T + 0.9 * k)) * d.ls;
                const double twinkle = std::max(0.0, std::sin(4 * T + 1.618 * k)) * a;
                if (twinkle <= 0.05) {
                    continue;
                }
                const QPointF centre(point.x() + R * std::cos(2.399 * k),
                                     point.y() + 0.5 * R * std::sin(2.399 * k));
                fillDisc(painter, centre, 2 * 0.22 * d.ls, hsb(0, 0, 1, 0.92 * twinkle));
            }
        }
    }

    // The root flash of a fresh tree lies over its trunk; its blur does not follow the theme.
    const auto flashOf = [](const TreeDraw& d) { return 1 - 4 * d.age; };
    if (std::any_of(draws.begin(), draws.end(),
                    [&](const TreeDraw& d) { return flashOf(d) > 0.01; })) {
        frame.layers.flush();
        GlowLayer flash = frame.glowLayer(11);
        const double b = 0.055 * H;
        for (const TreeDraw& d : draws) {
            const double f = flashOf(d);
            if (f <= 0.01) {
                continue;
            }
            const double v = f * d.envelope;
            const TreePalette palette = treePalette(d.leafHue);
            fillDisc(flash.painter(), {d.root.x(), 0}, 3 * b,
                     hsb(palette.trunkFootHue, 0.90, 1, 1.1 * v));
            fillDisc(flash.painter(), {d.root.x(), 0}, 1.2 * b, hsb(0, 0, 1, 0.9 * v));
        }
    }
}

void saplingBounds(const FrameBounds::Inputs& in, FrameBounds::Extent& extent) {
    const double reach =
        std::max(FrameBounds::glowReach(22 * in.gm), FrameBounds::glowReach(11)) + 0.3 * in.H;
    const double M = 0.76 * in.H;
    for (const EqualizerModel::Sapling& sapling : in.model.saplings()) {
        const double age = in.now - sapling.startDate;
        if (age < 0 || age >= sapling.lifetime) {
            continue;
        }
        const double x = sapling.centerX * in.W;
        const double side = (0.06 * std::abs(sapling.lean) + 0.54 * sapling.branchSpread) * M;
        extent.add(x - side, 0, x + side, 1.2 * M, reach);
    }
}

// Keeps its own colours whatever the theme.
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
