#pragma once

#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <algorithm>
#include <cmath>

#include "animation/ResonanceCanvas.h"
#include "animation/raster/LayerCompositor.h"

// Renders canvas frames into images and asks where light is, for tests of what a user sees.
namespace RenderProbe {

// The reference date itself, so that model times start at 0.
inline QDateTime referenceDate() {
    return QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
}

// One frame of `size` points on a transparent image at the given pixel ratio.
inline QImage render(const EqualizerModel& model, const CanvasSettings& settings, QSize size,
                     double time, double ratio = 1.0) {
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    LayerCompositor layers;
    ResonanceCanvas::paint(painter, QSizeF(size), time, model, settings, layers);
    painter.end();
    return image;
}

// Largest alpha inside the rectangle (image pixels, clipped).
inline int maxAlpha(const QImage& image, QRect rect) {
    rect = rect.intersected(image.rect());
    int best = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            best = std::max(best, qAlpha(image.pixel(x, y)));
        }
    }
    return best;
}

// Number of pixels in the rectangle with alpha above the threshold.
inline int litCount(const QImage& image, QRect rect = QRect(), int threshold = 0) {
    rect = rect.isNull() ? image.rect() : rect.intersected(image.rect());
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            count += qAlpha(image.pixel(x, y)) > threshold ? 1 : 0;
        }
    }
    return count;
}

// Sum of alpha over the rectangle.
inline double totalAlpha(const QImage& image, QRect rect = QRect()) {
    rect = rect.isNull() ? image.rect() : rect.intersected(image.rect());
    double sum = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            sum += qAlpha(image.pixel(x, y));
        }
    }
    return sum;
}

// Alpha-weighted mean x of the image's light; -1 when the image is dark.
inline double lightCentreX(const QImage& image) {
    double sum = 0;
    double weighted = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int a = qAlpha(image.pixel(x, y));
            sum += a;
            weighted += a * x;
        }
    }
    return sum > 0 ? weighted / sum : -1;
}

// Alpha-weighted mean y of the image's light (0 at the top row); -1 when dark.
inline double lightCentreY(const QImage& image) {
    double sum = 0;
    double weighted = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int a = qAlpha(image.pixel(x, y));
            sum += a;
            weighted += a * y;
        }
    }
    return sum > 0 ? weighted / sum : -1;
}

// Mean absolute alpha difference of two equally sized images.
inline double meanAlphaDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) {
        return 255;
    }
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            sum += std::abs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y)));
        }
    }
    return sum / (a.width() * a.height());
}

inline QImage mirrored(const QImage& image) {
    return image.mirrored(false, true);
}

}  // namespace RenderProbe
