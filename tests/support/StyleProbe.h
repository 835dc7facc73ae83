#pragma once

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <vector>

#include "animation/EqualizerModel.h"
#include "animation/ResonanceCanvas.h"
#include "animation/raster/LayerCompositor.h"
#include "support/FakeClock.h"
#include "support/PixelDifference.h"
#include "support/ScriptedRandom.h"

// Renders one style from items made by real key presses with scripted random draws, at a chosen
// animation time, into a plain image that the tests then look at. Model time 0 is the reference
// date, so item ages are exact.
class StyleProbe {
  public:
    static constexpr int width = 400;
    static constexpr int height = 70;

    explicit StyleProbe(AnimationStyle style) {
        settings.style = style;
        settings.scale = 1.0;
        settings.flipped = false;  // top edge: image rows count from the edge
    }

    // The unit that makes a draw over lo...hi give `value`.
    static double unit(double value, double lo, double hi) { return (value - lo) / (hi - lo); }

    // One key press at model time `at`, with these unit draws queued first (the rest at 0.5).
    void press(double at, double position, const std::vector<double>& units = {}) {
        clock.set(reference().addMSecs(static_cast<qint64>(std::llround(at * 1000.0))));
        for (double u : units) {
            random.queue({u});
        }
        model.keyPressed(position, settings.style, false);
    }

    // The frame at model time `now`, drawn with frame time T.
    QImage render(double now, double T = 0) {
        clock.set(reference().addMSecs(static_cast<qint64>(std::llround(now * 1000.0))));
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        ResonanceCanvas::paint(painter, QSizeF(width, height), T, model, settings, layers);
        painter.end();
        dump(image);
        return image;
    }

    static QDateTime reference() {
        return QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    }

    FakeClock clock{reference()};
    ScriptedRandom random;
    EqualizerModel model{clock, random};
    CanvasSettings settings;
    LayerCompositor layers;

  private:
    // CLACKWAVE_PROBE_DIR=/some/dir keeps every rendered frame for a look by eye.
    void dump(const QImage& image) {
        const QString dir = qEnvironmentVariable("CLACKWAVE_PROBE_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            image.save(QStringLiteral("%1/%2-%3.png")
                           .arg(dir)
                           .arg(static_cast<int>(settings.style))
                           .arg(m_dumped++, 3, 10, QChar('0')));
        }
    }
    static inline int m_dumped = 0;
};

// Sum of alpha over a rectangle of image pixels (y = 0 is the image's top row).
inline double lightIn(const QImage& image, QRect area) {
    area = area.intersected(image.rect());
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            sum += qAlpha(row[x]);
        }
    }
    return sum;
}

inline double totalLight(const QImage& image) {
    return lightIn(image, image.rect());
}

// The alpha-weighted centre of everything drawn; (-1, -1) for an empty picture.
inline QPointF centreOfLight(const QImage& image) {
    double sum = 0;
    double sx = 0;
    double sy = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double a = qAlpha(row[x]);
            sum += a;
            sx += a * (x + 0.5);
            sy += a * (y + 0.5);
        }
    }
    return sum > 0 ? QPointF(sx / sum, sy / sum) : QPointF(-1, -1);
}

// Share of the light of `a` that `b`, upside down, does not match: 0 for a perfect mirror.
inline double mirrorMismatch(const QImage& a, const QImage& b) {
    const QImage flipped = b.mirrored(false, true);
    double differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            differing += std::abs(qAlpha(a.pixel(x, y)) - qAlpha(flipped.pixel(x, y)));
        }
    }
    const double total = totalLight(a);
    return total > 0 ? differing / total : 0;
}
