#include "animation/ColumnFill.h"

#include <QImage>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "animation/PixelBlend.h"
#include "animation/SpanBlend.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace ColumnFill {

namespace {

// Rows through a curved part are sampled this many times; straight rows need no sampling.
constexpr int subRows = 8;
// Bars up to this many pixel columns wide keep their coverage on the stack.
constexpr int stackColumns = 128;

// packed() of the colour k of the way from p to q.
inline std::uint32_t mixPacked(const Shade& p, const Shade& q, float k) {
#if defined(__SSE2__)
    // The same float steps as the scalar code, four channels at once.
    const __m128 from = _mm_setr_ps(p.b, p.g, p.r, p.a);
    const __m128 to = _mm_setr_ps(q.b, q.g, q.r, q.a);
    __m128 v = _mm_add_ps(from, _mm_mul_ps(_mm_sub_ps(to, from), _mm_set1_ps(k)));
    v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(1.0f));
    v = _mm_add_ps(_mm_mul_ps(v, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f));
    const __m128i words = _mm_packs_epi32(_mm_cvttps_epi32(v), _mm_setzero_si128());
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
#else
    return PixelBlend::packed({p.a + (q.a - p.a) * k, p.r + (q.r - p.r) * k, p.g + (q.g - p.g) * k,
                               p.b + (q.b - p.b) * k});
#endif
}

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
struct Columns {
    int count;
    int wholeBegin;
    int wholeEnd;
    const float* cover;             // 0...1
    const std::uint32_t* cover255;  // 0...255
};

// A row the bar covers from top to bottom, in one colour.
inline void wholeRow(std::uint32_t* pixels, const Columns& columns, std::uint32_t colour) {
    for (int i = 0; i < columns.wholeBegin; ++i) {
        side(pixels + i, colour, columns.cover255[i]);
    }
    SpanBlend::over(pixels + columns.wholeBegin, columns.wholeEnd - columns.wholeBegin, colour);
    for (int i = columns.wholeEnd; i < columns.count; ++i) {
        side(pixels + i, colour, columns.cover255[i]);
    }
}

#if defined(__SSE2__)
// The same for bars whose columns, rounded up to a multiple of four, lie inside the image: the
// coverage of each column spread over its four channels in 16-bit lanes, two pixels to a vector,
// so that a row, its sides included, goes four pixels at a time. A column past the bar has
// coverage 0 and keeps its pixel. Bit for bit wholeRow().
class WholeRows {
  public:
    // Nothing is worked out until made().
    WholeRows() {}
    bool made() const { return m_groups > 0; }
    // At most stackColumns columns.
    void make(const std::uint32_t* cover255, int count) {
        m_groups = (count + 3) / 4;
        for (int g = 0; g < m_groups; ++g) {
            std::array<std::uint32_t, 4> c{};
            for (int k = 0; k < 4 && 4 * g + k < count; ++k) {
                c[k] = cover255[4 * g + k];
            }
            const auto lanes = [](std::uint32_t a, std::uint32_t b) {
                return _mm_setr_epi16(short(a), short(a), short(a), short(a), short(b), short(b),
                                      short(b), short(b));
            };
            m_groupCover[g] = {lanes(c[0], c[1]), lanes(c[2], c[3]),
                               c[0] == 255 && c[1] == 255 && c[2] == 255 && c[3] == 255};
        }
    }

