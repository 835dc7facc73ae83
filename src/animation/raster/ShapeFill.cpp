#include "animation/raster/ShapeFill.h"

#include "animation/raster/SharedScratch.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainterPathStroker>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "animation/raster/AreaCells.h"
#include "animation/raster/Flatten.h"
#include "animation/raster/PixelBlend.h"

namespace ShapeFill {

namespace {

using AreaCells::coverageOf;
using AreaCells::floorOf;
using AreaCells::onGrid;
using PixelBlend::byteMul;
using PixelBlend::packed;
using PixelBlend::Premultiplied;
using PixelBlend::premultiplied;
using PixelBlend::sourceOver;

// What a pixel is painted with before its coverage is applied: one colour, or a linear gradient
// whose parameter runs linearly over the device pixels.
struct Paint {
    bool gradient = false;
    std::uint32_t solid = 0;
    // Gradient parameter at the centre of pixel (x, y): t0 + tx * x + ty * y, padded to 0...1.
    double t0 = 0, tx = 0, ty = 0;
    std::vector<std::pair<float, Premultiplied>> stops;

    std::uint32_t at(double t) const {
        const float f = static_cast<float>(std::clamp(t, 0.0, 1.0));
        std::size_t i = 1;
        while (i + 1 < stops.size() && f > stops[i].first) {
            ++i;
        }
        const auto& [fromAt, from] = stops[i - 1];
        const auto& [toAt, to] = stops[i];
        const float span = toAt - fromAt;
        const float k = span > 0 ? std::clamp((f - fromAt) / span, 0.0f, 1.0f) : 1.0f;
        return packed({from.a + (to.a - from.a) * k, from.r + (to.r - from.r) * k,
                       from.g + (to.g - from.g) * k, from.b + (to.b - from.b) * k});
    }
};

// The image, its transform and the paint when the direct route applies.
struct Target {
    AreaCells::Pixels image;
    QTransform toPixels;
    bool scaleOnly = false;  // toPixels only scales and moves
    Paint paint;
};

// The painter's image and transform, when the direct route can serve it.
bool takeImage(QPainter& painter, Target& target) {
    QImage* image = PixelBlend::writableImage(painter);
    if (!image) {
        return false;
    }
    target.image = AreaCells::Pixels::of(*image);
    target.toPixels = painter.worldTransform();
    const QTransform::TransformationType type = target.toPixels.type();
    target.scaleOnly = type <= QTransform::TxScale;
    return type <= QTransform::TxShear;
}

bool prepare(QPainter& painter, const QBrush& brush, Target& target) {
    if (!takeImage(painter, target) || !brush.transform().isIdentity()) {
        return false;
    }
    const float opacity = static_cast<float>(std::clamp(painter.opacity(), 0.0, 1.0));
    Paint& paint = target.paint;
    if (brush.style() == Qt::SolidPattern) {
        paint.solid = packed(premultiplied(brush.color(), opacity));
        return true;
    }
    const QGradient* gradient = brush.gradient();
    if (brush.style() != Qt::LinearGradientPattern || !gradient ||
        gradient->spread() != QGradient::PadSpread ||
        gradient->coordinateMode() != QGradient::LogicalMode ||
        gradient->interpolationMode() != QGradient::ColorInterpolation ||
        gradient->stops().size() < 2) {
        return false;
    }
    const auto* linear = static_cast<const QLinearGradient*>(gradient);
    const QPointF p = linear->start();
    const QPointF d = linear->finalStop() - p;
    const double length2 = d.x() * d.x() + d.y() * d.y();
    bool invertible = false;
    const QTransform toLogical = target.toPixels.inverted(&invertible);
    if (!(length2 > 0) || !invertible) {
        return false;
    }
    // t of a logical point is its projection on the gradient's axis; through the inverse
    // transform that is linear in device coordinates, taken at pixel centres.
    const double ux = d.x() / length2;
    const double uy = d.y() / length2;
    paint.gradient = true;
    paint.tx = ux * toLogical.m11() + uy * toLogical.m12();
    paint.ty = ux * toLogical.m21() + uy * toLogical.m22();
    paint.t0 = ux * (toLogical.dx() - p.x()) + uy * (toLogical.dy() - p.y()) + 0.5 * paint.tx +
               0.5 * paint.ty;
    for (const auto& [at, colour] : gradient->stops()) {
        paint.stops.emplace_back(static_cast<float>(at), premultiplied(colour, opacity));
    }
    return true;
}

// Whether the four cells from `cells` are all (positive) zero.
inline bool allZero(const float* cells) {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    std::memcpy(&a, cells, sizeof a);
    std::memcpy(&b, cells + 2, sizeof b);
    return (a | b) == 0;
}

// Exact area coverage of closed outlines in device pixels, clipped to the image (AreaCells).
// Overlaps add up and are clamped, as Qt's own rasteriser does under the non-zero rule.
class Raster {
  public:
    // Columns and rows of `image` that the box of the outline touches; false when none.
    bool begin(const AreaCells::Pixels& image, const QRectF& box) {
        if (!std::isfinite(box.left()) || !std::isfinite(box.right()) ||
            !std::isfinite(box.top()) || !std::isfinite(box.bottom())) {
            return false;
        }
        // Clamped before they become integers: a shape may reach far beyond the image.
        const auto column = [&](double x) { return std::clamp(x, -1.0, image.width + 1.0); };
        const auto row = [&](double y) { return std::clamp(y, -1.0, image.height + 1.0); };
        m_left = std::max(0, static_cast<int>(std::floor(column(box.left()))));
        m_top = std::max(0, static_cast<int>(std::floor(row(box.top()))));
        const int right =
            std::min(image.width, static_cast<int>(std::ceil(column(box.right()))) + 1);
        const int bottom = std::min(image.height, static_cast<int>(std::ceil(row(box.bottom()))));
        m_width = right - m_left;
        m_height = bottom - m_top;
        if (m_width <= 0 || m_height <= 0) {
            return false;
        }
        m_stride = m_width + 2;
        // Cells are left at zero by every sweep, so only growth needs clearing.
        const std::size_t cells = static_cast<std::size_t>(m_stride) * m_height;
        if (m_cells.size() < cells) {
            m_cells.resize(cells, 0.0f);
        }
        m_from.assign(static_cast<std::size_t>(m_height), m_stride);
        m_to.assign(static_cast<std::size_t>(m_height), -1);
        return true;
    }

