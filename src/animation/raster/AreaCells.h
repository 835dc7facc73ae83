#pragma once

#include <QImage>
#include <QRectF>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

// The arithmetic of exact area coverage shared by ShapeFill's rasterisers: each edge adds, per
// row it crosses, its signed area and height into the cells it passes; a running sum along the
// row then gives every pixel's winding-weighted coverage.
namespace AreaCells {

// The pixels of a premultiplied ARGB32 image, looked at once for many shapes.
struct Pixels {
    std::uint32_t* bits = nullptr;
    qsizetype perLine = 0;
    int width = 0;
    int height = 0;

    static Pixels of(QImage& image) {
        return {reinterpret_cast<std::uint32_t*>(image.bits()), image.bytesPerLine() / 4,
                image.width(), image.height()};
    }
    std::uint32_t* row(int y) const { return bits + y * perLine; }
};

// floor() for values well inside the range of long long, without a library call: the edge
// loops take it several times per row.
inline long long floorOf(double v) {
    const auto i = static_cast<long long>(v);
    return i - (static_cast<double>(i) > v ? 1 : 0);
}

// Qt lays outlines on a grid of 1/64 pixel.
inline double onGrid(double v) {
    return std::abs(v) < 1e9 ? static_cast<double>(floorOf(v * 64 + 0.5)) / 64 : v;
}

// One row's part of an edge running from column position xa to xb >= xa, height dy (signed),
// added into the row's cells. The running sum along the row must give each pixel the share of
// it right of the edge: the mean over the edge of a ramp one column wide. Returns the last
// cell written; the first is floorOf(xa).
inline int addCrossing(float* cells, double xa, double xb, float dy) {
    const int first = static_cast<int>(floorOf(xa));
    const int last = std::max(first, static_cast<int>(-floorOf(-xb)) - 1);
    if (last == first || xb - xa < 1e-6) {
        const float inside = static_cast<float>(first + 1 - (xa + xb) / 2);
        cells[first] += dy * inside;
        cells[first + 1] += dy * (1 - inside);
        return first + 1;
    }
    const double perWidth = 1 / (xb - xa);
    if (last == first + 1) {
        // Two columns, the case of most shallow edges of small shapes: the loop below with the
        // ends of the ramp known, to the same bits.
        const double first1 = first + 1 - xa;
        const double share = 0.5 * first1 * first1 * perWidth;
        const double second1 = first + 2 - xa;
        const double second2 = first + 2 - xb;
        const double share2 = ((second1 - 0.5) - 0.5 * second2 * second2) * perWidth;
        cells[first] += dy * static_cast<float>(share);
        cells[last] += dy * static_cast<float>(share2 - share);
        cells[last + 1] += dy * static_cast<float>(1 - share2);
        return last + 1;
    }
    // Integral of the ramp clamp(z, 0, 1) from minus infinity to z.
    const auto ramp = [](double z) { return z <= 0 ? 0.0 : z < 1 ? 0.5 * z * z : z - 0.5; };
    double before = 0;
    for (int c = first; c <= last; ++c) {
        // Columns wholly between the ends take the edge's height evenly.
        const double share = c == first || c == last
                                 ? (ramp(c + 1 - xa) - ramp(c + 1 - xb)) * perWidth
                                 : (c + 0.5 - xa) * perWidth;
        cells[c] += dy * static_cast<float>(share - before);
        before = share;
    }
    cells[last + 1] += dy * static_cast<float>(1 - before);
    return last + 1;
}

// Turns the edge from (x0, y0) to (x1, y1) round where needed so that it runs down the rows;
// returns the sign its heights take (-1 for an edge that ran up).
inline float downwards(double& x0, double& y0, double& x1, double& y1) {
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        return -1;
    }
    return 1;
}

