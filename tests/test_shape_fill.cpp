#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "animation/CanvasConventions.h"
#include "animation/raster/ShapeFill.h"
#include "support/PixelDifference.h"

namespace {

constexpr int imageWidth = 120;
constexpr int imageHeight = 70;

// How a layer's painter is set up: the crisp layer at ratio 1 or 2 on either edge, the glow
// buckets at reduced and unequal scales, and a turned painter as the cat paw uses.
struct Layer {
    const char* name;
    QTransform transform;
    double opacity;
};

const std::vector<Layer>& layers() {
    static const std::vector<Layer> all = {
        {"plain", QTransform(), 1.0},
        {"flipped", QTransform(1, 0, 0, -1, 0, imageHeight), 1.0},
        {"flipped x2", QTransform(2, 0, 0, -2, 0, imageHeight), 1.0},
        {"glow bucket", QTransform(0.25, 0, 0, -0.2571, 7, 63), 0.8},
        {"translucent", QTransform(), 0.35},
        {"turned", QTransform().translate(60, 35).rotate(-23.5).scale(1, -1).translate(-60, -35),
         1.0},
    };
    return all;
}

// The same shape drawn once straight into the pixels and once by Qt; returns the largest
// difference.
int compareWithQt(const Layer& layer, const std::function<void(QPainter&, bool direct)>& draw) {
    const auto paint = [&](bool direct) {
        QImage image(imageWidth, imageHeight, QImage::Format_ARGB32_Premultiplied);
        image.fill(qRgba(10, 30, 60, 140));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setWorldTransform(layer.transform);
        painter.setOpacity(layer.opacity);
        draw(painter, direct);
        return image;
    };
    const QImage direct = paint(true);
    const QImage qt = paint(false);
    QImage untouched(imageWidth, imageHeight, QImage::Format_ARGB32_Premultiplied);
    untouched.fill(qRgba(10, 30, 60, 140));
    // Both drew, or neither did (a shape wholly outside the image).
    EXPECT_EQ(direct == untouched, qt == untouched) << layer.name;
    return largestDifference(direct, qt);
}

void report(const std::string& what, const Layer& layer, int difference) {
    std::printf("%-34s %-12s largest difference %d\n", what.c_str(), layer.name, difference);
}

}  // namespace

// Discs from a fraction of a pixel to larger than the strip, on fractional centres, match Qt's
// own fill of the same ellipse path on every kind of layer painter.
TEST(ShapeFillTest, DiscsMatchQtsFill) {
    struct Disc {
        QPointF centre;
        double diameter;
        QColor colour;
    };
    const std::vector<Disc> discs = {
        {{30.37, 20.61}, 0.6, QColor(255, 240, 200)},
        {{30.37, 20.61}, 1.7, QColor(255, 255, 255, 230)},
        {{52.5, 33.25}, 4.3, QColor(40, 200, 255, 200)},
        {{61.13, 35.9}, 13.8, QColor(255, 80, 20, 255)},
        {{47.77, 29.4}, 41.0, QColor(120, 255, 90, 180)},
        {{70.2, 10.6}, 95.5, QColor(200, 100, 255, 90)},
        {{-3.4, 2.2}, 22.0, QColor(255, 200, 0)},
    };
    for (const Layer& layer : layers()) {
        for (const Disc& disc : discs) {
            const int difference = compareWithQt(layer, [&](QPainter& painter, bool direct) {
                if (direct) {
                    EXPECT_TRUE(ShapeFill::fillEllipse(painter, disc.centre, disc.diameter / 2,
                                                       disc.diameter / 2, disc.colour));
                } else {
                    QPainterPath path;
                    path.addEllipse(discRect(disc.centre, disc.diameter));
                    painter.fillPath(path, disc.colour);
                }
            });
            report("disc " + std::to_string(disc.diameter), layer, difference);
            EXPECT_LE(difference, 2) << layer.name << " disc " << disc.diameter;
        }
    }
}

