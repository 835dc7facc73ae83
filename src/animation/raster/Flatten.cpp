#include "animation/raster/Flatten.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace Flatten {

namespace {

// Qt halves a curve at most nine times.
constexpr int maxLevel = 9;

// Qt's outline of a quarter ellipse: a cubic whose inner control points lie this far along the
// tangents, as a fraction of the radius.
constexpr double kappa = 0.5522847498;

struct Piece {
    QPointF a, b, c, d;
    int level;
};

// The two halves of a cubic, as Qt halves it.
std::array<Piece, 2> halves(const Piece& piece) {
    const QPointF ab = (piece.a + piece.b) / 2;
    const QPointF bc = (piece.b + piece.c) / 2;
    const QPointF cd = (piece.c + piece.d) / 2;
    const QPointF abc = (ab + bc) / 2;
    const QPointF bcd = (bc + cd) / 2;
    const QPointF middle = (abc + bcd) / 2;
    return {Piece{piece.a, ab, abc, middle, piece.level - 1},
            Piece{middle, bcd, cd, piece.d, piece.level - 1}};
}

// One piece of the halving of the unit quarter, what Qt's flatness test needs of it once the
// piece is stretched by radii rx and ry.
struct UnitPiece {
    double endX, endY;      // its end, d
    double chordX, chordY;  // |d - a| along each axis
    // |chord × (a - b)| + |chord × (a - c)|: times rx * ry, the test's distance for a long chord
    double cross;
    // |a - b| + |a - c| along x and along y: the distance for a chord one pixel long or shorter
    double nearX, nearY;
};

// Every piece down to the last halving, the children of piece i at 2i + 1 (the first half) and
// 2i + 2.
class UnitQuarter {
  public:
    static constexpr std::size_t size = (std::size_t{2} << maxLevel) - 1;
    // Pieces from here on are never halved again.
    static constexpr std::size_t firstOfLastHalving = size / 2;

    UnitQuarter() {
        std::array<Piece, size> pieces;
        pieces[0] = {{1, 0}, {1, kappa}, {kappa, 1}, {0, 1}, maxLevel};
        for (std::size_t i = 0; i < size; ++i) {
            const Piece& p = pieces[i];
            if (2 * i + 2 < size) {
                const auto [first, second] = halves(p);
                pieces[2 * i + 1] = first;
                pieces[2 * i + 2] = second;
            }
            const QPointF chord = p.d - p.a;
            const auto crossWith = [&](QPointF q) {
                return std::abs(chord.x() * (p.a.y() - q.y()) - chord.y() * (p.a.x() - q.x()));
            };
            m_pieces[i] = {p.d.x(),
                           p.d.y(),
                           std::abs(chord.x()),
                           std::abs(chord.y()),
                           crossWith(p.b) + crossWith(p.c),
                           std::abs(p.a.x() - p.b.x()) + std::abs(p.a.x() - p.c.x()),
                           std::abs(p.a.y() - p.b.y()) + std::abs(p.a.y() - p.c.y())};
        }
    }

    const UnitPiece& operator[](std::size_t i) const { return m_pieces[i]; }

  private:
    std::array<UnitPiece, size> m_pieces;
};

const UnitQuarter& unitQuarter() {
    static const UnitQuarter quarter;
    return quarter;
}

// Qt's test: a piece is flat when its control points lie within the threshold of its chord
// (measured along the axes for a chord a pixel long or shorter).
bool isFlat(double distance, double length, double threshold) {
    return distance < threshold * length;
}

}  // namespace

void cubic(QPointF p0, QPointF p1, QPointF p2, QPointF p3, double threshold,
           std::vector<QPointF>& out) {
    std::array<Piece, maxLevel + 2> stack;
    stack[0] = {p0, p1, p2, p3, maxLevel};
    int top = 0;
    while (top >= 0) {
        const Piece piece = stack[top];
        const double dx = piece.d.x() - piece.a.x();
        const double dy = piece.d.y() - piece.a.y();
        double length = std::abs(dx) + std::abs(dy);
        double distance = 0;
        if (length > 1) {
            distance =
                std::abs(dx * (piece.a.y() - piece.b.y()) - dy * (piece.a.x() - piece.b.x())) +
                std::abs(dx * (piece.a.y() - piece.c.y()) - dy * (piece.a.x() - piece.c.x()));
        } else {
            distance = std::abs(piece.a.x() - piece.b.x()) + std::abs(piece.a.y() - piece.b.y()) +
                       std::abs(piece.a.x() - piece.c.x()) + std::abs(piece.a.y() - piece.c.y());
            length = 1;
        }
        if (isFlat(distance, length, threshold) || piece.level == 0) {
            out.push_back(piece.d);
            --top;
            continue;
        }
        const auto [first, second] = halves(piece);
        stack[top] = second;
        stack[top + 1] = first;
        ++top;
    }
}

void ellipseQuarter(double radiusX, double radiusY, double threshold, std::vector<QPointF>& out) {
    const UnitQuarter& unit = unitQuarter();
    out.assign(1, QPointF(radiusX, 0));
    // The same walk as cubic()'s, over the table: the first half at once, the second kept for
    // after it.
    std::array<std::size_t, maxLevel + 1> seconds;
    int kept = 0;
    const double area = radiusX * radiusY;
    std::size_t i = 0;
    for (;;) {
        const UnitPiece& piece = unit[i];
        double length = radiusX * piece.chordX + radiusY * piece.chordY;
        double distance = 0;
        if (length > 1) {
            distance = area * piece.cross;
        } else {
            distance = radiusX * piece.nearX + radiusY * piece.nearY;
            length = 1;
        }
        if (isFlat(distance, length, threshold) || i >= UnitQuarter::firstOfLastHalving) {
            out.emplace_back(radiusX * piece.endX, radiusY * piece.endY);
            if (kept == 0) {
                return;
            }
            i = seconds[--kept];
            continue;
        }
        seconds[kept++] = 2 * i + 2;
        i = 2 * i + 1;
    }
}

}  // namespace Flatten
