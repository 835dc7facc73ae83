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
    const auto shareAll = [](std::vector<SoundRecipes::Samples> sets) {
        std::vector<AudioBuffer> buffers;
        buffers.reserve(sets.size());
        for (SoundRecipes::Samples& samples : sets) {
            buffers.push_back(share(std::move(samples)));
        }
        return buffers;
    };
    // Each sound's variants are made together so they share their envelopes; makeSparkle and
    // makeBell give the same buffers one at a time.
    m_clickBuffers = shareAll(SoundRecipes::clicks());
    m_mechBuffers = shareAll(SoundRecipes::mechanicals());
    m_scaleBuffers = shareAll(SoundRecipes::melodyNotes());
    for (SoundStyle style : SoundStyles::allCases) {
        if (SoundRecipes::isPitched(style)) {
            m_pitchedBuffers[style] = shareAll(SoundRecipes::pitchedVariants(style));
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
