#include "sound/SoundEngine.h"

#include <cmath>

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

SoundEngine::SoundEngine(std::unique_ptr<AudioOutput> output, UniformRandom& random,
                         Preparation preparation)
    : m_output(std::move(output)), m_random(random), m_preparation(preparation) {}

SoundEngine::~SoundEngine() = default;

void SoundEngine::prepare(SoundStyle style) {
    if (style == SoundStyle::off || isPrepared(style) || m_inFlight.contains(style)) {
        return;
    }
    if (m_preparation == Preparation::inPlace) {
        land(style, makeBuffers(style));
        return;
    }
    m_inFlight.insert(style);
    m_makers[style] = std::jthread([this, style] {
        std::vector<AudioBuffer> buffers = makeBuffers(style);
        QMetaObject::invokeMethod(
            &m_landing,
            [this, style, buffers = std::move(buffers)]() mutable {
                land(style, std::move(buffers));
            },
            Qt::QueuedConnection);
    });
}

void SoundEngine::land(SoundStyle style, std::vector<AudioBuffer> buffers) {
    m_inFlight.erase(style);
    // Its thread has posted these as its last act; joining it lets go of its stack.
    m_makers.erase(style);
    m_buffers[style] = std::move(buffers);
    if (m_pending && m_pending->style == style) {
        const Press press = *m_pending;
        m_pending.reset();
        playPrepared(press);
    }
}

void SoundEngine::play(SoundStyle style, double position, double volume) {
    if (style == SoundStyle::off || !(volume > 0.0)) {
        return;
    }
    const Press press{style, position, volume};
    prepare(style);
    if (!isPrepared(style)) {
        // Its buffers are on their way; the latest such press sounds when they land.
        m_pending = press;
        return;
    }
    playPrepared(press);
}

void SoundEngine::playPrepared(const Press& press) {
    if (!ensureRunning()) {
        return;
    }
    AudioBuffer buffer = chooseBuffer(press.style, press.position);
    if (!buffer) {
        return;
    }
    m_output->setMasterGain(static_cast<float>(press.volume));
    const int voice = m_nextPlayer;
    m_nextPlayer = (m_nextPlayer + 1) % voiceCount;
    m_output->schedule(voice, std::move(buffer));
}

void SoundEngine::stop() {
    m_pending.reset();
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

std::vector<AudioBuffer> SoundEngine::makeBuffers(SoundStyle style) {
    // Each sound's variants are made together so they share their envelopes; makeSparkle and
    // makeBell give the same buffers one at a time.
    std::vector<SoundRecipes::Samples> sets;
    switch (style) {
        case SoundStyle::off:
            break;
        case SoundStyle::click:
            sets = SoundRecipes::clicks();
            break;
        case SoundStyle::mechanical:
            sets = SoundRecipes::mechanicals();
            break;
        case SoundStyle::scale:
            sets = SoundRecipes::melodyNotes();
            break;
        case SoundStyle::bubble:
        case SoundStyle::wood:
        case SoundStyle::marble:
        case SoundStyle::spring:
        case SoundStyle::firefly:
        case SoundStyle::sparkle:
        case SoundStyle::poyo:
        case SoundStyle::crit:
        case SoundStyle::loot:
        case SoundStyle::bell:
        case SoundStyle::chirp:
            sets = SoundRecipes::pitchedVariants(style);
            break;
    }
    std::vector<AudioBuffer> buffers;
    buffers.reserve(sets.size());
    for (SoundRecipes::Samples& samples : sets) {
        buffers.push_back(share(std::move(samples)));
    }
    return buffers;
}

bool SoundEngine::ensureRunning() {
    return m_output->isRunning() || m_output->start();
}

AudioBuffer SoundEngine::chooseBuffer(SoundStyle style, double position) const {
    const auto found = m_buffers.find(style);
    if (found == m_buffers.end() || found->second.empty()) {
        return nullptr;
    }
    const std::vector<AudioBuffer>& set = found->second;
    if (style == SoundStyle::click || style == SoundStyle::mechanical) {
        return set[static_cast<std::size_t>(m_random.uniformInt(0, int(set.size()) - 1))];
    }
    // The melody's notes and the pitched variants follow the key's place.
    return set[indexForPosition(position, set.size())];
}
