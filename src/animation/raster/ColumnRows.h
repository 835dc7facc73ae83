#pragma once

#include <array>
#include <cstdint>

#include "animation/raster/PixelBlend.h"
#include "animation/raster/SpanBlend.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

// The rows of the equalizer's bars as ColumnFill lays them: a colour over a row of pixel
// columns, each with its own coverage, bit for bit PixelBlend's source-over per pixel.
namespace ColumnFill::Rows {

using Shade = PixelBlend::Premultiplied;

#if !defined(__SSE2__)
// packed() of the colour k of the way from p to q.
inline std::uint32_t mixPacked(const Shade& p, const Shade& q, float k) {
    return PixelBlend::packed({p.a + (q.a - p.a) * k, p.r + (q.r - p.r) * k, p.g + (q.g - p.g) * k,
                               p.b + (q.b - p.b) * k});
}
#endif

// A bar's vertical gradient, its stops set up once for all its rows: mix() is mixPacked() of the
// stops around segment i.
class Gradient {
  public:
    explicit Gradient(const std::array<Shade, 4>& stops) {
        for (std::size_t i = 0; i < 3; ++i) {
#if defined(__SSE2__)
            const Shade& p = stops[i];
            const Shade& q = stops[i + 1];
            m_from[i] = _mm_setr_ps(p.b, p.g, p.r, p.a);
            m_step[i] = _mm_sub_ps(_mm_setr_ps(q.b, q.g, q.r, q.a), m_from[i]);
#else
            m_stops[i] = stops[i];
            m_stops[i + 1] = stops[i + 1];
#endif
        }
    }
    std::uint32_t mix(int i, float k) const {
#if defined(__SSE2__)
        __m128 v = _mm_add_ps(m_from[i], _mm_mul_ps(m_step[i], _mm_set1_ps(k)));
        v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(1.0f));
        v = _mm_add_ps(_mm_mul_ps(v, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f));
        const __m128i words = _mm_packs_epi32(_mm_cvttps_epi32(v), _mm_setzero_si128());
        return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
#else
        return mixPacked(m_stops[i], m_stops[i + 1], k);
#endif
    }

  private:
#if defined(__SSE2__)
    __m128 m_from[3];
    __m128 m_step[3];  // to the next stop
#else
    std::array<Shade, 4> m_stops;
#endif
};

using PixelBlend::byteMul;
using PixelBlend::sourceOver;

using PixelBlend::packed;

// Source-over of a premultiplied pixel at `coverage` onto another.
inline std::uint32_t blend(std::uint32_t destination, std::uint32_t source, float coverage) {
    if (coverage < 0.998f) {
        source = byteMul(source, static_cast<std::uint32_t>(coverage * 255.0f + 0.5f));
    }
    return sourceOver(source, destination);
}

// Source-over of `colour` at `coverage` (0...255) onto one pixel.
inline void side(std::uint32_t* pixel, std::uint32_t colour, std::uint32_t coverage) {
    if (coverage == 0) {
        return;
    }
    *pixel = sourceOver(coverage == 255 ? colour : byteMul(colour, coverage), *pixel);
}

// The pixel columns of a bar: a partly covered one on either side or none, the whole ones
// between.
struct Across {
    int count;
    int wholeBegin;
    int wholeEnd;
    const float* cover;             // 0...1
    const std::uint32_t* cover255;  // 0...255
};

// A row the bar covers from top to bottom, in one colour.
inline void wholeRow(std::uint32_t* pixels, const Across& columns, std::uint32_t colour) {
    for (int i = 0; i < columns.wholeBegin; ++i) {
        side(pixels + i, colour, columns.cover255[i]);
    }
    SpanBlend::over(pixels + columns.wholeBegin, columns.wholeEnd - columns.wholeBegin, colour);
    for (int i = columns.wholeEnd; i < columns.count; ++i) {
        side(pixels + i, colour, columns.cover255[i]);
    }
}

#if defined(__SSE2__)
// Each column's coverage spread over its four channels in 16-bit lanes, four columns to a group
// (16 lanes and a flag a group: 1 where all four are covered whole), for bars whose groups lie
// inside the image; a column past the bar has coverage 0.
inline void makeLanes(const std::uint32_t* cover255, int count, std::uint16_t* lanes,
                      std::uint8_t* whole) {
    for (int g = 0; g < (count + 3) / 4; ++g) {
        bool all = true;
        for (int k = 0; k < 4; ++k) {
            const std::uint32_t c = 4 * g + k < count ? cover255[4 * g + k] : 0;
            all = all && c == 255;
            std::fill_n(lanes + 16 * g + 4 * k, 4, static_cast<std::uint16_t>(c));
        }
        whole[g] = all ? 1 : 0;
    }
}

// A row the bar covers from top to bottom, its sides included, four pixels at a time: bit for
// bit wholeRow(), and side() on every column for any coverage.
inline void wholeRowByFour(std::uint32_t* pixels, const std::uint16_t* lanes,
                           const std::uint8_t* whole, int groups, std::uint32_t colour) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(0x80);
    const __m128i full = _mm_set1_epi16(255);
    const auto scale = [&](__m128i x, __m128i by) {
        const __m128i t = _mm_mullo_epi16(x, by);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), half), 8);
    };
    const auto alpha = [](__m128i x) {
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xff), 0xff);
    };
    const __m128i splat = _mm_set1_epi32(static_cast<int>(colour));
    const __m128i two = _mm_unpacklo_epi8(splat, zero);
    for (int g = 0; g < groups; ++g) {
        auto* at = reinterpret_cast<__m128i*>(pixels + 4 * g);
        __m128i low = two;
        __m128i high = two;
        __m128i source = splat;
        if (!whole[g]) {
            const auto* cover = reinterpret_cast<const __m128i*>(lanes + 16 * g);
            low = scale(two, _mm_loadu_si128(cover));
            high = scale(two, _mm_loadu_si128(cover + 1));
            source = _mm_packus_epi16(low, high);
        }
        const __m128i below = _mm_loadu_si128(at);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(below, zero)) == 0xffff) {
            _mm_storeu_si128(at, source);
            continue;
        }
        const __m128i keptLow =
            scale(_mm_unpacklo_epi8(below, zero), _mm_sub_epi16(full, alpha(low)));
        const __m128i keptHigh =
            scale(_mm_unpackhi_epi8(below, zero), _mm_sub_epi16(full, alpha(high)));
        _mm_storeu_si128(at, _mm_add_epi32(source, _mm_packus_epi16(keptLow, keptHigh)));
    }
}
#endif

// A row the bar covers `vertical` of (under 1) across its whole width.
inline void partRow(std::uint32_t* pixels, const Across& columns, std::uint32_t colour,
                    float vertical) {
    for (int i = 0; i < columns.wholeBegin; ++i) {
        pixels[i] = blend(pixels[i], colour, std::min(columns.cover[i] * vertical, 1.0f));
    }
    SpanBlend::over(pixels + columns.wholeBegin, columns.wholeEnd - columns.wholeBegin,
                    byteMul(colour, static_cast<std::uint32_t>(vertical * 255.0f + 0.5f)));
    for (int i = columns.wholeEnd; i < columns.count; ++i) {
        pixels[i] = blend(pixels[i], colour, std::min(columns.cover[i] * vertical, 1.0f));
    }
}

}  // namespace ColumnFill::Rows
