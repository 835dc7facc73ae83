#include "animation/GrooveRenderer.h"

#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <span>
#include <vector>

#include "animation/EqualizerModel.h"
#include "animation/GrooveFont.h"
#include "animation/GrooveOutlines.h"
#include "animation/StyleRenderers.h"
#include "animation/raster/ColumnFill.h"
#include "animation/raster/RadialFill.h"
#include "animation/raster/RowFill.h"

namespace GrooveRenderer {

namespace {

constexpr double pi = std::numbers::pi;

// Values every part of one frame shares.
struct Scene {
    RenderFrame& frame;
    const GrooveState& state;
    double W;
    double h;
    double H;
    double y0;  // the lane
    double T;   // now, for the hues that turn with time
    bool fever;
};

// Hue in degrees, wrapped into one turn; opacity clamped.
QColor colour(double hue, double saturation, double opacity = 1.0) {
    const double wrapped = std::fmod(std::fmod(hue, 360.0) + 360.0, 360.0);
    return hsb(wrapped / 360.0, saturation, 1.0, std::clamp(opacity, 0.0, 1.0));
}

QColor withOpacity(QColor c, double opacity) {
    c.setAlphaF(static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
    return c;
}

// A disc from c at full strength in the middle to nothing at its rim.
void softDot(QPainter& painter, const QColor& c, QPointF centre, double radius, double strength) {
    const std::array<RadialFill::Stop, 3> stops = {
        RadialFill::Stop{0, std::min(strength, 1.0)},
        RadialFill::Stop{0.35, std::min(0.55 * strength, 1.0)}, RadialFill::Stop{1, 0}};
    RadialFill::fill(painter, centre, radius, c, stops);
}

// Springy pop from 0 to 1 over the unit interval.
double pop(double t) {
    return t < 1 ? 1 - std::cos(9 * t) * std::exp(-7 * t) : 1.0;
}

// The corner of a rounded polygon at `corner` between the edges from `previous` and to `next`,
// as an arc tangent to both edges.
void roundCorner(QPainterPath& path, QPointF previous, QPointF corner, QPointF next,
                 double radius) {
    const QPointF a = previous - corner;
    const QPointF b = next - corner;
    const double la = std::hypot(a.x(), a.y());
    const double lb = std::hypot(b.x(), b.y());
    if (la <= 0 || lb <= 0 || radius <= 0) {
        path.lineTo(corner);
        return;
    }
    const QPointF ua = a / la;
    const QPointF ub = b / lb;
    const double cosine = std::clamp(ua.x() * ub.x() + ua.y() * ub.y(), -1.0, 1.0);
    const double angle = std::acos(cosine);
    const double tangent = radius / std::tan(angle / 2);
    const QPointF start = corner + ua * tangent;
    const QPointF end = corner + ub * tangent;
    QPointF bisector = ua + ub;
    bisector /= std::hypot(bisector.x(), bisector.y());
    const QPointF centre = corner + bisector * (radius / std::sin(angle / 2));
    path.lineTo(start);
    // Qt measures arc angles counter-clockwise with y pointing down.
    const double startDeg =
        std::atan2(-(start.y() - centre.y()), start.x() - centre.x()) * 180 / pi;
    const double endDeg = std::atan2(-(end.y() - centre.y()), end.x() - centre.x()) * 180 / pi;
    double sweep = endDeg - startDeg;
    while (sweep > 180) {
        sweep -= 360;
    }
    while (sweep < -180) {
        sweep += 360;
    }
    path.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), startDeg,
               sweep);
}

QPainterPath gemPath(double x, double y, double g) {
    const std::array<QPointF, 4> corners = {QPointF(x, y - g), QPointF(x + 0.68 * g, y),
                                            QPointF(x, y + g), QPointF(x - 0.68 * g, y)};
    QPainterPath path;
    path.moveTo((corners[0] + corners[1]) / 2);
    for (int k = 1; k <= 4; ++k) {
        roundCorner(path, corners[(k - 1) % 4], corners[k % 4], corners[(k + 1) % 4], 0.18 * g);
    }
    path.closeSubpath();
    return path;
}

// A gem's edge. Stroking the same diamond every frame is most of its cost, and a gem keeps its
// size once its pulse is over: the outlines of the last few sizes are kept, about the origin.
void strokeGemEdge(QPainter& painter, double x, double y, double g, const QColor& colour) {
    constexpr double width = 1.4;
    if (!ShapeFill::strokes(painter, width)) {
        strokeFlat(painter, gemPath(x, y, g), colour, width);
        return;
    }
    struct Kept {
        double g = -1;
        QPainterPath outline;
    };
    thread_local std::array<Kept, 4> kept;
    thread_local std::size_t next = 0;
    auto found = std::find_if(kept.begin(), kept.end(), [g](const Kept& k) { return k.g == g; });
    if (found == kept.end()) {
        found = kept.begin() + static_cast<std::ptrdiff_t>(next);
        next = (next + 1) % kept.size();
        *found = {g, ShapeFill::strokeOutline(gemPath(0, 0, g), width)};
    }
    fillShape(painter, found->outline.translated(x, y), colour);
}

void label(Scene& scene, const QString& text, QPointF at, double size, const QColor& textColour,
           double alpha, double glow, double tilt) {
    if (!(size > 0)) {
        return;
    }
    const double factor = size / GrooveFont::referencePixelSize;
    const QPainterPath glyphs = GrooveOutlines::outline(text);

    auto place = [&](QPainter& painter) {
        painter.translate(at);
        if (scene.frame.flipped) {
            painter.scale(1, -1);  // upright again on the bottom edge
        }
        if (tilt != 0) {
            painter.rotate(tilt * 180 / pi);
        }
        painter.scale(factor, factor);
    };

    QPainter& p = scene.frame.p;
    if (glow > 0.05) {
        p.save();
        place(p);
        GlowLayer shadow = scene.frame.glowLayer(0.3 * size * glow);
        fillShape(shadow.painter(), glyphs, textColour);
        p.restore();
    }
    p.save();
    place(p);
    const double d = std::max(0.05 * size, 1.0) / factor;
    const QColor outline = QColor::fromRgbF(0.04f, 0.04f, 0.12f,
                                            static_cast<float>(std::clamp(0.8 * alpha, 0.0, 1.0)));
    for (const QPointF offset : {QPointF(-d, 0), QPointF(d, 0), QPointF(0, -d), QPointF(0, d)}) {
        p.fillPath(glyphs.translated(offset), outline);
    }
    fillShape(p, glyphs, textColour);
    p.restore();
}

void drawNotes(Scene& s) {
    RenderFrame& f = s.frame;
    const double saturation = f.theme.saturation;
    for (const GrooveState::Note& note : s.state.notes()) {
        const double a = f.now - note.t;
        const double p = a / 0.55;
        if (a < 0 || p >= 1) {
            continue;
        }
        const double hue =
            s.fever ? 160 * s.T + 360 * note.pos : f.theme.hueBase + f.theme.hueSpan * note.pos;
        const double x = s.W * note.pos;
        const double y = a < 0.077 ? (1 - std::pow(1 - a / 0.077, 3)) * s.y0 : s.y0;
        const double alpha = p < 0.55 ? 1 : 1 - (p - 0.55) / 0.45;
        const double e = a / 0.22;
        const double pulse = e < 1 ? 0.6 + 0.4 * pop(e) : 1;
        const double g = pulse * 0.1 * s.H;

        // Beam.
        const double w = 0.9 * g;
        const double length = (0.95 - 0.45 * p) * s.H;
        {
            GlowLayer beam = f.glowLayer(0.45 * w);
            const QColor c = colour(hue, saturation, alpha * 0.5 * note.intensity);
            // Every beam has its own hue: written straight into the layer, not through a
            // gradient whose colour table Qt would build afresh for each.
            beam->translate(0, s.y0);
            ColumnFill::fillFading(ColumnFill::Target::of(beam.painter()), beam.painter(),
                                   x - w / 2, w, length, c);
            beam->translate(0, -s.y0);
        }

        // Hit ring, rays.
        const double since = a - 0.077;
        if (since >= 0 && since < 0.32) {
            const double q = since / 0.32;
            const double b = note.perfect ? 0.52 : 0.38;
            const double K = b * s.H * (0.35 + 0.65 * (1 - std::pow(1 - q, 3)));
            const double ringHue = note.perfect ? 48 : hue;
            const double l = note.perfect ? 0.85 : saturation;
            const QPointF centre(x, s.y0);
            const double haloStrength = (1 - q) * 0.55 * f.glow;
            if (f.glowOn() && 1.6 * K > 0.5 && haloStrength > 0.005) {
                softDot(f.p, colour(ringHue, l), centre, 1.6 * K, haloStrength);
            }
            if ((1 - q) * 0.95 > 0.005 && K > 0.5) {
                softDot(f.p, colour(ringHue, 0.4 * l), centre, K, (1 - q) * 0.95);
            }
            if (1 - q > 0.005 && 0.32 * K > 0.5) {
                softDot(f.p, Qt::white, centre, 0.32 * K, 1 - q);
            }
            const int rays = note.perfect ? 10 : 7;
            GlowLayer layer = f.glowLayer(std::max(0.018 * s.H, 1.5));
            const double R = (0.9 + 0.7 * q) * K;
            const double width = std::max(0.02 * s.H, 1.5) * (1 - 0.5 * q);
            const QColor rayColour = colour(ringHue, 0.45 * l, (1 - q) * 0.75);
            for (int i = 0; i < rays; ++i) {
                const double theta = 2 * pi * i / rays + 9 * note.pos;
                const QPointF from(x + 0.4 * R * std::cos(theta),
                                   s.y0 + 0.24 * R * std::sin(theta));
                const QPointF to(x + R * std::cos(theta), s.y0 + 0.6 * R * std::sin(theta));
                // A plain quad: under the blur nobody sees the round caps, and stroking them
                // costs more than the fill. It starts a little early to keep the light of the
                // inner cap.
                const QPointF along = to - from;
                const double length = std::hypot(along.x(), along.y());
                if (!(length > 0)) {
                    continue;
                }
                const QPointF unit = along / length;
                const QPointF side(-unit.y() * width / 2, unit.x() * width / 2);
                const QPointF start = from - unit * (pi / 8 * width);
                const std::array<QPointF, 4> quad = {start + side, to + side, to - side,
                                                     start - side};
                const QBrush fading(linearGradient(from, rayColour, to, withOpacity(rayColour, 0)));
                if (!ShapeFill::fillPolygon(layer.painter(), quad, fading)) {
                    layer->setBrush(fading);
                    layer->drawPolygon(quad.data(), static_cast<int>(quad.size()));
                }
            }
        }

        // Ripple.
        if (since > 0) {
            const double r = since / 0.473;
            GlowLayer layer = f.glowLayer(3 * r + 3);
            QPainterPath ring;
            ring.addEllipse(QPointF(x, s.y0), (3.2 * r + 1.2) * g, (1.3 * r + 0.5) * g);
            strokeFlat(
                layer.painter(), ring,
                colour(hue, 0.5 * saturation, alpha * 0.6 * std::pow(std::max(1 - r, 0.0), 1.5)),
                3 * (1 - r) + 1);
        }

        // Gem.
        const QPainterPath gem = gemPath(x, y, g);
        if (f.glowOn()) {
            GlowLayer layer = f.glowLayer(0.7 * g * f.gm());
            fillShape(layer.painter(), gem, colour(hue, saturation, alpha * f.glow));
        }
        fillShape(f.p, gem, colour(hue, 0.4 * saturation, alpha));
        {
            GlowLayer layer = f.glowLayer(0.6);
            strokeGemEdge(layer.painter(), x, y, g, colour(0, 0, alpha * 0.85));
        }
    }
}

// The white flash across the frame of a space pressed `a` seconds ago, if it still shows.
std::optional<RowFill::Shades> flashShades(double a, double intensity) {
    if (a < 0 || a >= 0.14) {
        return std::nullopt;
    }
    const double k = (1 - a / 0.14) * intensity;
    return RowFill::Shades{colour(0, 0, 0.25 * k), colour(0, 0, 0.85 * k), colour(0, 0, 0.25 * k)};
}

void drawFlashes(Scene& s, std::span<const RowFill::Shades> flashes) {
    const QRectF area(-10, 0, s.W + 20, s.H);
    if (flashes.empty() || RowFill::fill(s.frame.p, area, 0, s.W, flashes)) {
        return;
    }
    for (const RowFill::Shades& shades : flashes) {
        QLinearGradient flash(QPointF(0, 0), QPointF(s.W, 0));
        flash.setColorAt(0, shades[0]);
        flash.setColorAt(0.5, shades[1]);
        flash.setColorAt(1, shades[2]);
        s.frame.p.fillRect(area, flash);
    }
}

void drawSpaces(Scene& s) {
    RenderFrame& f = s.frame;
    const double midHue = f.theme.hueBase + 0.5 * f.theme.hueSpan;
    // With glow on, all the crisp light of the spaces is white, and white laid over white comes
    // out the same in any order: the flashes go down together in one pass. Without glow the
    // coloured flares are crisp too and each flash keeps its place.
    const bool together = f.glowOn();
    if (together) {
        std::vector<RowFill::Shades> flashes;
        for (const GrooveState::Space& space : s.state.spaces()) {
            if (const auto shades = flashShades(f.now - space.t, space.intensity)) {
                flashes.push_back(*shades);
            }
        }
        drawFlashes(s, flashes);
    }
    for (const GrooveState::Space& space : s.state.spaces()) {
        const double a = f.now - space.t;
        const double p = a / 0.75;
        if (a < 0 || p >= 1) {
            continue;
        }
        const double i = space.intensity;
        if (!together) {
            if (const auto shades = flashShades(a, i)) {
                drawFlashes(s, std::span(&*shades, 1));
            }
        }
        if (a < 0.3) {
            const double q = a / 0.3;
            const double r = (0.18 + 0.55 * q) * s.H;
            const double hue = s.fever ? 200 * s.T : midHue;
            const QPointF centre(s.W / 2, s.y0);
            const QColor flare = colour(hue, 0.7, (1 - q) * 0.9 * i);
            if (f.glowOn()) {
                GlowLayer layer = f.glowLayer(10 * f.gm());
                fillEllipse(layer.painter(), ellipseRect(centre, 4.4 * r, 2 * r), flare);
            } else {
                fillEllipse(f.p, ellipseRect(centre, 4.4 * r, 2 * r), flare);
            }
            fillEllipse(f.p, ellipseRect(centre, 1.8 * r, 0.8 * r), colour(0, 0, (1 - q) * i));
        }
        const double R = (1 - std::pow(1 - p, 3)) * 0.62 * s.W;
        const double fade = (1 - p) * i;
        for (int k = 0; k < 3; ++k) {
            const double rx = R - 0.035 * s.W * k;
            if (!(rx > 0)) {
                continue;
            }
            const double ry = (0.25 + 0.6 * p) * s.H;
            const double hue =
                s.fever ? 200 * s.T + 60 * k : f.theme.hueBase + f.theme.hueSpan * 0.25 * (k + 1);
            QPainterPath arch;
            arch.moveTo(s.W / 2 + rx, s.y0);
            // Through (W/2, y0 + ry): the half away from the edge.
            arch.arcTo(QRectF(s.W / 2 - rx, s.y0 - ry, 2 * rx, 2 * ry), 0, -180);
            GlowLayer layer = f.glowLayer(4 * p + 2 * k + 4);
            strokeFlat(layer.painter(), arch, colour(hue, 0.6, (1 - 0.28 * k) * fade),
                       (9 - 2.4 * k) * (1 - 0.6 * p));
        }
        if (f.glowOn()) {
            GlowLayer layer = f.glowLayer(18 * f.gm());
            layer->fillRect(QRectF(s.W / 2 - R, s.y0 - 6, 2 * R, 12),
                            colour(midHue, 0.4, fade * 0.6 * f.glow));
        }
    }
}

void drawSparks(Scene& s) {
    RenderFrame& f = s.frame;
    for (const GrooveState::Spark& spark : s.state.sparks()) {
        const double a = f.now - spark.t;
        const double p = a / spark.life;
        if (a < 0 || p >= 1) {
            continue;
        }
        const double r = (1 - 0.4 * p) * 2.2 * spark.size;
        const double strength = (1 - p) * 0.95;
        if (r > 0.5 && strength > 0.005) {
            const QPointF centre((spark.x + spark.vx * a) * s.W,
                                 s.y0 + (spark.vy * a + 0.6 * a * a) * s.H);
            softDot(f.p, colour(spark.hue, 0.8), centre, r, strength);
        }
    }
}

void drawJudgement(Scene& s) {
    RenderFrame& f = s.frame;
    const auto& mark = s.state.judge();
    if (!mark) {
        return;
    }
    const double a = f.now - mark->t;
    const double p = a / 0.7;
    if (a < 0 || p >= 1) {
        return;
    }
    const double k = a / 0.28 < 1 ? 0.55 + 0.45 * pop(a / 0.28) : 1;
    const bool perfect = mark->judge == GrooveState::Judge::perfect;
    const double F = (perfect ? std::max(0.24 * s.H, 14.0) : std::max(0.2 * s.H, 14.0)) * k;
    double x = s.W * mark->pos;
    if (s.state.combo() >= 5) {
        // Keep clear of the combo counter in the middle.
        const double clearance = std::max(0.42 * s.H, 22.0) * 1.2 + 2.4 * F;
        if (clearance > std::abs(x - s.W / 2)) {
            x = x >= s.W / 2 ? s.W / 2 + clearance : s.W / 2 - clearance;
        }
    }
    x = std::min(s.W - 2.6 * F, std::max(2.6 * F, x));
    const double y = s.y0 + s.H * (0.3 + 0.06 * (1 - std::pow(1 - p, 3)));
    const double tilt = (1 - std::min(a / 0.3, 1.0)) * (mark->pos - 0.5) * 0.12;
    const double alpha = p < 0.55 ? 1 : 1 - (p - 0.55) / 0.45;
    QColor c;
    switch (mark->judge) {
        case GrooveState::Judge::perfect:
            c = colour(48, 0.95, alpha);
            break;
        case GrooveState::Judge::great:
            c = colour(190, 0.85, alpha);
            break;
        case GrooveState::Judge::cool:
            c = colour(290, 0.7, alpha);
            break;
    }
    label(s, rawValue(mark->judge), QPointF(x, y), F, c, alpha, f.glow, tilt);
}

void drawCombo(Scene& s) {
    RenderFrame& f = s.frame;
    const auto lastHit = s.state.lastHit();
    const int combo = s.state.combo();
    if (!lastHit || combo < 5) {
        return;
    }
    const double a = f.now - *lastHit;
    if (!(a <= 0.9)) {
        return;
    }
    const double u = 1 + 0.22 * (1 - pop(a / 0.35));
    const double F = std::max(0.38 * s.H, 22.0) * u;
    double hue;
    double saturation;
    if (s.fever) {
        hue = 220 * s.T;
        saturation = 0.9;
    } else if (combo <= 9) {
        hue = f.theme.hueBase + 0.5 * f.theme.hueSpan;
        saturation = std::min(0.5, f.theme.saturation);
    } else {
        hue = 45;
        saturation = 0.9;
    }
    const double A = std::clamp(1 - (a - 0.65) * 4, 0.0, 1.0);
    const double y = std::min(s.h - 0.56 * F - 0.7 * 0.3 * F, s.y0 + 0.52 * s.H);
    const double tilt = (combo % 2 == 1 ? 0.06 : -0.06) * std::exp(-6 * a);
    const QPointF centre(s.W / 2, y);
    const double haloStrength = (u - 0.4) * 0.35 * A * f.glow;
    if (f.glowOn() && 1.3 * F > 0.5 && haloStrength > 0.005) {
        softDot(f.p, colour(hue, saturation), centre, 1.3 * F, haloStrength);
    }
    label(s, QString::number(combo), centre, F, colour(hue, saturation, A), A, f.glow, tilt);
    const QPointF below(s.W / 2, f.flipped ? y - 0.56 * F : y + 0.56 * F);
    label(s, s.fever ? QStringLiteral("FEVER") : QStringLiteral("COMBO"), below, 0.3 * F,
          colour(0, 0, 0.9 * A), A, 0, 0);
}

void drawBursts(Scene& s) {
    RenderFrame& f = s.frame;
    const QPointF centre(s.W / 2, s.y0 + 0.5 * s.H);
    const double Rmax = std::min(2.6 * s.H, 0.4 * s.W);
    for (const GrooveState::Burst& burst : s.state.bursts()) {
        const double age = f.now - burst.t;
        const double p = age / 0.9;
        if (age < 0 || p >= 1) {
            continue;
        }
        const double r = (1 - std::pow(1 - p, 3)) * Rmax;
        if (!(r > 0)) {
            continue;
        }
        const QRectF circle(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
        GlowLayer layer = f.glowLayer(4 * p + 3);
        for (int i = 0; i < 12; ++i) {
            const double theta = 2 * pi * i / 12 + 1.5 * p;
            QPainterPath arc;
            // Angles grow from +x towards +y; Qt counts the other way round.
            arc.arcMoveTo(circle, -theta * 180 / pi);
            arc.arcTo(circle, -theta * 180 / pi, -0.32 * 180 / pi);
            layer->strokePath(
                arc, strokePen(colour(30 * i + 120 * s.T, 0.85, 0.8 * std::pow(1 - p, 1.4)),
                               1.5 + 6 * (1 - p), Qt::RoundCap));
        }
    }
}

}  // namespace

void draw(const GrooveState& state, RenderFrame& frame) {
    const double now = frame.now;
    const bool fever = state.feverSince() && state.lastHit() && now - *state.lastHit() <= 0.9;
    Scene scene{frame, state, frame.W, frame.h, frame.H(), 0.16 * frame.H(), now, fever};

    double shake = 0;
    for (const GrooveState::Space& space : state.spaces()) {
        const double a = now - space.t;
        if (a >= 0 && a < 0.25) {
            shake += std::sin(90 * a) * (1 - 4 * a) * 6 * space.intensity;
        }
    }
    // The shake moves this frame only: the painter is handed back as it came.
    frame.p.save();
    frame.p.translate(shake, 0);
    drawNotes(scene);
    drawSpaces(scene);
    drawSparks(scene);
    drawJudgement(scene);
    drawCombo(scene);
    drawBursts(scene);
    frame.p.restore();
}

}  // namespace GrooveRenderer

