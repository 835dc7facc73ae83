#include "animation/raster/ColumnFill.h"

#include <QImage>
#include <QLinearGradient>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "animation/raster/ColumnRows.h"
#include "animation/raster/PixelBlend.h"
#include "animation/raster/SpanBlend.h"

namespace ColumnFill {

namespace {

// Rows through a curved part are sampled this many times; straight rows need no sampling.
constexpr int subRows = 8;
// Bars up to this many pixel columns wide keep their coverage on the stack.
constexpr int stackColumns = 128;

using namespace Rows;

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

// A row's logical span [ya, yb): device rows run either way.
inline std::pair<double, double> rowSpan(int row, double ty, double perRow) {
    const double ya = (row - ty) * perRow;
    const double yb = ya + perRow;
    return ya > yb ? std::pair{yb, ya} : std::pair{ya, yb};
}

// The outline of a rounded bar: an ellipse for short bars, else a flat end away from the edge and
// a quadratic cap of radius r whose lowest point lies r / 2 above the edge.
struct RowShape {
    double centreX;
    double width;
    double r;
    bool ellipse;
    double height = std::numeric_limits<double>::infinity();

    // Half the bar's width at height y.
    double halfWidth(double y) const {
        const double w = width;
        const double bh = height;
        if (ellipse) {
            const double k = (y - bh / 2) / (bh / 2);
            return k > -1 && k < 1 ? (w / 2) * std::sqrt(1 - k * k) : 0.0;
        }
        if (y < r / 2 || y > bh) {
            return 0.0;
        }
        return y < r ? (w / 2) * std::sqrt(std::max(2 * y / r - 1, 0.0)) : w / 2;
    }
};

// The coverage of a curved row from [ya, ya + rowHeight), sampled at its eight sub-rows.
void sampleRow(Cover& sampled, Cover& steps, int columns, int first, double ya, double rowHeight,
               const RowShape& shape, double sx, double tx) {
    sampled.clear();
    steps.clear();
    for (int k = 0; k < subRows; ++k) {
        const double y = ya + (k + 0.5) * rowHeight / subRows;
        const double half = shape.halfWidth(y);
        if (half > 0) {
            double from = sx * (shape.centreX - half) + tx;
            double to = sx * (shape.centreX + half) + tx;
            if (from > to) {
                std::swap(from, to);
            }
            addSpanStep(sampled.data(), steps.data(), columns, first, from, to, 1.0f / subRows);
        }
    }
    settle(sampled.data(), steps.data(), columns);
}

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
    target.m_pixels = reinterpret_cast<std::uint32_t*>(image->bits());
    target.m_stride = image->bytesPerLine() / 4;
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

bool Columns::fit(const Target& target, double x, double width) const {
    return m_x == x && m_width == width && m_sx == target.m_sx && m_tx == target.m_tx &&
           m_imageWidth == target.m_image->width() &&
           (!m_capKept || (m_sy == target.m_sy && m_ty == target.m_ty &&
                           m_imageHeight == target.m_image->height()));
}

Columns Target::columns(double x, double width, bool withCap) const {
    Columns made;
    made.m_x = x;
    made.m_width = width;
    made.m_sx = m_sx;
    made.m_tx = m_tx;
    made.m_imageWidth = m_image->width();
    double left = m_sx * x + m_tx;
    double right = m_sx * (x + width) + m_tx;
    if (left > right) {
        std::swap(left, right);
    }
    const int first = std::max(0, static_cast<int>(std::floor(left)));
    const int last = std::min(m_image->width() - 1, static_cast<int>(std::ceil(right)) - 1);
    if (!(width > 0) || first > last) {
        return made;
    }
    const int count = last - first + 1;
    made.m_first = first;
    made.m_count = count;
    made.m_cover.assign(static_cast<std::size_t>(count), 0.0f);
    addSpan(made.m_cover.data(), count, first, left, right, 1.0f);
    made.m_cover255.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        made.m_cover255[i] =
            static_cast<std::uint32_t>(std::min(made.m_cover[i], 1.0f) * 255.0f + 0.5f);
    }
    // The columns the bar covers whole; only the ones at its two sides are partly covered.
    int wholeBegin = 0;
    while (wholeBegin < count && made.m_cover[wholeBegin] < 1.0f) {
        ++wholeBegin;
    }
    int wholeEnd = wholeBegin;
    while (wholeEnd < count && made.m_cover[wholeEnd] >= 1.0f) {
        ++wholeEnd;
    }
    made.m_wholeBegin = wholeBegin;
    made.m_wholeEnd = wholeEnd;
#if defined(__SSE2__)
    const int groups = (count + 3) / 4;
    if (first + 4 * groups <= m_image->width()) {
        made.m_lanes.resize(static_cast<std::size_t>(groups) * 16);
        made.m_wholeGroup.resize(static_cast<std::size_t>(groups));
        makeLanes(made.m_cover255.data(), count, made.m_lanes.data(), made.m_wholeGroup.data());
    }
#endif
    if (withCap) {
        keepCap(made);
    }
    return made;
}

void Target::keepCap(Columns& made) const {
    made.m_sy = m_sy;
    made.m_ty = m_ty;
    made.m_imageHeight = m_image->height();
    const double w = made.m_width;
    const double r = w / 2;
    const RowShape cap{made.m_x + w / 2, w, r, false};
    const double perRow = 1.0 / m_sy;
    const double rowHeight = std::abs(perRow);
    double top = m_sy * (r / 2) + m_ty;
    double foot = m_sy * r + m_ty;
    if (top > foot) {
        std::swap(top, foot);
    }
    const int firstRow = std::max(0, static_cast<int>(std::floor(top)));
    const int lastRow = std::min(m_image->height() - 1, static_cast<int>(std::ceil(foot)));
    const int count = made.m_count;
    Cover sampled(count);
    Cover steps(count);
    std::vector<std::uint32_t> cover255(static_cast<std::size_t>(count));
    const int groups = static_cast<int>(made.m_wholeGroup.size());
    for (int row = firstRow; row <= lastRow; ++row) {
        const auto [ya, yb] = rowSpan(row, m_ty, perRow);
        // The rows a bar tall enough for a cap of this radius samples, as fill() tells them.
        const double lo = std::max(ya, r / 2);
        if (!(yb > lo) || !(lo < r)) {
            continue;
        }
        if (made.m_capRows == 0) {
            made.m_capFirstRow = row;
        } else if (row != made.m_capFirstRow + made.m_capRows) {
            made.m_capRows = 0;  // not one run: leave the cap to fill()
            return;
        }
        made.m_capTop = std::max(made.m_capTop, yb);
        sampleRow(sampled, steps, count, made.m_first, ya, rowHeight, cap, m_sx, m_tx);
        for (int i = 0; i < count; ++i) {
            const float c = sampled.data()[i];
            cover255[i] = c >= 0.998f ? 255u : static_cast<std::uint32_t>(c * 255.0f + 0.5f);
        }
        made.m_capCover255.insert(made.m_capCover255.end(), cover255.begin(), cover255.end());
#if defined(__SSE2__)
        if (groups > 0) {
            made.m_capLanes.resize(made.m_capLanes.size() + 16 * groups);
            made.m_capWholeGroup.resize(made.m_capWholeGroup.size() + groups);
            makeLanes(cover255.data(), count, made.m_capLanes.data() + made.m_capRows * 16 * groups,
                      made.m_capWholeGroup.data() + made.m_capRows * groups);
        }
#endif
        ++made.m_capRows;
    }
    made.m_capKept = true;
}

const Columns& KeptColumns::of(const Target& target, std::size_t bar, double x, double width) {
    if (m_kept.size() <= bar) {
        m_kept.resize(bar + 1);
    }
    Columns& kept = m_kept[bar];
    if (!kept.fit(target, x, width)) {
        kept = target.columns(x, width, true);
    }
    return kept;
}

void Target::fill(const ShadedBar& bar) const {
    fill(bar, columns(bar.x, bar.width, false));
}

bool Target::laysNothing(const ShadedBar& bar) const {
    const double bh = bar.height;
    if (!(bar.width > 0) || !(bh > 0)) {
        return true;
    }
    if (bar.stripHeight > 0 && bar.strip.a > 0) {
        return false;
    }
    // A row adds to a pixel at most the share of its height inside the bar, or of its eight
    // sub-rows where it is sampled: no more of them than fit between the bar's lowest point and
    // its far end. When even the brightest channel of the bar's colours comes to zero at that
    // coverage, every pixel keeps what it had.
    const double r = bar.rounded ? std::min(0.4 * bh, bar.width / 2) : 0.0;
    const double bottom = bar.rounded && 2 * r >= bh ? 0.0 : r / 2;
    const double inside = std::floor((bh - bottom) * std::abs(m_sy) * subRows + 1e-6) + 1;
    const std::uint32_t coverage =
        inside >= subRows ? 255u
                          : static_cast<std::uint32_t>(inside / subRows * 255.0 * 1.0001 + 0.5);
    float brightest = 0;
    for (const Shade& stop : bar.shades) {
        const Shade s = stop.times(m_opacity);
        brightest = std::max({brightest, s.a, s.r, s.g, s.b});
    }
    // A little over, for the rounding of the mixed colours.
    const auto channel =
        static_cast<std::uint32_t>(std::min(brightest, 1.0f) * 255.0f + 0.5f + 0.01f);
    return byteMul(channel, coverage) == 0;
}

namespace {

// Asks for the cache lines of `count` pixels from `pixels`, to be written soon.
inline void prefetchRow(const std::uint32_t* pixels, int count) {
    __builtin_prefetch(pixels, 1);
    __builtin_prefetch(pixels + count - 1, 1);
}

}  // namespace

void Target::fill(const ShadedBar& bar, const Columns& kept) const {
    if (!(bar.width > 0) || !(bar.height > 0) || kept.m_count == 0) {
        return;
    }
    QImage* image = m_image;
    const double w = bar.width;
    const double bh = bar.height;
    const double r = bar.rounded ? std::min(0.4 * bh, w / 2) : 0.0;
    const bool ellipse = bar.rounded && 2 * r >= bh;
    const RowShape shape{bar.x + w / 2, w, r, ellipse, bh};
    const double bottom = ellipse ? 0.0 : r / 2;   // lowest y with any width
    const double straightFrom = ellipse ? bh : r;  // rows from here to bh are full width
    // A cap whose rows were sampled with the columns: a tall bar's cap has the same radius
    // whatever its height.
    const bool capKept =
        kept.m_capKept && bar.rounded && !ellipse && r == w / 2 && bh >= kept.m_capTop;

    const double sy = m_sy;
    const double ty = m_ty;
    const int firstColumn = kept.m_first;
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
    if (firstRow > lastRow) {
        return;
    }

    const int columns = kept.m_count;
    const Across across{columns, kept.m_wholeBegin, kept.m_wholeEnd, kept.m_cover.data(),
                        kept.m_cover255.data()};
#if defined(__SSE2__)
    const int groups = static_cast<int>(kept.m_wholeGroup.size());
#endif
    const auto straightRow = [&](std::uint32_t* pixels, std::uint32_t colour, float vertical) {
        if (vertical >= 0.998f) {
#if defined(__SSE2__)
            if (groups > 0) {
                wholeRowByFour(pixels, kept.m_lanes.data(), kept.m_wholeGroup.data(), groups,
                               colour);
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
    const Gradient gradient(stops);
    const auto shade = [&](double y) {
        const double f = std::clamp(y * perHeight, 0.0, 1.0);
        const int i = f > stopAt[2] ? 2 : f > stopAt[1] ? 1 : 0;
        return gradient.mix(i, static_cast<float>((f - stopAt[i]) * perStop[i]));
    };
    const bool strip = bar.stripHeight > 0 && bar.strip.a > 0;
    const std::uint32_t white = packed(bar.strip.times(m_opacity));

    const std::uint32_t plainColour = packed(first);
    const double perRow = 1.0 / sy;  // logical y per device row, signed
    const double rowHeight = std::abs(perRow);
    const double perRowHeight = 1 / rowHeight;
    std::uint32_t* origin = m_pixels;
    const qsizetype stride = m_stride;
    Cover rowCover(columns);
    Cover rowSteps(columns);
    // A column walks the image a whole row apart at each step, which the processor's own
    // prefetching does not follow, and between frames the image has left the cache: ask for the
    // rows a few steps ahead.
    constexpr int rowsAhead = 6;
    const int lastPrefetched = std::min(lastRow, firstRow + rowsAhead - 1);
    for (int row = firstRow; row <= lastPrefetched; ++row) {
        prefetchRow(origin + row * stride + firstColumn, columns);
    }
    for (int row = firstRow; row <= lastRow; ++row) {
        const auto [ya, yb] = rowSpan(row, ty, perRow);
        std::uint32_t* pixels = origin + row * stride + firstColumn;
        if (row + rowsAhead <= lastRow) {
            prefetchRow(pixels + rowsAhead * stride, columns);
        }
#if defined(__SSE2__)
        // Most rows of a tall bar: straight, the bar's whole height, past the strip. The same
        // steps as below with what they would find already known.
        if (ya >= straightFrom && yb <= bh && (!strip || ya >= bar.stripHeight) && groups > 0) {
            const std::uint32_t colour = plain ? plainColour : shade((ya + yb) / 2);
            if (colour != 0) {
                const float vertical = static_cast<float>((yb - ya) * perRowHeight);
                if (vertical >= 0.998f) {
                    wholeRowByFour(pixels, kept.m_lanes.data(), kept.m_wholeGroup.data(), groups,
                                   colour);
                } else {
                    partRow(pixels, across, colour, vertical);
                }
            }
            continue;
        }
#endif
        const double lo = std::max(ya, bottom);
        const double hi = std::min(yb, bh);
        // A transparent colour leaves every pixel as it is.
        const std::uint32_t colour = !(hi > lo) ? 0u : plain ? plainColour : shade((ya + yb) / 2);
        if (colour != 0 && lo >= straightFrom) {
            if (yb <= bh) {
                const float vertical = static_cast<float>((hi - lo) * perRowHeight);
#if defined(__SSE2__)
                // Most rows of a tall bar: straight on.
                if (vertical >= 0.998f && groups > 0) {
                    wholeRowByFour(pixels, kept.m_lanes.data(), kept.m_wholeGroup.data(), groups,
                                   colour);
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
        } else if (colour != 0 && capKept && row - kept.m_capFirstRow >= 0 &&
                   row - kept.m_capFirstRow < kept.m_capRows) {
            const int capRow = row - kept.m_capFirstRow;
#if defined(__SSE2__)
            if (groups > 0) {
                wholeRowByFour(pixels, kept.m_capLanes.data() + capRow * 16 * groups,
                               kept.m_capWholeGroup.data() + capRow * groups, groups, colour);
            } else
#endif
            {
                const std::uint32_t* cover = kept.m_capCover255.data() + capRow * columns;
                for (int i = 0; i < columns; ++i) {
                    side(pixels + i, colour, cover[i]);
                }
            }
        } else if (colour != 0) {
            // A curved row: sample its height and add up the spans.
            sampleRow(rowCover, rowSteps, columns, firstColumn, ya, rowHeight, shape, m_sx, m_tx);
            const float* sampled = rowCover.data();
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

void fillFading(const std::optional<Target>& target, QPainter& painter, double x, double width,
                double height, const QColor& edge) {
    if (target) {
        // One hue fading out: its premultiplied colour falls linearly.
        const Shade shade = Shade::of(edge);
        target->fill({x,
                      width,
                      height,
                      {shade, shade.times(0.6f), shade.times(0.2f), Shade{}},
                      false,
                      0,
                      {}});
        return;
    }
    QColor far = edge;
    far.setAlphaF(0);
    QLinearGradient gradient(QPointF(x, 0), QPointF(x, height));
    gradient.setColorAt(0, edge);
    gradient.setColorAt(1, far);
    painter.fillRect(QRectF(x, 0, width, height), gradient);
}

}  // namespace ColumnFill
