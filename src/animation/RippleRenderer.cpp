#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>

#include "animation/EqualizerModel.h"
#include "animation/StyleRenderers.h"
#include "animation/raster/ColumnFill.h"

namespace {

// The four rings of a key `age` seconds after it, each seen edge-on at two places either side:
// calls visit(strength, xs) for every ring that has left the key and is stronger than `floor`,
// the strength falling outwards from `light`.
template <typename Visit>
void forEachRing(const EqualizerModel::KeyEvent& event, double age, double light, double floor,
                 double W, Visit visit) {
    for (int j = 0; j < 4; ++j) {
        const double d = 0.36 * age - 0.052 * j;
        if (d <= 0) {
            continue;
        }
        const double strength = (1 - j / 5.0) * light;
        if (strength <= floor) {
            continue;
        }
        visit(strength, std::array<double, 2>{(event.position - d) * W, (event.position + d) * W});
    }
}

}  // namespace

// Four thin lines run outwards from each key like a ring of water seen edge-on, behind a soft
// band; the glow setting does not touch this style, its band and flash are always there.
void drawRipple(RenderFrame& frame, const EqualizerModel& model) {
    const auto& events = model.events();
    if (events.empty()) {
        return;
    }
    const double W = frame.W;
    const double H = frame.H();
    const double saturation = frame.theme.saturation;
    auto hueOf = [&](const EqualizerModel::KeyEvent& event) {
        return (frame.theme.hueBase + frame.theme.hueSpan * event.position) / 360.0;
    };

    const double blur = 16 * frame.gm();
    {
        GlowLayer band = frame.glowLayer(blur);
        const std::optional<ColumnFill::Target> target = ColumnFill::Target::of(band.painter());
        for (const auto& event : events) {
            const double age = frame.now - event.date;
            const double t = std::exp(-1.2 * age) * event.intensity;
            if (age < 0 || t <= 0.005) {
                continue;
            }
            const double hue = hueOf(event);
            forEachRing(event, age, t, 0.006, W, [&](double g, const std::array<double, 2>& xs) {
                for (double x : xs) {
                    if (!(x > -2 * blur && x < W + 2 * blur)) {
                        continue;
                    }
                    const double top = H * g;
                    ColumnFill::fillFading(target, band.painter(), x - 6, 12, top,
                                           hsb(hue, saturation, 1, g));
                }
            });
        }
    }

    for (const auto& event : events) {
        const double age = frame.now - event.date;
        const double amp = std::exp(-1.2 * age) * event.intensity;
        if (age < 0 || amp <= 0.01) {
            continue;
        }
        const double hue = hueOf(event);
        forEachRing(event, age, amp, 0.015, W, [&](double e, const std::array<double, 2>& xs) {
            const double length = H * e * 0.75;
            const QColor colour = hsb(hue, 0.35, 1, 0.85 * e);
            for (double x : xs) {
                if (x > -10 && x < W + 10) {
                    frame.p.fillRect(QRectF(x - 0.8, 0, 1.6, length), colour);
                }
            }
        });
    }

    for (const auto& event : events) {
        const double age = frame.now - event.date;
        if (age < 0 || !(age < 0.18)) {
            continue;
        }
        const double k = 1 - age / 0.18;
        const double a = k * k * event.intensity;
        GlowLayer flash = frame.glowLayer(12 * frame.gm());
        flash->fillRect(QRectF(event.position * W - 8, 0, 16, a * H),
                        hsb(hueOf(event), 0.25, 1, 0.85 * a));
    }
}

void rippleBounds(const FrameBounds::Inputs& in, FrameBounds::Extent& extent) {
    for (const EqualizerModel::KeyEvent& event : in.model.events()) {
        const double age = in.now - event.date;
        const double t = std::exp(-1.2 * age) * event.intensity;
        if (age < 0 || (t <= 0.005 && age >= 0.18)) {
            continue;
        }
        const double d = 0.36 * age;
        extent.add((event.position - d) * in.W - 8, 0, (event.position + d) * in.W + 8,
                   in.H * std::max(t, event.intensity), FrameBounds::glowReach(16 * in.gm));
    }
}

void drawRipplePreview(PreviewFrame& frame) {
    struct Ring {
        double radius;  // fraction of the width
        double opacity;
    };
    constexpr std::array<Ring, 3> rings = {{{0.18, 0.85}, {0.33, 0.55}, {0.49, 0.30}}};
    // Centred on the top edge: only the lower halves show.
    const QPointF centre(0.5 * frame.w, 0);
    for (const Ring& ring : rings) {
        const double radius = ring.radius * frame.w;
        const QColor color = frame.themeColor(radius / (0.5 * frame.w), ring.opacity);
        QPainterPath circle;
        circle.addEllipse(centre, radius, radius);
        {
            GlowLayer glow = frame.layers.glowLayer(3);
            glow->strokePath(circle, strokePen(color, 4));
        }
        frame.p.strokePath(circle, strokePen(color, 1.5));
    }
}
