#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "animation/CanvasConventions.h"
#include "animation/raster/ColumnFill.h"
#include "animation/raster/PixelBlend.h"
#include "animation/raster/SpanBlend.h"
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
QImage background(const Case& c, double width = logicalWidth) {
    QImage image(static_cast<int>(std::lround(width * c.scale)),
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

void setUp(QPainter& painter, const Case& c, QPointF shift = {}) {
    painter.translate(shift);
    painter.setOpacity(c.opacity);
    painter.scale(c.scale, c.scale);
    if (c.flipped) {
        painter.translate(0, logicalHeight);
        painter.scale(1, -1);
    }
}

ColumnFill::ShadedBar shadedOf(const Case& c) {
    const ColumnFill::Bar bar = barOf(c);
    ColumnFill::ShadedBar shaded{bar.x, bar.width, bar.height, {}, true, bar.stripHeight, {}};
    for (std::size_t i = 0; i < bar.shades.size(); ++i) {
        shaded.shades[i] = ColumnFill::Shade::of(bar.shades[i]);
    }
    shaded.strip = ColumnFill::Shade::of(QColor::fromRgbF(1, 1, 1, bar.stripOpacity));
    return shaded;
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
            setUp(painter, c);
            ASSERT_TRUE(ColumnFill::fill(painter, barOf(c)));
        }
        EXPECT_LE(largestDifference(direct, reference(c, under)), 2)
            << "x " << c.x << " width " << c.width << " height " << c.height << " scale " << c.scale
            << (c.flipped ? " bottom" : " top") << " opacity " << c.opacity
            << (c.strip ? " strip" : "");
    }
}

// A column fading out in one hue, as the flow's and the ripple's glow bands lay them, stays
// within two levels of Qt's own two-stop gradient: widths from the ripple's to the flow's,
// heights below a pixel to past the image, subpixel phases, both edges, ratio 2 and a glow
// layer's reduction, under the painter's opacity.
TEST(ColumnFillTest, FadingColumnsMatchQtsGradient) {
    for (double width : {12.0, 36.3}) {
        for (double height : {0.7, 6.5, 27.2, 55.0}) {
            for (double x : {10.0, 31.77}) {
                for (double scale : {1.0, 2.0, 1 / 3.89}) {
                    for (bool flipped : {true, false}) {
                        const Case c{x + 110 * flipped,     width, height, scale, flipped,
                                     x == 10.0 ? 0.4 : 1.0, false};
                        const QColor edge = hsb(0.83, 0.9, 1, x == 10.0 ? 0.82 : 0.31);
                        const QImage under = background(c);
                        QImage direct = under;
                        QImage qt = under;
                        for (QImage* image : {&direct, &qt}) {
                            QPainter painter(image);
                            painter.setRenderHint(QPainter::Antialiasing);
                            setUp(painter, c);
                            const std::optional<ColumnFill::Target> target =
                                image == &direct ? ColumnFill::Target::of(painter) : std::nullopt;
                            ASSERT_EQ(target.has_value(), image == &direct);
                            ColumnFill::fillFading(target, painter, c.x, width, height, edge);
                        }
                        EXPECT_LE(largestDifference(direct, qt), 2)
                            << "x " << c.x << " width " << width << " height " << height
                            << " scale " << scale << (flipped ? " bottom" : " top");
                        EXPECT_TRUE(height < 1 || direct != under) << "nothing laid";
                    }
                }
            }
        }
    }
}

