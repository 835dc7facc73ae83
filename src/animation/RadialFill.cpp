#include "animation/RadialFill.h"

#include <QImage>
#include <QRadialGradient>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>

#include "animation/CanvasConventions.h"
#include "animation/PixelBlend.h"

namespace RadialFill {

namespace {

// Most profile samples from the centre to the rim.
constexpr int maxSamples = 512;

using PixelBlend::sourceOver;

// The image and the transform to its pixels when the disc can be written straight into them.
QImage* directTarget(QPainter& painter, QTransform& toPixels) {
    QImage* image = PixelBlend::writableImage(painter);
    if (!image || painter.opacity() != 1.0) {
        return nullptr;
    }
    toPixels = painter.worldTransform();
    if (toPixels.type() > QTransform::TxScale ||
        std::abs(std::abs(toPixels.m11()) - std::abs(toPixels.m22())) > 1e-9) {
        return nullptr;
    }
    return image;
}

void fillPixels(QImage& image, QPointF centre, double radius, const QColor& colour,
                std::span<const Stop> stops) {
    if (centre.x() + radius < 0 || centre.x() - radius > image.width() || centre.y() + radius < 0 ||
        centre.y() - radius > image.height()) {
        return;
    }
    // Premultiplied colour per profile sample, as a gradient's colour table would hold it; four
    // samples per pixel of radius are finer than the eye can follow.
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
    lut[samples] = 0;  // outside the rim
    // A faint rim rounds to nothing: only the disc out to the last visible sample is visited
    // (half a sample further, so no pixel that shows is left out).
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
        // Only the chord of the disc on this row.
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
            const std::uint32_t below = row[x];
            row[x] = sourceOver(source, below);
        }
    }
}

// Share of a disc's opacity that a Gaussian blur leaves at each stop, for a disc of radius
// `discRadius` deviations; stop i lies (discRadius + profileReach) * i / (profileStops - 1) from
// the centre.
constexpr int profileStops = 12;
constexpr double profileReach = 3.0;  // in deviations beyond the disc's rim

const std::array<double, profileStops>& blurredDiscProfile(double discRadius) {
    static std::map<long, std::array<double, profileStops>> cache;
    const long key = std::lround(discRadius * 1000);
    auto found = cache.find(key);
    if (found != cache.end()) {
        return found->second;
    }
    constexpr int rings = 12;
    constexpr int spokes = 24;
    constexpr double pi = std::numbers::pi;
    std::array<double, profileStops> profile{};
    const double outer = discRadius + profileReach;
    for (int i = 0; i < profileStops; ++i) {
        const double r = outer * i / (profileStops - 1);
        double sum = 0;
        for (int j = 0; j < rings; ++j) {
            const double rho = discRadius * (j + 0.5) / rings;
            for (int k = 0; k < spokes; ++k) {
                const double phi = 2 * pi * (k + 0.5) / spokes;
                const double d2 = r * r + rho * rho - 2 * r * rho * std::cos(phi);
                sum += std::exp(-0.5 * d2) * rho;
            }
        }
        const double cell = (discRadius / rings) * (2 * pi / spokes);
        profile[i] = std::min(1.0, sum * cell / (2 * pi));
    }
    profile.back() = 0;
    return cache.emplace(key, profile).first->second;
}

}  // namespace

void fill(QPainter& painter, QPointF centre, double radius, const QColor& colour,
          std::span<const Stop> stops) {
    if (!(radius > 0) || stops.empty()) {
        return;
    }
    QTransform toPixels;
    if (QImage* image = directTarget(painter, toPixels)) {
        fillPixels(*image, toPixels.map(centre), radius * std::abs(toPixels.m11()), colour, stops);
        return;
    }
    QRadialGradient gradient(centre, radius);
    for (const Stop& stop : stops) {
        QColor c = colour;
        c.setAlphaF(static_cast<float>(std::clamp(stop.opacity, 0.0, 1.0)));
        gradient.setColorAt(stop.at, c);
    }
    fillDisc(painter, centre, 2 * radius, gradient);
}

void fillBlurredDisc(QPainter& painter, QPointF centre, double radius, double blur,
                     const QColor& colour, double mass) {
    if (!(blur > 0) || !(radius > 0) || !(mass > 0)) {
        return;
    }
    const std::array<double, profileStops>& profile = blurredDiscProfile(radius / blur);
    std::array<Stop, profileStops> stops{};
    const double opacity = colour.alphaF() * mass;
    for (int i = 0; i < profileStops; ++i) {
        stops[i] = {static_cast<double>(i) / (profileStops - 1), opacity * profile[i]};
    }
    fill(painter, centre, radius + profileReach * blur, colour, stops);
}

}  // namespace RadialFill