// Ellipses of unequal radii (the cat paw's pads and toes) on every kind of layer painter, the
// turned one included.
TEST(ShapeFillTest, EllipsesMatchQtsFill) {
    const std::vector<QRectF> ellipses = {QRectF(40.3, 20.7, 29.7, 23.1),
                                          QRectF(55.1, 30.2, 3.3, 2.9),
                                          QRectF(20.6, 12.2, 11.6, 10.5)};
    for (const Layer& layer : layers()) {
        for (const QRectF& rect : ellipses) {
            const QColor colour(255, 120, 200, 210);
            const int difference = compareWithQt(layer, [&](QPainter& painter, bool direct) {
                if (direct) {
                    EXPECT_TRUE(ShapeFill::fillEllipse(painter, rect.center(), rect.width() / 2,
                                                       rect.height() / 2, colour));
                } else {
                    painter.setPen(Qt::NoPen);
                    painter.setBrush(colour);
                    painter.drawEllipse(rect);
                }
            });
            report("ellipse " + std::to_string(rect.width()), layer, difference);
            EXPECT_LE(difference, 2) << layer.name << " ellipse " << rect.width();
        }
    }
}

// Tapered segments in a gradient along them (the sapling's trunk and branches).
TEST(ShapeFillTest, TaperedSegmentsMatchQtsFill) {
    struct Segment {
        QPointF from;
        QPointF to;
        double halfFrom;
        double halfTo;
    };
    const std::vector<Segment> segments = {{{60.3, 0}, {62.8, 40.7}, 3.2, 1.5},
                                           {{61.1, 25.4}, {45.2, 33.9}, 2.4, 1.0},
                                           {{30.5, 12.25}, {90.75, 14.5}, 4.5, 2.0}};
    for (const Layer& layer : layers()) {
        for (const Segment& segment : segments) {
            const QBrush brush(linearGradient(segment.from, QColor(255, 180, 40, 240), segment.to,
                                              QColor(90, 255, 120, 200)));
            const int difference = compareWithQt(layer, [&](QPainter& painter, bool direct) {
                const QPainterPath path =
                    taperedSegment(segment.from, segment.to, segment.halfFrom, segment.halfTo);
                if (direct) {
                    std::vector<QPointF> corners;
                    for (int i = 0; i < 4; ++i) {
                        corners.push_back(path.elementAt(i));
                    }
                    EXPECT_TRUE(ShapeFill::fillPolygon(painter, corners, brush));
                } else {
                    painter.fillPath(path, brush);
                }
            });
            report("tapered " + std::to_string(segment.halfFrom), layer, difference);
            EXPECT_LE(difference, 3) << layer.name << " tapered " << segment.halfFrom;
        }
    }
}

