#include "animation/EqualizerModel.h"
#include "animation/StyleRenderers.h"

void drawEqualizer(RenderFrame& frame, const EqualizerModel& model) {
    (void)frame;
    (void)model;
}
