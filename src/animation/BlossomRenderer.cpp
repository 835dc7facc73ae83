#include "animation/EqualizerModel.h"
#include "animation/StyleRenderers.h"

void drawBlossom(RenderFrame& frame, const EqualizerModel& model) {
    (void)frame;
    (void)model;
}

SeasonColors blossomSeasonColors(int season) {
    switch (season) {
        case 0:
            return {hsb(0.94, 0.38, 1), hsb(0.95, 0.16, 1), hsb(0.083, 0.78, 1)};
        case 1:
            return {hsb(0.878, 0.80, 1), hsb(0.90, 0.48, 1), hsb(0.12, 0.88, 1)};
        case 2:
            return {hsb(0.10, 0.95, 1), hsb(0.082, 0.72, 0.95), hsb(0.063, 0.55, 1)};
        default:
            return {hsb(0.968, 0.76, 0.95), hsb(0.0, 0.52, 1), hsb(0.952, 0.26, 1)};
    }
}
