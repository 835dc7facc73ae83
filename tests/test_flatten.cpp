#include <gtest/gtest.h>

#include <QPointF>
#include <cmath>
#include <cstdio>
#include <vector>

#include "animation/raster/Flatten.h"

namespace {

// The cubic of Qt's first quarter of an ellipse with these radii.
std::vector<QPointF> quarterByCubic(double radiusX, double radiusY, double threshold) {
    constexpr double kappa = 0.5522847498;
    std::vector<QPointF> points = {QPointF(radiusX, 0)};
    Flatten::cubic(points.front(), {radiusX, kappa * radiusY}, {kappa * radiusX, radiusY},
                   {0, radiusY}, threshold, points);
    return points;
}

}  // namespace

// The quarter found from the table of unit pieces is the quarter's own cubic flattened, point
// for point, for discs and ellipses from a tenth of a pixel to far larger than the strip, at the
// thresholds of the crisp layer at ratio 1 and 2 and of glow buckets, down to the last halving.
TEST(FlattenTest, EllipseQuarterIsItsCubicFlattened) {
    const std::vector<double> thresholds = {0.25, 0.125, 0.97, 2.1, 1e-6};
    const std::vector<double> aspects = {1.0, 0.77, 1.3, 0.2, 4.5};
    int compared = 0;
    for (const double threshold : thresholds) {
        for (const double aspect : aspects) {
            for (double radius = 0.05; radius < 400; radius *= 1.37) {
                const double radiusX = radius;
                const double radiusY = radius * aspect;
                std::vector<QPointF> quarter;
                Flatten::ellipseQuarter(radiusX, radiusY, threshold, quarter);
                const std::vector<QPointF> expected = quarterByCubic(radiusX, radiusY, threshold);
                ASSERT_EQ(quarter.size(), expected.size())
                    << "radii " << radiusX << " x " << radiusY << " threshold " << threshold;
                for (std::size_t i = 0; i < quarter.size(); ++i) {
                    const QPointF d = quarter[i] - expected[i];
                    EXPECT_LT(std::abs(d.x()) + std::abs(d.y()), 1e-9 * std::max(radius, 1.0))
                        << "point " << i << " of radii " << radiusX << " x " << radiusY;
                }
                ++compared;
            }
        }
    }
    std::printf("%d quarters compared\n", compared);
}

// The whole outline: the quarter, then its mirror images, once round counter-clockwise in the
// painter's y-down frame as Qt's outline of an ellipse goes, enclosing about the ellipse's area.
TEST(FlattenTest, AroundEllipseMirrorsTheQuarter) {
    for (const auto& [radiusX, radiusY] : {std::pair{3.4, 3.4}, std::pair{12.5, 4.25}}) {
        std::vector<QPointF> quarter;
        Flatten::ellipseQuarter(radiusX, radiusY, 0.25, quarter);
        std::vector<QPointF> outline;
        Flatten::aroundEllipse(quarter, [&](double x, double y) { outline.emplace_back(x, y); });
        const std::size_t n = quarter.size() - 1;
        ASSERT_EQ(outline.size(), 4 * n);
        EXPECT_EQ(outline[0], QPointF(radiusX, 0));
        EXPECT_EQ(outline[n], QPointF(0, radiusY));
        EXPECT_EQ(outline[2 * n], QPointF(-radiusX, 0));
        EXPECT_EQ(outline[3 * n], QPointF(0, -radiusY));
        for (std::size_t i = 0; i <= n; ++i) {
            EXPECT_EQ(outline[2 * n - i], QPointF(-quarter[i].x(), quarter[i].y())) << i;
            EXPECT_EQ(outline[2 * n + i], QPointF(-quarter[i].x(), -quarter[i].y())) << i;
            EXPECT_EQ(outline[(4 * n - i) % (4 * n)], QPointF(quarter[i].x(), -quarter[i].y()))
                << i;
        }
        double twiceArea = 0;
        for (std::size_t i = 0; i < outline.size(); ++i) {
            const QPointF a = outline[i];
            const QPointF b = outline[(i + 1) % outline.size()];
            twiceArea += a.x() * b.y() - b.x() * a.y();
        }
        const double ellipseArea = M_PI * radiusX * radiusY;
        EXPECT_GT(twiceArea / 2, 0.97 * ellipseArea);
        EXPECT_LT(twiceArea / 2, ellipseArea);
    }
}
