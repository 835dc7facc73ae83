#include "animation/raster/GlowUpscale.h"

#include <QPaintEngine>
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "animation/raster/PixelBlend.h"
#include "animation/raster/SpanBlend.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace GlowUpscale {

namespace {

constexpr int maxReduction = 16;

// Across, target pixel j of a layer pixel samples at an offset of (2j + 1 - R) / 2R layer
// pixels from its centre: before the centre it mixes with the left neighbour, after it with the
// right one. The weight of the right pixel of the two, in 256ths, cut as Qt cuts it.
constexpr int phaseLeft(int reduction, int phase) {
    return 2 * phase + 1 - reduction < 0 ? -1 : 0;
}
constexpr int phaseWeight(int reduction, int phase) {
    const int offset = 2 * phase + 1 - reduction;
    const int fraction = offset < 0 ? 2 * reduction + offset : offset;  // in 2R-ths
    return fraction * 256 / (2 * reduction);
}

// Two pixels mixed per channel: a * (256 - w) + b * w, in 256ths, cut.
inline std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
    const std::uint32_t v = 256 - w;
    const std::uint32_t rb = (((a & 0xff00ffu) * v + (b & 0xff00ffu) * w) >> 8) & 0xff00ffu;
    const std::uint32_t ag =
        (((a >> 8) & 0xff00ffu) * v + ((b >> 8) & 0xff00ffu) * w) & 0xff00ff00u;
    return rb | ag;
}

// One target pixel at offset `rel` from the layer's target point; `row` holds this target
// row's layer pixels (mixed down), the layer's point at `layerX`.
inline std::uint32_t sampleAcross(const std::uint32_t* row, int reduction, int layerX, int rel) {
    const int phase = rel % reduction;
    const int left = layerX + rel / reduction + phaseLeft(reduction, phase);
    return mix(row[left], row[left + 1], static_cast<std::uint32_t>(phaseWeight(reduction, phase)));
}

#if defined(__SSE2__)

using SpanBlend::allClear;
using SpanBlend::lay4;

// lay4 on two pixels (the low half of `light`).
inline void lay2(std::uint32_t* target, __m128i light) {
    if (allClear(light)) {
        return;
    }
    auto* at = reinterpret_cast<__m128i*>(target);
    const __m128i below = _mm_loadl_epi64(at);
    _mm_storel_epi64(at, allClear(below) ? light : SpanBlend::over4(light, below));
}

// The four layer pixels around a pair of layer pixels (left neighbour, the two, right
// neighbour), spread to 16-bit channels, alone and in neighbouring pairs.
struct Taps {
    __m128i single[4];  // both halves the same pixel
    __m128i pair[3];    // pixels i and i + 1

    explicit Taps(__m128i four) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i low = _mm_unpacklo_epi8(four, zero);
        const __m128i high = _mm_unpackhi_epi8(four, zero);
        single[0] = _mm_unpacklo_epi64(low, low);
        single[1] = _mm_unpackhi_epi64(low, low);
        single[2] = _mm_unpacklo_epi64(high, high);
        single[3] = _mm_unpackhi_epi64(high, high);
        pair[0] = low;
        pair[1] = _mm_or_si128(_mm_srli_si128(low, 8), _mm_slli_si128(high, 8));
        pair[2] = high;
    }
    template <int First, int Second>
    __m128i at() const {
        static_assert(Second == First || Second == First + 1);
        if constexpr (First == Second) {
            return single[First];
        } else {
            return pair[First];
        }
    }
};

// Target pixels T and T + 1 of a group of two layer pixels, as 16-bit channels: the left
// pixel and the step to the right one times the weight, which wraps in 16 bits but ends in
// range (the same pixels and steps recur through a group, so they are worked out once).
template <int R, int T>
__m128i pairOf(const Taps& taps) {
    constexpr int left0 = 1 + T / R + phaseLeft(R, T % R);
    constexpr int left1 = 1 + (T + 1) / R + phaseLeft(R, (T + 1) % R);
    constexpr short w0 = phaseWeight(R, T % R);
    constexpr short w1 = phaseWeight(R, (T + 1) % R);
    const __m128i weights = _mm_set_epi16(w1, w1, w1, w1, w0, w0, w0, w0);
    const __m128i left = taps.at<left0, left1>();
    const __m128i step = _mm_sub_epi16(taps.at<left0 + 1, left1 + 1>(), left);
    return _mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(left, 8), _mm_mullo_epi16(step, weights)),
                          8);
}

// Target pixels [4 * From, 4 * To) of a group, four at a time.
template <int R, int From, int... B>
void layBlocks(const Taps& taps, std::uint32_t* target, std::integer_sequence<int, B...>) {
    (lay4(target + 4 * (From + B),
          _mm_packus_epi16(pairOf<R, 4 * (From + B)>(taps), pairOf<R, 4 * (From + B) + 2>(taps))),
     ...);
}