// Calls crossing(row, xa, xb, dy) for every row of 0...rows the edge from (x0, y0) to (x1, y1)
// passes: where it enters and leaves the row (xa <= xb, kept inside 0...width) and its signed
// height there. `inside`: the caller knows the edge lies within the rows.
template <bool inside = false, typename Crossing>
void forEachRow(double x0, double y0, double x1, double y1, int rows, int width,
                Crossing&& crossing) {
    if (y0 == y1) {
        return;
    }
    const float direction = downwards(x0, y0, x1, y1);
    const double slope = (x1 - x0) / (y1 - y0);
    const double bottomRow = rows;
    const double right = width;
    const int firstRow =
        inside ? static_cast<int>(y0) : static_cast<int>(floorOf(std::clamp(y0, 0.0, bottomRow)));
    const int lastRow =
        static_cast<int>(-floorOf(-(inside ? y1 : std::clamp(y1, 0.0, bottomRow)))) - 1;
    for (int row = firstRow; row <= lastRow; ++row) {
        const double top = std::max(y0, static_cast<double>(row));
        const double bottom = std::min(y1, row + 1.0);
        if (!(bottom > top)) {
            continue;
        }
        // An edge's own ends are taken as they are, not found again through the slope.
        const double xa = x0 + (top - y0) * slope;
        const double xb = bottom == y1 ? x1 : x0 + (bottom - y0) * slope;
        // Rounding must not carry a crossing past the columns held.
        crossing(row, std::clamp(std::min(xa, xb), 0.0, right),
                 std::clamp(std::max(xa, xb), 0.0, right),
                 static_cast<float>(bottom - top) * direction);
    }
}

// A pixel's coverage (0...255) from the running sum, under the non-zero or the even-odd rule:
// the share of 256 truncated, full coverage as 255, as Qt counts it.
inline std::uint32_t coverageOf(float sum, bool evenOdd) {
    float share = std::abs(sum);
    if (evenOdd) {
        share = std::fmod(share, 2.0f);
        share = share > 1 ? 2 - share : share;
    }
    return static_cast<std::uint32_t>(std::min(static_cast<int>(share * 256.0f), 255));
}

// The same coverage for outlines a few pixels across that lie across the image (sparks, their
// cores and glows, stamens, bubbles' highlights): cells kept in place, every cell of the box
// swept. Rows above or below the image are worked out like the others and then dropped, which
// is what the general raster's clipping comes to there: sparks are born on the strip's edge.
// Large outlines, and outlines the image's left or right side cuts, go to ShapeFill's general
// raster.
class SmallRaster {
  public:
    static constexpr int maxSide = 24;

    // Takes the outline whose device box is `box` when that box lies between the image's left
    // and right sides, reaches into it and spans at most maxSide pixels each way.
    bool begin(const Pixels& image, const QRectF& box) {
        if (!(box.left() >= 0 && box.right() < image.width && box.top() > -maxSide &&
              box.bottom() < image.height + maxSide)) {
            return false;
        }
        // Snapping to the grid never carries a point across a whole pixel, so the box of the
        // snapped outline has these pixels too.
        m_left = static_cast<int>(box.left());
        m_top = static_cast<int>(floorOf(box.top()));
        m_width = static_cast<int>(std::ceil(box.right())) - m_left;
        m_height = static_cast<int>(std::ceil(box.bottom())) - m_top;
        m_firstRow = std::max(0, -m_top);
        m_endRow = std::min(m_height, image.height - m_top);
        if (m_width > maxSide || m_height > maxSide || m_left + m_width > image.width ||
            m_firstRow >= m_endRow) {
            return false;
        }
        m_stride = m_width + 2;
        return true;
    }

    // A point on Qt's grid, in whole 64ths of a pixel from the box's corner: an edge between
    // such points finds its rows and columns by a shift.
    struct GridPoint {
        int x, y;
    };

    // A point of the outline, in device pixels, on the grid (x inside the image, so not
    // negative; y may lie above it).
    GridPoint onGrid(double x, double y) const {
        return {static_cast<int>(x * 64 + 0.5) - 64 * m_left,
                static_cast<int>(floorOf(y * 64 + 0.5)) - 64 * m_top};
    }

    // The closed polygon through `points`.
    void closed(std::span<const GridPoint> points) {
        if (points.empty()) {
            return;
        }
        for (std::size_t i = 1; i < points.size(); ++i) {
            edge(points[i - 1], points[i]);
        }
        edge(points.back(), points.front());
    }

