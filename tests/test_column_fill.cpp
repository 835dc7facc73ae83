#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "animation/CanvasConventions.h"
#include "animation/ColumnFill.h"
#include "animation/PixelBlend.h"
#include "animation/SpanBlend.h"
#include "support/PixelDifference.h"

namespace {

// A run of one colour laid over mixed pixels (empty, translucent, opaque, in every position of
// a group of four) equals sourceOver pixel by pixel.
TEST(SpanBlendTest, RunEqualsSourceOverPerPixel) {
    const std::vector<std::uint32_t> sources = {0x00000000u, 0x01010101u, 0x80402010u,
                                                0xff336699u, 0x7f7f7f7fu, 0x20201000u};
    std::uint32_t seed = 12345;
    const auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (std::uint32_t source : sources) {
        for (int count = 0; count <= 13; ++count) {
            for (int offset = 0; offset < 4; ++offset) {
                std::vector<std::uint32_t> pixels(20);
                for (std::uint32_t& pixel : pixels) {
                    const std::uint32_t alpha = next() % 3 == 0 ? 0 : next() & 0xff;
                    const auto channel = [&](int shift) {
                        return (alpha == 0 ? 0 : next() % (alpha + 1)) << shift;
                    };
                    pixel = alpha << 24 | channel(16) | channel(8) | channel(0);
                }
                std::vector<std::uint32_t> expected = pixels;
                for (int i = 0; i < count; ++i) {
                    expected[offset + i] = PixelBlend::sourceOver(source, expected[offset + i]);
                }
                SpanBlend::over(pixels.data() + offset, count, source);
                EXPECT_EQ(pixels, expected) << std::hex << source << " " << count;
            }
        }
    }
}

struct Case {
    double x;
    double width;
    double height;
    double scale;  // device pixels per logical one, as the crisp (1, 2) and glow (< 1) layers
    bool flipped;
    double opacity;  // the painter's
    bool strip;
};

constexpr int logicalWidth = 220;
constexpr int logicalHeight = 40;

ColumnFill::Bar barOf(const Case& c) {
    return {c.x,
            c.width,
            c.height,
            {hsb(0.6, 0.3, 1, 0.9), hsb(0.6, 1, 1, 0.8), hsb(0.6, 1, 0.8, 0.1), Qt::transparent},
            true,
            c.strip ? std::max(0.45 * c.width, 1.5) : 0.0,
            0.85};
}

// The bar as the equalizer shapes it, worked out pixel by pixel in doubles: the colour of a row
// is the gradient at the row's middle, a row through the cap or the far end is the mean of
// eight sub-rows, each covering [centre - half width, centre + half width] exactly.
QImage reference(const Case& c, const QImage& background) {
    QImage image = background;
    const ColumnFill::Bar bar = barOf(c);
    const double w = c.width;
    const double bh = c.height;
    const double r = std::min(0.4 * bh, w / 2);
    const bool ellipse = 2 * r >= bh;
    const auto halfWidth = [&](double y) {
        if (ellipse) {
            const double k = (y - bh / 2) / (bh / 2);
            return std::abs(k) < 1 ? (w / 2) * std::sqrt(1 - k * k) : 0.0;
        }
        if (y < r / 2 || y > bh) {
            return 0.0;
        }
        return y < r ? (w / 2) * std::sqrt(2 * y / r - 1) : w / 2;
    };
    const auto overlap = [](double a0, double a1, double b0, double b1) {
        return std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
    };
    std::array<PixelBlend::Premultiplied, 4> stops;
    for (int i = 0; i < 4; ++i) {
        stops[i] = PixelBlend::premultiplied(bar.shades[i], static_cast<float>(c.opacity));
    }
    const auto colourAt = [&](double y) {
        const double f = std::clamp(y / bh, 0.0, 1.0);
        const int i = f > 0.8 ? 2 : f > 0.4 ? 1 : 0;
        const double at[] = {0, 0.4, 0.8, 1};
        const double k = (f - at[i]) / (at[i + 1] - at[i]);
        const auto& p = stops[i];
        const auto& q = stops[i + 1];
        return std::array<double, 4>{p.a + (q.a - p.a) * k, p.r + (q.r - p.r) * k,
                                     p.g + (q.g - p.g) * k, p.b + (q.b - p.b) * k};
    };
    const double white = 0.85 * c.opacity;
    const double rowHeight = 1 / c.scale;
    const double centre = c.x + w / 2;
    const double bottom = ellipse ? 0.0 : r / 2;
    for (int row = 0; row < image.height(); ++row) {
        const double ya = c.flipped ? logicalHeight - (row + 1) * rowHeight : row * rowHeight;
        const double yb = ya + rowHeight;
        const bool straight = !ellipse && ya >= r && yb <= bh;
        const std::array<double, 4> colour = colourAt((ya + yb) / 2);
        auto* pixels = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int column = 0; column < image.width(); ++column) {
            const double x0 = column * rowHeight;
            const double x1 = x0 + rowHeight;
            double cover = 0;
            if (straight) {
                cover = overlap(x0, x1, c.x, c.x + w) * c.scale;
            } else if (yb > bottom && ya < bh) {
                for (int k = 0; k < 8; ++k) {
                    const double half = halfWidth(ya + (k + 0.5) * rowHeight / 8);
                    cover += overlap(x0, x1, centre - half, centre + half) * c.scale / 8;
                }
            }
            // The strip goes no further than the rows the bar reaches.
            const double stripCover = bar.stripHeight > 0 && ya < bh
                                          ? overlap(x0, x1, c.x, c.x + w) * c.scale *
                                                overlap(ya, yb, 0, bar.stripHeight) * c.scale
                                          : 0.0;
            std::array<double, 4> p = {qAlpha(pixels[column]) / 255.0, qRed(pixels[column]) / 255.0,
                                       qGreen(pixels[column]) / 255.0,
                                       qBlue(pixels[column]) / 255.0};
            const double keep = 1 - colour[0] * cover;
            for (int i = 0; i < 4; ++i) {
                p[i] = colour[i] * cover + p[i] * keep;
            }
            for (int i = 0; i < 4; ++i) {
                p[i] = white * stripCover + p[i] * (1 - white * stripCover);
            }
            const auto byte = [](double v) { return static_cast<int>(std::lround(v * 255)); };
            pixels[column] = qRgba(byte(p[1]), byte(p[2]), byte(p[3]), byte(p[0]));
        }
    }
    return image;
}

