#include "animation/EqualizerModel.h"
#include "animation/StyleRenderers.h"

void drawSapling(RenderFrame& frame, const EqualizerModel& model) {
    (void)frame;
    (void)model;
}
