#include "animation/EqualizerModel.h"
#include "animation/StyleRenderers.h"

void drawDeepSea(RenderFrame& frame, const EqualizerModel& model) {
    (void)frame;
    (void)model;
}
