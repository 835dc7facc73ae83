#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "animation/raster/PixelBlend.h"
#include "animation/raster/RadialFill.h"

namespace {

using RadialFill::Stop;

// The disc one pixel at a time, as the fill first wrote it: the figure every faster path must
// match byte for byte.
void referenceFill(QImage& image, QPointF centre, double radius, const QColor& colour,
                   std::span<const Stop> stops) {
    if (centre.x() + radius < 0 || centre.x() - radius > image.width() || centre.y() + radius < 0 ||
        centre.y() - radius > image.height()) {
        return;
    }
    constexpr int maxSamples = 512;
    const int samples = std::clamp(static_cast<int>(std::ceil(4 * radius)) + 1, 8, maxSamples);
    std::array<std::uint32_t, maxSamples + 1> lut;
    const float red = static_cast<float>(colour.redF()) * 255.0f;
    const float green = static_cast<float>(colour.greenF()) * 255.0f;
    const float blue = static_cast<float>(colour.blueF()) * 255.0f;
    std::size_t segment = 1;
    for (int i = 0; i < samples; ++i) {
        const double t = i / double(samples - 1);
        while (segment + 1 < stops.size() && t > stops[segment].at) {
            ++segment;
        }
        double a = stops.front().opacity;
        if (stops.size() > 1) {
            const Stop& from = stops[segment - 1];
            const Stop& to = stops[segment];
            const double span = to.at - from.at;
            const double k = span > 0 ? std::clamp((t - from.at) / span, 0.0, 1.0) : 1.0;
            a = from.opacity + k * (to.opacity - from.opacity);
        }
        const float alpha = static_cast<float>(std::clamp(a, 0.0, 1.0));
        const auto channel = [alpha](float c) {
            return static_cast<std::uint32_t>(c * alpha + 0.5f);
        };
        lut[i] = (static_cast<std::uint32_t>(alpha * 255.0f + 0.5f) << 24) | (channel(red) << 16) |
                 (channel(green) << 8) | channel(blue);
    }
    lut[samples] = 0;
    int lastLit = samples - 1;
    while (lastLit >= 0 && lut[lastLit] == 0) {
        --lastLit;
    }
    if (lastLit < 0) {
        return;
    }
    const float toIndex = static_cast<float>((samples - 1) / radius);
    radius = std::min(radius, (lastLit + 1.0) * radius / (samples - 1));
    const int left = std::max(0, static_cast<int>(std::floor(centre.x() - radius)));
    const int right = std::min(image.width() - 1, static_cast<int>(std::ceil(centre.x() + radius)));
    const int top = std::max(0, static_cast<int>(std::floor(centre.y() - radius)));
    const int bottom =
        std::min(image.height() - 1, static_cast<int>(std::ceil(centre.y() + radius)));
    if (left > right || top > bottom) {
        return;
    }
    const float cx = static_cast<float>(centre.x());
    const float cy = static_cast<float>(centre.y());
    const float limit = static_cast<float>(radius * radius);
    for (int y = top; y <= bottom; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        const float dy = static_cast<float>(y) + 0.5f - cy;
        const float dy2 = dy * dy;
        if (dy2 >= limit) {
            continue;
        }
        const float chord = std::sqrt(limit - dy2);
        const int from = std::max(left, static_cast<int>(cx - chord - 0.5f));
        const int to = std::min(right, static_cast<int>(cx + chord + 0.5f));
        for (int x = from; x <= to; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - cx;
            const float d2 = dx * dx + dy2;
            if (d2 >= limit) {
                continue;
            }
            const std::uint32_t source =
                lut[std::min(static_cast<int>(std::sqrt(d2) * toIndex + 0.5f), samples)];
            if (source == 0) {
                continue;
            }
            row[x] = PixelBlend::sourceOver(source, row[x]);
        }
    }
}

// Empty runs, translucent and opaque pixels in every position of a group of four, and a few
// pixels whose channels exceed their alpha (a sum that carries into the next channel must carry
// the same way). The width is no multiple of four.
QImage background() {
    QImage image(61, 37, QImage::Format_ARGB32_Premultiplied);
    std::uint32_t seed = 2024;
    const auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const bool emptyBand = (x / 9 + y / 7) % 3 == 0;
            const std::uint32_t kind = next() % 16;
            std::uint32_t alpha = kind < 4 ? 0 : kind < 8 ? 255 : next() & 0xff;
            if (emptyBand) {
                alpha = 0;
            }
            const auto channel = [&](int shift) {
                return (kind == 15 ? next() & 0xff : next() % (alpha + 1)) << shift;
            };
            row[x] = alpha == 0 && kind != 15
                         ? 0
                         : (alpha << 24) | channel(16) | channel(8) | channel(0);
        }
    }
    return image;
}

// What a Gaussian blur leaves of a disc, sampled at twelve stops out to three deviations past
// its rim (the shape of a spark's glow).
std::vector<Stop> blurredProfile(double discRadius, double opacity) {
    std::vector<Stop> stops;
    const double outer = discRadius + 3;
    for (int i = 0; i < 12; ++i) {
        const double r = outer * i / 11;
        const double inside = 0.5 * (std::erf((discRadius - r) / std::sqrt(2.0)) + 1);
        stops.push_back({i / 11.0, i == 11 ? 0 : opacity * inside});
    }
    return stops;
}

