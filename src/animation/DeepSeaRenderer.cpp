#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "animation/EqualizerModel.h"
#include "animation/StyleRenderers.h"

namespace {

// One bubble of one frame: a key bubble or one of the ambient ones.
struct BubDraw {
    double cx;
    double cy;  // distance from the edge
    double r;
    double alpha;
    double hue;
    double phase;
};

constexpr int ambientCount = 12;

// Ambient bubbles follow the frame time alone, so the sea never looks empty while it moves.
std::vector<BubDraw> ambientBubbles(double W, double H, double T) {
    std::vector<BubDraw> bubbles;
    for (int i = 0; i < ambientCount; ++i) {
        const double t = frac(0.618 * i + T / (0.147 * i + 2.2));
        if (t <= 0.04) {
            continue;
        }
        const double x = (0.5 + 0.5 * std::sin(2.399 * i)) * W +
                         0.035 * H * std::sin(1.3 * i + (0.09 * i + 0.55) * T);
        const double radius = (0.014 + 0.018 * std::abs(std::sin(1.7 * i))) * H;
        const double a = 0.28 * std::min({1.0, 5 * t, 5 * (1 - t)});
        bubbles.push_back({x, t * H, radius, a, 0.5 + 0.018 * i, 0});
    }
    return bubbles;
}

void drawGlassBubble(QPainter& painter, const BubDraw& b, double T) {
    const double x = b.cx;
    const double y = b.cy;
    const double r = b.r;
    const double a = b.alpha;
    const double hc = frac(b.hue + 0.1 * std::sin(b.phase + 0.6 * T));

    fillDisc(painter, {x, y}, 2 * r, hsb(hc, 0.55, 0.92, 0.14 * a));
    QPainterPath rim;
    rim.addEllipse(QPointF(x, y), r, r);
    strokeFlat(painter, rim, hsb(hc, 0.8, 1, 0.88 * a), std::max(0.1 * r, 0.8));

    const double hr = 0.36 * r;
    fillEllipse(painter, QRectF(x - 0.29 * r - 0.85 * hr, y - 0.27 * r - 0.52 * hr, 1.7 * hr, hr),
                hsb(0, 0, 1, 0.88 * a));

    // The reflection runs from 32 to 148 degrees, on the far side from the highlight. Qt's
    // angles turn the other way, hence the negative start and sweep.
    const double arcRadius = 0.78 * r;
    const QRectF arcBox(x - arcRadius, y - arcRadius, 2 * arcRadius, 2 * arcRadius);
    QPainterPath reflection;
    reflection.arcMoveTo(arcBox, -32);
    reflection.arcTo(arcBox, -32, -116);
    strokeFlat(painter, reflection, hsb(frac(hc + 0.15), 0.92, 1, 0.42 * a),
               std::max(0.065 * r, 0.6));

    fillDisc(painter, {x + 0.22 * r, y + 0.28 * r}, 2 * std::max(0.12 * r, 0.8),
             hsb(0, 0, 1, 0.52 * a));
}

}  // namespace

