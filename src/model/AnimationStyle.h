#pragma once

#include <QString>
#include <array>
#include <optional>

// The nine animation styles in their fixed order. The raw value is the stored form and never
// changes; it is not always the displayed name.
enum class AnimationStyle {
    equalizer,
    ripple,
    flow,
    groove,
    meteor,
    blossom,
    sapling,
    deepsea,
    catpaw
};

namespace AnimationStyles {
inline constexpr std::array<AnimationStyle, 9> allCases = {
    AnimationStyle::equalizer, AnimationStyle::ripple,  AnimationStyle::flow,
    AnimationStyle::groove,    AnimationStyle::meteor,  AnimationStyle::blossom,
    AnimationStyle::sapling,   AnimationStyle::deepsea, AnimationStyle::catpaw,
};
}  // namespace AnimationStyles

QString rawValue(AnimationStyle style);
std::optional<AnimationStyle> animationStyleFromRawValue(const QString& raw);
// The style's name in the current language.
QString displayName(AnimationStyle style);
// The symbol on the style's chip in the share window.
QString symbolName(AnimationStyle style);
