#include <algorithm>
#include <array>
#include <cmath>

#include "animation/EqualizerModel.h"
#include "animation/StyleRenderers.h"

void drawMeteors(RenderFrame& frame, const EqualizerModel& model) {
    const double W = frame.W;
    const double h = frame.h;
    const double H = frame.H();
    const double gm = frame.gm();
    const double saturation = frame.theme.saturation;
    QPainter& painter = frame.p;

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
        // Unlike the equalizer's sparks, meteors stretch with the height setting.
        const auto pathAt = [&](double t) {
            return QPointF((particle.originX + particle.vx * t) * W,
                           (particle.vy * t + 0.05 * t * t) * H);
        };
        const QPointF head = pathAt(age);
        const double s = (1 - 0.4 * p) * particle.size;
        const double hue =
            wrapDegrees(frame.theme.hueBase + frame.theme.hueSpan * particle.position +
                        particle.hueOffset) /
            360.0;
        if (!(head.x() > -30 && head.x() < W + 30 && head.y() > -30 && head.y() < h + 30)) {
            continue;
        }

        // trail[k] for k = 1...12 looks back along the path; trail[12] is the head. Young
        // meteors have their older points piled up on the start point.
        std::array<QPointF, 13> trail;
        for (int k = 12; k >= 1; --k) {
            trail[k] = pathAt(std::max(0.0, age - 0.28 * (1 - k / 12.0)));
        }
        for (int k = 11; k >= 1; --k) {
            const double f = k / 12.0;
            const double wk = 0.4 + 0.65 * s * f;
            const QColor color = hsb(hue, saturation, 1, 0.65 * f * a);
            const QLineF segment(trail[k + 1], trail[k]);
            if (frame.glowOn() && k >= 7) {
                GlowLayer glow = frame.glowLayer(2 * wk * gm);
                glow->setPen(strokePen(color, 1.5 * wk));
                glow->drawLine(segment);
            }
            painter.setPen(strokePen(color, std::max(0.7 * wk, 0.5)));
            painter.drawLine(segment);
        }

        if (frame.glowOn()) {
            GlowLayer glow = frame.glowLayer(2.8 * s * gm);
            fillDisc(glow.painter(), head, 4 * s, hsb(hue, saturation, 1, a * frame.glow));
        }
        fillDisc(painter, head, 1.2 * s, hsb(hue, 0.4 * saturation, 1, a));
        fillDisc(painter, head, 0.5 * s, hsb(0, 0, 1, 0.9 * a));
    }
}