void drawDeepSea(RenderFrame& frame, const EqualizerModel& model) {
    const double W = frame.W;
    const double H = frame.H();
    const double T = frame.T;

    std::vector<BubDraw> keys;
    for (const EqualizerModel::Bubble& bubble : model.bubbles()) {
        const double age = frame.now - bubble.startDate;
        if (age < 0 || age >= bubble.lifetime) {
            continue;
        }
        const double t = age / bubble.lifetime;
        const double fade = t < 0.72 ? 1.0 : std::pow(1 - (t - 0.72) / 0.28, 1.6);
        const double alpha = fade * bubble.intensity;
        if (alpha <= 0.02) {
            continue;
        }
        // The ascent slows down: the distance grows with the square root of the age.
        keys.push_back(
            {bubble.startX * W +
                 bubble.normWobbleAmp * H * std::sin(bubble.wobbleFreq * age + bubble.wobblePhase),
             1.6 * std::sqrt(age) * bubble.normSpeed * H, bubble.normRadius * H, alpha,
             bubble.hueShift, bubble.wobblePhase});
    }
    const std::vector<BubDraw> ambient = ambientBubbles(W, H, T);
    if (keys.empty() && ambient.empty()) {
        return;
    }

    if (frame.glowOn()) {
        GlowLayer glow = frame.glowLayer(18 * frame.gm());
        for (const BubDraw& b : keys) {
            const double hg = frac(b.hue + 0.06 * std::sin(b.phase + 0.55 * T));
            fillDisc(glow.painter(), {b.cx, b.cy}, 5 * b.r,
                     hsb(hg, 0.72, 0.96, b.alpha * frame.glow * 0.6));
        }
        for (const BubDraw& b : ambient) {
            fillDisc(glow.painter(), {b.cx, b.cy}, 4 * b.r,
                     hsb(b.hue, 0.65, 0.9, b.alpha * frame.glow * 0.42));
        }
    }
    // A glint on the edge under each fresh bubble, only with a stronger glow.
    if (frame.glow > 0.1 && !keys.empty()) {
        GlowLayer glint = frame.glowLayer(5);
        for (const BubDraw& b : keys) {
            if (b.alpha <= 0.5) {
                continue;
            }
            fillEllipse(glint.painter(), ellipseRect({b.cx, 0}, 0.9 * b.r, 0.45 * b.r),
                        hsb(b.hue, 0.5, 1, b.alpha * frame.glow * 0.35));
        }
    }

    for (const BubDraw& b : keys) {
        drawGlassBubble(frame.p, b, T);
    }
    for (BubDraw b : ambient) {
        b.alpha *= 0.65;
        drawGlassBubble(frame.p, b, T);
    }
}

// Keeps its own colours whatever the theme.
void drawDeepSeaPreview(PreviewFrame& frame) {
    struct Bubble {
        double x;
        double y;
        double r;  // fraction of the height
        double hue;
        double a;
    };
    constexpr std::array<Bubble, 7> bubbles = {{{0.22, 0.72, 0.055, 0.52, 0.90},
                                                {0.45, 0.48, 0.075, 0.58, 0.95},
                                                {0.68, 0.78, 0.048, 0.50, 0.85},
                                                {0.32, 0.28, 0.038, 0.62, 0.80},
                                                {0.80, 0.42, 0.062, 0.56, 0.92},
                                                {0.55, 0.18, 0.030, 0.64, 0.70},
                                                {0.12, 0.52, 0.028, 0.54, 0.65}}};
    const double w = frame.w;
    const double h = frame.h;
    {
        GlowLayer glow = frame.layers.glowLayer(8);
        for (const Bubble& b : bubbles) {
            fillDisc(glow.painter(), {b.x * w, b.y * h}, 4 * b.r * h,
                     hsb(b.hue, 0.72, 0.95, 0.55 * b.a));
        }
    }
    QPainter& p = frame.p;
    for (const Bubble& b : bubbles) {
        const double x = b.x * w;
        const double y = b.y * h;
        const double r = b.r * h;
        fillDisc(p, {x, y}, 2 * r, hsb(b.hue, 0.78, 1, 0.12 * b.a));
        QPainterPath rim;
        rim.addEllipse(QPointF(x, y), r, r);
        p.strokePath(rim, strokePen(hsb(b.hue, 0.78, 1, 0.85 * b.a), 0.12 * r));

        const double hr = 0.38 * r;
        QPainterPath highlight;
        highlight.addEllipse(ellipseRect({x - 0.3 * r, y - 0.28 * r}, 1.6 * hr, hr));
        p.fillPath(highlight, hsb(0, 0, 1, 0.85 * b.a));

        // From 35 to 145 degrees through 90, turning from +x towards +y (Qt turns the other way).
        const double arcRadius = 0.76 * r;
        const QRectF arcBox(x - arcRadius, y - arcRadius, 2 * arcRadius, 2 * arcRadius);
        QPainterPath reflection;
        reflection.arcMoveTo(arcBox, -35);
        reflection.arcTo(arcBox, -35, -110);
        p.strokePath(reflection, strokePen(hsb(frac(b.hue + 0.14), 0.9, 1, 0.4 * b.a), 0.07 * r));

        fillDisc(p, {x + 0.2 * r, y + 0.26 * r}, 2 * 0.13 * r, hsb(0, 0, 1, 0.55 * b.a));
    }
}