// Strokes of lines and curves with flat caps and mitred joins, in one colour or a gradient
// across the strip (the flow line, the sapling's twigs and highlights).
TEST(ShapeFillTest, StrokesMatchQtsStroke) {
    QPainterPath wave(QPointF(0, 20));
    for (int j = 0; j < 12; ++j) {
        const QPointF from(10 * j, 20 + 15 * std::sin(0.9 * j));
        const QPointF to(10 * (j + 1), 20 + 15 * std::sin(0.9 * (j + 1)));
        if (j == 0) {
            wave = QPainterPath(from);
        }
        wave.quadTo(QPointF((from.x() + to.x()) / 2, from.y()), to);
    }
    QPainterPath twig(QPointF(50.2, 30.6));
    twig.lineTo(38.7, 41.3);
    // A wide pen round a tight curve: the inner side of its outline folds over itself.
    QPainterPath arch(QPointF(20, 60));
    arch.cubicTo(QPointF(20, 10), QPointF(100, 10), QPointF(100, 60));
    QPainterPath highlight(QPointF(61.1, 25.4));
    highlight.quadTo(QPointF(53.1, 27.3), QPointF(45.2, 33.9));
    struct Stroke {
        const char* name;
        const QPainterPath* path;
        double width;
        bool gradient;
    };
    const std::vector<Stroke> strokes = {
        {"wave 1.5", &wave, 1.5, true}, {"wave 4", &wave, 4, true},
        {"arch 9", &arch, 9, true},     {"twig 1.3", &twig, 1.3, false},
        {"twig 3", &twig, 3, false},    {"highlight 0.8", &highlight, 0.8, false}};
    for (const Layer& layer : layers()) {
        for (const Stroke& stroke : strokes) {
            const QBrush brush = stroke.gradient
                                     ? QBrush(linearGradient({0, 35}, QColor(120, 200, 255, 230),
                                                             {120, 35}, QColor(255, 120, 220, 230)))
                                     : QBrush(QColor(200, 255, 120, 210));
            // Pens of a device pixel or less are Qt's hairlines and left to Qt.
            const double scale = std::sqrt(
                std::max(std::pow(layer.transform.m11(), 2) + std::pow(layer.transform.m12(), 2),
                         std::pow(layer.transform.m21(), 2) + std::pow(layer.transform.m22(), 2)));
            const bool hairline = stroke.width * scale <= 1;
            const int difference = compareWithQt(layer, [&](QPainter& painter, bool direct) {
                if (direct && hairline) {
                    EXPECT_FALSE(ShapeFill::strokePath(painter, *stroke.path, stroke.width, brush));
                    painter.strokePath(*stroke.path, strokePen(brush, stroke.width));
                } else if (direct) {
                    EXPECT_TRUE(ShapeFill::strokePath(painter, *stroke.path, stroke.width, brush));
                } else {
                    painter.strokePath(*stroke.path, strokePen(brush, stroke.width));
                }
            });
            if (hairline) {
                continue;
            }
            report(stroke.name, layer, difference);
            EXPECT_LE(difference, 4) << layer.name << " " << stroke.name;
        }
    }
}

// Painters and brushes the direct route cannot serve are left to Qt.
TEST(ShapeFillTest, DeclinesWhatItCannotDraw) {
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QImage rgb(20, 20, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        EXPECT_TRUE(ShapeFill::fillEllipse(painter, {10, 10}, 4, 4, Qt::red));
        // Shapes far outside, enormous or undefined draw what falls inside, if anything.
        const QImage before = image;
        EXPECT_TRUE(ShapeFill::fillEllipse(painter, {1e300, 10}, 1e200, 3, Qt::red));
        EXPECT_TRUE(ShapeFill::fillEllipse(painter, {std::nan(""), 10}, 4, 4, Qt::red));
        EXPECT_TRUE(ShapeFill::fillEllipse(painter, {-50, -50}, 4, 4, Qt::red));
        EXPECT_EQ(image, before);
        const std::vector<QPointF> torn = {{5, 5}, {8, 5}, {std::nan(""), 7}, {6, 9}};
        EXPECT_TRUE(ShapeFill::fillPolygon(painter, torn, Qt::red));
        EXPECT_EQ(image, before);
        EXPECT_TRUE(ShapeFill::fillEllipse(painter, {10, 1e6}, 1e6 + 100, 1e6 + 100, Qt::blue));
        EXPECT_EQ(image.pixel(10, 10), qRgba(0, 0, 255, 255));
        EXPECT_FALSE(ShapeFill::fillEllipse(painter, {10, 10}, 4, 4, QRadialGradient(10, 10, 4)));
        EXPECT_FALSE(
            ShapeFill::fillEllipse(painter, {10, 10}, 4, 4, QBrush(Qt::red, Qt::Dense3Pattern)));
        painter.setCompositionMode(QPainter::CompositionMode_Plus);
        EXPECT_FALSE(ShapeFill::fillEllipse(painter, {10, 10}, 4, 4, Qt::red));
    }
    QPainter painter(&rgb);
    EXPECT_FALSE(ShapeFill::fillEllipse(painter, {10, 10}, 4, 4, Qt::red));
}

