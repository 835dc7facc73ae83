#include "animation/raster/RadialFill.h"

#include <QImage>
#include <QRadialGradient>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>

#include "animation/CanvasConventions.h"
#include "animation/raster/PixelBlend.h"
#include "animation/raster/SpanBlend.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace RadialFill {

namespace {

// Most profile samples from the centre to the rim.
constexpr int maxSamples = 512;

using PixelBlend::sourceOver;

// The image and the transform to its pixels when the disc can be written straight into them.
QImage* directTarget(QPainter& painter, QTransform& toPixels) {
    QImage* image = PixelBlend::writableImage(painter);
    if (!image || painter.opacity() != 1.0) {
        return nullptr;
    }
    toPixels = painter.worldTransform();
    if (toPixels.type() > QTransform::TxScale ||
        std::abs(std::abs(toPixels.m11()) - std::abs(toPixels.m22())) > 1e-9) {
        return nullptr;
    }
    return image;
}

// Premultiplied colour per profile sample, as a gradient's colour table would hold it, and the
// last sample that is not empty.
struct ColourTable {
    std::array<std::uint32_t, maxSamples + 1> lut;
    int samples = 0;
    int lastLit = -1;
};

// The premultiplied pixel of channels (0...255 as a colour gives them) at `alpha`.
std::uint32_t sample(float alpha, float red, float green, float blue) {
    const auto channel = [alpha](float c) { return static_cast<std::uint32_t>(c * alpha + 0.5f); };
    return (static_cast<std::uint32_t>(alpha * 255.0f + 0.5f) << 24) | (channel(red) << 16) |
           (channel(green) << 8) | channel(blue);
}

// The table of `samples` samples; four samples per pixel of radius are finer than the eye can
// follow.
void buildTable(ColourTable& table, float red, float green, float blue, std::span<const Stop> stops,
                int samples) {
    std::array<std::uint32_t, maxSamples + 1>& lut = table.lut;
    table.samples = samples;
    // With every channel in 0...255 none rounds above the alpha, so a sample whose alpha rounds
    // to nothing is empty. The faint rim of a glow is not worked out at all: past the first of
    // the stops that all stay below half a level (with room for rounding), every sample lies
    // between two of them.
    const auto plain = [](float c) { return c >= 0.0f && c <= 255.0f; };
    const bool inRange = plain(red) && plain(green) && plain(blue);
    std::size_t faint = stops.size();
    while (inRange && faint > 0 && stops[faint - 1].opacity < 0.0019) {
        --faint;
    }
    std::array<float, maxSamples> alphas;
    int lit = samples;
    std::size_t segment = 1;
    for (int i = 0; i < samples; ++i) {
        const double t = i / double(samples - 1);
        while (segment + 1 < stops.size() && t > stops[segment].at) {
            ++segment;
        }
        if (stops.size() > 1 ? segment - 1 >= faint : faint == 0) {
            lit = i;
            break;
        }
        double a = stops.front().opacity;
        if (stops.size() > 1) {
            const Stop& from = stops[segment - 1];
            const Stop& to = stops[segment];
            const double span = to.at - from.at;
            const double k = span > 0 ? std::clamp((t - from.at) / span, 0.0, 1.0) : 1.0;
            a = from.opacity + k * (to.opacity - from.opacity);
        }
        alphas[i] = static_cast<float>(std::clamp(a, 0.0, 1.0));
    }
    while (inRange && lit > 0 && static_cast<std::uint32_t>(alphas[lit - 1] * 255.0f + 0.5f) == 0) {
        --lit;
    }
    int i = 0;
#if defined(__SSE2__)
    if (inRange) {
        // sample() on four float lanes, blue to alpha, which pack into the pixel's bytes.
        const __m128 channels = _mm_setr_ps(blue, green, red, 255.0f);
        const __m128 half = _mm_set1_ps(0.5f);
        for (; i < lit; ++i) {
            const __m128i bytes =
                _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(channels, _mm_set1_ps(alphas[i])), half));
            const __m128i words = _mm_packs_epi32(bytes, bytes);
            lut[i] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
        }
    }
