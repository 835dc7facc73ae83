#pragma once

#include <cstdint>

// Arithmetic on premultiplied ARGB32 pixels for the renderers that write straight into an
// image (RadialFill, ColumnFill).
namespace PixelBlend {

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

}  // namespace PixelBlend
