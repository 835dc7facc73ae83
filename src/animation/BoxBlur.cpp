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
    // Sums of one box must fit the 16-bit lanes of the passes.
    lower = std::min(lower, 251);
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

// A pixel spread into four 16-bit lanes of one 64-bit word (alpha, red, green, blue), so one
// add or subtract moves all four channels. Sums of up to 257 pixels fit in a lane.
inline std::uint64_t spread(std::uint32_t px) {
    return (static_cast<std::uint64_t>(px >> 24) << 48) |
           (static_cast<std::uint64_t>((px >> 16) & 0xff) << 32) |
           (static_cast<std::uint64_t>((px >> 8) & 0xff) << 16) | (px & 0xff);
}

inline std::uint32_t average(std::uint64_t sum, std::uint32_t scale) {
    const std::uint32_t a = (static_cast<std::uint32_t>(sum >> 48) * scale + 0x8000) >> 16;
    const std::uint32_t r =
        std::min((static_cast<std::uint32_t>((sum >> 32) & 0xffff) * scale + 0x8000) >> 16, a);
    const std::uint32_t g =
        std::min((static_cast<std::uint32_t>((sum >> 16) & 0xffff) * scale + 0x8000) >> 16, a);
    const std::uint32_t b =
        std::min((static_cast<std::uint32_t>(sum & 0xffff) * scale + 0x8000) >> 16, a);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// One box pass along a row of `count` pixels from src into dst. Pixels past either end are
// transparent, so light fades out at the borders instead of piling up.
void boxRow(const std::uint32_t* src, std::uint32_t* dst, int count, int width) {
    const int radius = (width - 1) / 2;
    const std::uint32_t scale = (1u << 16) / static_cast<std::uint32_t>(width);
    std::uint64_t sum = 0;
    for (int i = 0; i < std::min(radius, count); ++i) {
        sum += spread(src[i]);
    }
    for (int i = 0; i < count; ++i) {
        if (i + radius < count) {
            sum += spread(src[i + radius]);
        }
        dst[i] = average(sum, scale);
        if (i - radius >= 0) {
            sum -= spread(src[i - radius]);
        }
    }
}

// One box pass down the columns: every column keeps its own running sum while the rows go by,
// so memory is read row after row.
void boxColumns(const std::uint32_t* src, int srcStride, std::uint32_t* dst, int dstStride,
                int width, int height, int box, std::vector<std::uint64_t>& sums) {
    const int radius = (box - 1) / 2;
    const std::uint32_t scale = (1u << 16) / static_cast<std::uint32_t>(box);
    sums.assign(static_cast<std::size_t>(width), 0);
    for (int y = 0; y < std::min(radius, height); ++y) {
        const std::uint32_t* row = src + y * srcStride;
        for (int x = 0; x < width; ++x) {
            sums[x] += spread(row[x]);
        }
    }
    for (int y = 0; y < height; ++y) {
        if (y + radius < height) {
            const std::uint32_t* entering = src + (y + radius) * srcStride;
            for (int x = 0; x < width; ++x) {
                sums[x] += spread(entering[x]);
            }
        }
        std::uint32_t* out = dst + y * dstStride;
        for (int x = 0; x < width; ++x) {
            out[x] = average(sums[x], scale);
        }
        if (y - radius >= 0) {
            const std::uint32_t* leaving = src + (y - radius) * srcStride;
            for (int x = 0; x < width; ++x) {
                sums[x] -= spread(leaving[x]);
            }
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

    // Scratch kept between calls: a frame blurs many layers and should not allocate for each.
    thread_local std::vector<std::uint32_t> line;
    thread_local std::vector<std::uint32_t> copy;
    thread_local std::vector<std::uint64_t> sums;
    line.resize(static_cast<std::size_t>(w));
    for (int y = 0; y < h; ++y) {
        std::uint32_t* row = base + y * stride;
        for (int box : boxes) {
            if (box <= 1) {
                continue;
            }
            boxRow(row, line.data(), w, box);
            std::copy(line.begin(), line.begin() + w, row);
        }
    }
    // The vertical passes read the rows they have not yet replaced, so they go through a copy.
    copy.resize(static_cast<std::size_t>(w) * h);
    for (int box : boxes) {
        if (box <= 1) {
            continue;
        }
        for (int y = 0; y < h; ++y) {
            std::copy(base + y * stride, base + y * stride + w, copy.begin() + y * w);
        }
        boxColumns(copy.data(), w, base, stride, w, h, box, sums);
    }
}

QRect opaqueBounds(const QImage& image, QRect within) {
    within = within.isNull() ? image.rect() : within.intersected(image.rect());
    if (within.isEmpty()) {
        return {};
    }
    const int begin = within.left();
    const int end = within.right() + 1;
    int top = -1, bottom = -1, left = end, right = -1;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        int first = -1, last = -1;
        for (int x = begin; x < end; ++x) {
            if (row[x] != 0) {
                first = x;
                break;
            }
        }
        if (first < 0) {
            continue;
        }
        for (int x = end - 1; x >= first; --x) {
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

std::vector<QRect> opaqueRegions(const QImage& image, int stripWidth, int gap) {
    const int width = image.width();
    const int height = image.height();
    stripWidth = std::max(stripWidth, 1);
    const int strips = (width + stripWidth - 1) / stripWidth;
    // Row range of the drawn pixels in each strip; top -1 when the strip is empty.
    std::vector<int> tops(static_cast<std::size_t>(strips), -1);
    std::vector<int> bottoms(static_cast<std::size_t>(strips), -1);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        for (int strip = 0; strip < strips; ++strip) {
            const int end = std::min(width, (strip + 1) * stripWidth);
            for (int x = strip * stripWidth; x < end; ++x) {
                if (row[x] != 0) {
                    if (tops[strip] < 0) {
                        tops[strip] = y;
                    }
                    bottoms[strip] = y;
                    break;
                }
            }
        }
    }
    std::vector<QRect> regions;
    int lastFilledEnd = -1;  // x just past the last strip that held something
    for (int strip = 0; strip < strips; ++strip) {
        if (tops[strip] < 0) {
            continue;
        }
        const int left = strip * stripWidth;
        const int right = std::min(width, left + stripWidth) - 1;
        const QRect rect(QPoint(left, tops[strip]), QPoint(right, bottoms[strip]));
        if (!regions.empty() && left - lastFilledEnd < gap) {
            regions.back() = regions.back().united(rect);
        } else {
            regions.push_back(rect);
        }
        lastFilledEnd = right + 1;
    }
    return regions;
}

}  // namespace BoxBlur