// Where two images first differ, or nothing when they are equal.
std::string firstDifference(const QImage& actual, const QImage& expected) {
    for (int y = 0; y < expected.height(); ++y) {
        const auto* got = reinterpret_cast<const std::uint32_t*>(actual.constScanLine(y));
        const auto* want = reinterpret_cast<const std::uint32_t*>(expected.constScanLine(y));
        for (int x = 0; x < expected.width(); ++x) {
            if (got[x] != want[x]) {
                return QString("at %1,%2: %3 instead of %4")
                    .arg(x)
                    .arg(y)
                    .arg(got[x], 8, 16, QChar('0'))
                    .arg(want[x], 8, 16, QChar('0'))
                    .toStdString();
            }
        }
    }
    return {};
}

struct Profile {
    std::string name;
    QColor colour;
    std::vector<Stop> stops;
};

std::vector<Profile> profiles() {
    return {
        {"groove", QColor::fromRgbF(0.9f, 0.4f, 0.1f), {{0, 0.9}, {0.35, 0.5}, {1, 0}}},
        {"groove overdriven", QColor::fromRgbF(0.2f, 0.7f, 1.0f), {{0, 1.7}, {0.35, 0.93}, {1, 0}}},
        {"blurred small", QColor::fromRgbF(1.0f, 0.55f, 0.85f), blurredProfile(0.4, 0.8)},
        {"blurred wide", QColor::fromRgbF(0.3f, 1.0f, 0.45f), blurredProfile(2.5, 0.35)},
        {"opaque", QColor::fromRgbF(0.61f, 0.07f, 0.93f), {{0, 1}, {1, 1}}},
        {"single stop", QColor::fromRgbF(0.5f, 0.5f, 0.5f), {{0, 0.42}}},
        {"step", QColor::fromRgbF(1.0f, 1.0f, 0.0f), {{0, 0.6}, {0.5, 0.6}, {0.5, 0.1}, {1, 0.1}}},
        {"faint rim", QColor::fromRgbF(0.8f, 0.9f, 1.0f), {{0, 0.05}, {1, 0}}},
        {"invisible", QColor::fromRgbF(1.0f, 1.0f, 1.0f), {{0, 0.001}, {1, 0}}},
        // Around half a level, where a sample starts to round to nothing.
        {"threshold",
         QColor::fromRgbF(1.0f, 0.98f, 0.97f),
         {{0, 0.3}, {0.5, 0.00197}, {0.7, 0.00195}, {0.8, 0.00189}, {1, -0.2}}},
        // Colours as the styles make them (hue, saturation, brightness), and one past white.
        {"hsv", QColor::fromHsvF(0.83f, 0.7f, 1.0f, 0.4f), blurredProfile(1.1, 0.9)},
        {"extended", QColor::fromRgbF(1.3f, 0.2f, 0.6f), {{0, 0.8}, {1, 0}}},
        {"extended faint", QColor::fromRgbF(2.0f, 1.5f, 0.3f), {{0, 0.5}, {0.6, 0.0015}, {1, 0}}},
    };
}

// Sub-pixel phases inside, and discs hanging over every side and corner of the 61x37 image.
const std::vector<QPointF> centres = {
    {30.0, 18.0}, {30.25, 18.5}, {29.5, 17.75}, {31.73, 16.11}, {-3.4, 18.2},  {63.6, 20.5},
    {25.5, -2.3}, {27.1, 39.8},  {-1.2, -0.7},  {61.9, 37.3},   {60.8, 0.4},   {0.3, 36.6},
    {-40.0, 5.0}, {100.0, 20.0}, {30.0, -45.0}, {30.0, 80.0},   {1.99, 18.01}, {58.51, 12.49}};

const std::vector<double> radii = {0.3, 0.9, 1.6, 3.25, 7.3, 12.0, 21.7, 48.0, 130.0};

// Each disc is drawn twice at the centre and once a little off it, as the discs of a blurred
// segment follow one another with the same colour and profile.
TEST(RadialFillTest, FillEqualsThePixelByPixelReference) {
    int changed = 0;
    for (const Profile& profile : profiles()) {
        for (double radius : radii) {
            for (const QPointF& centre : centres) {
                const std::vector<QPointF> draws = {centre, centre, centre + QPointF(0.37, -0.61)};
                QImage expected = background();
                QImage actual = expected;
                {
                    QPainter painter(&actual);
                    for (const QPointF& at : draws) {
                        RadialFill::fill(painter, at, radius, profile.colour, profile.stops);
                    }
                }
                for (const QPointF& at : draws) {
                    referenceFill(expected, at, radius, profile.colour, profile.stops);
                }
                ASSERT_EQ(firstDifference(actual, expected), "")
                    << profile.name << " radius " << radius << " at " << centre.x() << ","
                    << centre.y();
                changed += expected != background();
            }
        }
    }
    // Not a comparison of two untouched images: most discs reach the image.
    EXPECT_GT(changed, 500);
}

}  // namespace
