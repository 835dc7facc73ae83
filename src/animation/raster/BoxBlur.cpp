#include "animation/raster/BoxBlur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "animation/raster/SharedScratch.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if !defined(__SSE2__)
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
#endif

#if defined(__SSE2__)
// The same passes two pixels at a time: each 16-bit lane of a vector is one channel of one of
// two pixels, and the arithmetic is exactly that of spread() and average().

inline __m128i widen(__m128i twoPixels) {
    return _mm_unpacklo_epi8(twoPixels, _mm_setzero_si128());
}

inline __m128i widenPair(std::uint32_t a, std::uint32_t b) {
    return widen(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(a)),
                                    _mm_cvtsi32_si128(static_cast<int>(b))));
}

// (sum * scale + 0x8000) >> 16 per lane, from the high and low halves of the product; colour
// capped at its pixel's alpha; both pixels packed into the low 64 bits.
inline __m128i averagePair(__m128i sum, __m128i scale) {
    const __m128i low = _mm_mullo_epi16(sum, scale);
    __m128i v = _mm_add_epi16(_mm_mulhi_epu16(sum, scale), _mm_srli_epi16(low, 15));
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xff), 0xff);
    v = _mm_min_epi16(v, alpha);
    return _mm_packus_epi16(v, v);
}

// boxRow over two rows at once (b may repeat a; its output then goes to a scratch row).
void boxRowPair(const std::uint32_t* srcA, const std::uint32_t* srcB, std::uint32_t* dstA,
                std::uint32_t* dstB, int count, int width) {
    const int radius = (width - 1) / 2;
    const __m128i scale = _mm_set1_epi16(static_cast<short>((1u << 16) / width));
    __m128i sum = _mm_setzero_si128();
    for (int i = 0; i < std::min(radius, count); ++i) {
        sum = _mm_add_epi16(sum, widenPair(srcA[i], srcB[i]));
    }
    for (int i = 0; i < count; ++i) {
        if (i + radius < count) {
            sum = _mm_add_epi16(sum, widenPair(srcA[i + radius], srcB[i + radius]));
        }
        const __m128i out = averagePair(sum, scale);
        dstA[i] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(out));
        dstB[i] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(out, 4)));
        if (i - radius >= 0) {
            sum = _mm_sub_epi16(sum, widenPair(srcA[i - radius], srcB[i - radius]));
        }
    }
}

// Adds (or with `subtract`, takes away) a row of pixels to the column sums, two at a time.
void addRow(std::uint64_t* sums, const std::uint32_t* row, int width, bool subtract) {
    int x = 0;
    for (; x + 1 < width; x += 2) {
        auto* at = reinterpret_cast<__m128i*>(sums + x);
        const __m128i pixels = widen(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + x)));
        const __m128i before = _mm_loadu_si128(at);
        _mm_storeu_si128(at,
                         subtract ? _mm_sub_epi16(before, pixels) : _mm_add_epi16(before, pixels));
    }
    for (; x < width; ++x) {
        sums[x] = subtract ? sums[x] - spread(row[x]) : sums[x] + spread(row[x]);
    }
}

void averageRow(const std::uint64_t* sums, std::uint32_t* out, int width, std::uint32_t scale) {
    const __m128i scales = _mm_set1_epi16(static_cast<short>(scale));
    int x = 0;
    for (; x + 1 < width; x += 2) {
        const __m128i sum = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + x));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), averagePair(sum, scales));
    }
    for (; x < width; ++x) {
        out[x] = average(sums[x], scale);
    }
}
#else
void addRow(std::uint64_t* sums, const std::uint32_t* row, int width, bool subtract) {
    for (int x = 0; x < width; ++x) {
        sums[x] = subtract ? sums[x] - spread(row[x]) : sums[x] + spread(row[x]);
    }
}

void averageRow(const std::uint64_t* sums, std::uint32_t* out, int width, std::uint32_t scale) {
    for (int x = 0; x < width; ++x) {
        out[x] = average(sums[x], scale);
    }
}
#endif

