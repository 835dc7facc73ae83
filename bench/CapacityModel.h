#pragma once

#include <cmath>
#include <memory>

#include "animation/AnimClock.h"
#include "animation/EqualizerModel.h"
#include "base/UniformRandom.h"

// The heaviest frame a style draws: every item array the style uses filled to its capacity,
// all items alive at `frameTime` (groove: 24 notes, 90 sparks, three space flashes, the bursts
// of 10 and 25, a judgement and the counter in fever). Leaves the animation clock at frameTime.
// Returns the time of the last press.
inline double fillToCapacity(EqualizerModel& model, AnimationStyle style, double frameTime) {
    if (style == AnimationStyle::groove) {
        for (int i = 0; i < 40; ++i) {
            AnimClock::setOverride(frameTime - 0.5 + 0.0125 * i);
            const bool space = i == 30 || i == 34 || i == 38;
            model.keyPressed(std::fmod(0.13 + 0.618 * i, 1.0), style, space);
        }
        AnimClock::setOverride(frameTime);
        return frameTime - 0.5 + 0.0125 * 39;
    }
    for (int i = 0; i < 60; ++i) {
        AnimClock::setOverride(frameTime - 0.3 + 0.005 * i);
        model.keyPressed(std::fmod(0.07 + 0.618 * i, 1.0), style, false);
    }
    AnimClock::setOverride(frameTime);
    return frameTime - 0.3 + 0.005 * 59;
}