#endif
    for (; i < lit; ++i) {
        lut[i] = sample(alphas[i], red, green, blue);
    }
    std::fill(lut.begin() + lit, lut.begin() + samples + 1, 0);  // the empty rim and past it
    table.lastLit = lit - 1;
    while (table.lastLit >= 0 && lut[table.lastLit] == 0) {
        --table.lastLit;
    }
}

// The discs of a blurred segment come in runs of the same colour, profile and size: their table
// is built once for the run.
class TableCache {
  public:
    const ColourTable& tableFor(float red, float green, float blue, std::span<const Stop> stops,
                                int samples) {
        const bool same = m_kept && samples == m_table.samples && red == m_red &&
                          green == m_green && blue == m_blue && stops.size() == m_stopCount &&
                          std::equal(stops.begin(), stops.end(), m_stops.begin(),
                                     [](const Stop& a, const Stop& b) {
                                         return a.at == b.at && a.opacity == b.opacity;
                                     });
        if (!same) {
            buildTable(m_table, red, green, blue, stops, samples);
            m_red = red;
            m_green = green;
            m_blue = blue;
            // Longer profiles than any style draws are built every time.
            m_kept = stops.size() <= m_stops.size();
            m_stopCount = m_kept ? stops.size() : 0;
            std::copy_n(stops.begin(), m_stopCount, m_stops.begin());
        }
        return m_table;
    }

  private:
    ColourTable m_table;
    float m_red = 0, m_green = 0, m_blue = 0;
    std::array<Stop, 16> m_stops{};
    std::size_t m_stopCount = 0;
    bool m_kept = false;
};

// Where the pixels of one row of a disc take their colour from.
struct RowSampler {
    float cx;
    float dy2;
    float limit;
    float toIndex;
    const ColourTable& table;
};

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// fillRow's four lanes widened to eight where the processor has the registers for it (the build
// targets the x86-64 baseline; FMA stays off, so products and sums round as in the narrow loop).
// Returns the first pixel not done.
[[gnu::target("avx2")]] int fillRowWide(std::uint32_t* row, int x, int last, int width,
                                        const RowSampler& s) {
    const __m256 cx = _mm256_set1_ps(s.cx);
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256 dy2 = _mm256_set1_ps(s.dy2);
    const __m256 limit = _mm256_set1_ps(s.limit);
    const __m256 toIndex = _mm256_set1_ps(s.toIndex);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i lastX = _mm256_set1_epi32(last);
    const __m256i outsideIndex = _mm256_set1_epi32(s.table.samples);
    const auto* lut = reinterpret_cast<const int*>(s.table.lut.data());
    for (; x <= last && x <= width - 8; x += 8) {
        const __m256i xs = _mm256_add_epi32(_mm256_set1_epi32(x), lanes);
        const __m256 dx = _mm256_sub_ps(_mm256_add_ps(_mm256_cvtepi32_ps(xs), half), cx);
        const __m256 d2 = _mm256_add_ps(_mm256_mul_ps(dx, dx), dy2);
        __m256i index =
            _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(_mm256_sqrt_ps(d2), toIndex), half));
        const __m256i outside = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpgt_epi32(xs, lastX),
                            _mm256_castps_si256(_mm256_cmp_ps(d2, limit, _CMP_GE_OQ))),
            _mm256_cmpgt_epi32(index, outsideIndex));
        index = _mm256_blendv_epi8(index, outsideIndex, outside);
        SpanBlend::lay8(row + x, _mm256_i32gather_epi32(lut, index, 4));
    }
    return x;
}
#endif

// Pixels first...last of `row` (an image row `width` long), the pixels outside the disc left as
// they are.
void fillRow(std::uint32_t* row, int first, int last, int width, const RowSampler& s) {
    int x = first;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide) {
        x = fillRowWide(row, x, last, width, s);
    }
