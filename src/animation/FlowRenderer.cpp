#include "animation/EqualizerModel.h"
#include "animation/StyleRenderers.h"

void drawFlow(RenderFrame& frame, const EqualizerModel& model) {
    (void)frame;
    (void)model;
}
