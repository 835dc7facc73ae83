#include "animation/GrooveRenderer.h"

namespace GrooveRenderer {

void draw(const GrooveState& state, RenderFrame& frame) {
    (void)state;
    (void)frame;
}

}  // namespace GrooveRenderer
