#pragma once

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <cstdint>
#include <optional>
#include <vector>

// Lays a reduced-resolution glow layer onto a premultiplied image, smoothly enlarged (bilinear,
// as QPainter's smooth drawImage does) and source-over. Across, a layer pixel is a
// whole number of target pixels, so the weights repeat from layer pixel to layer pixel and need
// no table per column; down, each target row mixes its two layer rows once. Blocks whose light is
// all zero are skipped, and a transparent target pixel takes the light as it is.
namespace GlowUpscale {

// Where the layer lies on the target: a target pixel x samples the layer at
// (x + 0.5 - target.x()) / reduction + layer.x() - 0.5, and y alike with rowScale; samples
// outside `frame` (layer pixels) take its nearest edge pixel, as Qt clamps to its source.
struct Mapping {
    int reduction = 1;      // target pixels per layer pixel across
    double rowScale = 1.0;  // target pixels per layer pixel down
    QPoint target;          // target pixel of the layer point `layer`
    QPoint layer;
    QRect frame;
};

// The image under the painter and its clip in pixels, when the painter lays images down as
// lay() does: source-over at full opacity onto a premultiplied image the raster engine paints
// into (an image, a pixmap, or a widget's backing store), scaled by `scale` with whole-pixel
// moves, no rotation or flip.
struct DirectTarget {
    QImage* image = nullptr;
    QPoint origin;  // image pixel of the painter's logical origin
    QRegion clip;   // in image pixels
};
std::optional<DirectTarget> directTarget(QPainter& painter, double scale);

// Lays `layer` onto `target` inside `area` (target pixels, within the image and right of and
// below mapping.target). `scratch` is reused from call to call.
void lay(const QImage& layer, const Mapping& mapping, QImage& target, const QRect& area,
         std::vector<std::uint32_t>& scratch);

// The same without enlarging: `count` pixels of `source` laid source-over onto `target` pixel for
// pixel, and `source` left transparent, so a layer is laid and cleared in one pass.
void layAndClear(std::uint32_t* source, std::uint32_t* target, int count);

}  // namespace GlowUpscale