#endif
#if defined(__SSE2__)
    // Four pixels at a time as far as the row has four; the lanes past `last` or outside the rim
    // lay an empty source, which leaves their pixel as it was.
    const __m128 cx = _mm_set1_ps(s.cx);
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 dy2 = _mm_set1_ps(s.dy2);
    const __m128 limit = _mm_set1_ps(s.limit);
    const __m128 toIndex = _mm_set1_ps(s.toIndex);
    const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3);
    const __m128i lastX = _mm_set1_epi32(last);
    const __m128i outsideIndex = _mm_set1_epi32(s.table.samples);
    for (; x <= last && x <= width - 4; x += 4) {
        const __m128i xs = _mm_add_epi32(_mm_set1_epi32(x), lanes);
        const __m128 dx = _mm_sub_ps(_mm_add_ps(_mm_cvtepi32_ps(xs), half), cx);
        const __m128 d2 = _mm_add_ps(_mm_mul_ps(dx, dx), dy2);
        __m128i index = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_sqrt_ps(d2), toIndex), half));
        const __m128i outside = _mm_or_si128(
            _mm_or_si128(_mm_cmpgt_epi32(xs, lastX), _mm_castps_si128(_mm_cmpge_ps(d2, limit))),
            _mm_cmpgt_epi32(index, outsideIndex));
        index =
            _mm_or_si128(_mm_and_si128(outside, outsideIndex), _mm_andnot_si128(outside, index));
        alignas(16) std::array<std::int32_t, 4> at;
        _mm_store_si128(reinterpret_cast<__m128i*>(at.data()), index);
        SpanBlend::lay4(row + x, _mm_setr_epi32(static_cast<int>(s.table.lut[at[0]]),
                                                static_cast<int>(s.table.lut[at[1]]),
                                                static_cast<int>(s.table.lut[at[2]]),
                                                static_cast<int>(s.table.lut[at[3]])));
    }
#endif
    for (; x <= last; ++x) {
        const float dx = static_cast<float>(x) + 0.5f - s.cx;
        const float d2 = dx * dx + s.dy2;
        if (d2 >= s.limit) {
            continue;
        }
        const std::uint32_t source =
            s.table
                .lut[std::min(static_cast<int>(std::sqrt(d2) * s.toIndex + 0.5f), s.table.samples)];
        if (source != 0) {
            row[x] = sourceOver(source, row[x]);
        }
    }
}

void fillPixels(QImage& image, QPointF centre, double radius, const QColor& colour,
                std::span<const Stop> stops) {
    if (centre.x() + radius < 0 || centre.x() - radius > image.width() || centre.y() + radius < 0 ||
        centre.y() - radius > image.height()) {
        return;
    }
    thread_local TableCache cache;
    const int samples = std::clamp(static_cast<int>(std::ceil(4 * radius)) + 1, 8, maxSamples);
    // One conversion from the colour's spec, not one per channel (an extended colour keeps its
    // own channels, as it gives them).
    const QColor rgb = colour.spec() == QColor::ExtendedRgb ? colour : colour.toRgb();
    const ColourTable& table = cache.tableFor(
        static_cast<float>(rgb.redF()) * 255.0f, static_cast<float>(rgb.greenF()) * 255.0f,
        static_cast<float>(rgb.blueF()) * 255.0f, stops, samples);
    // A faint rim rounds to nothing: only the disc out to the last visible sample is visited
    // (half a sample further, so no pixel that shows is left out).
    if (table.lastLit < 0) {
        return;
    }
    const float toIndex = static_cast<float>((samples - 1) / radius);
    radius = std::min(radius, (table.lastLit + 1.0) * radius / (samples - 1));
    const int left = std::max(0, static_cast<int>(std::floor(centre.x() - radius)));
    const int right = std::min(image.width() - 1, static_cast<int>(std::ceil(centre.x() + radius)));
    const int top = std::max(0, static_cast<int>(std::floor(centre.y() - radius)));
    const int bottom =
        std::min(image.height() - 1, static_cast<int>(std::ceil(centre.y() + radius)));
    if (left > right || top > bottom) {
        return;
    }
    const float cx = static_cast<float>(centre.x());
    const float cy = static_cast<float>(centre.y());
    const float limit = static_cast<float>(radius * radius);
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (int y = top; y <= bottom; ++y) {
        const float dy = static_cast<float>(y) + 0.5f - cy;
        const float dy2 = dy * dy;
        if (dy2 >= limit) {
            continue;
        }
        // Only the chord of the disc on this row.
        const float chord = std::sqrt(limit - dy2);
        const int from = std::max(left, static_cast<int>(cx - chord - 0.5f));
        const int to = std::min(right, static_cast<int>(cx + chord + 0.5f));
        fillRow(reinterpret_cast<std::uint32_t*>(bits + y * stride), from, to, image.width(),
                RowSampler{cx, dy2, limit, toIndex, table});
    }
}

