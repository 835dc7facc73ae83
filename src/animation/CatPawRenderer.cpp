#include "animation/EqualizerModel.h"
#include "animation/StyleRenderers.h"

void drawCatPaw(RenderFrame& frame, const EqualizerModel& model) {
    (void)frame;
    (void)model;
}
