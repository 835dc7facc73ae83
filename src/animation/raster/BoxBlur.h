#pragma once

#include <QImage>
#include <QRect>
#include <array>
#include <vector>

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
// With `within`, only that part of the image is looked at.
QRect opaqueBounds(const QImage& image, QRect within = QRect());

// The drawn parts of the image as separate rectangles: columns of `stripWidth` pixels that hold
// something, joined when fewer than `gap` empty pixels lie between them. Blurring each alone
// (with a reach below gap / 2) gives the same picture as blurring the whole image, for less work
// when the light is scattered.
std::vector<QRect> opaqueRegions(const QImage& image, int stripWidth, int gap);

}  // namespace BoxBlur
