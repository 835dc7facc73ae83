#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "animation/raster/BoxBlur.h"
#include "animation/raster/GlowUpscale.h"
#include "animation/raster/LayerCompositor.h"
#include "animation/raster/PixelBlend.h"
#include "support/PixelDifference.h"

namespace {

// A blurred layer with light of several colours and strengths, some of it on the layer's edges.
QImage glowLayer(int width, int height, int faint) {
    QImage layer(width, height, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    QPainter painter(&layer);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 120, 40, 255 / faint));
    painter.drawRect(QRectF(width * 0.1, height * 0.5, width * 0.2, height * 0.5));
    painter.setBrush(QColor(60, 200, 255, 200 / faint));
    painter.drawEllipse(QRectF(width * 0.45, height * 0.2, width * 0.2, height * 0.6));
    painter.setBrush(QColor(250, 250, 250, 255));
    painter.drawRect(QRectF(width * 0.8, 0, 2, height));
    painter.end();
    BoxBlur::blur(layer, BoxBlur::boxesForSigma(1.5), layer.rect());
    return layer;
}

// What the layer is laid on: transparent on the left, a translucent colour on the right.
QImage background(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(QRect(size.width() / 2, 0, size.width() / 2, size.height()),
                     QColor(30, 60, 90, 160));
    return image;
}

struct Fixture {
    const char* name;
    int reduction;
    QSize layer;      // without the margin
    int margin;       // layer pixels around the frame
    double rowScale;  // target pixels per layer row
    QPoint origin;    // target pixel of the frame's corner
    QRect clip;       // none when empty
    int faint;        // the light divided by this
    QRect piece;      // the part of the layer laid (layer pixels), the whole frame when empty
};

}  // namespace

// Enlarged and laid onto the target directly, the glow looks as Qt's smooth drawImage lays it,
// inside a clip as well, at whole and at fractional row factors, and for a
// piece of the layer whose edges carry light.
TEST(GlowUpscaleTest, MatchesQtsSmoothDrawing) {
    const std::vector<Fixture> fixtures = {
        {"2x", 2, {40, 18}, 3, 2.0, {0, 0}, {}, 1, {}},
        {"3x moved, clipped", 3, {30, 12}, 2, 3.0, {5, 7}, QRect(20, 9, 41, 22), 1, {}},
        {"4x, 70 rows in 18", 4, {30, 18}, 4, 70.0 / 18.0, {0, 0}, {}, 1, {}},
        {"4x faint", 4, {25, 9}, 2, 4.0, {2, 0}, {}, 9, {}},
        {"5x, rows 4.6", 5, {20, 15}, 3, 4.6, {0, 3}, QRect(13, 11, 60, 40), 1, {}},
        {"8x", 8, {12, 9}, 2, 8.0, {0, 0}, {}, 2, {}},
        {"11x, rows 10.77", 11, {9, 13}, 2, 140.0 / 13.0, {0, 0}, {}, 1, {}},
        {"1x", 1, {50, 20}, 2, 1.0, {0, 0}, {}, 1, {}},
        {"2x piece", 2, {40, 18}, 3, 2.0, {0, 0}, {}, 1, QRect(12, 10, 9, 8)},
        {"3x piece, rows 2.9", 3, {30, 12}, 2, 2.9, {0, 0}, {}, 1, QRect(25, 4, 6, 7)},
    };
    for (const Fixture& f : fixtures) {
        const QImage layer =
            glowLayer(f.layer.width() + 2 * f.margin, f.layer.height() + 2 * f.margin, f.faint);
        const QRect frame(QPoint(f.margin, f.margin), f.layer);
        const QRect source = f.piece.isEmpty() ? frame : f.piece;
        const QRectF target(QPointF(f.origin) + QPointF((source.x() - f.margin) * f.reduction,
                                                        (source.y() - f.margin) * f.rowScale),
                            QSizeF(source.width() * f.reduction, source.height() * f.rowScale));
        const QSize size(f.origin.x() + f.layer.width() * f.reduction + 3,
                         f.origin.y() + static_cast<int>(f.layer.height() * f.rowScale) + 3);

        QImage qt = background(size);
        QPainter painter(&qt);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!f.clip.isEmpty()) {
            painter.setClipRect(f.clip);
        }
        painter.drawImage(target, layer, QRectF(source));
        painter.end();

        QImage direct = background(size);
        GlowUpscale::Mapping mapping{f.reduction, f.rowScale, f.origin, frame.topLeft(), source};
        QRect area = target.toRect();
        if (!f.clip.isEmpty()) {
            area &= f.clip;
        }
        std::vector<std::uint32_t> scratch;
        GlowUpscale::lay(layer, mapping, direct, area, scratch);
        EXPECT_LE(largestDifference(direct, qt), 3) << f.name;

        // Laid piece by piece (a partial update), every pixel is what the whole gives.
        QImage pieces = background(size);
        const QRect upper(area.topLeft(), QSize(area.width(), area.height() / 2 + 1));
        const QRect lowerLeft(QPoint(area.left(), upper.bottom() + 1),
                              QPoint(area.left() + area.width() / 3, area.bottom()));
        const QRect lowerRight(QPoint(lowerLeft.right() + 1, lowerLeft.top()), area.bottomRight());
        for (const QRect& piece : {upper, lowerLeft, lowerRight}) {
            GlowUpscale::lay(layer, mapping, pieces, piece, scratch);
        }
        EXPECT_EQ(pieces, direct) << f.name;
    }
}