    // The closed polygon through `points`, in device pixels; each is put on the grid once.
    void closed(std::span<const QPointF> points) {
        if (points.empty()) {
            return;
        }
        const GridPoint first = onGrid(points.front().x(), points.front().y());
        GridPoint from = first;
        for (std::size_t i = 1; i < points.size(); ++i) {
            const GridPoint to = onGrid(points[i].x(), points[i].y());
            edge(from, to);
            from = to;
        }
        edge(from, first);
    }

    // Calls blend(pixel, 1, x, y, coverage 1...255) for every covered pixel; leaves the cells
    // at zero.
    template <typename Blend>
    void sweep(const Pixels& image, bool evenOdd, Blend&& blend) {
        for (int row = 0; row < m_height; ++row) {
            float* cells = m_cells.data() + row * m_stride;
            if (row < m_firstRow || row >= m_endRow) {
                std::fill_n(cells, m_stride, 0.0f);
                continue;
            }
            std::uint32_t* pixels = image.row(m_top + row) + m_left;
            float sum = 0;
            for (int i = 0; i < m_width; ++i) {
                sum += cells[i];
                cells[i] = 0;
                const std::uint32_t coverage = coverageOf(sum, evenOdd);
                if (coverage > 0) {
                    blend(pixels + i, 1, i + m_left, row + m_top, coverage);
                }
            }
            cells[m_width] = 0;
            cells[m_width + 1] = 0;
        }
    }

  private:
    // An edge between grid points, its rows as forEachRow() finds them.
    void edge(GridPoint a, GridPoint b) {
        if (a.y == b.y) {
            return;
        }
        // Most edges of an outline this small stay within one row or cross into the next: no
        // loop over rows.
        const int row = std::min(a.y, b.y) >> 6;
        const int last = (std::max(a.y, b.y) - 1) >> 6;
        if (last == row) {
            crossing(row, std::min(a.x, b.x), std::max(a.x, b.x), b.y - a.y);
            return;
        }
        double x0 = a.x / 64.0;
        double y0 = a.y / 64.0;
        double x1 = b.x / 64.0;
        double y1 = b.y / 64.0;
        if (last > row + 1) {
            forEachRow<true>(x0, y0, x1, y1, m_height, m_width,
                             [this](int row, double xa, double xb, float dy) {
                                 addCrossing(m_cells.data() + row * m_stride, xa, xb, dy);
                             });
            return;
        }
        const float direction = downwards(x0, y0, x1, y1);
        const double split = row + 1.0;
        const double x = x0 + (split - y0) * ((x1 - x0) / (y1 - y0));
        const double right = m_width;
        const auto clamped = [right](double v) { return std::clamp(v, 0.0, right); };
        addCrossing(m_cells.data() + row * m_stride, clamped(std::min(x0, x)),
                    clamped(std::max(x0, x)), static_cast<float>(split - y0) * direction);
        addCrossing(m_cells.data() + (row + 1) * m_stride, clamped(std::min(x, x1)),
                    clamped(std::max(x, x1)), static_cast<float>(y1 - split) * direction);
    }

    // addCrossing() for an edge within one row, between grid points; within one column too,
    // its share is found without leaving whole numbers, to the same bits.
    void crossing(int row, int xa, int xb, int dy) {
        float* cells = m_cells.data() + row * m_stride;
        const int first = xa >> 6;
        const auto height = static_cast<float>(dy / 64.0);
        if (xb <= 64 * (first + 1)) {
            const auto inside = static_cast<float>(first + 1 - (xa + xb) / 128.0);
            cells[first] += height * inside;
            cells[first + 1] += height * (1 - inside);
            return;
        }
        addCrossing(cells, xa / 64.0, xb / 64.0, height);
    }

    int m_left = 0;
    int m_top = 0;
    int m_width = 0;
    int m_height = 0;
    int m_stride = 0;
    int m_firstRow = 0;  // the box's rows inside the image: m_firstRow...m_endRow - 1
    int m_endRow = 0;
    std::array<float, (maxSide + 2) * maxSide> m_cells{};
};

}  // namespace AreaCells
