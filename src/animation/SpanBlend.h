#pragma once

#include <cstdint>

#include "animation/PixelBlend.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// One premultiplied colour laid source-over along a run of pixels, four at a time where the
// processor allows it; bit for bit PixelBlend::sourceOver on every pixel.
namespace SpanBlend {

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
    const __m128i zero = _mm_setzero_si128();
    const __m128i factor = _mm_set1_epi16(static_cast<short>(keep));
    const __m128i half = _mm_set1_epi16(0x80);
    // byteMul on 16-bit lanes: (t + (t >> 8) + 0x80) >> 8 with t = x * keep, which stays below
    // 2^16.
    const auto scale = [&](__m128i x) {
        const __m128i t = _mm_mullo_epi16(x, factor);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), half), 8);
    };
    for (; i + 4 <= count; i += 4) {
        auto* at = reinterpret_cast<__m128i*>(pixels + i);
        const __m128i below = _mm_loadu_si128(at);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(below, zero)) == 0xffff) {
            _mm_storeu_si128(at, colour);
            continue;
        }
        const __m128i low = scale(_mm_unpacklo_epi8(below, zero));
        const __m128i high = scale(_mm_unpackhi_epi8(below, zero));
        _mm_storeu_si128(at, _mm_add_epi32(colour, _mm_packus_epi16(low, high)));
    }
#endif
    for (; i < count; ++i) {
        pixels[i] = PixelBlend::sourceOver(source, pixels[i]);
    }
}

}  // namespace SpanBlend
