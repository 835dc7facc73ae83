#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <optional>

#include "animation/EqualizerModel.h"
#include "animation/ResonanceCanvas.h"
#include "animation/StyleRenderers.h"
#include "animation/raster/ColumnFill.h"
#include "animation/raster/ShapeFill.h"

void drawEqualizer(RenderFrame& frame, const EqualizerModel& model) {
    const int count = std::max(static_cast<int>(frame.W / 11.0), 48);
    const double slot = frame.W / count;
    const double barW = std::max(slot - 1.8, 1.5);
    const std::vector<double> heights =
        ResonanceCanvas::scaledHeights(model, count, frame.scale, frame.T);
    if (frame.glowOn()) {
        drawWaves(frame, model);
    }
    drawColumns(frame, count, slot, barW, heights);
    if (frame.glowOn()) {
        drawParticles(frame, model);
    }
}

namespace {

// The rectangles (x, 0, width, height) for each x, in one colour: straight into the pixels
// through `target` when its painter allows it.
void fillFromEdge(const std::optional<ColumnFill::Target>& target, QPainter& painter,
                  std::initializer_list<double> xs, double width, double height,
                  const QColor& colour) {
    if (!target) {
        for (const double x : xs) {
            painter.fillRect(QRectF(x, 0, width, height), colour);
        }
        return;
    }
    const ColumnFill::Shade shade = ColumnFill::Shade::of(colour);
    for (const double x : xs) {
        target->fill({x, width, height, {shade, shade, shade, shade}, false, 0, {}});
    }
}

}  // namespace

void drawWaves(RenderFrame& frame, const EqualizerModel& model) {
    const double H = frame.H();
    // The crisp lines of every wave go into the same painter: look at it once.
    const std::optional<ColumnFill::Target> crisp = ColumnFill::Target::of(frame.p);
    for (const EqualizerModel::Wave& wave : model.waves()) {
        const double age = frame.now - wave.startDate;
        if (age < 0 || age >= wave.lifetime) {
            continue;
        }
        const double p = age / wave.lifetime;
        const double a = std::pow(1 - p, 2.5) * 0.65 * frame.glow;
        if (a <= 0.01) {
            continue;
        }
        const double spread = (1 - 0.4 * p) * age * wave.speed;
        const double xR = (wave.centerX + spread) * frame.W;
        const double xL = (wave.centerX - spread) * frame.W;
        const double hue = (frame.theme.hueBase + frame.theme.hueSpan * wave.position) / 360.0;
        const QColor colour = frame.themeColor(wave.position, a);
        {
            GlowLayer glow = frame.glowLayer(9 * frame.gm());
            fillFromEdge(ColumnFill::Target::of(glow.painter()), glow.painter(), {xL - 3, xR - 3},
                         6, H, colour);
        }
        const QColor line = hsb(hue, 0.3, 1, 0.45 * a);
        fillFromEdge(crisp, frame.p, {xL - 0.75, xR - 0.75}, 1.5, 0.65 * H, line);
    }
}

namespace {

// Hue of bar i of count, as a fraction of a turn.
double barHue(const Theme& theme, int i, int count) {
    return (theme.hueBase + theme.hueSpan * i / static_cast<double>(std::max(count - 1, 1))) /
           360.0;
}

// Rounded on the attached edge, flat at the far end; short bars become ellipses.
QPainterPath barPath(double x, double barW, double bh) {
    QPainterPath path;
    const double r = std::min(0.4 * bh, barW / 2);
    if (2 * r >= bh) {
        path.addEllipse(QRectF(x, 0, barW, bh));
        return path;
    }
    path.moveTo(x, bh);
    path.lineTo(x, r);
    path.quadTo(QPointF(x + barW / 2, 0), QPointF(x + barW, r));
    path.lineTo(x + barW, bh);
    path.closeSubpath();
    return path;
}

}  // namespace

