#include "animation/FrameBounds.h"

#include <algorithm>

#include "animation/EqualizerModel.h"
#include "animation/ResonanceCanvas.h"
#include "animation/StyleRenderers.h"

namespace FrameBounds {

double glowReach(double blur) {
    // The overlay may sit on a screen of either density; the coarser one reaches further.
    return std::max(LayerCompositor::glowReach(blur, 1.0), LayerCompositor::glowReach(blur, 2.0));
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
    switch (settings.style) {
        case AnimationStyle::equalizer:
            equalizerBounds(in, extent);
            break;
        case AnimationStyle::ripple:
            rippleBounds(in, extent);
            break;
        case AnimationStyle::groove:
            grooveBounds(in, extent);
            break;
        case AnimationStyle::meteor:
            meteorBounds(in, extent);
            break;
        case AnimationStyle::blossom:
            blossomBounds(in, extent);
            break;
        case AnimationStyle::sapling:
            saplingBounds(in, extent);
            break;
        case AnimationStyle::catpaw:
            catPawBounds(in, extent);
            break;
        // The flow's waveform and the sea's ambient bubbles run across the whole frame.
        case AnimationStyle::flow:
        case AnimationStyle::deepsea:
            extent.addAll();
            break;
    }
    return extent.widgetRect(size, settings.flipped);
}

}  // namespace FrameBounds
