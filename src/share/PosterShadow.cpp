#include "share/PosterShadow.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Widths of three boxes whose repeated average matches a Gaussian of standard deviation sigma.
std::array<int, 3> boxRadii(double sigma) {
    const double ideal = std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0) {
        --lower;
    }
    const int upper = lower + 2;
    const double m =
        (12.0 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9.0) / (-4.0 * lower - 4.0);
    const int lowerCount = static_cast<int>(std::lround(m));
    std::array<int, 3> radii{};
    for (int i = 0; i < 3; ++i) {
        radii[static_cast<size_t>(i)] = ((i < lowerCount ? lower : upper) - 1) / 2;
    }
    return radii;
}

// One running-sum box pass along a line of `count` samples `stride` apart, edges clamped to 0.
void boxLine(uchar* data, int count, int stride, int radius, std::vector<int>& scratch) {
    if (radius <= 0 || count <= 0) {
        return;
    }
    scratch.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        scratch[static_cast<size_t>(i)] = data[static_cast<ptrdiff_t>(i) * stride];
    }
    const int window = 2 * radius + 1;
    int sum = 0;
    for (int i = 0; i <= std::min(radius, count - 1); ++i) {
        sum += scratch[static_cast<size_t>(i)];
    }
    for (int i = 0; i < count; ++i) {
        data[static_cast<ptrdiff_t>(i) * stride] = static_cast<uchar>((sum + window / 2) / window);
        const int entering = i + radius + 1;
        const int leaving = i - radius;
        if (entering < count) {
            sum += scratch[static_cast<size_t>(entering)];
        }
        if (leaving >= 0) {
            sum -= scratch[static_cast<size_t>(leaving)];
        }
    }
}

}  // namespace

namespace PosterShadow {

void blurAlpha(QImage& alpha, double sigmaPixels) {
    if (alpha.isNull() || sigmaPixels <= 0.0) {
        return;
    }
    const int width = alpha.width();
    const int height = alpha.height();
    const int stride = static_cast<int>(alpha.bytesPerLine());
    uchar* bits = alpha.bits();
    std::vector<int> scratch;
    for (int radius : boxRadii(sigmaPixels)) {
        for (int y = 0; y < height; ++y) {
            boxLine(bits + static_cast<ptrdiff_t>(y) * stride, width, 1, radius, scratch);
        }
        for (int x = 0; x < width; ++x) {
            boxLine(bits + x, height, stride, radius, scratch);
        }
    }
}

void draw(QPainter& painter, const QPainterPath& shape, const QColor& color, double radius,
          QPointF offset) {
    if (shape.isEmpty() || color.alpha() == 0) {
        return;
    }
    // Work in device pixels so the blur is as fine as the output, but at most half resolution
    // past a few points of blur, where the result is soft anyway.
    const double deviceScale =
        painter.device()->devicePixelRatioF() *
        std::hypot(painter.worldTransform().m11(), painter.worldTransform().m12());
    const double workScale = radius > 4.0 ? deviceScale / 2.0 : deviceScale;
    const QRectF bounds = shape.boundingRect().translated(offset).adjusted(
        -3.0 * radius, -3.0 * radius, 3.0 * radius, 3.0 * radius);
    const QSize pixels(static_cast<int>(std::ceil(bounds.width() * workScale)),
                       static_cast<int>(std::ceil(bounds.height() * workScale)));
    if (pixels.isEmpty()) {
        return;
    }

    QImage mask(pixels, QImage::Format_Alpha8);
    mask.fill(Qt::transparent);
    {
        QPainter maskPainter(&mask);
        maskPainter.setRenderHint(QPainter::Antialiasing);
        maskPainter.scale(workScale, workScale);
        maskPainter.translate(-bounds.topLeft() + offset);
        maskPainter.fillPath(shape, Qt::black);
    }
    blurAlpha(mask, radius * workScale);

    QImage tinted(pixels, QImage::Format_ARGB32_Premultiplied);
    tinted.fill(color);
    {
        QPainter tintPainter(&tinted);
        tintPainter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        tintPainter.drawImage(0, 0, mask);
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(bounds, tinted);
    painter.restore();
}

}  // namespace PosterShadow