// Small discs (sparks, their cores and glows) at the scales of the crisp layer at ratio 1 and 2
// and of a glow bucket, on centres across a pixel, in colours and painter opacities of every
// strength: Qt's fill of the same ellipse path, within two levels.
TEST(ShapeFillTest, SmallDiscsMatchQtsFill) {
    struct Scale {
        const char* name;
        QTransform transform;
    };
    const std::vector<Scale> scales = {{"ratio 1", QTransform(1, 0, 0, -1, 0, imageHeight)},
                                       {"ratio 2", QTransform(2, 0, 0, -2, 0, imageHeight)},
                                       {"glow bucket", QTransform(0.257, 0, 0, -0.257, 0, 60)}};
    const std::vector<double> diameters = {0.3, 0.62, 1.0, 1.7, 2.45, 3.3, 4.2, 7.9, 15.1};
    const std::vector<QPointF> phases = {{0, 0}, {0.5, 0.5}, {0.13, 0.77}, {0.9, 0.31}};
    const std::vector<std::pair<int, double>> strengths = {{255, 1.0}, {204, 1.0}, {230, 0.4}};
    int worst = 0;
    for (const Scale& scale : scales) {
        const Layer layer{scale.name, scale.transform, 1.0};
        for (const double diameter : diameters) {
            for (const QPointF& phase : phases) {
                for (const auto& [alpha, opacity] : strengths) {
                    const QPointF centre = scale.transform.inverted().map(QPointF(40, 30) + phase);
                    const QColor colour = QColor::fromHsvF(0.61f, 0.4f, 1.0f, alpha / 255.0f);
                    const int difference =
                        compareWithQt(layer, [&](QPainter& painter, bool direct) {
                            painter.setOpacity(opacity);
                            if (direct) {
                                EXPECT_TRUE(ShapeFill::fillEllipse(painter, centre, diameter / 2,
                                                                   diameter / 2, colour));
                            } else {
                                QPainterPath path;
                                path.addEllipse(discRect(centre, diameter));
                                painter.fillPath(path, colour);
                            }
                        });
                    worst = std::max(worst, difference);
                    EXPECT_LE(difference, 2)
                        << scale.name << " disc " << diameter << " at " << phase.x() << ", "
                        << phase.y() << " alpha " << alpha << " opacity " << opacity;
                }
            }
        }
    }
    std::printf("small discs: largest difference %d\n", worst);
}

// A small disc inside the image and the same disc cut by the image's right or bottom side (which
// goes through the clipping raster) give the same pixels where both have them.
TEST(ShapeFillTest, SmallDiscsEqualTheClippedRaster) {
    for (const double diameter : {0.8, 2.3, 5.7, 11.4}) {
        for (const QPointF& centre : {QPointF(17.31, 13.62), QPointF(17.5, 13.07)}) {
            const QRectF box = discRect(centre, diameter);
            const auto draw = [&](QSize size) {
                QImage image(size, QImage::Format_ARGB32_Premultiplied);
                image.fill(qRgba(10, 30, 60, 140));
                QPainter painter(&image);
                EXPECT_TRUE(ShapeFill::fillEllipse(painter, centre, diameter / 2, diameter / 2,
                                                   QColor(255, 220, 120, 230)));
                return image;
            };
            const QImage whole = draw({40, 30});
            // The last column or row the disc reaches is left outside.
            const int cutWidth = static_cast<int>(std::floor(box.right()));
            const int cutHeight = static_cast<int>(std::floor(box.bottom()));
            for (const QSize cut : {QSize(cutWidth, 30), QSize(40, cutHeight)}) {
                const QImage clipped = draw(cut);
                EXPECT_EQ(largestDifference(whole.copy(0, 0, cut.width(), cut.height()), clipped),
                          0)
                    << "disc " << diameter << " cut to " << cut.width() << " x " << cut.height();
            }
        }
    }
}