namespace {

struct BarGeometry {
    double x;
    double width;
    double height;  // bh
    double base;    // white strip
};

// One bar through whatever the painters allow, colours made afresh: for painters that are not
// plain images.
void drawBarThroughPainters(RenderFrame& frame, const BarGeometry& bar, double hue, double v) {
    const double saturation = frame.theme.saturation;
    const double bh = bar.height;
    if (frame.glowOn()) {
        GlowLayer glow = frame.glowLayer(bar.width * 1.4 * frame.gm(), v * frame.glow * 0.72);
        const QColor colour = hsb(hue, saturation, 1, 1);
        if (!ColumnFill::fill(
                glow.painter(),
                ColumnFill::Bar{bar.x, bar.width, bh, {colour, colour, colour, colour}})) {
            glow->fillPath(barPath(bar.x, bar.width, bh), colour);
        }
    }
    const ColumnFill::Bar shaded{
        bar.x,
        bar.width,
        bh,
        {hsb(hue, 0.3 * saturation, 1, 0.97 * v), hsb(hue, saturation, 1, 0.88 * v),
         hsb(hue, saturation, 0.8, 0.1 * v), Qt::transparent},
        true,
        bh > 3 ? bar.base : 0.0,
        v};
    if (ColumnFill::fill(frame.p, shaded)) {
        return;
    }
    QLinearGradient gradient(QPointF(bar.x, 0), QPointF(bar.x, bh));
    gradient.setColorAt(0, shaded.shades[0]);
    gradient.setColorAt(0.4, shaded.shades[1]);
    gradient.setColorAt(0.8, shaded.shades[2]);
    gradient.setColorAt(1, shaded.shades[3]);
    frame.p.fillPath(barPath(bar.x, bar.width, bh), gradient);
    if (bh > 3) {
        frame.p.fillRect(QRectF(bar.x, 0, bar.width, bar.base), hsb(0, 0, 1, v));
    }
}

// The opaque channels of a bar's three colours (pale at the edge, full, dim), kept while the
// theme and the bar count stay: the hue of a bar depends on nothing else.
struct BarColours {
    std::array<float, 3> pale;
    std::array<float, 3> full;
    std::array<float, 3> dim;
};

std::array<float, 3> channels(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return {rgb.redF(), rgb.greenF(), rgb.blueF()};
}

const std::vector<BarColours>& barColours(const Theme& theme, int count) {
    struct Kept {
        double hueBase = 0;
        double hueSpan = 0;
        double saturation = 0;
        std::vector<BarColours> colours;
    };
    thread_local Kept kept;
    if (static_cast<int>(kept.colours.size()) != count || kept.hueBase != theme.hueBase ||
        kept.hueSpan != theme.hueSpan || kept.saturation != theme.saturation) {
        kept.hueBase = theme.hueBase;
        kept.hueSpan = theme.hueSpan;
        kept.saturation = theme.saturation;
        kept.colours.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const double hue = barHue(theme, i, count);
            kept.colours[i] = {channels(hsb(hue, 0.3 * theme.saturation, 1)),
                               channels(hsb(hue, theme.saturation, 1)),
                               channels(hsb(hue, theme.saturation, 0.8))};
        }
    }
    return kept.colours;
}

ColumnFill::Shade shade(const std::array<float, 3>& rgb, double opacity) {
    return ColumnFill::Shade::of(rgb[0], rgb[1], rgb[2], opacity);
}

}  // namespace