    void blend(std::uint32_t* pixels, std::uint32_t colour) const {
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
        for (int g = 0; g < m_groups; ++g) {
            const GroupCover& cover = m_groupCover[g];
            auto* at = reinterpret_cast<__m128i*>(pixels + 4 * g);
            __m128i low = two;
            __m128i high = two;
            __m128i source = splat;
            if (!cover.whole) {
                low = scale(two, cover.low);
                high = scale(two, cover.high);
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

  private:
    struct GroupCover {
        __m128i low;   // the first two pixels
        __m128i high;  // the other two
        bool whole;
    };
    int m_groups = 0;
    GroupCover m_groupCover[stackColumns / 4];  // left as it is until made
};
#endif

// A row the bar covers `vertical` of (under 1) across its whole width.
void partRow(std::uint32_t* pixels, const Columns& columns, std::uint32_t colour, float vertical) {
    for (int i = 0; i < columns.wholeBegin; ++i) {
        pixels[i] = blend(pixels[i], colour, std::min(columns.cover[i] * vertical, 1.0f));
    }
    SpanBlend::over(pixels + columns.wholeBegin, columns.wholeEnd - columns.wholeBegin,
                    byteMul(colour, static_cast<std::uint32_t>(vertical * 255.0f + 0.5f)));
    for (int i = columns.wholeEnd; i < columns.count; ++i) {
        pixels[i] = blend(pixels[i], colour, std::min(columns.cover[i] * vertical, 1.0f));
    }
}

// Adds the share of each pixel column that the span [from, to) covers, times `weight`, into
// cover[0, columns) (indexed from column `first`).
void addSpan(float* cover, int columns, int first, double from, double to, float weight) {
    if (!(to > from)) {
        return;
    }
    const int last = first + columns - 1;
    const int begin = std::max(first, static_cast<int>(std::floor(from)));
    const int end = std::min(last, static_cast<int>(std::ceil(to)) - 1);
    for (int column = begin; column <= end; ++column) {
        const double overlap = std::min(to, column + 1.0) - std::max(from, double(column));
        if (overlap > 0) {
            cover[column - first] += static_cast<float>(overlap) * weight;
        }
    }
}

// The same for many spans on one row: the partly covered columns at both ends go straight into
// cover, the whole ones between into steps (columns + 1 long), which settle() sums up once.
void addSpanStep(float* cover, float* steps, int columns, int first, double from, double to,
                 float weight) {
    const double a = std::clamp(from - first, 0.0, double(columns));
    const double b = std::clamp(to - first, 0.0, double(columns));
    if (!(b > a)) {
        return;
    }
    const int ia = static_cast<int>(a);
    const int ib = static_cast<int>(b);
    if (ia == ib) {
        cover[ia] += static_cast<float>(b - a) * weight;
        return;
    }
    cover[ia] += static_cast<float>(ia + 1 - a) * weight;
    if (ib < columns) {
        cover[ib] += static_cast<float>(b - ib) * weight;
    }
    steps[ia + 1] += weight;
    steps[ib] -= weight;
}

void settle(float* cover, const float* steps, int columns) {
    float running = 0;
    for (int i = 0; i < columns; ++i) {
        running += steps[i];
        cover[i] += running;
    }
}

// Scratch coverage for one bar: on the stack unless the bar is very wide.
class Cover {
  public:
    explicit Cover(int columns) : m_columns(columns) {
        if (columns > stackColumns - 1) {
            m_heap.resize(static_cast<std::size_t>(columns) + 1);
        }
    }
    float* data() { return m_columns > stackColumns - 1 ? m_heap.data() : m_stack.data(); }
    // One more than the columns, for addSpanStep's steps.
    void clear() { std::fill(data(), data() + m_columns + 1, 0.0f); }

  private:
    int m_columns;
    std::array<float, stackColumns> m_stack;
    std::vector<float> m_heap;
};

}  // namespace

std::optional<Target> Target::of(QPainter& painter) {
    QImage* image = PixelBlend::writableImage(painter);
    if (!image) {
        return std::nullopt;
    }
    const QTransform& t = painter.worldTransform();
    if (t.type() > QTransform::TxScale) {
        return std::nullopt;
    }
    Target target;
    target.m_image = image;
    target.m_sx = t.m11();
    target.m_sy = t.m22();
    target.m_tx = t.dx();
    target.m_ty = t.dy();
    // The painter's opacity scales the source, as Qt's own fills do.
    target.m_opacity = static_cast<float>(std::clamp(painter.opacity(), 0.0, 1.0));
    return target;
}

bool fill(QPainter& painter, const Bar& bar) {
    const std::optional<Target> target = Target::of(painter);
    if (!target) {
        return false;
    }
    ShadedBar shaded{bar.x, bar.width, bar.height, {}, bar.rounded, bar.stripHeight, {}};
    for (std::size_t i = 0; i < bar.shades.size(); ++i) {
        shaded.shades[i] = Shade::of(bar.shades[i]);
    }
    if (bar.stripHeight > 0 && bar.stripOpacity > 0) {
        shaded.strip = Shade::of(
            QColor::fromRgbF(1, 1, 1, static_cast<float>(std::clamp(bar.stripOpacity, 0.0, 1.0))));
    } else {
        shaded.stripHeight = 0;
    }
    target->fill(shaded);
    return true;
}

void Target::fill(const ShadedBar& bar) const {
    if (!(bar.width > 0) || !(bar.height > 0)) {
        return;
    }
    QImage* image = m_image;
    const double w = bar.width;
    const double bh = bar.height;
    const double r = bar.rounded ? std::min(0.4 * bh, w / 2) : 0.0;
    const bool ellipse = bar.rounded && 2 * r >= bh;
    const double centreX = bar.x + w / 2;
    // Half the bar's width at height y: an ellipse for short bars, else a flat end away from the
    // edge and a quadratic cap whose lowest point lies r / 2 above the edge.
    const auto halfWidth = [&](double y) {
        if (ellipse) {
            const double k = (y - bh / 2) / (bh / 2);
            return k > -1 && k < 1 ? (w / 2) * std::sqrt(1 - k * k) : 0.0;
        }
        if (y < r / 2 || y > bh) {
            return 0.0;
        }
        return y < r ? (w / 2) * std::sqrt(std::max(2 * y / r - 1, 0.0)) : w / 2;
    };
    const double bottom = ellipse ? 0.0 : r / 2;   // lowest y with any width
    const double straightFrom = ellipse ? bh : r;  // rows from here to bh are full width

    const double sx = m_sx;
    const double sy = m_sy;
    const double tx = m_tx;
    const double ty = m_ty;
    const auto toColumn = [&](double x) { return sx * x + tx; };
    double left = toColumn(bar.x);
    double right = toColumn(bar.x + w);
    if (left > right) {
        std::swap(left, right);
    }
    const int firstColumn = std::max(0, static_cast<int>(std::floor(left)));
    const int lastColumn = std::min(image->width() - 1, static_cast<int>(std::ceil(right)) - 1);
    double top = sy * bottom + ty;
    double foot = sy * bh + ty;
    double stripEdge = sy * 0 + ty;
    if (top > foot) {
        std::swap(top, foot);
    }
    top = std::min(top, stripEdge);
    foot = std::max(foot, stripEdge);
    const int firstRow = std::max(0, static_cast<int>(std::floor(top)));
    const int lastRow = std::min(image->height() - 1, static_cast<int>(std::ceil(foot)) - 1);
    if (firstColumn > lastColumn || firstRow > lastRow) {
        return;
    }

    const int columns = lastColumn - firstColumn + 1;
    Cover fullCover(columns);
    Cover rowCover(columns);
    float* fullWidth = fullCover.data();
    fullCover.clear();
    addSpan(fullWidth, columns, firstColumn, left, right, 1.0f);
    std::array<std::uint32_t, stackColumns> fullWidth255Stack;
    std::vector<std::uint32_t> fullWidth255Heap;
    if (columns > stackColumns) {
        fullWidth255Heap.resize(static_cast<std::size_t>(columns));
    }
    std::uint32_t* fullWidth255 =
        columns > stackColumns ? fullWidth255Heap.data() : fullWidth255Stack.data();
    for (int i = 0; i < columns; ++i) {
        fullWidth255[i] = static_cast<std::uint32_t>(std::min(fullWidth[i], 1.0f) * 255.0f + 0.5f);
    }

    // The columns the bar covers whole; only the ones at its two sides are partly covered.
    int wholeBegin = 0;
    while (wholeBegin < columns && fullWidth[wholeBegin] < 1.0f) {
        ++wholeBegin;
    }
    int wholeEnd = wholeBegin;
    while (wholeEnd < columns && fullWidth[wholeEnd] >= 1.0f) {
        ++wholeEnd;
    }
    const Columns across{columns, wholeBegin, wholeEnd, fullWidth, fullWidth255};
#if defined(__SSE2__)
    // Made on the first row that needs it: short bars have none.
    WholeRows wholeRows;
    const bool fourAtATime =
        columns <= stackColumns && firstColumn + 4 * ((columns + 3) / 4) <= image->width();
    const auto fourPixelRows = [&]() -> const WholeRows* {
        if (!fourAtATime) {
            return nullptr;
        }
        if (!wholeRows.made()) {
            wholeRows.make(fullWidth255, columns);
        }
        return &wholeRows;
    };
#endif
    const auto straightRow = [&](std::uint32_t* pixels, std::uint32_t colour, float vertical) {
        if (vertical >= 0.998f) {
#if defined(__SSE2__)
            if (const WholeRows* rows = fourPixelRows()) {
                rows->blend(pixels, colour);
                return;
            }
#endif
            wholeRow(pixels, across, colour);
        } else {
            partRow(pixels, across, colour, vertical);
        }
    };

    const Shade first = bar.shades[0].times(m_opacity);
    const bool plain = bar.shades[1] == bar.shades[0] && bar.shades[2] == bar.shades[0] &&
                       bar.shades[3] == bar.shades[0];
    const std::array<Shade, 4> stops =
        plain
            ? std::array<Shade, 4>{first, first, first, first}
            : std::array<Shade, 4>{first, bar.shades[1].times(m_opacity),
                                   bar.shades[2].times(m_opacity), bar.shades[3].times(m_opacity)};
    constexpr std::array<double, 4> stopAt = {0, 0.4, 0.8, 1};
    constexpr std::array<double, 3> perStop = {2.5, 2.5, 5};  // 1 / the stops' spacing
    const double perHeight = 1 / bh;
    const auto shade = [&](double y) {
        const double f = std::clamp(y * perHeight, 0.0, 1.0);
        const int i = f > stopAt[2] ? 2 : f > stopAt[1] ? 1 : 0;
        return mixPacked(stops[i], stops[i + 1], static_cast<float>((f - stopAt[i]) * perStop[i]));
    };
    const bool strip = bar.stripHeight > 0 && bar.strip.a > 0;
    const std::uint32_t white = packed(bar.strip.times(m_opacity));

    const std::uint32_t plainColour = packed(first);
    const double perRow = 1.0 / sy;  // logical y per device row, signed
    const double rowHeight = std::abs(perRow);
    const double perRowHeight = 1 / rowHeight;
    auto* origin = reinterpret_cast<std::uint32_t*>(image->bits());
    const qsizetype stride = image->bytesPerLine() / 4;
    Cover rowSteps(columns);
    for (int row = firstRow; row <= lastRow; ++row) {
        double ya = (row - ty) * perRow;
        double yb = ya + perRow;
        if (ya > yb) {
            std::swap(ya, yb);
        }
        std::uint32_t* pixels = origin + row * stride + firstColumn;
        const double lo = std::max(ya, bottom);
        const double hi = std::min(yb, bh);
        // A transparent colour leaves every pixel as it is.
        const std::uint32_t colour = !(hi > lo) ? 0u : plain ? plainColour : shade((ya + yb) / 2);
        if (colour != 0 && lo >= straightFrom) {
            if (yb <= bh) {
                const float vertical = static_cast<float>((hi - lo) * perRowHeight);
#if defined(__SSE2__)
                const WholeRows* rows = vertical >= 0.998f ? fourPixelRows() : nullptr;
                if (rows) {
                    rows->blend(pixels, colour);
                } else {
                    straightRow(pixels, colour, vertical);
                }
#else
                straightRow(pixels, colour, vertical);
#endif
            } else {
                // The far end cuts the row: the share of its samples below the end.
                int below = 0;
                for (int k = 0; k < subRows; ++k) {
                    below += ya + (k + 0.5) * rowHeight / subRows <= bh ? 1 : 0;
                }
                if (below > 0) {
                    straightRow(pixels, colour, static_cast<float>(below) / subRows);
                }
            }
        } else if (colour != 0) {
            // A curved row: sample its height and add up the spans.
            rowCover.clear();
            rowSteps.clear();
            float* sampled = rowCover.data();
            float* steps = rowSteps.data();
            for (int k = 0; k < subRows; ++k) {
                const double y = ya + (k + 0.5) * rowHeight / subRows;
                const double half = halfWidth(y);
                if (half > 0) {
                    double from = toColumn(centreX - half);
                    double to = toColumn(centreX + half);
                    if (from > to) {
                        std::swap(from, to);
                    }
                    addSpanStep(sampled, steps, columns, firstColumn, from, to, 1.0f / subRows);
                }
            }
            settle(sampled, steps, columns);
            for (int i = 0; i < columns; ++i) {
                const float c = sampled[i];
                if (c > 0) {
                    pixels[i] = blend(pixels[i], colour, std::min(c, 1.0f));
                }
            }
        }
        if (strip) {
            const double overlap = std::min(yb, bar.stripHeight) - std::max(ya, 0.0);
            if (overlap > 0) {
                straightRow(pixels, white, static_cast<float>(overlap * perRowHeight));
            }
        }
    }
}

}  // namespace ColumnFill