// Share of a disc's opacity that a Gaussian blur leaves at each stop, for a disc of radius
// `discRadius` deviations; stop i lies (discRadius + profileReach) * i / (profileStops - 1) from
// the centre.
constexpr int profileStops = 12;
constexpr double profileReach = 3.0;  // in deviations beyond the disc's rim

const std::array<double, profileStops>& blurredDiscProfile(double discRadius) {
    static std::map<long, std::array<double, profileStops>> cache;
    const long key = std::lround(discRadius * 1000);
    auto found = cache.find(key);
    if (found != cache.end()) {
        return found->second;
    }
    constexpr int rings = 12;
    constexpr int spokes = 24;
    constexpr double pi = std::numbers::pi;
    std::array<double, profileStops> profile{};
    const double outer = discRadius + profileReach;
    for (int i = 0; i < profileStops; ++i) {
        const double r = outer * i / (profileStops - 1);
        double sum = 0;
        for (int j = 0; j < rings; ++j) {
            const double rho = discRadius * (j + 0.5) / rings;
            for (int k = 0; k < spokes; ++k) {
                const double phi = 2 * pi * (k + 0.5) / spokes;
                const double d2 = r * r + rho * rho - 2 * r * rho * std::cos(phi);
                sum += std::exp(-0.5 * d2) * rho;
            }
        }
        const double cell = (discRadius / rings) * (2 * pi / spokes);
        profile[i] = std::min(1.0, sum * cell / (2 * pi));
    }
    profile.back() = 0;
    return cache.emplace(key, profile).first->second;
}

}  // namespace

void fill(QPainter& painter, QPointF centre, double radius, const QColor& colour,
          std::span<const Stop> stops) {
    if (!(radius > 0) || stops.empty()) {
        return;
    }
    QTransform toPixels;
    if (QImage* image = directTarget(painter, toPixels)) {
        fillPixels(*image, toPixels.map(centre), radius * std::abs(toPixels.m11()), colour, stops);
        return;
    }
    QRadialGradient gradient(centre, radius);
    for (const Stop& stop : stops) {
        QColor c = colour;
        c.setAlphaF(static_cast<float>(std::clamp(stop.opacity, 0.0, 1.0)));
        gradient.setColorAt(stop.at, c);
    }
    fillDisc(painter, centre, 2 * radius, gradient);
}

void fillBlurredDisc(QPainter& painter, QPointF centre, double radius, double blur,
                     const QColor& colour, double mass) {
    if (!(blur > 0) || !(radius > 0) || !(mass > 0)) {
        return;
    }
    const std::array<double, profileStops>& profile = blurredDiscProfile(radius / blur);
    std::array<Stop, profileStops> stops{};
    const double opacity = colour.alphaF() * mass;
    for (int i = 0; i < profileStops; ++i) {
        stops[i] = {static_cast<double>(i) / (profileStops - 1), opacity * profile[i]};
    }
    fill(painter, centre, radius + profileReach * blur, colour, stops);
}

}  // namespace RadialFill
