#include "animation/BoxBlur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace BoxBlur {

std::array<int, 3> boxesForSigma(double sigma) {
    if (!(sigma > 0.3)) {
        return {1, 1, 1};
    }
    // Three boxes of widths wl or wl + 2 whose variances add up to sigma squared.
    constexpr int passes = 3;
    const double ideal = std::sqrt(12.0 * sigma * sigma / passes + 1.0);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0) {
        lower -= 1;
    }
    lower = std::max(lower, 1);
    const int upper = lower + 2;
    const double idealLowerCount =
        (12.0 * sigma * sigma - passes * lower * lower - 4.0 * passes * lower - 3.0 * passes) /
        (-4.0 * lower - 4.0);
    const int lowerCount = std::clamp(static_cast<int>(std::lround(idealLowerCount)), 0, passes);
    std::array<int, 3> boxes{};
    for (int i = 0; i < passes; ++i) {
        boxes[i] = i < lowerCount ? lower : upper;
    }
    return boxes;
}

int reach(const std::array<int, 3>& boxes) {
    int total = 0;
    for (int width : boxes) {
        total += (width - 1) / 2;
    }
    return total;
}

namespace {

// One box pass along a line of `count` pixels, `stride` apart, from src into dst. Pixels past
// either end are transparent, so light fades out at the borders instead of piling up.
void boxLine(const std::uint32_t* src, std::uint32_t* dst, int count, int stride, int width) {
    const int radius = (width - 1) / 2;
    const std::uint32_t scale = (1u << 16) / static_cast<std::uint32_t>(width);
    std::uint32_t sa = 0, sr = 0, sg = 0, sb = 0;
    auto add = [&](std::uint32_t px) {
        sa += px >> 24;
        sr += (px >> 16) & 0xff;
        sg += (px >> 8) & 0xff;
        sb += px & 0xff;
    };
    auto remove = [&](std::uint32_t px) {
        sa -= px >> 24;
        sr -= (px >> 16) & 0xff;
        sg -= (px >> 8) & 0xff;
        sb -= px & 0xff;
    };
    for (int i = 0; i < std::min(radius, count); ++i) {
        add(src[i * stride]);
    }
    for (int i = 0; i < count; ++i) {
        const int entering = i + radius;
        if (entering < count) {
            add(src[entering * stride]);
        }
        const std::uint32_t a = (sa * scale + 0x8000) >> 16;
        const std::uint32_t r = std::min((sr * scale + 0x8000) >> 16, a);
        const std::uint32_t g = std::min((sg * scale + 0x8000) >> 16, a);
        const std::uint32_t b = std::min((sb * scale + 0x8000) >> 16, a);
        dst[i * stride] = (a << 24) | (r << 16) | (g << 8) | b;
        const int leaving = i - radius;
        if (leaving >= 0) {
            remove(src[leaving * stride]);
        }
    }
}

}  // namespace

void blur(QImage& image, const std::array<int, 3>& boxes, const QRect& area) {
    const QRect rect = area.intersected(image.rect());
    if (rect.isEmpty() || reach(boxes) == 0) {
        return;
    }
    const int w = rect.width();
    const int h = rect.height();
    const int stride = static_cast<int>(image.bytesPerLine() / 4);
    auto* base = reinterpret_cast<std::uint32_t*>(image.bits()) + rect.y() * stride + rect.x();

    std::vector<std::uint32_t> line(static_cast<std::size_t>(std::max(w, h)));
    // Horizontal passes, row by row.
    for (int y = 0; y < h; ++y) {
        std::uint32_t* row = base + y * stride;
        for (int width : boxes) {
            if (width <= 1) {
                continue;
            }
            boxLine(row, line.data(), w, 1, width);
            std::copy(line.begin(), line.begin() + w, row);
        }
    }
    // Vertical passes, column by column through a small copy so the strided reads stay in one
    // place per column.
    std::vector<std::uint32_t> column(static_cast<std::size_t>(h));
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            column[y] = base[y * stride + x];
        }
        for (int width : boxes) {
            if (width <= 1) {
                continue;
            }
            boxLine(column.data(), line.data(), h, 1, width);
            std::copy(line.begin(), line.begin() + h, column.begin());
        }
        for (int y = 0; y < h; ++y) {
            base[y * stride + x] = column[y];
        }
    }
}

QRect opaqueBounds(const QImage& image) {
    int top = -1, bottom = -1, left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        int first = -1, last = -1;
        for (int x = 0; x < image.width(); ++x) {
            if (row[x] != 0) {
                first = x;
                break;
            }
        }
        if (first < 0) {
            continue;
        }
        for (int x = image.width() - 1; x >= first; --x) {
            if (row[x] != 0) {
                last = x;
                break;
            }
        }
        if (top < 0) {
            top = y;
        }
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (top < 0) {
        return {};
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace BoxBlur