namespace {

bool grooveShows(const GrooveState& state, double now) {
    const auto within = [now](double t, double life) { return now - t >= 0 && now - t < life; };
    const auto anyWithin = [&](const auto& items, double life) {
        return std::any_of(items.begin(), items.end(),
                           [&](const auto& item) { return within(item.t, life); });
    };
    const bool sparks = std::any_of(state.sparks().begin(), state.sparks().end(),
                                    [&](const auto& spark) { return within(spark.t, spark.life); });
    const bool judge = state.judge() && within(state.judge()->t, 0.7);
    const bool combo = state.lastHit() && state.combo() >= 5 && now - *state.lastHit() <= 0.9;
    return anyWithin(state.notes(), 0.55) || anyWithin(state.spaces(), 0.75) ||
           anyWithin(state.bursts(), 0.9) || sparks || judge || combo;
}

}  // namespace

void drawGroove(RenderFrame& frame, const EqualizerModel& model) {
    GrooveRenderer::draw(model.groove(), frame);
}

void grooveBounds(const FrameBounds::Inputs& in, FrameBounds::Extent& extent) {
    if (grooveShows(in.model.groove(), in.now)) {
        extent.addAll();
    }
}

void drawGroovePreview(PreviewFrame& frame) {
    const double w = frame.w;
    const double h = frame.h;
    const double lane = 0.3 * h;
    const double b = 0.14 * h;
    struct Note {
        double x;
        double opacity;
        bool perfect;
    };
    constexpr std::array<Note, 3> notes = {
        {{0.22, 0.75, false}, {0.50, 1.00, true}, {0.78, 0.85, false}}};
    QPainter& p = frame.p;
    for (const Note& note : notes) {
        // The perfect note is gold in every theme.
        const double hue = note.perfect ? 48.0 / 360.0 : frame.hue(note.x);
        const double saturation = note.perfect ? 0.85 : frame.theme.saturation;
        const double R = note.perfect ? 0.42 * h : 0.3 * h;
        const double X = note.x * w;
        const double op = note.opacity;

        QRadialGradient halo(QPointF(X, lane), R);
        halo.setColorAt(0, hsb(hue, saturation, 1, 0.75 * op));
        halo.setColorAt(0.5, hsb(hue, saturation, 1, 0.25 * op));
        halo.setColorAt(1, hsb(hue, saturation, 1, 0));
        fillDisc(p, QPointF(X, lane), 2 * R, halo);

        const QRectF beam(X - 0.35 * b, lane, 0.7 * b, 0.6 * h);
        p.fillRect(beam, linearGradient(QPointF(X, lane), hsb(hue, saturation, 1, 0.4 * op),
                                        QPointF(X, h), hsb(hue, saturation, 1, 0)));

        QPainterPath gem;
        gem.moveTo(X, lane - b);
        gem.lineTo(X + 0.68 * b, lane);
        gem.lineTo(X, lane + b);
        gem.lineTo(X - 0.68 * b, lane);
        gem.closeSubpath();
        p.fillPath(gem, hsb(hue, 0.35, 1, op));
        p.strokePath(gem, strokePen(hsb(0, 0, 1, 0.9 * op), 0.8));
    }

    // The renderer's own face, scaled from its reference size so fractional sizes stay exact.
    const QPainterPath glyphs = GrooveOutlines::outline(QStringLiteral("x12"));
    const double factor = 0.26 * h / GrooveFont::referencePixelSize;
    p.save();
    p.translate(0.5 * w, 0.74 * h);
    p.scale(factor, factor);
    p.fillPath(glyphs, hsb(0.125, 0.9, 1, 1));
    p.restore();
}