// Empty on the left half, translucent and opaque stripes on the right: both ways of blending
// a group of four pixels, and groups that mix them.
QImage background(const Case& c) {
    QImage image(static_cast<int>(std::lround(logicalWidth * c.scale)),
                 static_cast<int>(std::lround(logicalHeight * c.scale)),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = image.width() / 2 + y % 3; x < image.width(); x += 2) {
            image.setPixel(x, y, x % 4 == 0 ? qRgba(20, 0, 60, 255) : qRgba(0, 30, 10, 90));
        }
    }
    return image;
}

// The direct fill stays within two levels of the bar worked out pixel by pixel, for widths from
// a glow bar's to wider than the stack's scratch, heights from an ellipse to past the image,
// every subpixel phase, both edges and layer scales from the glow's to ratio 2.
TEST(ColumnFillTest, BarsMatchTheShapeWorkedOutPerPixel) {
    std::vector<Case> cases;
    for (double width : {1.5, 2.6, 9.23, 18.5, 150.0}) {
        for (double height : {2.1, 6.5, 17.2, 33.7, 55.0}) {
            for (double x : {10.0, 10.3, 31.77}) {
                for (double scale : {1.0, 2.0, 1 / 3.89}) {
                    for (bool flipped : {true, false}) {
                        const bool strip = height > 3 && (x == 10.3 || scale == 1.0);
                        cases.push_back({x + (width > 100 ? 0 : 110 * flipped), width, height,
                                         scale, flipped, x == 10.0 ? 0.4 : 1.0, strip});
                    }
                }
            }
        }
    }
    for (const Case& c : cases) {
        const QImage under = background(c);
        QImage direct = under;
        {
            QPainter painter(&direct);
            painter.setOpacity(c.opacity);
            painter.scale(c.scale, c.scale);
            if (c.flipped) {
                painter.translate(0, logicalHeight);
                painter.scale(1, -1);
            }
            ASSERT_TRUE(ColumnFill::fill(painter, barOf(c)));
        }
        EXPECT_LE(largestDifference(direct, reference(c, under)), 2)
            << "x " << c.x << " width " << c.width << " height " << c.height << " scale " << c.scale
            << (c.flipped ? " bottom" : " top") << " opacity " << c.opacity
            << (c.strip ? " strip" : "");
    }
}

}  // namespace
