#include <algorithm>
#include <array>
#include <cmath>

#include "animation/EqualizerModel.h"
#include "animation/StyleRenderers.h"

namespace {

// The paw in units of its size, about its centre before rotation: a pad near the edge and four
// toes beyond it; the middle two overlap into one broad toe.
constexpr QRectF pad(-0.27, -0.24, 0.54, 0.42);
constexpr std::array<QRectF, 4> toes = {
    QRectF(-0.40, 0.12, 0.21, 0.19),
    QRectF(-0.12, 0.24, 0.21, 0.19),
    QRectF(-0.09, 0.24, 0.21, 0.19),
    QRectF(0.19, 0.12, 0.21, 0.19),
};

QRectF scaled(const QRectF& rect, double size) {
    return {rect.x() * size, rect.y() * size, rect.width() * size, rect.height() * size};
}

// Each part is filled on its own, so where toes overlap the colour builds up.
void fillPaw(QPainter& painter, double size, const QColor& color) {
    fillEllipse(painter, scaled(pad, size), color);
    for (const QRectF& toe : toes) {
        fillEllipse(painter, scaled(toe, size), color);
    }
}

// Pop in with an overshoot, hold, then grow while fading. The fade starts again from the
// intensity, so the intensity counts twice from then on.
struct PawPhase {
    double scale;
    double opacity;
};

PawPhase pawPhase(double age, double lifetime, double intensity) {
    if (age < 0.18) {
        const double u = age / 0.18;
        const double scale = u < 0.65 ? u / 0.65 * 1.18 : 1.18 - 0.18 * (u - 0.65) / 0.35;
        return {scale, std::min(1.0, 3.5 * u)};
    }
    const double t = age / lifetime;
    if (t < 0.45) {
        return {1, 1};
    }
    const double q = (t - 0.45) / 0.55;
    return {1 + 1.6 * q, std::pow(1 - q, 1.6) * intensity};
}

}  // namespace

void drawCatPaw(RenderFrame& frame, const EqualizerModel& model) {
    if (model.catpaws().empty()) {
        return;
    }
    const double pawHeight = frame.h * frame.scale * 0.88;
    QPainter& painter = frame.p;

    for (const EqualizerModel::CatPaw& paw : model.catpaws()) {
        const double age = frame.now - paw.startDate;
        if (age < 0 || age >= paw.lifetime) {
            continue;
        }
        const PawPhase phase = pawPhase(age, paw.lifetime, paw.intensity);
        if (phase.opacity <= 0.01) {
            continue;
        }
        const double a = phase.opacity * paw.intensity;
        const double S = phase.scale * pawHeight * paw.sizeScale;
        const QPointF centre(paw.centerX * frame.W, 0.22 * S + 0.35 * paw.heightOff * pawHeight);
        const double hue = (frame.theme.hueBase + frame.theme.hueSpan * paw.position) / 360.0;
        const double degrees = paw.rotation * 180.0 / M_PI;

        painter.save();
        painter.translate(centre);
        painter.rotate(degrees);
        if (frame.glowOn()) {
            GlowLayer glow = frame.glowLayer(0.3 * S * frame.gm());
            fillPaw(glow.painter(), S,
                    hsb(hue, 0.65 * frame.theme.saturation, 1, frame.glow * a * 0.75));
        }
        fillPaw(painter, S, hsb(hue, frame.theme.saturation, 1, a));
        const QRectF padBox = scaled(pad, S);
        fillEllipse(
            painter,
            QRectF(padBox.left() + 0.55 * padBox.width(), padBox.top() + 0.1 * padBox.height(),
                   0.28 * padBox.width(), 0.26 * padBox.height()),
            hsb(0, 0, 1, 0.48 * a));
        painter.restore();
    }
}

void catPawBounds(const FrameBounds::Inputs& in, FrameBounds::Extent& extent) {
    const double pawHeight = in.H * 0.88;
    for (const EqualizerModel::CatPaw& paw : in.model.catpaws()) {
        const double age = in.now - paw.startDate;
        if (age < 0 || age >= paw.lifetime) {
            continue;
        }
        // Largest size of the paw's life: the overshoot, then the growth while fading.
        const double t = age / paw.lifetime;
        const double grow = age < 0.18 ? 1.18 : 1 + 1.6 * std::max((t - 0.45) / 0.55, 0.0);
        const double S = grow * pawHeight * paw.sizeScale;
        const QPointF centre(paw.centerX * in.W, 0.22 * S + 0.35 * paw.heightOff * pawHeight);
        extent.addDisc(centre, 0.6 * S + FrameBounds::glowReach(0.3 * S * in.gm));
    }
}

namespace {

// The preview's own paw (not the overlay's): toes above the pad, highlight on the left.
void drawPawShape(PreviewFrame& frame, double cx, double cy, double sz, double rot,
                  const QColor& color, const QColor& glowColor, double glowRadius) {
    const QRectF pad(-0.28 * sz, 0.02 * sz, 0.56 * sz, 0.44 * sz);
    constexpr std::array<QPointF, 4> toeCorners = {QPointF(-0.44, -0.26), QPointF(-0.13, -0.38),
                                                   QPointF(-0.09, -0.38), QPointF(0.22, -0.26)};
    const auto fillParts = [&](QPainter& painter, const QColor& fill) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(pad);
        for (const QPointF& corner : toeCorners) {
            painter.drawEllipse(QRectF(corner.x() * sz, corner.y() * sz, 0.22 * sz, 0.20 * sz));
        }
    };
    QPainter& p = frame.p;
    p.save();
    p.translate(cx, cy);
    p.rotate(rot * 180.0 / M_PI);
    {
        GlowLayer glow = frame.layers.glowLayer(glowRadius);
        fillParts(glow.painter(), glowColor);
    }
    fillParts(p, color);
    p.setBrush(hsb(0, 0, 1, 0.4));
    p.drawEllipse(QRectF(pad.left() + 0.18 * pad.width(), pad.top() + 0.12 * pad.height(),
                         0.30 * pad.width(), 0.26 * pad.height()));
    p.restore();
}

}  // namespace

void drawCatPawPreview(PreviewFrame& frame) {
    struct Paw {
        double f;
        double opacity;
        double size;  // fraction of the height
        double x;
        double y;
        double rot;
    };
    constexpr std::array<Paw, 3> paws = {{{0.20, 0.95, 0.52, 0.22, 0.62, -0.3},
                                          {0.52, 1.00, 0.58, 0.54, 0.58, 0.15},
                                          {0.82, 0.85, 0.48, 0.82, 0.64, 0.28}}};
    for (const Paw& paw : paws) {
        const double sz = paw.size * frame.h;
        drawPawShape(frame, paw.x * frame.w, paw.y * frame.h, sz, paw.rot,
                     frame.themeColor(paw.f, paw.opacity),
                     hsb(frame.hue(paw.f), 0.6 * frame.theme.saturation, 1, 0.55 * paw.opacity),
                     0.3 * sz);
    }
}
