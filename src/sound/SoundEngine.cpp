#include "sound/SoundEngine.h"

#include <cmath>

#include "platform/audio/AudioSinkOutput.h"
#include "sound/SoundRecipes.h"

namespace {

AudioBuffer share(SoundRecipes::Samples samples) {
    return std::make_shared<const std::vector<float>>(std::move(samples));
}

// The key's place limited to 0...1. A position that is not a number counts as the left edge
// rather than reaching the index arithmetic.
double clampedPosition(double position) {
    if (std::isnan(position) || position <= 0.0) {
        return 0.0;
    }
    return position > 1.0 ? 1.0 : position;
}

// Left keys sound lower, right keys higher; halves round away from zero.
std::size_t indexForPosition(double position, std::size_t count) {
    return static_cast<std::size_t>(
        std::round(static_cast<double>(count - 1) * clampedPosition(position)));
}

}  // namespace

SoundEngine::SoundEngine(std::unique_ptr<AudioOutput> output, UniformRandom& random)
    : m_output(std::move(output)), m_random(random) {}

SoundEngine& SoundEngine::shared() {
    static SoundEngine engine(std::make_unique<AudioSinkOutput>());
    return engine;
}

void SoundEngine::play(SoundStyle style, double position, double volume) {
    if (style == SoundStyle::off || !(volume > 0.0)) {
        return;
    }
    prepareIfNeeded();
    if (!ensureRunning()) {
        return;
    }
    AudioBuffer buffer = chooseBuffer(style, position);
    if (!buffer) {
        return;
    }
    m_output->setMasterGain(static_cast<float>(volume));
    const int voice = m_nextPlayer;
    m_nextPlayer = (m_nextPlayer + 1) % voiceCount;
    m_output->schedule(voice, std::move(buffer));
}

void SoundEngine::stop() {
    if (m_output->isRunning()) {
        m_output->stop();
    }
}

AudioBuffer SoundEngine::makeSparkle(double pitch, std::uint64_t seed) {
    return share(SoundRecipes::sparkle(pitch, seed));
}

AudioBuffer SoundEngine::makeBell(double pitch) {
    return share(SoundRecipes::bell(pitch));
}

void SoundEngine::prepareIfNeeded() {
    if (m_isPrepared) {
        return;
    }
    m_isPrepared = true;
    for (int k = 0; k < SoundRecipes::variantCount; ++k) {
        m_clickBuffers.push_back(share(SoundRecipes::click(k)));
    }
    for (int k = 0; k < SoundRecipes::variantCount; ++k) {
        m_mechBuffers.push_back(share(SoundRecipes::mechanical(k)));
    }
    for (int note = 0; note < SoundRecipes::melodyNoteCount; ++note) {
        m_scaleBuffers.push_back(share(SoundRecipes::melodyNote(note)));
    }
    for (SoundStyle style : SoundStyles::allCases) {
        if (!SoundRecipes::isPitched(style)) {
            continue;
        }
        std::vector<AudioBuffer>& variants = m_pitchedBuffers[style];
        for (int k = 0; k < SoundRecipes::variantCount; ++k) {
            const double pitch = SoundRecipes::pitchFactors.at(static_cast<std::size_t>(k));
            if (style == SoundStyle::sparkle) {
                variants.push_back(makeSparkle(pitch, 70 + static_cast<std::uint64_t>(k)));
            } else if (style == SoundStyle::bell) {
                variants.push_back(makeBell(pitch));
            } else {
                variants.push_back(share(SoundRecipes::pitchedVariant(style, k)));
            }
        }
    }
}

bool SoundEngine::ensureRunning() {
    return m_output->isRunning() || m_output->start();
}

AudioBuffer SoundEngine::chooseBuffer(SoundStyle style, double position) const {
    const auto pickAtRandom = [this](const std::vector<AudioBuffer>& set) -> AudioBuffer {
        if (set.empty()) {
            return nullptr;
        }
        return set[static_cast<std::size_t>(m_random.uniformInt(0, int(set.size()) - 1))];
    };
    switch (style) {
        case SoundStyle::off:
            return nullptr;
        case SoundStyle::click:
            return pickAtRandom(m_clickBuffers);
        case SoundStyle::mechanical:
            return pickAtRandom(m_mechBuffers);
        case SoundStyle::scale:
            return m_scaleBuffers.empty()
                       ? nullptr
                       : m_scaleBuffers[indexForPosition(position, m_scaleBuffers.size())];
        default: {
            const auto found = m_pitchedBuffers.find(style);
            if (found == m_pitchedBuffers.end() || found->second.empty()) {
                return nullptr;
            }
            return found->second[indexForPosition(position, found->second.size())];
        }
    }
}
