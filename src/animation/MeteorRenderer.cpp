#include <algorithm>
#include <array>
#include <cmath>

#include "animation/EqualizerModel.h"
#include "animation/StyleRenderers.h"
#include "animation/raster/RadialFill.h"

namespace {

// A meteor frame holds up to 360 tiny glow layers, nearly all of different radii: blurring each
// through an offscreen layer cost tens of milliseconds a frame. The shapes in those layers are
// small next to their blur, so each is drawn instead as the exact blur of a disc, in the order
// the layers would have been laid.

// The blur of a stroked segment of this width: a few blurred discs along it carrying its area.
void fillBlurredSegment(QPainter& painter, const QLineF& segment, double width, double blur,
                        const QColor& color) {
    const double length = segment.length();
    const double discArea = M_PI * width * width / 4;
    const int discs = std::max(1, static_cast<int>(std::ceil(length / (0.785 * width))));
    const double mass = length * width / discs / discArea;
    for (int i = 0; i < discs; ++i) {
        RadialFill::fillBlurredDisc(painter, segment.pointAt((i + 0.5) / discs), width / 2, blur,
                                    color, mass);
    }
}

}  // namespace

void drawMeteors(RenderFrame& frame, const EqualizerModel& model) {
    const double W = frame.W;
    const double h = frame.h;
    const double H = frame.H();
    const double gm = frame.gm();
    const double saturation = frame.theme.saturation;
    QPainter& painter = frame.p;

    for (const EqualizerModel::Particle& particle : model.particles()) {
        const std::optional<ParticleMoment> moment = particleMoment(particle, frame.now);
        if (!moment) {
            continue;
        }
        const auto [age, p, a] = *moment;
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
                fillBlurredSegment(painter, segment, 1.5 * wk, 2 * wk * gm, color);
            }
            painter.setPen(strokePen(color, std::max(0.7 * wk, 0.5)));
            painter.drawLine(segment);
        }

        if (frame.glowOn()) {
            RadialFill::fillBlurredDisc(painter, head, 2 * s, 2.8 * s * gm,
                                        hsb(hue, saturation, 1, a * frame.glow));
        }
        fillDisc(painter, head, 1.2 * s, hsb(hue, 0.4 * saturation, 1, a));
        fillDisc(painter, head, 0.5 * s, hsb(0, 0, 1, 0.9 * a));
    }
}

void meteorBounds(const FrameBounds::Inputs& in, FrameBounds::Extent& extent) {
    for (const EqualizerModel::Particle& particle : in.model.particles()) {
        const double age = in.now - particle.startDate;
        if (age < 0 || age >= particle.lifetime) {
            continue;
        }
        const double s = (1 - 0.4 * age / particle.lifetime) * particle.size;
        const double trailWidth = 0.4 + 0.65 * s;
        // Glows here are blurred discs drawn straight in, reaching three deviations past the rim.
        const double radius =
            std::max(2 * s + 3 * 2.8 * s * in.gm, trailWidth + 3 * 2 * trailWidth * in.gm);
        for (int k = 0; k <= 12; ++k) {
            const double t = std::max(0.0, age - 0.28 * k / 12.0);
            extent.addDisc({(particle.originX + particle.vx * t) * in.W,
                            (particle.vy * t + 0.05 * t * t) * in.H},
                           radius);
        }
    }
}

void drawMeteorPreview(PreviewFrame& frame) {
    struct Streak {
        double x;
        double y;
        double length;
        double f;
    };
    constexpr std::array<Streak, 5> streaks = {{{0.15, 0.30, 0.20, 0.10},
                                                {0.35, 0.55, 0.28, 0.30},
                                                {0.55, 0.25, 0.22, 0.50},
                                                {0.72, 0.65, 0.32, 0.70},
                                                {0.88, 0.40, 0.18, 0.90}}};
    for (const Streak& streak : streaks) {
        const QPointF head(streak.x * frame.w, streak.y * frame.h);
        // The tail trails up and to the left.
        const QPointF tail =
            head + QPointF(-0.25 * streak.length * frame.w, -0.7 * streak.length * frame.h);
        const QLinearGradient shading = linearGradient(tail, hsb(frame.hue(streak.f), 0.6, 1, 0),
                                                       head, frame.themeColor(streak.f, 0.9));
        {
            GlowLayer glow = frame.layers.glowLayer(3);
            glow->setPen(strokePen(shading, 3));
            glow->drawLine(tail, head);
        }
        frame.p.setPen(strokePen(shading, 1));
        frame.p.drawLine(tail, head);
        fillDisc(frame.p, head, 4, hsb(0, 0, 1, 0.9));
    }
}
