#include "animation/EqualizerModel.h"
#include "animation/StyleRenderers.h"

void drawRipple(RenderFrame& frame, const EqualizerModel& model) {
    (void)frame;
    (void)model;
}
