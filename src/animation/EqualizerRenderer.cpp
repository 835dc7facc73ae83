#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "animation/ColumnFill.h"
#include "animation/EqualizerModel.h"
#include "animation/ResonanceCanvas.h"
#include "animation/StyleRenderers.h"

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

// The rectangle (x, 0, width, height) in one colour.
void fillFromEdge(QPainter& painter, double x, double width, double height, const QColor& colour) {
    if (!ColumnFill::fill(painter, ColumnFill::plainRect(x, width, height, colour))) {
        painter.fillRect(QRectF(x, 0, width, height), colour);
    }
}

}  // namespace

void drawWaves(RenderFrame& frame, const EqualizerModel& model) {
    const double H = frame.H();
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
            fillFromEdge(glow.painter(), xL - 3, 6, H, colour);
            fillFromEdge(glow.painter(), xR - 3, 6, H, colour);
        }
        const QColor line = hsb(hue, 0.3, 1, 0.45 * a);
        fillFromEdge(frame.p, xL - 0.75, 1.5, 0.65 * H, line);
        fillFromEdge(frame.p, xR - 0.75, 1.5, 0.65 * H, line);
    }
}

namespace {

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

void drawColumns(RenderFrame& frame, int barCount, double barSlot, double barW,
                 const std::vector<double>& heights) {
    const double inset = (barSlot - barW) / 2;
    const double base = std::max(0.45 * barW, 1.5);
    const double saturation = frame.theme.saturation;
    for (int i = 0; i < barCount && i < static_cast<int>(heights.size()); ++i) {
        const double v = heights[i];
        if (v <= 0.004) {
            continue;
        }
        const double hueDegrees =
            frame.theme.hueBase +
            frame.theme.hueSpan * i / static_cast<double>(std::max(barCount - 1, 1));
        const double hue = hueDegrees / 360.0;
        const double x = barSlot * i + inset;
        const double bh = frame.h * v;
        const QPainterPath path = barPath(x, barW, bh);
        if (frame.glowOn()) {
            GlowLayer glow = frame.glowLayer(barW * 1.4 * frame.gm(), v * frame.glow * 0.72);
            const QColor colour = hsb(hue, saturation, 1, 1);
            if (!ColumnFill::fill(glow.painter(),
                                  ColumnFill::Bar{x, barW, bh, {colour, colour, colour, colour}})) {
                glow->fillPath(path, colour);
            }
        }
        const ColumnFill::Bar bar{
            x,
            barW,
            bh,
            {hsb(hue, 0.3 * saturation, 1, 0.97 * v), hsb(hue, saturation, 1, 0.88 * v),
             hsb(hue, saturation, 0.8, 0.1 * v), Qt::transparent},
            true,
            bh > 3 ? base : 0.0,
            v};
        if (ColumnFill::fill(frame.p, bar)) {
            continue;
        }
        QLinearGradient gradient(QPointF(x, 0), QPointF(x, bh));
        gradient.setColorAt(0, bar.shades[0]);
        gradient.setColorAt(0.4, bar.shades[1]);
        gradient.setColorAt(0.8, bar.shades[2]);
        gradient.setColorAt(1, bar.shades[3]);
        frame.p.fillPath(path, gradient);
        if (bh > 3) {
            frame.p.fillRect(QRectF(x, 0, barW, base), hsb(0, 0, 1, v));
        }
    }
}

void drawParticles(RenderFrame& frame, const EqualizerModel& model) {
    const double saturation = frame.theme.saturation;
    for (const EqualizerModel::Particle& particle : model.particles()) {
        const double age = frame.now - particle.startDate;
        if (age < 0 || age >= particle.lifetime) {
            continue;
        }
        const double p = age / particle.lifetime;
        const double a = std::pow(1 - p, 1.8) * particle.intensity;
        if (a <= 0.01) {
            continue;
        }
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
            fillDisc(glow.painter(), centre, 3.6 * s, hsb(hue, saturation, 1, 0.8 * lit));
        }
        fillDisc(frame.p, centre, s, hsb(hue, 0.5 * saturation, 1, lit));
        fillDisc(frame.p, centre, 0.4 * s, hsb(0, 0, 1, 0.85 * lit));
    }
}
