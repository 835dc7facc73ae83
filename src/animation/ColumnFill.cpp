#include "animation/ColumnFill.h"

#include <QImage>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "animation/PixelBlend.h"

namespace ColumnFill {

namespace {

// Rows through a curved part are sampled this many times; straight rows need no sampling.
constexpr int subRows = 8;
// Bars up to this many pixel columns wide keep their coverage on the stack.
constexpr int stackColumns = 128;

Shade mix(const Shade& p, const Shade& q, float k) {
    return {p.a + (q.a - p.a) * k, p.r + (q.r - p.r) * k, p.g + (q.g - p.g) * k,
            p.b + (q.b - p.b) * k};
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
        return mix(stops[i], stops[i + 1], static_cast<float>((f - stopAt[i]) * perStop[i]));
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
        const std::uint32_t colour = plain ? plainColour : packed(shade((ya + yb) / 2));
        const double lo = std::max(ya, bottom);
        const double hi = std::min(yb, bh);
        if (hi > lo) {
            const float* cover = fullWidth;
            float vertical = static_cast<float>((hi - lo) * perRowHeight);
            if (lo < straightFrom || !(yb <= bh)) {
                // A curved or cut row: sample its height and add up the spans.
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
                cover = sampled;
                vertical = 1.0f;
            }
            if (cover == fullWidth && vertical >= 0.998f) {
                // The body of the bar: whole pixels but for its two sides.
                for (int i = 0; i < columns; ++i) {
                    const std::uint32_t coverage = fullWidth255[i];
                    if (coverage == 0) {
                        continue;
                    }
                    const std::uint32_t source =
                        coverage == 255 ? colour : byteMul(colour, coverage);
                    const std::uint32_t below = pixels[i];
                    pixels[i] = sourceOver(source, below);
                }
            } else {
                for (int i = 0; i < columns; ++i) {
                    const float c = cover[i] * vertical;
                    if (c > 0) {
                        pixels[i] = blend(pixels[i], colour, std::min(c, 1.0f));
                    }
                }
            }
        }
        if (strip) {
            const double overlap = std::min(yb, bar.stripHeight) - std::max(ya, 0.0);
            if (overlap > 0) {
                const float vertical = static_cast<float>(overlap * perRowHeight);
                for (int i = 0; i < columns; ++i) {
                    pixels[i] = blend(pixels[i], white, std::min(fullWidth[i] * vertical, 1.0f));
                }
            }
        }
    }
}

}  // namespace ColumnFill