// A painter looked at once draws every ellipse as fillEllipse draws it with the QColor of the
// same channels and opacity, to the bit, on every kind of layer painter.
TEST(ShapeFillTest, EllipsesTargetDrawsAsTheFill) {
    const QColor hue = QColor::fromHsvF(0.37f, 0.8f, 1.0f).toRgb();
    const ShapeFill::Ellipses::Channels rgb = {hue.redF(), hue.greenF(), hue.blueF()};
    struct Shape {
        QPointF centre;
        double radiusX;
        double radiusY;
        double opacity;
    };
    const std::vector<Shape> shapes = {{{30.37, 20.61}, 0.31, 0.31, 0.83},
                                       {{52.5, 33.25}, 2.15, 2.15, 0.4},
                                       {{61.13, 35.9}, 6.9, 4.1, 1.0},
                                       {{47.77, 29.4}, 30.5, 30.5, 0.07},
                                       {{-3.4, 2.2}, 11.0, 11.0, 0.66}};
    for (const Layer& layer : layers()) {
        const auto paint = [&](bool target) {
            QImage image(imageWidth, imageHeight, QImage::Format_ARGB32_Premultiplied);
            image.fill(qRgba(10, 30, 60, 140));
            QPainter painter(&image);
            painter.setWorldTransform(layer.transform);
            painter.setOpacity(layer.opacity);
            const std::optional<ShapeFill::Ellipses> ellipses = ShapeFill::Ellipses::of(painter);
            EXPECT_TRUE(ellipses.has_value()) << layer.name;
            for (const Shape& shape : shapes) {
                if (target && ellipses) {
                    ellipses->fill(shape.centre, shape.radiusX, shape.radiusY, rgb, shape.opacity);
                } else {
                    const QColor colour =
                        QColor::fromRgbF(rgb[0], rgb[1], rgb[2], static_cast<float>(shape.opacity));
                    EXPECT_TRUE(ShapeFill::fillEllipse(painter, shape.centre, shape.radiusX,
                                                       shape.radiusY, colour));
                }
            }
            return image;
        };
        EXPECT_EQ(largestDifference(paint(true), paint(false)), 0) << layer.name;
    }
}

// The target is refused where fillEllipse would leave the painter to Qt.
TEST(ShapeFillTest, EllipsesTargetDeclinesWhatTheFillDeclines) {
    QImage rgb(20, 20, QImage::Format_RGB32);
    QPainter onRgb(&rgb);
    EXPECT_FALSE(ShapeFill::Ellipses::of(onRgb).has_value());
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    EXPECT_FALSE(ShapeFill::Ellipses::of(painter).has_value());
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setClipRect(2, 2, 10, 10);
    EXPECT_FALSE(ShapeFill::Ellipses::of(painter).has_value());
    painter.setClipping(false);
    painter.setWorldTransform(QTransform(1, 0, 0.002, 0, 1, 0, 0, 0, 1));
    EXPECT_FALSE(ShapeFill::fillEllipse(painter, {10, 10}, 4, 4, Qt::red));
    EXPECT_FALSE(ShapeFill::Ellipses::of(painter).has_value());
    painter.setWorldTransform(QTransform(1, 0.4, 0.2, 1, 0, 0));
    EXPECT_TRUE(ShapeFill::Ellipses::of(painter).has_value());
}

// Small discs over the strip's top or bottom edge (sparks are born on it), whose rows beyond the
// image are dropped, give the pixels of the general raster, which takes the same disc where the
// image's right side cuts it too.
TEST(ShapeFillTest, SmallDiscsOverTheEdgeEqualTheClippedRaster) {
    for (const double diameter : {0.8, 2.3, 5.7, 11.4}) {
        for (const double centreY : {0.31, -1.2, 2.07, 28.6, 30.45}) {
            const QPointF centre(17.31, centreY);
            const QRectF box = discRect(centre, diameter);
            const auto draw = [&](int width) {
                QImage image(width, 30, QImage::Format_ARGB32_Premultiplied);
                image.fill(qRgba(10, 30, 60, 140));
                QPainter painter(&image);
                painter.setOpacity(0.8);
                EXPECT_TRUE(ShapeFill::fillEllipse(painter, centre, diameter / 2, diameter / 2,
                                                   QColor(255, 220, 120, 230)));
                return image;
            };
            const int cutWidth = static_cast<int>(std::floor(box.right()));
            const QImage small = draw(40);
            const QImage clipped = draw(cutWidth);
            EXPECT_EQ(largestDifference(small.copy(0, 0, cutWidth, 30), clipped), 0)
                << "disc " << diameter << " at y " << centreY;
            const int lit =
                std::count_if(reinterpret_cast<const QRgb*>(small.constBits()),
                              reinterpret_cast<const QRgb*>(small.constBits()) + 40 * 30,
                              [](QRgb pixel) { return pixel != qRgba(10, 30, 60, 140); });
            // Discs wholly beyond the edge light nothing, the others their part inside.
            EXPECT_EQ(lit > 0, box.bottom() > 0 && box.top() < 30)
                << "disc " << diameter << " at y " << centreY;
        }
    }
}

