#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdint>

// Arithmetic on premultiplied ARGB32 pixels for the renderers that write straight into an
// image (RadialFill, ColumnFill, RowFill).
namespace PixelBlend {

// The image under `painter` when pixels may be written into it directly, as the painter itself
// would lay them: plain source-over onto a premultiplied image at ratio 1, no clip, no view
// transform. Each fill adds what else it needs of the world transform and opacity.
inline QImage* writableImage(QPainter& painter) {
    if (!painter.isActive() || painter.hasClipping() ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
        painter.viewTransformEnabled()) {
        return nullptr;
    }
    QPaintDevice* device = painter.device();
    if (!device || device->devType() != QInternal::Image) {
        return nullptr;
    }
    auto* image = static_cast<QImage*>(device);
    if (image->format() != QImage::Format_ARGB32_Premultiplied ||
        image->devicePixelRatio() != 1.0) {
        return nullptr;
    }
    return image;
}

// x times a / 255 for the four 8-bit channels of a premultiplied pixel at once.
inline std::uint32_t byteMul(std::uint32_t x, std::uint32_t a) {
    std::uint32_t t = (x & 0xff00ffu) * a;
    t = (t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8;
    t &= 0xff00ffu;
    x = ((x >> 8) & 0xff00ffu) * a;
    x = x + ((x >> 8) & 0xff00ffu) + 0x800080u;
    x &= 0xff00ff00u;
    return x | t;
}

// `source` laid over `below`; an empty pixel below takes the source as it is.
inline std::uint32_t sourceOver(std::uint32_t source, std::uint32_t below) {
    return below == 0 ? source : source + byteMul(below, 255 - (source >> 24));
}

// A colour as premultiplied fractions, as a fill lays a QColor down.
struct Premultiplied {
    float a = 0, r = 0, g = 0, b = 0;

    static Premultiplied of(const QColor& colour);
    // Opaque channels (as QColor gives them) at `opacity`, rounded as QColor keeps an opacity
    // (in 16 bits): equal to of() of that colour at that opacity, without building one.
    static Premultiplied of(float red, float green, float blue, double opacity) {
        const float alpha = static_cast<float>(qRound(
                                static_cast<float>(std::clamp(opacity, 0.0, 1.0)) * 65535.0f)) /
                            65535.0f;
        return {alpha, red * alpha, green * alpha, blue * alpha};
    }
    Premultiplied times(float k) const { return {a * k, r * k, g * k, b * k}; }
    bool operator==(const Premultiplied&) const = default;
};

// `c` premultiplied, its alpha scaled by `opacity` first.
inline Premultiplied premultiplied(const QColor& c, float opacity = 1.0f) {
    // One conversion from whatever spec the colour was made in, not one per component.
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 0;
    c.toRgb().getRgbF(&r, &g, &b, &a);
    a *= opacity;
    return {a, r * a, g * a, b * a};
}

inline Premultiplied Premultiplied::of(const QColor& colour) {
    return premultiplied(colour);
}

// `c` as an 8-bit premultiplied pixel.
inline std::uint32_t packed(const Premultiplied& c) {
    const auto channel = [](float v, int shift) {
        return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f) << shift;
    };
    return channel(c.a, 24) | channel(c.r, 16) | channel(c.g, 8) | channel(c.b, 0);
}

}  // namespace PixelBlend