// The 2R target pixels of layer pixels i and i + 1; `row` points at i.
template <int R>
void layGroup(const std::uint32_t* row, std::uint32_t* target) {
    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row - 1));
    if (allClear(four)) {
        return;
    }
    const Taps taps(four);
    layBlocks<R, 0>(taps, target, std::make_integer_sequence<int, R / 2>());
    if constexpr (R % 2 == 1) {
        lay2(target + 2 * R - 2, _mm_packus_epi16(pairOf<R, 2 * R - 2>(taps), _mm_setzero_si128()));
    }
}

// The R target pixels of layer pixel i alone (the last of a row).
template <int R>
void layOne(const std::uint32_t* row, std::uint32_t* target) {
    // Only i - 1 .. i + 1 count; the fourth pixel read is in the scratch row's padding.
    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row - 1));
    if (allClear(four)) {
        return;
    }
    const Taps taps(four);
    layBlocks<R, 0>(taps, target, std::make_integer_sequence<int, R / 4>());
    constexpr int done = R / 4 * 4;
    if constexpr (R - done >= 2) {
        lay2(target + done, _mm_packus_epi16(pairOf<R, done>(taps), _mm_setzero_si128()));
    }
    if constexpr (R % 2 == 1) {
        const __m128i last = _mm_packus_epi16(pairOf<R, R - 1>(taps), _mm_setzero_si128());
        target[R - 1] = PixelBlend::sourceOver(static_cast<std::uint32_t>(_mm_cvtsi128_si32(last)),
                                               target[R - 1]);
    }
}

// `groups` pairs of layer pixels from `row` on, then `ones` (0 or 1) layer pixel alone.
template <int R>
void laySpan(const std::uint32_t* row, std::uint32_t* target, int groups, int ones) {
    for (int g = 0; g < groups; ++g, row += 2, target += 2 * R) {
        layGroup<R>(row, target);
    }
    if (ones > 0) {
        layOne<R>(row, target);
    }
}

using SpanFn = void (*)(const std::uint32_t*, std::uint32_t*, int, int);

constexpr auto spanFns = []<int... R>(std::integer_sequence<int, R...>) {
    return std::array<SpanFn, sizeof...(R)>{&laySpan<R + 1>...};
}
(std::make_integer_sequence<int, maxReduction>());

// Two layer rows mixed down into `out`, four pixels at a time.
void mixRows(const std::uint32_t* top, const std::uint32_t* bottom, std::uint32_t w,
             std::uint32_t* out, int count) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i wb = _mm_set1_epi16(static_cast<short>(w));
    const __m128i wt = _mm_set1_epi16(static_cast<short>(256 - w));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i));
        const __m128i lowMix =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), wt),
                                         _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), wb)),
                           8);
        const __m128i highMix =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), wt),
                                         _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), wb)),
                           8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lowMix, highMix));
    }
    for (; i < count; ++i) {
        out[i] = mix(top[i], bottom[i], w);
    }
}

#else

void mixRows(const std::uint32_t* top, const std::uint32_t* bottom, std::uint32_t w,
             std::uint32_t* out, int count) {
    for (int i = 0; i < count; ++i) {
        out[i] = mix(top[i], bottom[i], w);
    }
}

#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// layAndClear eight pixels at a time where the processor has the registers for it (the build
// targets the x86-64 baseline). Returns the pixels done.
[[gnu::target("avx2")]] int layAndClearWide(std::uint32_t* source, std::uint32_t* target,
                                            int count) {
    const __m256i zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        auto* from = reinterpret_cast<__m256i*>(source + i);
        const __m256i light = _mm256_loadu_si256(from);
        if (_mm256_testz_si256(light, light)) {
            continue;
        }
        SpanBlend::lay8(target + i, light);
        _mm256_storeu_si256(from, zero);
    }
    return i;
}
#endif

int floorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

}  // namespace

std::optional<DirectTarget> directTarget(QPainter& painter, double scale) {
    if (!painter.isActive() || painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
        painter.opacity() != 1.0) {
        return std::nullopt;
    }
    // The raster engine paints into an image for images, pixmaps and backing stores alike.
    QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || engine->type() != QPaintEngine::Raster ||
        device->devType() != QInternal::Image) {
        return std::nullopt;
    }
    auto* image = static_cast<QImage*>(device);
    if (image->format() != QImage::Format_ARGB32_Premultiplied) {
        return std::nullopt;
    }
    // The device transform includes a widget's offset into its backing store.
    const QTransform transform = painter.deviceTransform();
    const auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
    if (transform.type() > QTransform::TxScale || std::abs(transform.m11() - scale) > 1e-9 ||
        std::abs(transform.m22() - scale) > 1e-9 || !whole(transform.dx()) ||
        !whole(transform.dy())) {
        return std::nullopt;
    }
    DirectTarget direct;
    direct.image = image;
    direct.origin = QPoint(static_cast<int>(std::lround(transform.dx())),
                           static_cast<int>(std::lround(transform.dy())));
    direct.clip = QRegion(image->rect());
    const QRegion system = engine->systemClip();
    if (!system.isEmpty()) {
        direct.clip &= system;
    }
    if (painter.hasClipping()) {
        // Whole-pixel clips only: at a fractional scale Qt rounds a clip's edges its own way.
        if (!whole(scale)) {
            return std::nullopt;
        }
        direct.clip &= transform.map(painter.clipRegion());
    }
    return direct;
}

