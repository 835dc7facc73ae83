#pragma once

#include "animation/EqualizerModel.h"
#include "animation/FrameBounds.h"
#include "model/AnimationStyle.h"

struct RenderFrame;
struct PreviewFrame;

// What sets one animation style apart in drawing, one entry per style in the style table
// (StyleDescriptor.cpp); its stored word and shown names are the model's (AnimationStyle.cpp).
// The table is built with designated initializers and the members have no defaults, so an
// entry that leaves one out does not compile; a style added to the enumeration without an
// entry fails the table's static_assert.
struct StyleDescriptor {
    AnimationStyle style;
    // The items one key press adds to the model.
    void (EqualizerModel::*addItems)(const EqualizerModel::Press& press);
    // One overlay frame; like the two below, written in the style's renderer file.
    void (*draw)(RenderFrame& frame, const EqualizerModel& model);
    // Where that frame can put light.
    void (*bounds)(const FrameBounds::Inputs& in, FrameBounds::Extent& extent);
    // The still picture of the style's card.
    void (*drawPreview)(PreviewFrame& frame);
    // Whether its frames fill mostly through Qt's own paths, which Qt's raster engine splits
    // across its thread pool: such frames cost less drawn inside that pool. Measured per style
    // (bench_typing_frames): handing a frame to another core costs more than it saves unless Qt
    // would otherwise hand over many fills of its own.
    bool fillsThroughQt;
    // What a frame needs made on this thread before it is drawn on another; null for nothing.
    void (*prepareForPool)();

    static const StyleDescriptor& of(AnimationStyle style);
};