// Columns kept for a bar, with its cap's sampled rows, are made again whenever its sides or the
// target's mapping change: the ratio, a glow layer's reduction and offset, the edge, the image's
// width; a cap too low for the bar's height is sampled afresh. A bar filled through them equals
// one filled with columns made afresh, and the shape worked out per pixel.
TEST(ColumnFillTest, KeptColumnsFollowTheBarAndTheTarget) {
    struct Step {
        Case bar;
        double imageWidth;
        QPointF shift;       // device pixels the layer is moved by, as a glow layer's margin
        double stretch = 1;  // across only
    };
    const std::vector<Step> steps = {
        {{10.3, 9.23, 17.2, 1.0, true, 1.0, true}, logicalWidth, {}},
        {{10.3, 9.23, 1.3, 1.0, true, 1.0, false}, logicalWidth, {}},  // only the height moved
        {{10.3, 9.4, 17.2, 1.0, false, 1.0, true}, logicalWidth, {}},  // the other edge
        {{10.3, 9.4, 17.2, 1.0, false, 1.0, true}, logicalWidth, {0, 0.5}},
        {{10.3, 9.4, 17.2, 1.0, false, 1.0, true}, logicalWidth, {0, 0.5}, 1.1},
        {{10.3, 9.23, 17.2, 2.0, true, 1.0, true}, logicalWidth, {}},  // ratio 2
        {{10.3, 9.23, 17.2, 1 / 3.89, false, 0.4, false}, logicalWidth, {}},
        {{10.3, 9.23, 17.2, 1 / 3.89, false, 0.4, false}, logicalWidth, {3.5, 0}},
        {{10.3, 9.5, 17.2, 1.0, true, 1.0, true}, logicalWidth, {3.5, 0}},  // wider
        {{10.3, 9.5, 17.2, 1.0, true, 1.0, true}, logicalWidth, {}},
        {{121.6, 9.5, 33.7, 1.0, true, 1.0, true}, logicalWidth, {}},    // moved
        {{214.2, 9.23, 33.7, 2.0, false, 1.0, true}, logicalWidth, {}},  // cut by the image
        {{214.2, 9.23, 33.7, 2.0, false, 1.0, true}, 240, {}},           // no longer cut
        // A narrow bar reduced eight times: its cap's row reaches past a bar of 5.
        {{10.3, 1.5, 12.0, 1 / 8.0, true, 1.0, false}, logicalWidth, {}},
        {{10.3, 1.5, 5.0, 1 / 8.0, true, 1.0, false}, logicalWidth, {}},
        {{10.3, 1.5, 5.0, 1 / 8.0, false, 1.0, false}, logicalWidth, {}},
    };
    ColumnFill::KeptColumns kept;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        const Case& c = step.bar;
        const QImage under = background(c, step.imageWidth);
        QImage throughKept = under;
        QImage fresh = under;
        {
            QPainter painter(&throughKept);
            setUp(painter, c, step.shift);
            painter.scale(step.stretch, 1);
            const std::optional<ColumnFill::Target> target = ColumnFill::Target::of(painter);
            ASSERT_TRUE(target);
            target->fill(shadedOf(c), kept.of(*target, 0, c.x, c.width));
        }
        {
            QPainter painter(&fresh);
            setUp(painter, c, step.shift);
            painter.scale(step.stretch, 1);
            ColumnFill::Target::of(painter)->fill(shadedOf(c));
        }
        EXPECT_EQ(largestDifference(throughKept, fresh), 0) << "step " << i;
        if (step.shift.isNull() && step.stretch == 1) {
            EXPECT_LE(largestDifference(throughKept, reference(c, under)), 2) << "step " << i;
        }
    }
}

// A bar said to lay nothing down leaves every pixel as it was, on empty, translucent and opaque
// pixels, at the glow layers' reductions and both ratios; and the test is not empty: the
// equalizer's resting glow bars are among them, while bars a little brighter or taller are not.
TEST(ColumnFillTest, BarsThatLayNothingLeaveEveryPixel) {
    int nothing = 0;
    int something = 0;
    for (double scale : {1 / 8.0, 1 / 3.89, 1.0, 2.0}) {
        for (double height = 0.05; height < 4.0; height += 0.15) {
            for (int level = 1; level <= 8; ++level) {
                for (bool plain : {true, false}) {
                    for (double x : {10.3, 151.77}) {
                        const Case c{x, 9.23, height, scale, true, 1.0, false};
                        ColumnFill::ShadedBar bar = shadedOf(c);
                        const double opacity = (level - 0.45) / 255.0;
                        for (ColumnFill::Shade& shade : bar.shades) {
                            shade = plain ? ColumnFill::Shade::of(0.3f, 0.9f, 1.0f, opacity)
                                          : shade.times(static_cast<float>(opacity / 0.9));
                        }
                        const QImage under = background(c);
                        QImage image = under;
                        QPainter painter(&image);
                        setUp(painter, c);
                        const std::optional<ColumnFill::Target> target =
                            ColumnFill::Target::of(painter);
                        ASSERT_TRUE(target);
                        const bool skipped = target->laysNothing(bar);
                        target->fill(bar);
                        painter.end();
                        const bool unchanged = image == under;
                        (skipped ? nothing : something) += 1;
                        EXPECT_TRUE(!skipped || unchanged)
                            << "scale " << scale << " height " << height << " level " << level
                            << (plain ? " plain" : " shaded") << " x " << x;
                    }
                }
            }
        }
    }
    EXPECT_GT(nothing, 200);
    EXPECT_GT(something, 200);

    // A resting bar of a 70-point overlay (0.012 of it high) in its glow layer (reduced 8 times),
    // at the opacity the equalizer gives it with full glow; and the same bar with a white strip.
    const Case resting{10.3, 9.23, 0.012 * 70, 1 / 8.0, true, 1.0, false};
    QImage image = background(resting);
    QPainter painter(&image);
    setUp(painter, resting);
    const std::optional<ColumnFill::Target> target = ColumnFill::Target::of(painter);
    ASSERT_TRUE(target);
    const ColumnFill::Shade lit =
        ColumnFill::Shade::of(0.3f, 0.9f, 1.0f, 1.0).times(0.012f * 0.72f);
    ColumnFill::ShadedBar glowBar{
        resting.x, resting.width, resting.height, {lit, lit, lit, lit}, true, 0, {}};
    EXPECT_TRUE(target->laysNothing(glowBar));
    glowBar.stripHeight = 1.5;
    glowBar.strip = ColumnFill::Shade::of(1, 1, 1, 0.5);
    EXPECT_FALSE(target->laysNothing(glowBar));
}

}  // namespace
