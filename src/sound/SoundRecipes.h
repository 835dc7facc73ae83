#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/SoundStyle.h"

// The typing sounds are formulas, not recordings: each recipe evaluates one mono buffer at
// 44100 Hz, sample by sample in double precision, stored as 32-bit floats. Recipes are pure; the
// noise they use is seeded per variant, so a variant is the same on every run.
namespace SoundRecipes {

using Samples = std::vector<float>;

inline constexpr double sampleRate = 44100.0;
// The pitch factors of the four variants of every pitched sound, lowest first.
inline constexpr std::array<double, 4> pitchFactors = {0.94, 1.0, 1.06, 1.12};
inline constexpr int variantCount = 4;
inline constexpr int melodyNoteCount = 11;

// The sample rate times the duration, truncated: 0.7 s gives 30869 because the product falls
// just below 30870.
int frameCount(double seconds);

// Variants 0...3.
Samples click(int variant);
Samples mechanical(int variant);
// Notes 0...10 of the two-octave major pentatonic scale from 261.63 Hz, lowest first.
Samples melodyNote(int noteIndex);

Samples bubble(double pitch, std::uint64_t seed);
Samples wood(double pitch, std::uint64_t seed);
Samples marble(double pitch, std::uint64_t seed);
Samples spring(double pitch);
Samples firefly(double pitch);
Samples sparkle(double pitch, std::uint64_t seed);
Samples poyo(double pitch);
Samples crit(double pitch, std::uint64_t seed);
Samples loot(double pitch);
Samples bell(double pitch);
Samples chirp(double pitch);

// Every variant of a sound at once, in variant order. The variants share their envelopes, which
// are computed once here rather than once per variant.
std::vector<Samples> clicks();
std::vector<Samples> mechanicals();
std::vector<Samples> melodyNotes();

// Whether the style is one of the eleven sounds whose four variants follow the key position.
bool isPitched(SoundStyle style);
// The noise seed of a pitched style's variant 0...3; none for the styles without noise.
std::optional<std::uint64_t> noiseSeed(SoundStyle style, int variant);
// One variant 0...3 of a pitched style (empty for any other style).
Samples pitchedVariant(SoundStyle style, int variant);
// The four variants of a pitched style, lowest pitch first (empty for any other style).
std::vector<Samples> pitchedVariants(SoundStyle style);

}  // namespace SoundRecipes