// The compositor lays its glow directly onto images and pixmaps of premultiplied ARGB32 alike and
// keeps Qt's drawing for other targets; both look the same, at either density, in a partial
// update and with light on the edges of the pieces a layer is blurred in.
TEST(GlowUpscaleTest, CompositorOnEitherPathLooksTheSame) {
    struct Case {
        double ratio;
        double blur;
        QRect clip;
        QPoint offset;  // a whole-pixel move of the target painter
    };
    // Small blurs leave light on the edges of the pieces.
    const std::vector<Case> cases = {
        {1.0, 6.0, {}, {}},
        {1.0, 1.2, {}, {}},
        {2.0, 0.9, QRect(30, 10, 100, 50), {}},
        {1.0, 3.0, QRect(37, 5, 90, 41), {}},
        {2.0, 11.0, QRect(60, 0, 101, 70), {}},
        {1.0, 3.0, QRect(37, 5, 90, 41), QPoint(9, 4)},
        {2.0, 6.0, QRect(100, 8, 60, 50), QPoint(3, 2)},
    };
    const QSizeF frame(240, 70);
    for (const Case& c : cases) {
        const auto draw = [&](QPaintDevice& device) {
            QPainter painter(&device);
            painter.translate(c.offset);
            if (!c.clip.isEmpty()) {
                painter.setClipRect(c.clip);
            }
            LayerCompositor layers;
            layers.begin(painter, frame, true);
            {
                GlowLayer glow = layers.glowLayer(c.blur, 0.8);
                glow->setBrush(QColor(90, 220, 255));
                glow->drawRect(QRectF(20, 0, 14, 50));
                glow->drawRect(QRectF(120, 0, 30, 66));
                glow->setBrush(QColor(255, 80, 160));
                glow->drawEllipse(QRectF(180, 20, 20, 20));
            }
            layers.painter().fillRect(QRectF(20, 0, 14, 50), QColor(255, 255, 255, 200));
            layers.end();
        };
        const auto image = [&](QImage::Format format) {
            QImage target((frame * c.ratio).toSize(), format);
            target.setDevicePixelRatio(c.ratio);
            target.fill(Qt::transparent);
            draw(target);
            return target.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        };
        QPixmap pixmap((frame * c.ratio).toSize());
        pixmap.setDevicePixelRatio(c.ratio);
        pixmap.fill(Qt::transparent);
        draw(pixmap);

        const QImage direct = image(QImage::Format_ARGB32_Premultiplied);
        const std::string what =
            "ratio " + std::to_string(c.ratio) + " blur " + std::to_string(c.blur);
        EXPECT_LE(largestDifference(image(QImage::Format_RGBA8888_Premultiplied), direct), 3)
            << what;
        EXPECT_EQ(pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), direct)
            << what;
        const QPoint lit = (QPointF(125, 40) * c.ratio).toPoint();
        EXPECT_GT(qAlpha(direct.pixel(lit)), 0) << what;
    }
}