    // An edge from a to b, in device pixels.
    void line(QPointF a, QPointF b) {
        if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x()) ||
            !std::isfinite(b.y())) {
            return;
        }
        double x0 = onGrid(a.x()) - m_left;
        double y0 = onGrid(a.y()) - m_top;
        double x1 = onGrid(b.x()) - m_left;
        double y1 = onGrid(b.y()) - m_top;
        // Beyond the left or right side only the height an edge spans matters: split it where
        // it crosses a side and lay the outer part along that side.
        for (const double side : {0.0, static_cast<double>(m_width)}) {
            if ((x0 < side) != (x1 < side) && x0 != x1) {
                const double y = y0 + (side - x0) * (y1 - y0) / (x1 - x0);
                clampedLine(x0, y0, side, y);
                x0 = side;
                y0 = y;
            }
        }
        clampedLine(x0, y0, x1, y1);
    }

    // Calls blend(pixels, count, x, y, coverage 1...255) for every run of pixels from (x, y)
    // that the outlines cover alike, under the non-zero or the even-odd rule.
    template <typename Blend>
    void sweep(const AreaCells::Pixels& image, bool evenOdd, Blend&& blend) {
        for (int row = 0; row < m_height; ++row) {
            if (m_to[row] < 0) {
                continue;
            }
            float* cells = m_cells.data() + static_cast<std::size_t>(row) * m_stride;
            std::uint32_t* pixels = image.row(m_top + row) + m_left;
            const int end = std::min(m_to[row], m_width - 1);
            float sum = 0;
            int i = m_from[row];
            while (i <= end) {
                sum += cells[i];
                cells[i] = 0;
                // Pixels up to the next edge share this one's coverage.
                int next = i + 1;
                // Long strokes leave rows mostly empty: pass over them four cells at a time.
                while (next + 3 <= end && allZero(cells + next)) {
                    next += 4;
                }
                while (next <= end && cells[next] == 0) {
                    ++next;
                }
                const std::uint32_t coverage = coverageOf(sum, evenOdd);
                if (coverage > 0) {
                    blend(pixels + i, next - i, i + m_left, row + m_top, coverage);
                }
                i = next;
            }
            for (int k = std::max(end + 1, m_from[row]); k <= m_to[row]; ++k) {
                cells[k] = 0;
            }
        }
    }

