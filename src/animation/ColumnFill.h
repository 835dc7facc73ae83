#pragma once

#include <QColor>
#include <QPainter>
#include <array>
#include <optional>

#include "animation/PixelBlend.h"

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

// An image painter that allows the direct route, looked at once for many bars: its pixels,
// its transform and its opacity as they were when it was taken. The painter must not change
// while the target is used.
class Target {
  public:
    // Empty unless the painter paints an ARGB32 premultiplied image, unclipped, source-over, not
    // turned.
    static std::optional<Target> of(QPainter& painter);
    void fill(const ShadedBar& bar) const;

  private:
    Target() = default;

    QImage* m_image = nullptr;
    double m_sx = 1;
    double m_sy = 1;
    double m_tx = 0;
    double m_ty = 0;
    float m_opacity = 1;
};

// Draws the bar when the painter allows the direct route; returns false otherwise and draws
// nothing.
bool fill(QPainter& painter, const Bar& bar);

}  // namespace ColumnFill
