#pragma once

#include "animation/GrooveState.h"
#include "animation/RenderFrame.h"

// Draws one frame of the groove style from the rhythm-game state: notes with beams, rings and
// rays, space-bar flashes, sparks, the judgement, the combo counter and milestone bursts. Texts
// read upright on either edge. Stateless: the same state and time give the same picture.
namespace GrooveRenderer {
void draw(const GrooveState& state, RenderFrame& frame);
}
