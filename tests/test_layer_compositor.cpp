#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "animation/CanvasConventions.h"
#include "animation/raster/BoxBlur.h"
#include "animation/raster/ColumnFill.h"
#include "animation/raster/LayerCompositor.h"
#include "animation/raster/RadialFill.h"
#include "support/PixelDifference.h"

namespace {

QImage blankImage(int width, int height, double ratio = 1.0) {
    QImage image(static_cast<int>(width * ratio), static_cast<int>(height * ratio),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

int alphaAt(const QImage& image, int x, int y) {
    return qAlpha(image.pixel(x, y));
}

double totalAlpha(const QImage& image) {
    double sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            sum += qAlpha(image.pixel(x, y));
        }
    }
    return sum;
}

}  // namespace

TEST(BoxBlurTest, BoxesMatchTheDeviationAndKeepTheLight) {
    for (double sigma : {0.6, 1.0, 2.5, 4.0, 9.0}) {
        const auto boxes = BoxBlur::boxesForSigma(sigma);
        double variance = 0;
        for (int width : boxes) {
            EXPECT_EQ(width % 2, 1);
            variance += (width * width - 1) / 12.0;
        }
        EXPECT_NEAR(std::sqrt(variance), sigma, 0.35 * sigma + 0.3) << sigma;
    }
    EXPECT_EQ(BoxBlur::boxesForSigma(0.0), (std::array<int, 3>{1, 1, 1}));

    QImage image(61, 61, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setPixel(30, 30, qRgba(255, 255, 255, 255));
    for (int y = 28; y <= 32; ++y) {
        for (int x = 28; x <= 32; ++x) {
            image.setPixel(x, y, qRgba(200, 100, 50, 255));
        }
    }
    const double before = totalAlpha(image);
    BoxBlur::blur(image, BoxBlur::boxesForSigma(3.0), image.rect());
    EXPECT_NEAR(totalAlpha(image), before, before * 0.08);
    // Symmetric spread that fades with distance, nothing far away.
    EXPECT_EQ(alphaAt(image, 30 - 6, 30), alphaAt(image, 30 + 6, 30));
    EXPECT_GT(alphaAt(image, 30, 30), alphaAt(image, 36, 30));
    EXPECT_GT(alphaAt(image, 36, 30), 0);
    EXPECT_EQ(alphaAt(image, 30, 50), 0);
    // Premultiplied colour never exceeds alpha.
    const QRgb px = image.pixel(33, 31);
    EXPECT_LE(qRed(px), qAlpha(px));
}

namespace {

// One box pass of `width` over `count` pixels `step` apart, worked out window by window: the
// mean of each channel in 16-bit fixed point, colour capped at alpha, nothing past the ends.
void referenceBox(QRgb* pixels, int count, int step, int width) {
    const int radius = (width - 1) / 2;
    const std::uint32_t scale = (1u << 16) / static_cast<std::uint32_t>(width);
    std::vector<QRgb> in(count);
    for (int i = 0; i < count; ++i) {
        in[i] = pixels[i * step];
    }
    for (int i = 0; i < count; ++i) {
        std::array<std::uint32_t, 4> sum{};
        for (int j = std::max(i - radius, 0); j <= std::min(i + radius, count - 1); ++j) {
            sum[0] += qAlpha(in[j]), sum[1] += qRed(in[j]), sum[2] += qGreen(in[j]);
            sum[3] += qBlue(in[j]);
        }
        std::array<std::uint32_t, 4> mean{};
        for (int c = 0; c < 4; ++c) {
            mean[c] = std::min((sum[c] * scale + 0x8000) >> 16, c == 0 ? 255u : 0xffffu);
        }
        pixels[i * step] = qRgba(std::min(mean[1], mean[0]), std::min(mean[2], mean[0]),
                                 std::min(mean[3], mean[0]), mean[0]);
    }
}

}  // namespace

// The blur skips what holds no light (dark rows, the dark ends of rows) and passes down the
// columns back and forth through a copy; none of that may change a pixel against passes worked
// out window by window over the whole area.
TEST(BoxBlurTest, BlurEqualsBoxPassesWorkedOutInFull) {
    struct Case {
        std::array<int, 3> boxes;
        QRect area;
    };
    const std::vector<Case> cases = {
        {{3, 3, 3}, QRect(0, 0, 48, 23)},
        {{1, 3, 3}, QRect(0, 0, 48, 23)},
        {{1, 1, 3}, QRect(0, 0, 48, 23)},
        {{5, 5, 7}, QRect(0, 0, 48, 23)},
        {{3, 3, 5}, QRect(6, 3, 31, 14)},
        {{7, 7, 7}, QRect(9, 2, 20, 19)},
        {{3, 5, 5}, QRect(11, 5, 37, 1)},
        // Light in a narrow band of columns of a wider area.
        {{3, 3, 3}, QRect(20, 0, 20, 23)},
        {{1, 3, 5}, QRect(22, 4, 16, 15)},
    };
    for (const Case& c : cases) {
        QImage image(48, 23, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.fillRect(QRect(12, 5, 7, 3), QColor(250, 120, 30, 230));
        painter.fillRect(QRect(30, 6, 2, 9), QColor(40, 200, 255, 140));
        painter.fillRect(QRect(0, 12, 3, 2), QColor(255, 255, 255));  // on the image's edge
        painter.fillRect(QRect(45, 20, 3, 3), QColor(90, 20, 200, 60));
        painter.end();
        QImage expected = image;
        const QRect area = c.area;
        auto* pixels = reinterpret_cast<QRgb*>(expected.bits());
        const int stride = static_cast<int>(expected.bytesPerLine() / 4);
        // Light outside the area takes no part.
        QImage inside(image.size(), image.format());
        inside.fill(Qt::transparent);
        QPainter copy(&inside);
        copy.drawImage(area, image, area);
        copy.end();
        std::copy_n(reinterpret_cast<const QRgb*>(inside.constBits()), stride * expected.height(),
                    pixels);
        for (int box : c.boxes) {
            for (int y = area.top(); y <= area.bottom(); ++y) {
                referenceBox(pixels + y * stride + area.left(), area.width(), 1, box);
            }
        }
        for (int box : c.boxes) {
            for (int x = area.left(); x <= area.right(); ++x) {
                referenceBox(pixels + area.top() * stride + x, area.height(), stride, box);
            }
        }
        // Outside the area the image stays as it was.
        QPainter restore(&expected);
        restore.setCompositionMode(QPainter::CompositionMode_Source);
        restore.setClipRegion(QRegion(image.rect()) - area);
        restore.drawImage(0, 0, image);
        restore.end();

        BoxBlur::blur(image, c.boxes, area);
        EXPECT_EQ(image, expected) << c.boxes[0] << c.boxes[1] << c.boxes[2] << " area "
                                   << area.width() << "x" << area.height();
    }
}

TEST(BoxBlurTest, OpaqueBoundsFindsTheDrawnPixels) {
    QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    EXPECT_TRUE(BoxBlur::opaqueBounds(image).isEmpty());
    image.setPixel(5, 3, qRgba(1, 1, 1, 1));
    image.setPixel(30, 12, qRgba(1, 1, 1, 1));
    EXPECT_EQ(BoxBlur::opaqueBounds(image), QRect(QPoint(5, 3), QPoint(30, 12)));
}

// Lone pixels at every place against the eight-pixel steps of the scan, with and without an
// area to look in, are found where they are.
TEST(BoxBlurTest, OpaqueBoundsFindsLonePixelsAnywhere) {
    struct Case {
        QPoint pixel;
        QRect within;
        QRect expected;
    };
    const std::vector<Case> cases = {
        {{0, 0}, {}, QRect(0, 0, 1, 1)},
        {{7, 4}, {}, QRect(7, 4, 1, 1)},
        {{8, 4}, {}, QRect(8, 4, 1, 1)},
        {{38, 9}, {}, QRect(38, 9, 1, 1)},
        {{39, 19}, {}, QRect(39, 19, 1, 1)},
        {{16, 5}, QRect(3, 2, 21, 10), QRect(16, 5, 1, 1)},
        {{3, 5}, QRect(3, 2, 21, 10), QRect(3, 5, 1, 1)},
        {{23, 5}, QRect(3, 2, 21, 10), QRect(23, 5, 1, 1)},
        {{24, 5}, QRect(3, 2, 21, 10), QRect()},
        {{2, 5}, QRect(3, 2, 21, 10), QRect()},
    };
    for (const Case& c : cases) {
        QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        image.setPixel(c.pixel, qRgba(0, 0, 0, 1));
        const QRect found = BoxBlur::opaqueBounds(image, c.within);
        EXPECT_EQ(found, c.expected) << c.pixel.x() << "," << c.pixel.y();
    }
}

// Each strip of a glow layer that holds a pixel is found, wherever in the strip the pixel lies
// (empty stretches are skipped several pixels at a time).
TEST(BoxBlurTest, OpaqueRegionsFindLonePixelsAnywhereInAStrip) {
    constexpr int stripWidth = 20;
    for (int x = 0; x < 45; ++x) {
        QImage image(45, 6, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        image.setPixel(x, 3, qRgba(0, 0, 0, 1));
        const std::vector<QRect> regions = BoxBlur::opaqueRegions(image, stripWidth, 0);
        const int left = x / stripWidth * stripWidth;
        const QRect strip(QPoint(left, 3), QPoint(std::min(45, left + stripWidth) - 1, 3));
        ASSERT_EQ(regions.size(), 1u) << x;
        EXPECT_EQ(regions.front(), strip) << x;
    }
}

// y = 0 is the attached edge: the bottom row of the picture when flipped, the top one otherwise.
TEST(LayerCompositorTest, EdgeFlipPutsTheOriginOnTheAttachedEdge) {
    for (bool flipped : {false, true}) {
        QImage image = blankImage(100, 50);
        QPainter painter(&image);
        LayerCompositor layers;
        layers.begin(painter, QSizeF(100, 50), flipped);
        layers.painter().fillRect(QRectF(10, 0, 10, 5), Qt::white);
        layers.end();
        painter.end();
        const int edgeRow = flipped ? 49 : 0;
        const int farRow = flipped ? 0 : 49;
        EXPECT_EQ(alphaAt(image, 15, edgeRow), 255) << flipped;
        EXPECT_EQ(alphaAt(image, 15, farRow), 0) << flipped;
        EXPECT_EQ(alphaAt(image, 50, edgeRow), 0) << flipped;
    }
}

TEST(LayerCompositorTest, GlowSpreadsAndLiesUnderTheCrispShapes) {
    QImage image = blankImage(200, 60);
    QPainter painter(&image);
    LayerCompositor layers;
    layers.begin(painter, QSizeF(200, 60), false);
    {
        GlowLayer glow = layers.glowLayer(6.0);
        glow->fillRect(QRectF(95, 25, 10, 10), QColor(255, 0, 0));
    }
    layers.painter().fillRect(QRectF(98, 28, 4, 4), QColor(0, 0, 255));
    layers.end();
    painter.end();
    // Blurred red around the square, crisp blue on top in its middle, darkness far away.
    EXPECT_GT(alphaAt(image, 90, 30), 20);
    EXPECT_GT(qRed(image.pixel(90, 30)), 0);
    EXPECT_EQ(image.pixel(100, 30), qRgba(0, 0, 255, 255));
    EXPECT_EQ(alphaAt(image, 140, 30), 0);
    EXPECT_EQ(alphaAt(image, 100, 59), 0);
}

// Same-radius layers share one image but each keeps its own opacity; the second frame starts
// from clean scratch images.
TEST(LayerCompositorTest, SharedLayersKeepTheirOpacityAndFramesStartClean) {
    LayerCompositor layers;
    for (int frame = 0; frame < 2; ++frame) {
        QImage image = blankImage(200, 40);
        QPainter painter(&image);
        layers.begin(painter, QSizeF(200, 40), true);
        const double x = frame == 0 ? 20 : 120;
        {
            GlowLayer glow = layers.glowLayer(4.0, 1.0);
            glow->fillRect(QRectF(x, 0, 30, 40), Qt::white);
        }
        {
            GlowLayer glow = layers.glowLayer(4.0, 0.25);
            glow->fillRect(QRectF(x + 50, 0, 30, 40), Qt::white);
        }
        layers.end();
        painter.end();
        const int strong = alphaAt(image, static_cast<int>(x) + 15, 20);
        const int weak = alphaAt(image, static_cast<int>(x) + 65, 20);
        EXPECT_NEAR(weak, strong / 4.0, 8) << frame;
        const int other = frame == 0 ? 135 : 35;
        EXPECT_EQ(alphaAt(image, other, 20), 0) << frame;
    }
}

// A compositor that let go of its scratch images between frames draws the next frame as a fresh
// one would, glow and crisp alike.
TEST(LayerCompositorTest, AReleasedCompositorDrawsLikeAFreshOne) {
    const auto drawFrame = [](LayerCompositor& layers, double x) {
        QImage image = blankImage(200, 40);
        QPainter painter(&image);
        layers.begin(painter, QSizeF(200, 40), true);
        {
            GlowLayer glow = layers.glowLayer(4.0, 0.8);
            glow->fillRect(QRectF(x, 0, 30, 30), QColor(255, 120, 0));
        }
        layers.painter().fillRect(QRectF(x + 10, 0, 10, 20), QColor(0, 80, 255, 200));
        layers.end();
        painter.end();
        return image;
    };
    LayerCompositor used;
    drawFrame(used, 20);
    used.release();
    LayerCompositor fresh;
    EXPECT_EQ(drawFrame(used, 120), drawFrame(fresh, 120));
}

TEST(LayerCompositorTest, DrawsAtTheDevicePixelRatio) {
    QImage image = blankImage(100, 40, 2.0);
    QPainter painter(&image);
    LayerCompositor layers;
    layers.begin(painter, QSizeF(100, 40), false);
    EXPECT_DOUBLE_EQ(layers.pixelScale(), 2.0);
    layers.painter().fillRect(QRectF(10.5, 10, 0.5, 5), Qt::white);
    layers.end();
    painter.end();
    // A half-point line covers exactly one device pixel column.
    EXPECT_EQ(alphaAt(image, 21, 25), 255);
    EXPECT_EQ(alphaAt(image, 20, 25), 0);
    EXPECT_EQ(alphaAt(image, 22, 25), 0);
}

TEST(CanvasConventionsTest, TaperedSegmentAndHues) {
    EXPECT_TRUE(taperedSegment({0, 0}, {0.3, 0.3}, 2, 1).isEmpty());
    const QPainterPath path = taperedSegment({0, 0}, {0, 10}, 4, 2);
    EXPECT_TRUE(path.contains(QPointF(3.5, 0.5)));
    EXPECT_FALSE(path.contains(QPointF(3.5, 9.5)));
    EXPECT_TRUE(path.contains(QPointF(-1.5, 9.5)));

    EXPECT_DOUBLE_EQ(frac(-0.25), -0.25);
    EXPECT_DOUBLE_EQ(frac(1.75), 0.75);
    EXPECT_DOUBLE_EQ(wrapDegrees(-25.0), -25.0);
    // Hues past one turn wrap around instead of failing.
    EXPECT_EQ(hsb(1.25, 1, 1).rgb(), hsb(0.25, 1, 1).rgb());
    EXPECT_EQ(hsb(-0.75, 1, 1).rgb(), hsb(0.25, 1, 1).rgb());
}

namespace {

// Collects Qt's warnings while alive.
class WarningCatcher {
  public:
    WarningCatcher() { s_messages.clear(), m_previous = qInstallMessageHandler(&record); }
    ~WarningCatcher() { qInstallMessageHandler(m_previous); }
    const QStringList& messages() const { return s_messages; }

  private:
    static void record(QtMsgType, const QMessageLogContext&, const QString& message) {
        s_messages.append(message);
    }
    static inline QStringList s_messages;
    QtMessageHandler m_previous;
};

}  // namespace

// A renderer may flush while it holds a saved state of the crisp painter or an open glow layer;
// both painters must come through whole, and what follows the flush lands where it should.
TEST(LayerCompositorTest, FlushInsideSavedStatesKeepsThemBalanced) {
    WarningCatcher warnings;
    LayerCompositor layers;
    for (int frame = 0; frame < 2; ++frame) {
        QImage image = blankImage(200, 40);
        QPainter painter(&image);
        layers.begin(painter, QSizeF(200, 40), false);
        QPainter& crisp = layers.painter();
        {
            GlowLayer glow = layers.glowLayer(3.0);
            glow->fillRect(QRectF(20, 10, 10, 10), Qt::white);
            crisp.save();
            crisp.translate(100, 0);
            crisp.fillRect(QRectF(0, 0, 5, 5), Qt::red);
            layers.flush();
            glow->fillRect(QRectF(150, 10, 10, 10), Qt::white);
            crisp.fillRect(QRectF(0, 20, 5, 5), Qt::blue);
            crisp.restore();
        }
        crisp.fillRect(QRectF(0, 35, 5, 5), Qt::green);
        layers.end();
        painter.end();
        EXPECT_GT(alphaAt(image, 25, 15), 100) << frame;
        EXPECT_GT(alphaAt(image, 155, 15), 100) << frame;
        EXPECT_EQ(image.pixel(102, 2), qRgba(255, 0, 0, 255)) << frame;
        EXPECT_EQ(image.pixel(102, 22), qRgba(0, 0, 255, 255)) << frame;
        EXPECT_EQ(image.pixel(2, 37), qRgba(0, 255, 0, 255)) << frame;
        EXPECT_EQ(alphaAt(image, 60, 30), 0) << frame;
    }
    EXPECT_TRUE(warnings.messages().isEmpty()) << warnings.messages().join('\n').toStdString();
}

// Soft discs written straight into an image look like the radial gradient Qt would draw, on
// either edge and at any pixel density; painters that cannot take the short cut get Qt's own.
TEST(RadialFillTest, DirectDiscsMatchTheGradientTheyReplace) {
    struct Case {
        QPointF centre;
        double radius;
        double ratio;
        bool flipped;
    };
    const std::vector<Case> cases = {{{30.3, 20.6}, 12.0, 1.0, false},
                                     {{30.3, 20.6}, 12.0, 1.0, true},
                                     {{55.5, 10.0}, 3.2, 2.0, true},
                                     {{2.0, 38.0}, 9.0, 1.0, false}};
    const std::array<RadialFill::Stop, 3> stops = {
        RadialFill::Stop{0, 0.9}, RadialFill::Stop{0.35, 0.5}, RadialFill::Stop{1, 0}};
    const QColor colour = QColor::fromRgbF(0.9f, 0.4f, 0.1f);
    for (const Case& c : cases) {
        auto draw = [&](bool allowDirect) {
            QImage image = blankImage(80, 40, c.ratio);
            image.fill(qRgba(0, 0, 40, 120));
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            if (c.flipped) {
                painter.translate(0, 40);
                painter.scale(1, -1);
            }
            if (!allowDirect) {
                painter.setClipRect(QRectF(-10, -10, 100, 60));  // forces Qt's gradient
            }
            RadialFill::fill(painter, c.centre, c.radius, colour, stops);
            return image;
        };
        const QImage direct = draw(true);
        EXPECT_LE(largestDifference(direct, draw(false)), 6)
            << c.radius << " " << c.ratio << " " << c.flipped;
        EXPECT_NE(direct, blankImage(80, 40, c.ratio));
    }
}

// Equalizer bars written straight into an image match Qt's own fill of the same path and
// gradient: tall bars with their cap, short ones as ellipses, on either edge and at ratio 2.
TEST(ColumnFillTest, DirectBarsMatchQtsFill) {
    struct Case {
        double x;
        double width;
        double height;
        double ratio;
        bool flipped;
    };
    const std::vector<Case> cases = {{10.3, 9.2, 33.7, 1.0, true},   {10.3, 9.2, 33.7, 1.0, false},
                                     {40.0, 9.2, 6.5, 1.0, true},    {22.6, 9.2, 17.2, 2.0, true},
                                     {60.1, 1.5, 39.99, 2.0, false}, {5.0, 9.2, 2.1, 1.0, true}};
    for (const Case& c : cases) {
        const ColumnFill::Bar bar{
            c.x,
            c.width,
            c.height,
            {hsb(0.6, 0.3, 1, 0.9), hsb(0.6, 1, 1, 0.8), hsb(0.6, 1, 0.8, 0.1), Qt::transparent},
            true,
            c.height > 3 ? 4.1 : 0.0,
            0.9};
        // At ratio 2 the compositor's crisp image is plain pixels under a scaled painter.
        auto draw = [&](bool direct) {
            QImage image =
                blankImage(static_cast<int>(80 * c.ratio), static_cast<int>(40 * c.ratio));
            image.fill(qRgba(0, 0, 40, 120));
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(c.ratio, c.ratio);
            if (c.flipped) {
                painter.translate(0, 40);
                painter.scale(1, -1);
            }
            if (direct) {
                EXPECT_TRUE(ColumnFill::fill(painter, bar));
                return image;
            }
            const double r = std::min(0.4 * c.height, c.width / 2);
            QPainterPath path;
            if (2 * r >= c.height) {
                path.addEllipse(QRectF(c.x, 0, c.width, c.height));
            } else {
                path.moveTo(c.x, c.height);
                path.lineTo(c.x, r);
                path.quadTo(QPointF(c.x + c.width / 2, 0), QPointF(c.x + c.width, r));
                path.lineTo(c.x + c.width, c.height);
                path.closeSubpath();
            }
            QLinearGradient gradient(QPointF(c.x, 0), QPointF(c.x, c.height));
            gradient.setColorAt(0, bar.shades[0]);
            gradient.setColorAt(0.4, bar.shades[1]);
            gradient.setColorAt(0.8, bar.shades[2]);
            gradient.setColorAt(1, bar.shades[3]);
            painter.fillPath(path, gradient);
            if (bar.stripHeight > 0) {
                painter.fillRect(QRectF(c.x, 0, c.width, bar.stripHeight), hsb(0, 0, 1, 0.9));
            }
            return image;
        };
        const QImage direct = draw(true);
        const QImage qt = draw(false);
        int worst = 0;
        double total = 0;
        for (int y = 0; y < direct.height(); ++y) {
            for (int x = 0; x < direct.width(); ++x) {
                const QRgb a = direct.pixel(x, y);
                const QRgb b = qt.pixel(x, y);
                const int difference =
                    std::max({std::abs(qAlpha(a) - qAlpha(b)), std::abs(qRed(a) - qRed(b)),
                              std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
                worst = std::max(worst, difference);
                total += difference;
            }
        }
        const std::string name = std::to_string(c.height) + " " + std::to_string(c.ratio) +
                                 (c.flipped ? " bottom" : " top");
        // Edge pixels of the curved cap may differ by a few levels of antialiasing.
        EXPECT_LE(worst, 40) << name;
        EXPECT_LT(total / (direct.width() * direct.height()), 0.6) << name;
    }
    // A plain rectangle under a translucent painter, as a glow layer draws it.
    for (bool direct : {true, false}) {
        static QImage reference;
        QImage image = blankImage(40, 20);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(0.4);
        const QColor colour = hsb(0.1, 0.8, 1, 0.9);
        if (direct) {
            EXPECT_TRUE(ColumnFill::fill(painter, ColumnFill::plainRect(3.25, 1.5, 12.6, colour)));
        } else {
            painter.fillRect(QRectF(3.25, 0, 1.5, 12.6), colour);
        }
        painter.end();
        if (direct) {
            reference = image;
            continue;
        }
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 40; ++x) {
                EXPECT_NEAR(qAlpha(image.pixel(x, y)), qAlpha(reference.pixel(x, y)), 2)
                    << x << "," << y;
            }
        }
    }
    // A turned painter is left to Qt.
    QImage image = blankImage(80, 40);
    QPainter painter(&image);
    painter.rotate(10);
    EXPECT_FALSE(ColumnFill::fill(painter, ColumnFill::plainRect(10, 9, 20, Qt::white)));
}

// A kept opaque colour at an opacity shades a bar exactly as the colour made at that opacity:
// the equalizer keeps its bar colours from frame to frame and only their opacity changes.
TEST(ColumnFillTest, KeptColourAtAnOpacityEqualsTheColourMadeAtIt) {
    struct Colour {
        double hue;
        double saturation;
        double brightness;
    };
    const std::vector<Colour> colours = {{0.6, 0.3, 1},   {0.6, 1, 1},      {0.6, 1, 0.8},
                                         {0.95, 0.55, 1}, {-0.2, 0.7, 0.8}, {0, 0, 1}};
    const std::vector<double> opacities = {0.0, 0.004, 0.0126, 0.1, 0.33333, 0.88, 0.97, 1.0};
    for (const Colour& c : colours) {
        const QColor opaque = hsb(c.hue, c.saturation, c.brightness, 1).toRgb();
        for (double opacity : opacities) {
            const ColumnFill::Shade kept =
                ColumnFill::Shade::of(opaque.redF(), opaque.greenF(), opaque.blueF(), opacity);
            const ColumnFill::Shade made =
                ColumnFill::Shade::of(hsb(c.hue, c.saturation, c.brightness, opacity));
            EXPECT_EQ(kept, made) << c.hue << " " << c.saturation << " " << opacity;
        }
    }
}
