#include "animation/StylePreviews.h"

#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <array>
#include <cmath>

#include "animation/CanvasConventions.h"
#include "animation/GrooveFont.h"
#include "animation/GrooveOutlines.h"

// The equalizer, ripple, flow, groove and meteor previews, all coloured by the theme (the
// groove preview's middle note excepted).

QColor PreviewFrame::themeColor(double f, double opacity) const {
    return hsb(hue(f), theme.saturation, 1.0, opacity);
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
