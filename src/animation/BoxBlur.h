#pragma once

#include <QImage>
#include <QRect>
#include <array>

// A Gaussian look-alike from three box passes per direction: the cost per pixel is the same for
// every radius, which is what lets the overlay glow freely at 60 frames a second.
namespace BoxBlur {

// Widths (odd) of the three boxes whose sum approximates a Gaussian of this standard deviation
// in pixels. A deviation too small to see gives boxes of width 1.
std::array<int, 3> boxesForSigma(double sigma);

// How far the three boxes reach from a pixel: the margin the blur can spread into.
int reach(const std::array<int, 3>& boxes);

// Blurs the premultiplied ARGB32 image in place inside `area` (clipped to the image); pixels
// outside the area count as transparent and are left alone.
void blur(QImage& image, const std::array<int, 3>& boxes, const QRect& area);

// The smallest rectangle holding every pixel that is not fully transparent; empty when none is.
QRect opaqueBounds(const QImage& image);

}  // namespace BoxBlur
