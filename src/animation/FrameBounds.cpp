#include "animation/FrameBounds.h"

#include <algorithm>

#include "animation/EqualizerModel.h"
#include "animation/ResonanceCanvas.h"
#include "animation/StyleDescriptor.h"

namespace FrameBounds {

double glowReach(double blur) {
    // The overlay may sit on a screen of either density; the coarser one reaches further.
    return std::max(LayerCompositor::glowReach(blur, 1.0), LayerCompositor::glowReach(blur, 2.0));
}

void wholeFrame(const Inputs&, Extent& extent) {
    extent.addAll();
}

QRectF of(QSizeF size, double time, const EqualizerModel& model, const CanvasSettings& settings) {
    if (!(size.width() > 0) || !(size.height() > 0)) {
        return {};
    }
    const Inputs in{model,
                    settings,
                    size.width(),
                    size.height(),
                    size.height() * settings.scale,
                    model.now(),
                    time,
                    settings.theme.glowMultiplier,
                    settings.glow > 0.05};
    Extent extent;
    StyleDescriptor::of(settings.style).bounds(in, extent);
    return extent.widgetRect(size, settings.flipped);
}

}  // namespace FrameBounds
