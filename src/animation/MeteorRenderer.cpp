#include "animation/EqualizerModel.h"
#include "animation/StyleRenderers.h"

void drawMeteors(RenderFrame& frame, const EqualizerModel& model) {
    (void)frame;
    (void)model;
}