void lay(const QImage& layer, const Mapping& mapping, QImage& target, const QRect& area,
         std::vector<std::uint32_t>& scratch) {
    if (area.isEmpty()) {
        return;
    }
    const int reduction = mapping.reduction;
    Q_ASSERT(reduction >= 1 && reduction <= maxReduction);
    Q_ASSERT(area.left() >= mapping.target.x() && area.top() >= mapping.target.y());
    const QRect frame = mapping.frame;
    // The layer columns this area reads: its own, and a neighbour on each side.
    const int firstColumn =
        mapping.layer.x() + floorDiv(area.left() - mapping.target.x(), reduction);
    const int lastColumn =
        mapping.layer.x() + floorDiv(area.right() - mapping.target.x(), reduction);
    if (frame.isEmpty() || firstColumn > frame.right() || lastColumn < frame.left()) {
        return;
    }
    const int base = firstColumn - 1;  // the layer column at scratch[0]
    scratch.resize(static_cast<std::size_t>(lastColumn - firstColumn + 4));
    std::uint32_t* row = scratch.data();
    const int mixFrom = std::clamp(firstColumn - 1, frame.left(), frame.right());
    const int mixTo = std::clamp(lastColumn + 1, frame.left(), frame.right());
    const auto* layerRows = reinterpret_cast<const std::uint32_t*>(layer.constBits());
    const qsizetype layerStride = layer.bytesPerLine() / 4;
    auto* targetRows = reinterpret_cast<std::uint32_t*>(target.bits());
    const qsizetype targetStride = target.bytesPerLine() / 4;
#if defined(__SSE2__)
    const SpanFn laySpanOf = spanFns[reduction - 1];
#endif

    for (int y = area.top(); y <= area.bottom(); ++y) {
        const double v =
            (y + 0.5 - mapping.target.y()) / mapping.rowScale + mapping.layer.y() - 0.5;
        const double topRow = std::floor(v);
        auto w = static_cast<std::uint32_t>((v - topRow) * 256.0);
        const int top = std::clamp(static_cast<int>(topRow), frame.top(), frame.bottom());
        const int bottom = std::clamp(static_cast<int>(topRow) + 1, frame.top(), frame.bottom());
        if (top == bottom) {
            w = 0;
        }
        // This target row's layer pixels, with the frame's edge pixels repeated past it.
        mixRows(layerRows + top * layerStride + mixFrom, layerRows + bottom * layerStride + mixFrom,
                w, row + (mixFrom - base), mixTo - mixFrom + 1);
        for (int c = base; c < mixFrom; ++c) {
            row[c - base] = row[mixFrom - base];
        }
        for (int c = mixTo + 1; c <= lastColumn + 2; ++c) {
            row[c - base] = row[mixTo - base];
        }

        std::uint32_t* out = targetRows + y * targetStride;
        int x = area.left();
        const auto layScalar = [&](int end) {
            for (; x < end; ++x) {
                const std::uint32_t light =
                    sampleAcross(row, reduction, mapping.layer.x() - base, x - mapping.target.x());
                if (light != 0) {
                    out[x] = PixelBlend::sourceOver(light, out[x]);
                }
            }
        };
#if defined(__SSE2__)
        // Up to the first whole layer pixel, then two layer pixels at a time.
        const int rel = x - mapping.target.x();
        layScalar(std::min(area.right() + 1, x + (reduction - rel % reduction) % reduction));
        const int whole = (area.right() + 1 - x) / reduction;
        laySpanOf(row + (mapping.layer.x() + (x - mapping.target.x()) / reduction - base), out + x,
                  whole / 2, whole % 2);
        x += whole * reduction;
#endif
        layScalar(area.right() + 1);
    }
}

void layAndClear(std::uint32_t* source, std::uint32_t* target, int count) {
    int i = 0;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide) {
        i = layAndClearWide(source, target, count);
    }
#endif
#if defined(__SSE2__)
    // Mostly clear: four pixels without light cost a load and a test.
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= count; i += 4) {
        auto* from = reinterpret_cast<__m128i*>(source + i);
        const __m128i light = _mm_loadu_si128(from);
        if (!allClear(light)) {
            lay4(target + i, light);
            _mm_storeu_si128(from, zero);
        }
    }
#endif
    for (; i < count; ++i) {
        if (source[i] != 0) {
            target[i] = PixelBlend::sourceOver(source[i], target[i]);
            source[i] = 0;
        }
    }
}

}  // namespace GlowUpscale