void drawColumns(RenderFrame& frame, int barCount, double barSlot, double barW,
                 const std::vector<double>& heights) {
    const double inset = (barSlot - barW) / 2;
    const double base = std::max(0.45 * barW, 1.5);
    const int count = std::min(barCount, static_cast<int>(heights.size()));
    if (std::none_of(heights.begin(), heights.begin() + std::max(count, 0),
                     [](double v) { return v > 0.004; })) {
        return;
    }
    // Every bar's glow has the same blur: one layer holds them all, each bar at its own
    // opacity, drawn in the order the bars' own layers would have been.
    const std::optional<ColumnFill::Target> crisp = ColumnFill::Target::of(frame.p);
    std::optional<GlowLayer> glow;
    std::optional<ColumnFill::Target> glowTarget;
    if (crisp && frame.glowOn()) {
        glow.emplace(frame.glowLayer(barW * 1.4 * frame.gm()));
        glowTarget = ColumnFill::Target::of(glow->painter());
    }
    const bool direct = crisp && (glowTarget || !frame.glowOn());
    if (!direct) {
        glow.reset();
    }
    const std::vector<BarColours>& colours = barColours(frame.theme, barCount);
    // The bars keep their places while the width and the ratio stay: so do their columns.
    thread_local ColumnFill::KeptColumns crispColumns;
    thread_local ColumnFill::KeptColumns glowColumns;
    for (int i = 0; i < count; ++i) {
        const double v = heights[i];
        if (v <= 0.004) {
            continue;
        }
        const BarGeometry bar{barSlot * i + inset, barW, frame.h * v, base};
        if (!direct) {
            drawBarThroughPainters(frame, bar, barHue(frame.theme, i, barCount), v);
            continue;
        }
        const BarColours& c = colours[i];
        if (glowTarget) {
            const float layerOpacity =
                static_cast<float>(std::clamp(v * frame.glow * 0.72, 0.0, 1.0));
            const ColumnFill::Shade lit = shade(c.full, 1.0).times(layerOpacity);
            const ColumnFill::ShadedBar lay{bar.x, barW, bar.height, {lit, lit, lit, lit},
                                            true,  0,    {}};
            // A resting bar's glow is mostly too faint to leave a trace in the reduced layer.
            if (!glowTarget->laysNothing(lay)) {
                glowTarget->fill(lay, glowColumns.of(*glowTarget, i, bar.x, barW));
            }
        }
        const ColumnFill::ShadedBar lay{
            bar.x,
            barW,
            bar.height,
            {shade(c.pale, 0.97 * v), shade(c.full, 0.88 * v), shade(c.dim, 0.1 * v), {}},
            true,
            bar.height > 3 ? base : 0.0,
            shade({1, 1, 1}, v)};
        if (!crisp->laysNothing(lay)) {
            crisp->fill(lay, crispColumns.of(*crisp, i, bar.x, barW));
        }
    }
}

void drawParticles(RenderFrame& frame, const EqualizerModel& model) {
    const double saturation = frame.theme.saturation;
    // Every spark's crisp discs go into the same painter: look at it once.
    const std::optional<ShapeFill::Ellipses> crisp = ShapeFill::Ellipses::of(frame.p);
    // Sparks of nearly the same size share a glow layer's painter: looked at once, too, while
    // it stays as it was.
    std::array<std::optional<ShapeFill::Ellipses>, 4> glowPainters;
    std::size_t nextGlowPainter = 0;
    const auto glowTarget = [&](QPainter& painter) -> const ShapeFill::Ellipses* {
        for (const std::optional<ShapeFill::Ellipses>& kept : glowPainters) {
            if (kept && kept->stillFits(painter)) {
                return &*kept;
            }
        }
        std::optional<ShapeFill::Ellipses>& slot = glowPainters[nextGlowPainter];
        nextGlowPainter = (nextGlowPainter + 1) % glowPainters.size();
        slot = ShapeFill::Ellipses::of(painter);
        return slot ? &*slot : nullptr;
    };
    for (const EqualizerModel::Particle& particle : model.particles()) {
        const std::optional<ParticleMoment> moment = particleMoment(particle, frame.now);
        if (!moment) {
            continue;
        }
        const auto [age, p, a] = *moment;
        // Sparks fly by the raw height: the height setting does not throw them further.
        const double x = (particle.originX + particle.vx * age) * frame.W;
        const double y = (particle.vy * age + 0.05 * age * age) * frame.h;
        if (!(x > -20 && x < frame.W + 20 && y > -20 && y < frame.h + 20)) {
            continue;
        }
        const double s = (1 - 0.4 * p) * particle.size;
        const double hue =
            wrapDegrees(frame.theme.hueBase + frame.theme.hueSpan * particle.position +
                        particle.hueOffset) /
            360.0;
        const double lit = a * frame.glow;
        const QPointF centre(x, y);
        {
            GlowLayer glow = frame.glowLayer(2.2 * s * frame.gm());
            if (const ShapeFill::Ellipses* layer = glowTarget(glow.painter())) {
                fillDisc(*layer, centre, 3.6 * s, channels(hsb(hue, saturation, 1)), 0.8 * lit);
            } else {
                fillDisc(glow.painter(), centre, 3.6 * s, hsb(hue, saturation, 1, 0.8 * lit));
            }
        }
        if (crisp) {
            fillDisc(*crisp, centre, s, channels(hsb(hue, 0.5 * saturation, 1)), lit);
            fillDisc(*crisp, centre, 0.4 * s, {1, 1, 1}, 0.85 * lit);
        } else {
            fillDisc(frame.p, centre, s, hsb(hue, 0.5 * saturation, 1, lit));
            fillDisc(frame.p, centre, 0.4 * s, hsb(0, 0, 1, 0.85 * lit));
        }
    }
}