// One box pass down the columns: every column keeps its own running sum while the rows go by,
// so memory is read row after row.
void boxColumns(const std::uint32_t* src, qsizetype srcStride, std::uint32_t* dst,
                qsizetype dstStride, int width, int height, int box,
                std::vector<std::uint64_t>& sums) {
    const int radius = (box - 1) / 2;
    const std::uint32_t scale = (1u << 16) / static_cast<std::uint32_t>(box);
    sums.assign(static_cast<std::size_t>(width), 0);
    for (int y = 0; y < std::min(radius, height); ++y) {
        addRow(sums.data(), src + y * srcStride, width, false);
    }
    for (int y = 0; y < height; ++y) {
        if (y + radius < height) {
            addRow(sums.data(), src + (y + radius) * srcStride, width, false);
        }
        averageRow(sums.data(), dst + y * dstStride, width, scale);
        if (y - radius >= 0) {
            addRow(sums.data(), src + (y - radius) * srcStride, width, true);
        }
    }
}

// The columns [first, last] of the two rows that hold light; first > last when none does.
struct LitSpan {
    int first;
    int last;
};
LitSpan litSpan(const std::uint32_t* a, const std::uint32_t* b, int count) {
    int first = 0;
    while (first < count && (a[first] | b[first]) == 0) {
        ++first;
    }
    int last = count - 1;
    while (last > first && (a[last] | b[last]) == 0) {
        --last;
    }
    return {first, first < count ? last : -1};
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
    struct Scratch {
        std::vector<std::uint32_t> line;
        std::vector<std::uint32_t> copy;
        std::vector<std::uint64_t> sums;
    };
    static SharedScratch<Scratch> sharedScratch;
    const auto scratch = sharedScratch.lease();
    std::vector<std::uint32_t>& line = scratch->line;
    std::vector<std::uint32_t>& copy = scratch->copy;
    std::vector<std::uint64_t>& sums = scratch->sums;
    // The rows that hold light before the vertical passes.
    int litTop = h;
    int litBottom = -1;
    // And the columns that hold light after the horizontal passes: those outside stay dark.
    int litLeft = w;
    int litRight = -1;
#if defined(__SSE2__)
    // Rows go two at a time; an odd last row is paired with itself.
    line.resize(2 * static_cast<std::size_t>(w));
    for (int y = 0; y < h; y += 2) {
        std::uint32_t* rowA = base + y * stride;
        std::uint32_t* rowB = y + 1 < h ? rowA + stride : rowA;
        // Only the lit part of a row and what each pass spreads it into can change: rows without
        // light (the margins a piece is blurred into) and the dark ends of the others are left.
        const LitSpan lit = litSpan(rowA, rowB, w);
        if (lit.first <= lit.last) {
            litTop = std::min(litTop, y);
            litBottom = y + 1 < h ? y + 1 : y;
        }
        int spread = 0;
        for (int box : boxes) {
            if (box <= 1 || lit.first > lit.last) {
                continue;
            }
            spread += (box - 1) / 2;
            const int from = std::max(lit.first - spread, 0);
            const int count = std::min(lit.last + spread, w - 1) - from + 1;
            boxRowPair(rowA + from, rowB + from, line.data(), line.data() + count, count, box);
            std::copy(line.begin(), line.begin() + count, rowA + from);
            if (rowB != rowA) {
                std::copy(line.begin() + count, line.begin() + 2 * count, rowB + from);
            }
        }
        if (lit.first <= lit.last) {
            litLeft = std::min(litLeft, std::max(lit.first - spread, 0));
            litRight = std::max(litRight, std::min(lit.last + spread, w - 1));
        }
    }
#else
    line.resize(static_cast<std::size_t>(w));
    for (int y = 0; y < h; ++y) {
        std::uint32_t* row = base + y * stride;
        if (const LitSpan lit = litSpan(row, row, w); lit.first > lit.last) {
            continue;
        }
        litTop = std::min(litTop, y);
        litBottom = y;
        litLeft = 0;
        litRight = w - 1;
        for (int box : boxes) {
            if (box <= 1) {
                continue;
            }
            boxRow(row, line.data(), w, box);
            std::copy(line.begin(), line.begin() + w, row);
        }
    }
#endif
    if (litTop > litBottom) {
        return;
    }
    // The vertical passes read rows they must not overwrite, so they go back and forth between
    // the image and a copy, which is copied back only if the last pass ends in the copy. Each
    // pass works on the lit rows and what the passes so far spread them into; rows past those
    // are dark in both, so the passes take them as the dark beyond the area.
    const int cols = litRight - litLeft + 1;
    std::uint32_t* const columns = base + litLeft;
    copy.resize(static_cast<std::size_t>(cols) * h);
    bool inCopy = false;
    int top = litTop;
    int bottom = litBottom;
    for (int box : boxes) {
        if (box <= 1) {
            continue;
        }
        const int lastTop = top;
        const int lastBottom = bottom;
        top = std::max(top - (box - 1) / 2, 0);
        bottom = std::min(bottom + (box - 1) / 2, h - 1);
        std::uint32_t* image = columns + top * stride;
        std::uint32_t* copied = copy.data() + top * cols;
        if (inCopy) {
            // The copy's rows the last pass did not reach hold an earlier blur's pixels.
            std::fill(copied, copy.data() + lastTop * cols, 0u);
            std::fill(copy.data() + (lastBottom + 1) * cols, copy.data() + (bottom + 1) * cols, 0u);
            boxColumns(copied, cols, image, stride, cols, bottom - top + 1, box, sums);
        } else {
            boxColumns(image, stride, copied, cols, cols, bottom - top + 1, box, sums);
        }
        inCopy = !inCopy;
    }
    if (inCopy) {
        for (int y = top; y <= bottom; ++y) {
            std::copy(copy.begin() + y * cols, copy.begin() + (y + 1) * cols, columns + y * stride);
        }
    }
}

