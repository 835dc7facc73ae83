#pragma once

#include <cstdint>

#include "animation/raster/PixelBlend.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

// Premultiplied pixels laid source-over, several at a time where the processor allows it; bit
// for bit PixelBlend::sourceOver on every pixel.
namespace SpanBlend {

#if defined(__SSE2__)
// Four pixels of `source`, each its own, over four of `below`.
inline __m128i over4(__m128i source, __m128i below) {
    const __m128i redBlue = _mm_set1_epi32(0x00ff00ff);
    const __m128i round = _mm_set1_epi16(0x80);
    // byteMul(below, 255 - source alpha) on 16-bit lanes, then sourceOver's 32-bit sum.
    __m128i keep = _mm_srli_epi32(source, 24);
    keep = _mm_sub_epi16(_mm_set1_epi16(255), _mm_or_si128(keep, _mm_slli_epi32(keep, 16)));
    __m128i rb = _mm_mullo_epi16(_mm_and_si128(below, redBlue), keep);
    __m128i ag = _mm_mullo_epi16(_mm_srli_epi16(below, 8), keep);
    rb = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(rb, _mm_srli_epi16(rb, 8)), round), 8);
    ag = _mm_andnot_si128(redBlue, _mm_add_epi16(_mm_add_epi16(ag, _mm_srli_epi16(ag, 8)), round));
    return _mm_add_epi32(source, _mm_or_si128(ag, rb));
}

inline bool allClear(__m128i pixels) {
    return _mm_movemask_epi8(_mm_cmpeq_epi32(pixels, _mm_setzero_si128())) == 0xffff;
}

// Four pixels of `source` laid over the four at `target`: a clear source leaves them, and over
// clear pixels the source is stored as it is.
inline void lay4(std::uint32_t* target, __m128i source) {
    if (allClear(source)) {
        return;
    }
    auto* at = reinterpret_cast<__m128i*>(target);
    const __m128i below = _mm_loadu_si128(at);
    _mm_storeu_si128(at, allClear(below) ? source : over4(source, below));
}
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// over4 on eight pixels, for code built for processors with AVX2.
[[gnu::target("avx2")]] inline __m256i over8(__m256i source, __m256i below) {
    const __m256i redBlue = _mm256_set1_epi32(0x00ff00ff);
    const __m256i round = _mm256_set1_epi16(0x80);
    __m256i keep = _mm256_srli_epi32(source, 24);
    keep = _mm256_sub_epi16(_mm256_set1_epi16(255),
                            _mm256_or_si256(keep, _mm256_slli_epi32(keep, 16)));
    __m256i rb = _mm256_mullo_epi16(_mm256_and_si256(below, redBlue), keep);
    __m256i ag = _mm256_mullo_epi16(_mm256_srli_epi16(below, 8), keep);
    rb = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(rb, _mm256_srli_epi16(rb, 8)), round),
                           8);
    ag = _mm256_andnot_si256(
        redBlue, _mm256_add_epi16(_mm256_add_epi16(ag, _mm256_srli_epi16(ag, 8)), round));
    return _mm256_add_epi32(source, _mm256_or_si256(ag, rb));
}

// lay4 on eight pixels.
[[gnu::target("avx2")]] inline void lay8(std::uint32_t* target, __m256i source) {
    if (_mm256_testz_si256(source, source)) {
        return;
    }
    auto* at = reinterpret_cast<__m256i*>(target);
    const __m256i below = _mm256_loadu_si256(at);
    _mm256_storeu_si256(at, _mm256_testz_si256(below, below) ? source : over8(source, below));
}
#endif

// One colour along a run of pixels.
inline void over(std::uint32_t* pixels, int count, std::uint32_t source) {
    const std::uint32_t keep = 255 - (source >> 24);
    int i = 0;
    if (keep == 0) {
        for (; i < count; ++i) {
            pixels[i] = source;
        }
        return;
    }
#if defined(__SSE2__)
    const __m128i colour = _mm_set1_epi32(static_cast<int>(source));
    for (; i + 4 <= count; i += 4) {
        lay4(pixels + i, colour);
    }
#endif
    for (; i < count; ++i) {
        pixels[i] = PixelBlend::sourceOver(source, pixels[i]);
    }
}

}  // namespace SpanBlend
