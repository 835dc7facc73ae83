#pragma once

#include <QColor>
#include <QPainter>
#include <array>

// The equalizer's bars written straight into the pixels of an image painter: each bar has its
// own hue and height, so Qt would build a new gradient colour table for every bar of every
// frame. The shape and shading are the bar's own (see drawColumns); only the way to the pixels
// differs.
namespace ColumnFill {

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

// A plain rectangle from the edge in one colour, as a Bar.
inline Bar plainRect(double x, double width, double height, const QColor& colour) {
    return Bar{x, width, height, {colour, colour, colour, colour}, false};
}

// Draws the bar when the painter allows the direct route (an ARGB32 premultiplied image,
// unclipped, source-over, not turned); returns false otherwise and draws nothing.
bool fill(QPainter& painter, const Bar& bar);

}  // namespace ColumnFill