// A target taken once still fits its painter while the painter's transform and opacity stay,
// and no longer once either moves or for another painter.
TEST(ShapeFillTest, EllipsesTargetFitsItsPainterWhileItStays) {
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    QImage other(20, 20, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QPainter otherPainter(&other);
    painter.setWorldTransform(QTransform(0.25, 0, 0, -0.25, 7, 63));
    const std::optional<ShapeFill::Ellipses> target = ShapeFill::Ellipses::of(painter);
    ASSERT_TRUE(target.has_value());
    EXPECT_TRUE(target->stillFits(painter));
    EXPECT_FALSE(target->stillFits(otherPainter));
    painter.save();
    painter.setWorldTransform(QTransform(0.25, 0, 0, -0.25, 7, 62));
    EXPECT_FALSE(target->stillFits(painter));
    painter.restore();
    EXPECT_TRUE(target->stillFits(painter));
    painter.setOpacity(0.5);
    EXPECT_FALSE(target->stillFits(painter));
}

// Small polygons whose edges stay in one row and one column, run along a row across columns,
// cross into the next row or over many rows, steep and shallow, on points across a pixel: the
// small raster gives the pixels of the general one, which takes the same polygon where the
// image's right or bottom side cuts it.
TEST(ShapeFillTest, SmallPolygonsEqualTheClippedRaster) {
    const std::vector<std::vector<QPointF>> shapes = {
        {{0.1, 0.2}, {0.8, 0.45}, {0.3, 0.9}},
        {{0, 0}, {6.7, 0.3}, {6.2, 0.9}, {0.4, 0.7}},
        {{0.5, 0}, {1.2, 1.6}, {0.1, 1.9}},
        {{0, 0.3}, {9.6, 1.4}, {4.1, 8.8}},
        {{2.5, 0}, {4.9, 3.3}, {3.1, 11.7}, {0, 6.2}},
        {{0, 0}, {3, 0.5}, {0.25, 1}, {3, 1.5}, {0, 2}, {1.5, 1}},
        {{0.2, 0.1}, {0.9, 5.4}, {0.35, 5.9}}};
    int compared = 0;
    for (const std::vector<QPointF>& shape : shapes) {
        for (const QPointF& offset :
             {QPointF(11.0, 7.0), QPointF(11.37, 7.61), QPointF(11.5, 7.03), QPointF(11.92, 7.5)}) {
            std::vector<QPointF> points;
            double right = 0;
            double bottom = 0;
            for (const QPointF& p : shape) {
                points.push_back(p + offset);
                right = std::max(right, points.back().x());
                bottom = std::max(bottom, points.back().y());
            }
            const auto draw = [&](QSize size) {
                QImage image(size, QImage::Format_ARGB32_Premultiplied);
                image.fill(qRgba(10, 30, 60, 140));
                QPainter painter(&image);
                EXPECT_TRUE(ShapeFill::fillPolygon(painter, points, QColor(255, 220, 120, 230)));
                return image;
            };
            const QImage whole = draw({40, 30});
            const int cutWidth = static_cast<int>(std::floor(right));
            const int cutHeight = static_cast<int>(std::floor(bottom));
            for (const QSize cut : {QSize(cutWidth, 30), QSize(40, cutHeight)}) {
                const QImage clipped = draw(cut);
                EXPECT_EQ(largestDifference(whole.copy(0, 0, cut.width(), cut.height()), clipped),
                          0)
                    << "shape " << compared / 4 << " at " << offset.x() << ", " << offset.y()
                    << " cut to " << cut.width() << " x " << cut.height();
            }
            ++compared;
        }
    }
}
