#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "animation/EqualizerModel.h"
#include "animation/StyleRenderers.h"
#include "animation/raster/ColumnFill.h"

namespace {
constexpr int samples = 72;
}

// A waveform across the whole width that drifts on its own with the frame time and swells in a
// Gaussian bump around each pressed key: a glowing band under a thin gradient line.
void drawFlow(RenderFrame& frame, const EqualizerModel& model) {
    constexpr double pi = std::numbers::pi;
    const double T = frame.T;
    const double W = frame.W;
    const double h = frame.h;
    const double drift = 12 * std::sin(0.36 * T);

    std::array<double, samples> amp{};
    std::array<double, samples> hue{};
    // Each event's weight is the same for every sample.
    std::vector<std::pair<double, double>> bumps;
    for (const auto& event : model.events()) {
        const double age = frame.now - event.date;
        const double u = std::exp(-1.05 * age) * event.intensity;
        if (age >= 0 && u > 0.005) {
            bumps.emplace_back(event.position, u);
        }
    }
    double largest = -1e9;
    for (int i = 0; i < samples; ++i) {
        const double x = i / 71.0;
        const double base = 0.055 + 0.12 * (0.38 * std::sin(4.18 * pi * x + 0.63 * T) +
                                            0.28 * std::sin(9.11 * pi * x - 1.17 * T) +
                                            0.18 * std::sin(2.73 * pi * x + 0.41 * T) +
                                            0.16 * std::sin(17.3 * pi * x - 2.09 * T));
        double bump = 0;
        for (const auto& [position, u] : bumps) {
            const double z = (x - position) / 0.17;
            bump += u * std::exp(-0.5 * z * z);
        }
        amp[i] = std::min((base + bump) * frame.scale, 1.0);
        hue[i] = frame.theme.hueBase + frame.theme.hueSpan * x +
                 7 * std::sin(2.9 * pi * x + 0.52 * T) + drift;
        largest = std::max(largest, amp[i]);
    }

    const double saturation = std::clamp(frame.theme.saturation, 0.0, 1.0);
    {
        GlowLayer band = frame.glowLayer(20 * frame.gm());
        // Every column has a hue of its own in every frame: through Qt each would build a
        // gradient colour table.
        const std::optional<ColumnFill::Target> target = ColumnFill::Target::of(band.painter());
        const double colHalf = std::max(18.0, W / 71 * 1.2);
        for (int i = 0; i < samples; ++i) {
            const double c = amp[i] * h;
            if (c <= 1) {
                continue;
            }
            const double x = i / 71.0 * W;
            const double hueFraction = wrapDegrees(hue[i]) / 360.0;
            ColumnFill::fillFading(target, band.painter(), x - colHalf, 2 * colHalf, c,
                                   hsb(hueFraction, saturation, 1, 0.82));
        }
    }

    if (!(largest > 0.01)) {
        return;
    }
    QPainterPath line;
    auto point = [&](int j) { return QPointF(j * W / 71, amp[j] * h); };
    line.moveTo(point(0));
    for (int j = 0; j < samples - 1; ++j) {
        const QPointF from = point(j);
        const QPointF to = point(j + 1);
        line.quadTo(QPointF((from.x() + to.x()) / 2, from.y()), to);
    }
    const double startHue = frame.theme.hueBase / 360.0;
    const double endHue = (frame.theme.hueBase + frame.theme.hueSpan) / 360.0;
    const QPointF left(0, h / 2);
    const QPointF right(W, h / 2);
    if (frame.glowOn()) {
        GlowLayer glow = frame.glowLayer(4.5 * frame.gm());
        strokeFlat(glow.painter(), line,
                   linearGradient(left, hsb(startHue, 0.5, 1, 0.9 * frame.glow), right,
                                  hsb(endHue, 0.5, 1, 0.9 * frame.glow)),
                   4);
    }
    strokeFlat(frame.p, line,
               linearGradient(left, hsb(startHue, 0.4, 1, 0.9), right, hsb(endHue, 0.4, 1, 0.9)),
               1.5);
}

void drawFlowPreview(PreviewFrame& frame) {
    const double w = frame.w;
    const double h = frame.h;
    constexpr int samples = 40;
    std::array<QPointF, samples> points;
    for (int i = 0; i < samples; ++i) {
        const double x = w * i / (samples - 1);
        points[i] = {x, (0.5 + 0.45 * std::sin(2.5 * M_PI * x / w)) * h};
    }
    const auto addCurves = [&](QPainterPath& path) {
        for (int i = 1; i < samples; ++i) {
            const double xm = (points[i - 1].x() + points[i].x()) / 2;
            path.cubicTo(xm, points[i - 1].y(), xm, points[i].y(), points[i].x(), points[i].y());
        }
    };
    QPainterPath line(points[0]);
    addCurves(line);
    QPainterPath band(QPointF(0, 0));
    band.lineTo(points[0]);
    addCurves(band);
    band.lineTo(w, 0);
    band.closeSubpath();

    const double hueStart = frame.theme.hueBase / 360.0;
    const double hueEnd = (frame.theme.hueBase + frame.theme.hueSpan) / 360.0;
    const auto across = [&](double saturation, double opacity) {
        return linearGradient(QPointF(0, h / 2), hsb(hueStart, saturation, 1, opacity),
                              QPointF(w, h / 2), hsb(hueEnd, saturation, 1, opacity));
    };
    frame.p.fillPath(band, across(frame.theme.saturation, 0.4));
    // The glowing line lies over the band.
    frame.layers.flush();
    {
        GlowLayer glow = frame.layers.glowLayer(2.5);
        glow->strokePath(line, strokePen(across(0.5, 0.9), 3));
    }
    frame.p.strokePath(line, strokePen(across(0.4, 0.9), 1.5));
}
