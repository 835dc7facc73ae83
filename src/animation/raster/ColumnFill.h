#pragma once

#include <QColor>
#include <QPainter>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "animation/raster/PixelBlend.h"

// The equalizer's bars written straight into the pixels of an image painter: each bar has its
// own hue and height, so Qt would build a new gradient colour table for every bar of every
// frame. The shape and shading are the bar's own (see drawColumns); only the way to the pixels
// differs.
namespace ColumnFill {

// A premultiplied colour, channels 0...1, as a fill lays a QColor down.
using Shade = PixelBlend::Premultiplied;

struct Bar {
    double x;  // left side
    double width;
    double height;  // from the attached edge (y = 0) outwards
    // The vertical gradient from the edge to the far end: colours at 0, 0.4, 0.8 and 1 of the
    // height (all four alike for a plain fill).
    std::array<QColor, 4> shades;
    bool rounded = true;     // the bar's cap on the edge; false for a plain rectangle
    double stripHeight = 0;  // white strip along the edge; 0 for none
    double stripOpacity = 0;
};

// A Bar whose colours are already premultiplied, for renderers that keep their colours.
struct ShadedBar {
    double x;
    double width;
    double height;
    std::array<Shade, 4> shades;
    bool rounded = true;
    double stripHeight = 0;
    Shade strip;  // the strip's colour, when stripHeight > 0
};

// A plain rectangle from the edge in one colour, as a Bar.
inline Bar plainRect(double x, double width, double height, const QColor& colour) {
    return Bar{x, width, height, {colour, colour, colour, colour}, false};
}

class Target;

// The pixel columns a bar covers on one target: they follow from its sides and the target's
// horizontal mapping alone, so bars that keep their place keep them from frame to frame
// (KeptColumns) and only the rows are worked out afresh.
class Columns {
  public:
    Columns() = default;
    // Whether these are the columns of the sides x, x + width on `target`.
    bool fit(const Target& target, double x, double width) const;

  private:
    friend class Target;

    // What they were made for.
    double m_x = 0;
    double m_width = -1;
    double m_sx = 0;
    double m_tx = 0;
    int m_imageWidth = -1;

    int m_first = 0;  // the first pixel column
    int m_count = 0;  // none when the bar misses the image
    int m_wholeBegin = 0;
    int m_wholeEnd = 0;
    std::vector<float> m_cover;             // each column's share, 0...1
    std::vector<std::uint32_t> m_cover255;  // the same, 0...255
    // Four columns to a group, each column's coverage spread over its channels in 16-bit lanes
    // (16 lanes a group), for whole rows four pixels at a time; empty when the groups would reach
    // past the image.
    std::vector<std::uint16_t> m_lanes;
    std::vector<std::uint8_t> m_wholeGroup;  // 1 where all four columns are covered whole

    // The sampled rows of the cap a bar gets once it is tall enough (radius width / 2), kept
    // with the vertical mapping they were made for: coverage 0...255 per row and column, and
    // the same in lanes.
    bool m_capKept = false;
    double m_sy = 0;
    double m_ty = 0;
    int m_imageHeight = -1;
    double m_capTop = -std::numeric_limits<double>::infinity();  // the bar must reach this high
    int m_capFirstRow = 0;
    int m_capRows = 0;
    std::vector<std::uint32_t> m_capCover255;
    std::vector<std::uint16_t> m_capLanes;
    std::vector<std::uint8_t> m_capWholeGroup;
};

// An image painter that allows the direct route, looked at once for many bars: its pixels,
// its transform and its opacity as they were when it was taken. The painter must not change
// while the target is used.
class Target {
  public:
    // Empty unless the painter paints an ARGB32 premultiplied image, unclipped, source-over, not
    // turned.
    static std::optional<Target> of(QPainter& painter);
    // With the cap's rows when `withCap`.
    Columns columns(double x, double width, bool withCap = true) const;
    void fill(const ShadedBar& bar) const;
    // The same with the bar's columns made beforehand (they must fit the bar).
    void fill(const ShadedBar& bar, const Columns& columns) const;
    // True only when fill() would leave every pixel as it is: a bar so short and faint that each
    // of its pixels rounds to nothing. False when in doubt.
    bool laysNothing(const ShadedBar& bar) const;

  private:
    friend class Columns;
    Target() = default;
    void keepCap(Columns& made) const;

    QImage* m_image = nullptr;
    std::uint32_t* m_pixels = nullptr;
    qsizetype m_stride = 0;  // in pixels
    double m_sx = 1;
    double m_sy = 1;
    double m_tx = 0;
    double m_ty = 0;
    float m_opacity = 1;
};

// The columns of a row of bars on one target, bar by bar, made again only for a bar whose sides
// or target mapping changed.
class KeptColumns {
  public:
    const Columns& of(const Target& target, std::size_t bar, double x, double width);

  private:
    std::vector<Columns> m_kept;
};

// Draws the bar when the painter allows the direct route; returns false otherwise and draws
// nothing.
bool fill(QPainter& painter, const Bar& bar);

// The rectangle (x, 0, width, height) in one hue, from `edge` at the attached edge fading
// linearly to transparent at its far end: straight into the pixels through `target` when there
// is one, else through Qt's gradient on `painter`.
void fillFading(const std::optional<Target>& target, QPainter& painter, double x, double width,
                double height, const QColor& edge);

}  // namespace ColumnFill
