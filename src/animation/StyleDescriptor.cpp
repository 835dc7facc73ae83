#include "animation/StyleDescriptor.h"

#include <array>

#include "animation/GrooveOutlines.h"
#include "animation/StyleRenderers.h"
#include "base/EnumTable.h"

namespace {

constexpr std::array<StyleDescriptor, AnimationStyles::allCases.size()> kStyles = {{
    {.style = AnimationStyle::equalizer,
     .addItems = &EqualizerModel::addEqualizer,
     .draw = drawEqualizer,
     .bounds = equalizerBounds,
     .drawPreview = drawEqualizerPreview,
     .fillsThroughQt = false,
     .prepareForPool = nullptr},
    {.style = AnimationStyle::ripple,
     .addItems = &EqualizerModel::addKeyEvent,
     .draw = drawRipple,
     .bounds = rippleBounds,
     .drawPreview = drawRipplePreview,
     .fillsThroughQt = false,
     .prepareForPool = nullptr},
    // The waveform runs across the whole frame.
    {.style = AnimationStyle::flow,
     .addItems = &EqualizerModel::addKeyEvent,
     .draw = drawFlow,
     .bounds = FrameBounds::wholeFrame,
     .drawPreview = drawFlowPreview,
     .fillsThroughQt = true,
     .prepareForPool = nullptr},
    // Texts shaped on a pool thread would load the face again on each of them.
    {.style = AnimationStyle::groove,
     .addItems = &EqualizerModel::addGrooveNote,
     .draw = drawGroove,
     .bounds = grooveBounds,
     .drawPreview = drawGroovePreview,
     .fillsThroughQt = true,
     .prepareForPool = GrooveOutlines::prepare},
    {.style = AnimationStyle::meteor,
     .addItems = &EqualizerModel::addMeteors,
     .draw = drawMeteors,
     .bounds = meteorBounds,
     .drawPreview = drawMeteorPreview,
     .fillsThroughQt = false,
     .prepareForPool = nullptr},
    {.style = AnimationStyle::blossom,
     .addItems = &EqualizerModel::addBlossom,
     .draw = drawBlossom,
     .bounds = blossomBounds,
     .drawPreview = drawBlossomPreview,
     .fillsThroughQt = false,
     .prepareForPool = nullptr},
    {.style = AnimationStyle::sapling,
     .addItems = &EqualizerModel::addSapling,
     .draw = drawSapling,
     .bounds = saplingBounds,
     .drawPreview = drawSaplingPreview,
     .fillsThroughQt = true,
     .prepareForPool = nullptr},
    // The ambient bubbles rise across the whole frame.
    {.style = AnimationStyle::deepsea,
     .addItems = &EqualizerModel::addBubbles,
     .draw = drawDeepSea,
     .bounds = FrameBounds::wholeFrame,
     .drawPreview = drawDeepSeaPreview,
     .fillsThroughQt = false,
     .prepareForPool = nullptr},
    {.style = AnimationStyle::catpaw,
     .addItems = &EqualizerModel::addCatPaw,
     .draw = drawCatPaw,
     .bounds = catPawBounds,
     .drawPreview = drawCatPawPreview,
     .fillsThroughQt = true,
     .prepareForPool = nullptr},
}};
static_assert(EnumTable::inCaseOrder(kStyles, &StyleDescriptor::style, AnimationStyles::allCases));

}  // namespace

const StyleDescriptor& StyleDescriptor::of(AnimationStyle style) {
    return EnumTable::row(kStyles, style);
}