  private:
    void clampedLine(double x0, double y0, double x1, double y1) {
        x0 = std::clamp(x0, 0.0, static_cast<double>(m_width));
        x1 = std::clamp(x1, 0.0, static_cast<double>(m_width));
        AreaCells::forEachRow(
            x0, y0, x1, y1, m_height, m_width,
            [this](int row, double xa, double xb, float dy) { addCrossing(row, xa, xb, dy); });
    }

    void addCrossing(int row, double xa, double xb, float dy) {
        float* cells = m_cells.data() + static_cast<std::size_t>(row) * m_stride;
        touch(row, static_cast<int>(floorOf(xa)), AreaCells::addCrossing(cells, xa, xb, dy));
    }

    void touch(int row, int from, int to) {
        m_from[row] = std::min(m_from[row], from);
        m_to[row] = std::max(m_to[row], to);
    }

    int m_left = 0;
    int m_top = 0;
    int m_width = 0;
    int m_height = 0;
    int m_stride = 0;
    std::vector<float> m_cells;
    std::vector<int> m_from;
    std::vector<int> m_to;
};

struct Scratch {
    Raster raster;
    AreaCells::SmallRaster small;
    std::vector<QPointF> points;
    std::vector<std::size_t> starts;
    std::vector<QPointF> quarter;  // of an ellipse's outline
    std::vector<AreaCells::SmallRaster::GridPoint> grid;
};

SharedScratch<Scratch> sharedScratch;

// Rasterises the outlines `addEdges` lays into the raster and paints them.
template <typename AnyRaster, typename AddEdges>
void paintOutline(AnyRaster& r, Target& target, bool evenOdd, AddEdges&& addEdges) {
    const Paint& paint = target.paint;
    addEdges(r);
    if (!paint.gradient) {
        const std::uint32_t colour = paint.solid;
        r.sweep(target.image, evenOdd,
                [colour](std::uint32_t* pixels, int count, int, int, std::uint32_t coverage) {
                    const std::uint32_t source =
                        coverage == 255 ? colour : byteMul(colour, coverage);
                    if (source >> 24 == 255) {
                        std::fill_n(pixels, count, source);
                        return;
                    }
                    for (int k = 0; k < count; ++k) {
                        pixels[k] = sourceOver(source, pixels[k]);
                    }
                });
        return;
    }
    r.sweep(target.image, evenOdd,
            [&paint](std::uint32_t* pixels, int count, int x, int y, std::uint32_t coverage) {
                const double t = paint.t0 + paint.tx * x + paint.ty * y;
                for (int k = 0; k < count; ++k) {
                    const std::uint32_t colour = paint.at(t + paint.tx * k);
                    pixels[k] =
                        sourceOver(coverage == 255 ? colour : byteMul(colour, coverage), pixels[k]);
                }
            });
}

// The outlines `addEdges` lays, in the small raster when their box allows it.
template <typename AddEdges>
void paintOutline(Scratch& scratch, Target& target, const QRectF& deviceBox, bool evenOdd,
                  AddEdges&& addEdges) {
    const Paint& paint = target.paint;
    if (!paint.gradient && paint.solid == 0) {
        return;
    }
    if (scratch.small.begin(target.image, deviceBox)) {
        paintOutline(scratch.small, target, evenOdd, addEdges);
    } else if (scratch.raster.begin(target.image, deviceBox)) {
        paintOutline(scratch.raster, target, evenOdd, addEdges);
    }
}

