#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "animation/CanvasConventions.h"
#include "animation/ShapeFill.h"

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

// The largest difference in any channel of any pixel.
int largestDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qAlpha(p) - qAlpha(q)), std::abs(qRed(p) - qRed(q)),
                              std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return worst;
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