// A layer laid pixel for pixel and cleared in the same pass lays each pixel as the painter's
// source-over does, whatever the run's length and alignment, and leaves nothing behind.
TEST(GlowUpscaleTest, LayAndClearIsSourceOverPixelForPixel) {
    const std::vector<std::uint32_t> pixels = {
        0x00000000u, 0xff2040e0u, 0x80402010u, 0x01010000u, 0x7f7f7f7fu,
        0xfe00fe00u, 0x10000810u, 0xffffffffu, 0x40404040u, 0xc0103050u,
    };
    for (int count : {0, 1, 3, 4, 5, 8, 11, 13, 19}) {
        for (int shift = 0; shift < 3; ++shift) {
            std::vector<std::uint32_t> source(count + 1), target(count + 1), expected(count + 1);
            for (int i = 0; i <= count; ++i) {
                // Runs of light and of nothing, over targets clear and coloured.
                source[i] = (i / 3 + shift) % 2 ? pixels[(i * 7 + shift) % pixels.size()] : 0;
                target[i] = pixels[(i * 3 + shift + 1) % pixels.size()];
                expected[i] = i < count ? PixelBlend::sourceOver(source[i], target[i]) : target[i];
            }
            const std::uint32_t past = source[count];
            GlowUpscale::layAndClear(source.data(), target.data(), count);
            EXPECT_EQ(target, expected) << count << " " << shift;
            EXPECT_TRUE(std::all_of(source.begin(), source.begin() + count,
                                    [](std::uint32_t p) { return p == 0; }))
                << count << " " << shift;
            EXPECT_EQ(source[count], past) << count;
        }
    }
}

// The crisp layer laid in one pass with its clearing looks as Qt's drawing of it does: over glow
// of several strata (a flush between them leaves light on the target), inside clips of one and
// of several rectangles, on a moved target; and what a clip hid is gone by the next frame.
TEST(GlowUpscaleTest, CrispLaidDirectlyLooksAsQtLaysIt) {
    struct Case {
        double ratio;
        QRegion clip;  // logical points; none when empty
        QPoint offset;
    };
    const std::vector<Case> cases = {
        {1.0, {}, {}},
        {2.0, {}, {}},
        {1.0, QRegion(30, 5, 90, 40), {}},
        {1.0, QRegion(10, 0, 60, 30) | QRegion(150, 20, 70, 50), QPoint(7, 3)},
        {2.0, QRegion(0, 10, 100, 20) | QRegion(40, 40, 150, 25), {}},
        {2.0, QRegion(25, 0, 80, 70), QPoint(5, 9)},
        // Two corners: the clip's bounds are the whole frame, its middle is hidden.
        {1.0, QRegion(0, 0, 100, 30) | QRegion(140, 40, 100, 30), {}},
        {2.0, QRegion(0, 0, 100, 30) | QRegion(140, 40, 100, 30), QPoint(2, 1)},
    };
    const QSizeF frame(240, 70);
    // Two frames in a row: the first clipped, the second whole, as partial updates go.
    const auto draw = [&](QPaintDevice& device, const Case& c, int frameIndex,
                          LayerCompositor& layers) {
        QPainter painter(&device);
        painter.translate(c.offset);
        if (frameIndex == 0 && !c.clip.isEmpty()) {
            painter.setClipRegion(c.clip);
        }
        layers.begin(painter, frame, frameIndex == 0);
        const double x = frameIndex == 0 ? 0 : 31;
        {
            GlowLayer glow = layers.glowLayer(4.0, 0.7);
            glow->setBrush(QColor(90, 220, 255));
            glow->drawRect(QRectF(20 + x, 0, 24, 50));
        }
        layers.painter().fillRect(QRectF(15 + x, 5, 120, 30), QColor(250, 40, 90, 160));
        layers.painter().fillRect(QRectF(160, 0, 60, 66), QColor(255, 255, 255, 230));
        layers.flush();
        {
            GlowLayer glow = layers.glowLayer(2.0, 0.9);
            glow->setBrush(QColor(255, 200, 40));
            glow->drawEllipse(QRectF(60 + x, 10, 40, 40));
        }
        layers.painter().setBrush(QColor(20, 255, 120, 120));
        layers.painter().setPen(Qt::NoPen);
        layers.painter().drawEllipse(QRectF(50 + x, 12.3, 70.5, 33.7));
        layers.end();
    };
    for (const Case& c : cases) {
        LayerCompositor direct;
        LayerCompositor throughQt;
        for (int frameIndex = 0; frameIndex < 2; ++frameIndex) {
            const auto image = [&](QImage::Format format, LayerCompositor& layers) {
                QImage target((frame * c.ratio).toSize(), format);
                target.setDevicePixelRatio(c.ratio);
                target.fill(QColor(10, 10, 40, 60));
                draw(target, c, frameIndex, layers);
                return target;
            };
            const QImage mine = image(QImage::Format_ARGB32_Premultiplied, direct);
            const QImage qt = image(QImage::Format_RGBA8888_Premultiplied, throughQt);
            EXPECT_LE(largestDifference(mine, qt), 3)
                << "ratio " << c.ratio << " clip " << c.clip.rectCount() << " frame " << frameIndex;
        }
    }
}
