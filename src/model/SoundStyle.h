#pragma once

#include <QString>
#include <array>
#include <optional>

// The fifteen typing sounds; the first is silence. The raw value is the stored form and never
// changes; for sparkle and bell it is not the displayed name.
enum class SoundStyle {
    off,
    click,
    mechanical,
    scale,
    bubble,
    wood,
    marble,
    spring,
    firefly,
    sparkle,
    poyo,
    crit,
    loot,
    bell,
    chirp,
};

namespace SoundStyles {
inline constexpr std::array<SoundStyle, 15> allCases = {
    SoundStyle::off,     SoundStyle::click,   SoundStyle::mechanical, SoundStyle::scale,
    SoundStyle::bubble,  SoundStyle::wood,    SoundStyle::marble,     SoundStyle::spring,
    SoundStyle::firefly, SoundStyle::sparkle, SoundStyle::poyo,       SoundStyle::crit,
    SoundStyle::loot,    SoundStyle::bell,    SoundStyle::chirp,
};
}  // namespace SoundStyles

QString rawValue(SoundStyle style);
std::optional<SoundStyle> soundStyleFromRawValue(const QString& raw);
// The symbol name shown on the sound's chip.
QString symbolName(SoundStyle style);
// The sound's name in the current language.
QString displayName(SoundStyle style);