namespace {

// Whether the eight pixels from `pixels` are all clear.
inline bool clearRun(const std::uint32_t* pixels) {
    std::uint32_t any = 0;
    for (int i = 0; i < 8; ++i) {
        any |= pixels[i];
    }
    return any == 0;
}

// The lit pixels of a row between begin and end as [first, last]; first > last when none is.
// Mostly empty rows of a wide strip: eight clear pixels are skipped at a time from either end.
LitSpan rowLitSpan(const std::uint32_t* row, int begin, int end) {
    int x = begin;
    while (x + 8 <= end && clearRun(row + x)) {
        x += 8;
    }
    while (x < end && row[x] == 0) {
        ++x;
    }
    if (x == end) {
        return {end, end - 1};
    }
    const int first = x;
    x = end;
    while (x - 8 >= first && clearRun(row + x - 8)) {
        x -= 8;
    }
    while (row[x - 1] == 0) {
        --x;
    }
    return {first, x - 1};
}

}  // namespace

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
        const LitSpan lit = rowLitSpan(row, begin, end);
        if (lit.first > lit.last) {
            continue;
        }
        if (top < 0) {
            top = y;
        }
        bottom = y;
        left = std::min(left, lit.first);
        right = std::max(right, lit.last);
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
        // Most rows of a layer hold nothing, and the others little: the strips holding the
        // first and the last lit pixel are lit, only those between them are looked into.
        const LitSpan lit = rowLitSpan(row, 0, width);
        if (lit.first > lit.last) {
            continue;
        }
        const int firstStrip = lit.first / stripWidth;
        const int lastStrip = lit.last / stripWidth;
        for (int strip : {firstStrip, lastStrip}) {
            if (tops[strip] < 0) {
                tops[strip] = y;
            }
            bottoms[strip] = y;
        }
        for (int strip = firstStrip + 1; strip < lastStrip; ++strip) {
            const int end = std::min(width, (strip + 1) * stripWidth);
            int x = strip * stripWidth;
            // Mostly empty: eight pixels at a time until something shows.
            while (x + 8 <= end && clearRun(row + x)) {
                x += 8;
            }
            for (; x < end; ++x) {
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
