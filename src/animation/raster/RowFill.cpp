#include "animation/raster/RowFill.h"

#include <QImage>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "animation/raster/PixelBlend.h"
#include "animation/raster/SharedScratch.h"

namespace RowFill {

namespace {

using PixelBlend::Premultiplied;
using PixelBlend::premultiplied;

std::uint32_t packed(const Premultiplied& c, float coverage) {
    const auto channel = [coverage](float v, int shift) {
        return static_cast<std::uint32_t>(std::clamp(v * coverage, 0.0f, 1.0f) * 255.0f + 0.5f)
               << shift;
    };
    return channel(c.a, 24) | channel(c.r, 16) | channel(c.g, 8) | channel(c.b, 0);
}

// Share of the pixel [pixel, pixel + 1) inside [lo, hi).
float overlap(int pixel, double lo, double hi) {
    return static_cast<float>(
        std::clamp(std::min(hi, pixel + 1.0) - std::max(lo, double(pixel)), 0.0, 1.0));
}

}  // namespace

bool fill(QPainter& painter, const QRectF& rect, double from, double to,
          std::span<const Shades> gradients) {
    QImage* image = PixelBlend::writableImage(painter);
    if (!image) {
        return false;
    }
    const QTransform t = painter.worldTransform();
    if (t.type() > QTransform::TxScale || !(to != from)) {
        return false;
    }
    if (gradients.empty()) {
        return true;
    }
    double left = t.m11() * rect.left() + t.dx();
    double right = t.m11() * rect.right() + t.dx();
    double top = t.m22() * rect.top() + t.dy();
    double bottom = t.m22() * rect.bottom() + t.dy();
    if (left > right) {
        std::swap(left, right);
    }
    if (top > bottom) {
        std::swap(top, bottom);
    }
    const int firstColumn = std::max(0, static_cast<int>(std::floor(left)));
    const int lastColumn = std::min(image->width() - 1, static_cast<int>(std::ceil(right)) - 1);
    const int firstRow = std::max(0, static_cast<int>(std::floor(top)));
    const int lastRow = std::min(image->height() - 1, static_cast<int>(std::ceil(bottom)) - 1);
    if (firstColumn > lastColumn || firstRow > lastRow) {
        return true;
    }

    const float opacity = static_cast<float>(std::clamp(painter.opacity(), 0.0, 1.0));
    // The colour of every column at its centre, once for all rows; the gradients are laid one
    // over the other here rather than pixel by pixel.
    const QTransform back = t.inverted();
    const int columns = lastColumn - firstColumn + 1;
    struct Scratch {
        std::vector<Premultiplied> shade;
        std::vector<std::uint32_t> row;
    };
    static SharedScratch<Scratch> sharedScratch;
    const auto scratch = sharedScratch.lease();
    std::vector<Premultiplied>& shade = scratch->shade;
    std::vector<std::uint32_t>& row = scratch->row;
    shade.assign(static_cast<std::size_t>(columns), Premultiplied{});
    row.resize(static_cast<std::size_t>(columns));
    for (const Shades& gradient : gradients) {
        const std::array<Premultiplied, 3> stops = {premultiplied(gradient[0], opacity),
                                                    premultiplied(gradient[1], opacity),
                                                    premultiplied(gradient[2], opacity)};
        for (int i = 0; i < columns; ++i) {
            const double x = back.m11() * (firstColumn + i + 0.5) + back.dx();
            const double f = std::clamp((x - from) / (to - from), 0.0, 1.0);
            const int k = f < 0.5 ? 0 : 1;
            const float u = static_cast<float>(2 * f - k);
            const Premultiplied& p = stops[k];
            const Premultiplied& q = stops[k + 1];
            const Premultiplied top{p.a + (q.a - p.a) * u, p.r + (q.r - p.r) * u,
                                    p.g + (q.g - p.g) * u, p.b + (q.b - p.b) * u};
            Premultiplied& below = shade[i];
            const float keep = 1 - top.a;
            below = {top.a + below.a * keep, top.r + below.r * keep, top.g + below.g * keep,
                     top.b + below.b * keep};
        }
    }
    const auto prepare = [&](float vertical) {
        for (int i = 0; i < columns; ++i) {
            row[i] = packed(shade[i], vertical * overlap(firstColumn + i, left, right));
        }
    };
    float prepared = -1;
    for (int y = firstRow; y <= lastRow; ++y) {
        const float vertical = overlap(y, top, bottom);
        if (vertical != prepared) {
            prepare(vertical);
            prepared = vertical;
        }
        auto* pixels = reinterpret_cast<std::uint32_t*>(image->scanLine(y)) + firstColumn;
        for (int i = 0; i < columns; ++i) {
            pixels[i] = PixelBlend::sourceOver(row[i], pixels[i]);
        }
    }
    return true;
}

}  // namespace RowFill
