#include "sound/SoundRecipes.h"

#include "sound/AccumulatingSounds.h"
#include "sound/DirectSounds.h"

namespace SoundRecipes {

using namespace Synthesis;

namespace {

// The voices of a sound's four variants, lowest pitch first.
template <typename Sound>
std::vector<Samples> pitchOnlyVariants() {
    std::vector<typename Sound::Voice> voices;
    for (double pitch : pitchFactors) {
        voices.emplace_back(pitch);
    }
    return renderVoices<Sound>(std::move(voices));
}

template <typename Sound>
std::vector<Samples> noisyVariants(SoundStyle style) {
    std::vector<typename Sound::Voice> voices;
    for (int k = 0; k < variantCount; ++k) {
        voices.emplace_back(pitchFactors.at(static_cast<std::size_t>(k)),
                            noiseSeed(style, k).value_or(0));
    }
    return renderVoices<Sound>(std::move(voices));
}

template <typename Sound>
std::vector<Samples> indexedVariants(int count) {
    std::vector<typename Sound::Voice> voices;
    for (int k = 0; k < count; ++k) {
        voices.emplace_back(k);
    }
    return renderVoices<Sound>(std::move(voices));
}

}  // namespace

int frameCount(double seconds) {
    return static_cast<int>(sampleRate * seconds);
}

Samples click(int variant) {
    return renderOne<Click>(variant);
}

Samples mechanical(int variant) {
    return renderOne<Mechanical>(variant);
}

Samples melodyNote(int noteIndex) {
    return renderOne<MelodyNote>(noteIndex);
}

Samples bubble(double pitch, std::uint64_t seed) {
    return renderOne<Bubble>(pitch, seed);
}

Samples wood(double pitch, std::uint64_t seed) {
    return renderOne<Wood>(pitch, seed);
}

Samples marble(double pitch, std::uint64_t seed) {
    return renderOne<Marble>(pitch, seed);
}

Samples spring(double pitch) {
    return renderOne<Spring>(pitch);
}

Samples firefly(double pitch) {
    return renderOne<Firefly>(pitch);
}

Samples sparkle(double pitch, std::uint64_t seed) {
    return renderOne<Sparkle>(pitch, seed);
}

Samples poyo(double pitch) {
    return renderOne<Poyo>(pitch);
}

Samples crit(double pitch, std::uint64_t seed) {
    return renderOne<Crit>(pitch, seed);
}

Samples loot(double pitch) {
    return renderOne<Loot>(pitch);
}

Samples bell(double pitch) {
    return renderOne<Bell>(pitch);
}

Samples chirp(double pitch) {
    return renderOne<Chirp>(pitch);
}

std::vector<Samples> clicks() {
    return indexedVariants<Click>(variantCount);
}

std::vector<Samples> mechanicals() {
    return indexedVariants<Mechanical>(variantCount);
}

std::vector<Samples> melodyNotes() {
    return indexedVariants<MelodyNote>(melodyNoteCount);
}

bool isPitched(SoundStyle style) {
    return static_cast<int>(style) >= static_cast<int>(SoundStyle::bubble);
}

std::optional<std::uint64_t> noiseSeed(SoundStyle style, int variant) {
    const auto offset = static_cast<std::uint64_t>(variant);
    switch (style) {
        case SoundStyle::bubble:
            return 40 + offset;
        case SoundStyle::wood:
            return 50 + offset;
        case SoundStyle::marble:
            return 60 + offset;
        case SoundStyle::sparkle:
            return 70 + offset;
        case SoundStyle::crit:
            return 80 + offset;
        case SoundStyle::off:
        case SoundStyle::click:
        case SoundStyle::mechanical:
        case SoundStyle::scale:
        case SoundStyle::spring:
        case SoundStyle::firefly:
        case SoundStyle::poyo:
        case SoundStyle::loot:
        case SoundStyle::bell:
        case SoundStyle::chirp:
            return std::nullopt;
    }
    return std::nullopt;
}

Samples pitchedVariant(SoundStyle style, int variant) {
    const double p = pitchFactors.at(static_cast<std::size_t>(variant));
    const std::uint64_t seed = noiseSeed(style, variant).value_or(0);
    switch (style) {
        case SoundStyle::bubble:
            return bubble(p, seed);
        case SoundStyle::wood:
            return wood(p, seed);
        case SoundStyle::marble:
            return marble(p, seed);
        case SoundStyle::spring:
            return spring(p);
        case SoundStyle::firefly:
            return firefly(p);
        case SoundStyle::sparkle:
            return sparkle(p, seed);
        case SoundStyle::poyo:
            return poyo(p);
        case SoundStyle::crit:
            return crit(p, seed);
        case SoundStyle::loot:
            return loot(p);
        case SoundStyle::bell:
            return bell(p);
        case SoundStyle::chirp:
            return chirp(p);
        // Not pitched: made by their own recipes.
        case SoundStyle::off:
        case SoundStyle::click:
        case SoundStyle::mechanical:
        case SoundStyle::scale:
            return {};
    }
    return {};
}

std::vector<Samples> pitchedVariants(SoundStyle style) {
    switch (style) {
        case SoundStyle::bubble:
            return noisyVariants<Bubble>(style);
        case SoundStyle::wood:
            return noisyVariants<Wood>(style);
        case SoundStyle::marble:
            return noisyVariants<Marble>(style);
        case SoundStyle::spring:
            return pitchOnlyVariants<Spring>();
        case SoundStyle::firefly:
            return pitchOnlyVariants<Firefly>();
        case SoundStyle::sparkle:
            return noisyVariants<Sparkle>(style);
        case SoundStyle::poyo:
            return pitchOnlyVariants<Poyo>();
        case SoundStyle::crit:
            return noisyVariants<Crit>(style);
        case SoundStyle::loot:
            return pitchOnlyVariants<Loot>();
        case SoundStyle::bell:
            return pitchOnlyVariants<Bell>();
        case SoundStyle::chirp:
            return pitchOnlyVariants<Chirp>();
        // Not pitched: made by their own recipes.
        case SoundStyle::off:
        case SoundStyle::click:
        case SoundStyle::mechanical:
        case SoundStyle::scale:
            return {};
    }
    return {};
}

}  // namespace SoundRecipes
