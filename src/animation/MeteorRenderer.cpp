#include <QRadialGradient>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "animation/EqualizerModel.h"
#include "animation/StyleRenderers.h"

namespace {

// A meteor frame holds up to 360 tiny glow layers, nearly all of different radii: blurring each
// through an offscreen layer cost tens of milliseconds a frame. The shapes in those layers are
// small next to their blur, so each is drawn instead as the exact blur of a disc, a radial
// gradient, in the order the layers would have been laid.
constexpr int profileStops = 12;
constexpr double profileReach = 3.0;  // in deviations beyond the disc's rim

// Share of a disc's opacity that a Gaussian blur leaves at each stop, for a disc of radius
// `discRadius` deviations; stop i lies (discRadius + profileReach) * i / (profileStops - 1) from
// the centre.
const std::array<double, profileStops>& blurredDiscProfile(double discRadius) {
    static std::map<long, std::array<double, profileStops>> cache;
    const long key = std::lround(discRadius * 1000);
    auto found = cache.find(key);
    if (found != cache.end()) {
        return found->second;
    }
    constexpr int rings = 12;
    constexpr int spokes = 24;
    std::array<double, profileStops> profile{};
    const double outer = discRadius + profileReach;
    for (int i = 0; i < profileStops; ++i) {
        const double r = outer * i / (profileStops - 1);
        double sum = 0;
        for (int j = 0; j < rings; ++j) {
            const double rho = discRadius * (j + 0.5) / rings;
            for (int k = 0; k < spokes; ++k) {
                const double phi = 2 * M_PI * (k + 0.5) / spokes;
                const double d2 = r * r + rho * rho - 2 * r * rho * std::cos(phi);
                sum += std::exp(-0.5 * d2) * rho;
            }
        }
        const double cell = (discRadius / rings) * (2 * M_PI / spokes);
        profile[i] = std::min(1.0, sum * cell / (2 * M_PI));
    }
    profile.back() = 0;
    return cache.emplace(key, profile).first->second;
}

// The blur (deviation `blur`) of a disc of radius `radius` filled with `color`, its opacity
// scaled by `mass` for shapes smaller than the disc.
void fillBlurredDisc(QPainter& painter, QPointF centre, double radius, double blur,
                     const QColor& color, double mass = 1.0) {
    if (!(blur > 0) || !(radius > 0) || !(mass > 0)) {
        return;
    }
    const std::array<double, profileStops>& profile = blurredDiscProfile(radius / blur);
    const double outer = radius + profileReach * blur;
    QRadialGradient gradient(centre, outer);
    for (int i = 0; i < profileStops; ++i) {
        QColor stop = color;
        stop.setAlphaF(
            static_cast<float>(std::clamp(color.alphaF() * mass * profile[i], 0.0, 1.0)));
        gradient.setColorAt(static_cast<double>(i) / (profileStops - 1), stop);
    }
    fillDisc(painter, centre, 2 * outer, gradient);
}

// The blur of a stroked segment of this width: a few blurred discs along it carrying its area.
void fillBlurredSegment(QPainter& painter, const QLineF& segment, double width, double blur,
                        const QColor& color) {
    const double length = segment.length();
    const double discArea = M_PI * width * width / 4;
    const int discs = std::max(1, static_cast<int>(std::ceil(length / (0.785 * width))));
    const double mass = length * width / discs / discArea;
    for (int i = 0; i < discs; ++i) {
        fillBlurredDisc(painter, segment.pointAt((i + 0.5) / discs), width / 2, blur, color, mass);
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
                fillBlurredSegment(painter, segment, 1.5 * wk, 2 * wk * gm, color);
            }
            painter.setPen(strokePen(color, std::max(0.7 * wk, 0.5)));
            painter.drawLine(segment);
        }

        if (frame.glowOn()) {
            fillBlurredDisc(painter, head, 2 * s, 2.8 * s * gm,
                            hsb(hue, saturation, 1, a * frame.glow));
        }
        fillDisc(painter, head, 1.2 * s, hsb(hue, 0.4 * saturation, 1, a));
        fillDisc(painter, head, 0.5 * s, hsb(0, 0, 1, 0.9 * a));
    }
}