// The box of `points`; not finite when one of them is not (min and max would pass over it), so
// that no raster takes an outline with an undefined point.
QRectF boxOf(std::span<const QPointF> points) {
    double left = points.front().x();
    double right = left;
    double top = points.front().y();
    double bottom = top;
    bool finite = true;
    for (const QPointF& p : points) {
        finite = finite && std::isfinite(p.x()) && std::isfinite(p.y());
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    if (!finite) {
        const double undefined = std::nan("");
        return QRectF(QPointF(undefined, undefined), QPointF(undefined, undefined));
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

void addClosed(AreaCells::SmallRaster& r, std::span<const QPointF> points) {
    r.closed(points);
}

void addClosed(Raster& r, std::span<const QPointF> points) {
    for (std::size_t i = 0; i < points.size(); ++i) {
        r.line(points[i], points[(i + 1) % points.size()]);
    }
}

// Device pixels per logical unit along the more stretched axis.
double deviceScale(const QTransform& t) {
    return std::sqrt(
        std::max(t.m11() * t.m11() + t.m12() * t.m12(), t.m21() * t.m21() + t.m22() * t.m22()));
}

// Qt's tolerance for flattening curves: a quarter of a device pixel, in logical units.
double curveThreshold(const QTransform& t) {
    const double scale = deviceScale(t);
    return scale > 0 ? 0.25 / scale : 0.25;
}

// Points about `origin` moved there and into device pixels; a scale and a shift without a
// call into Qt per point.
void toDevice(const QTransform& t, QPointF origin, std::span<QPointF> points) {
    if (t.type() <= QTransform::TxScale) {
        const double sx = t.m11();
        const double sy = t.m22();
        const double dx = t.dx();
        const double dy = t.dy();
        for (QPointF& p : points) {
            p = QPointF(sx * (origin.x() + p.x()) + dx, sy * (origin.y() + p.y()) + dy);
        }
        return;
    }
    for (QPointF& p : points) {
        p = t.map(origin + p);
    }
}

// `path` flattened as Qt flattens it: the points of every subpath one after the other, and
// where each subpath starts.
void flattenPath(const QPainterPath& path, double threshold, std::vector<QPointF>& points,
                 std::vector<std::size_t>& starts) {
    points.clear();
    starts.clear();
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element& e = path.elementAt(i);
        if (e.isMoveTo() || points.empty()) {
            starts.push_back(points.size());
            points.emplace_back(e.x, e.y);
        } else if (e.isLineTo()) {
            points.emplace_back(e.x, e.y);
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            Flatten::cubic(points.back(), path.elementAt(i), path.elementAt(i + 1),
                           path.elementAt(i + 2), threshold, points);
            i += 2;
        }
    }
}

// The ellipse into a prepared target; `threshold` is curveThreshold() of its transform.
void ellipseInto(Target& target, double threshold, QPointF centre, double radiusX, double radiusY) {
    if (!(radiusX > 0) || !(radiusY > 0)) {
        return;
    }
    const auto scratch = sharedScratch.lease();
    const std::vector<QPointF>& quarter = scratch->quarter;
    Flatten::ellipseQuarter(radiusX, radiusY, threshold, scratch->quarter);
    const QTransform& t = target.toPixels;
    const bool scaleOnly = target.scaleOnly;
    const double sx = t.m11();
    const double sy = t.m22();
    const double dx = t.dx();
    const double dy = t.dy();
    // The outline reaches the ends of both axes, so its box is theirs; under a scale, the box
    // of those four points as the outline places them.
    const auto span = [](double a, double b) { return std::pair(std::min(a, b), std::max(a, b)); };
    const auto [left, right] =
        span(sx * (centre.x() + radiusX) + dx, sx * (centre.x() + -radiusX) + dx);
    const auto [top, bottom] =
        span(sy * (centre.y() + radiusY) + dy, sy * (centre.y() + -radiusY) + dy);
    const QRectF box = scaleOnly ? QRectF(QPointF(left, top), QPointF(right, bottom))
                                 : t.mapRect(QRectF(centre.x() - radiusX, centre.y() - radiusY,
                                                    2 * radiusX, 2 * radiusY));
    paintOutline(*scratch, target, box, false, [&](auto& r) {
        if constexpr (std::is_same_v<std::decay_t<decltype(r)>, AreaCells::SmallRaster>) {
            if (scaleOnly) {
                // Each point moved into device pixels as toDevice() moves it and put on the grid
                // at once.
                std::vector<AreaCells::SmallRaster::GridPoint>& grid = scratch->grid;
                grid.clear();
                Flatten::aroundEllipse(quarter, [&](double x, double y) {
                    grid.push_back(
                        r.onGrid(sx * (centre.x() + x) + dx, sy * (centre.y() + y) + dy));
                });
                r.closed(grid);
                return;
            }
        }
        std::vector<QPointF>& outline = scratch->points;
        outline.clear();
        Flatten::aroundEllipse(quarter,
                               [&outline](double x, double y) { outline.emplace_back(x, y); });
        toDevice(t, centre, outline);
        addClosed(r, outline);
    });
}

}  // namespace

bool fillEllipse(QPainter& painter, QPointF centre, double radiusX, double radiusY,
                 const QBrush& brush) {
    Target target;
    if (!prepare(painter, brush, target)) {
        return false;
    }
    ellipseInto(target, curveThreshold(target.toPixels), centre, radiusX, radiusY);
    return true;
}

std::optional<Ellipses> Ellipses::of(QPainter& painter) {
    Target target;
    if (!takeImage(painter, target)) {
        return std::nullopt;
    }
    Ellipses ellipses;
    ellipses.m_painter = &painter;
    ellipses.m_painterOpacity = painter.opacity();
    ellipses.m_image = target.image;
    ellipses.m_toPixels = target.toPixels;
    ellipses.m_scaleOnly = target.scaleOnly;
    ellipses.m_opacity = static_cast<float>(std::clamp(painter.opacity(), 0.0, 1.0));
    ellipses.m_threshold = curveThreshold(target.toPixels);
    return ellipses;
}

bool Ellipses::stillFits(QPainter& painter) const {
    return &painter == m_painter && painter.opacity() == m_painterOpacity &&
           painter.worldTransform() == m_toPixels;
}

void Ellipses::fill(QPointF centre, double radiusX, double radiusY, const Channels& rgb,
                    double opacity) const {
    // As a QColor of these channels and opacity is laid down: its alpha kept in 16 bits, then
    // times the painter's opacity.
    const float alpha = Premultiplied::of(1, 1, 1, opacity).a * m_opacity;
    Target target{m_image, m_toPixels, m_scaleOnly, {}};
    target.paint.solid = packed({alpha, rgb[0] * alpha, rgb[1] * alpha, rgb[2] * alpha});
    ellipseInto(target, m_threshold, centre, radiusX, radiusY);
}

bool fillPolygon(QPainter& painter, std::span<const QPointF> points, const QBrush& brush) {
    Target target;
    if (!prepare(painter, brush, target)) {
        return false;
    }
    if (points.size() < 3) {
        return true;
    }
    const auto scratch = sharedScratch.lease();
    std::vector<QPointF>& device = scratch->points;
    device.resize(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        device[i] = target.toPixels.map(points[i]);
    }
    paintOutline(*scratch, target, boxOf(device), false,
                 [&device](auto& r) { addClosed(r, device); });
    return true;
}

bool fillPath(QPainter& painter, const QPainterPath& path, const QBrush& brush) {
    Target target;
    if (!prepare(painter, brush, target)) {
        return false;
    }
    const auto scratch = sharedScratch.lease();
    std::vector<QPointF>& points = scratch->points;
    std::vector<std::size_t>& starts = scratch->starts;
    flattenPath(path, curveThreshold(target.toPixels), points, starts);
    if (points.empty()) {
        return true;
    }
    for (QPointF& p : points) {
        p = target.toPixels.map(p);
    }
    starts.push_back(points.size());
    const bool evenOdd = path.fillRule() == Qt::OddEvenFill;
    paintOutline(*scratch, target, boxOf(points), evenOdd, [&points, &starts](auto& r) {
        for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
            addClosed(r, std::span(points).subspan(starts[k], starts[k + 1] - starts[k]));
        }
    });
    return true;
}

bool strokes(const QPainter& painter, double width) {
    // Qt draws pens up to a device pixel wide as hairlines of its own.
    return width * deviceScale(painter.worldTransform()) > 1;
}

QPainterPath strokeOutline(const QPainterPath& path, double width) {
    // Qt's stroker as Qt's painter sets it up, its curve threshold left as it is: the outline
    // does not depend on the device scale.
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setMiterLimit(10);
    return stroker.createStroke(path);
}

bool strokePath(QPainter& painter, const QPainterPath& path, double width, const QBrush& brush) {
    return strokes(painter, width) && fillPath(painter, strokeOutline(path, width), brush);
}

}  // namespace ShapeFill