void equalizerBounds(const FrameBounds::Inputs& in, FrameBounds::Extent& extent) {
    using FrameBounds::glowReach;
    const int count = std::max(static_cast<int>(in.W / 11.0), 48);
    const double slot = in.W / count;
    const double barW = std::max(slot - 1.8, 1.5);
    const std::vector<double> heights =
        ResonanceCanvas::scaledHeights(in.model, count, in.settings.scale, in.T);
    const double barReach = in.glowOn ? glowReach(barW * 1.4 * in.gm) : 0.0;
    for (int i = 0; i < count; ++i) {
        if (heights[i] > 0.004) {
            const double x = slot * i + (slot - barW) / 2;
            extent.add(x, 0, x + barW, in.h * heights[i], barReach);
        }
    }
    if (!in.glowOn) {
        return;
    }
    for (const EqualizerModel::Wave& wave : in.model.waves()) {
        const double age = in.now - wave.startDate;
        if (age < 0 || age >= wave.lifetime) {
            continue;
        }
        const double spread = (1 - 0.4 * age / wave.lifetime) * age * wave.speed;
        extent.add((wave.centerX - spread) * in.W - 3, 0, (wave.centerX + spread) * in.W + 3, in.H,
                   glowReach(9 * in.gm));
    }
    for (const EqualizerModel::Particle& particle : in.model.particles()) {
        const double age = in.now - particle.startDate;
        if (age < 0 || age >= particle.lifetime) {
            continue;
        }
        const double s = (1 - 0.4 * age / particle.lifetime) * particle.size;
        const QPointF centre((particle.originX + particle.vx * age) * in.W,
                             (particle.vy * age + 0.05 * age * age) * in.h);
        extent.addDisc(centre, 1.8 * s + glowReach(2.2 * s * in.gm));
    }
}

void drawEqualizerPreview(PreviewFrame& frame) {
    constexpr std::array<double, 9> heights = {0.30, 0.65, 0.45, 0.85, 0.55,
                                               0.75, 0.40, 0.90, 0.35};
    const double slot = frame.w / 9;
    const double barW = std::max(slot - 2, 1.0);
    const double inset = (slot - barW) / 2;
    for (std::size_t i = 0; i < heights.size(); ++i) {
        const QRectF bar(slot * i + inset, 0, barW, heights[i] * frame.h);
        const QColor color = frame.themeColor(0.125 * i, 1.0);
        {
            GlowLayer glow = frame.layers.glowLayer(3, 0.6);
            glow->fillRect(bar, color);
        }
        QColor top = color;
        top.setAlphaF(0.95f);
        QColor tip = color;
        tip.setAlphaF(0.35f);
        frame.p.fillRect(bar, linearGradient(bar.topLeft(), top, bar.bottomLeft(), tip));
    }
}
