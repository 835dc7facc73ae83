#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <vector>

#include "sound/FastSine.h"
#include "sound/SeededNoise.h"
#include "sound/SoundRecipes.h"

// The machinery the recipes share: time axes, envelopes and sines computed a block of frames at
// a time, noise and phase state, and the loop that renders every variant of a sound together.
namespace SoundRecipes::Synthesis {

inline constexpr double twoPi = 2.0 * std::numbers::pi;

// Work runs in blocks of frames small enough to stay in the first-level cache: each block's
// envelopes are computed once and shared by every variant of the sound, and nothing but the
// finished samples needs memory of its own.
inline constexpr std::size_t blockFrames = 256;
using Block = std::array<double, blockFrames>;

inline double ramp(double tau, double attack) {
    return std::min(tau / attack, 1.0);
}

inline double clip(double x) {
    if (x < -1.0) {
        return -1.0;
    }
    if (x > 1.0) {
        return 1.0;
    }
    return x;
}

// How a sound keeps time: t = frame / rate, or (the phase accumulating sounds) a running sum
// whose rounding differs from the direct time.
enum class Timing { direct, running };

class TimeAxis {
  public:
    explicit TimeAxis(Timing timing) : m_timing(timing) {}

    Block next(std::size_t first, std::size_t count) {
        Block times{};
        for (std::size_t j = 0; j < count; ++j) {
            if (m_timing == Timing::direct) {
                times[j] = static_cast<int>(first + j) / sampleRate;
            } else {
                times[j] = m_running;
                m_running += 1.0 / sampleRate;
            }
        }
        return times;
    }

  private:
    Timing m_timing;
    double m_running = 0.0;
};

// e^(-rate t) over the frames [from, count) of a block.
inline Block decays(const Block& times, std::size_t count, double rate, std::size_t from = 0) {
    Block values{};
    for (std::size_t j = from; j < count; ++j) {
        values[j] = std::exp(-rate * times[j]);
    }
    return values;
}

// The sines of angle(j) for the frames [from, count) of a block, in frame order (accumulating
// angles keep their state across calls).
template <typename Angle>
Block sinesOver(std::size_t count, Angle angle, std::size_t from = 0) {
    Block values{};
    for (std::size_t j = from; j < count; ++j) {
        values[j] = angle(j);
    }
    sineInPlace(std::span(values.data() + from, count - from));
    return values;
}

// A time axis delayed by `delay` within a block: the frames from `start` on have a shifted
// time that is no longer negative.
struct Delayed {
    Delayed(const Block& times, std::size_t count, double delay) {
        start = count;
        for (std::size_t j = 0; j < count; ++j) {
            tau[j] = times[j] - delay;
            if (tau[j] >= 0.0 && start == count) {
                start = j;
            }
        }
    }
    Block tau{};
    std::size_t start;
};

// A phase that advances by one step of the current frequency before each sample is taken, so
// the first sample already carries one increment.
struct Phase {
    double value = 0.0;
    double advance(double hz) {
        value += twoPi * hz / sampleRate;
        return value;
    }
};

// High-passed hiss: each draw minus the one before (0 before the first).
struct DifferencedNoise {
    explicit DifferencedNoise(std::uint64_t seed) : noise(seed) {}
    double next() {
        const double n = noise.next();
        const double d = n - previous;
        previous = n;
        return d;
    }
    SeededNoise noise;
    double previous = 0.0;
};

// Low-passed thump: a one-pole filter over the draws.
struct SmoothedNoise {
    SmoothedNoise(std::uint64_t seed, double coefficient) : noise(seed), c(coefficient) {}
    double next() {
        lp += c * (noise.next() - lp);
        return lp;
    }
    SeededNoise noise;
    double c;
    double lp = 0.0;
};

// Renders every voice (variant) of `Sound` block by block. A sound has its duration, its timing,
// an Envelope built from a block of times (the part every variant shares) and Voices that keep
// their own noise and phases and render a block over an envelope.
template <typename Sound>
std::vector<Samples> renderVoices(std::vector<typename Sound::Voice> voices) {
    const auto frames = static_cast<std::size_t>(frameCount(Sound::seconds));
    std::vector<Samples> buffers(voices.size(), Samples(frames));
    TimeAxis axis(Sound::timing);
    for (std::size_t first = 0; first < frames; first += blockFrames) {
        const std::size_t count = std::min(blockFrames, frames - first);
        const Block t = axis.next(first, count);
        const typename Sound::Envelope envelope(t, count);
        for (std::size_t v = 0; v < voices.size(); ++v) {
            voices[v].render(envelope, t, count, buffers[v].data() + first);
        }
    }
    return buffers;
}

template <typename Sound, typename... Args>
Samples renderOne(Args... args) {
    return std::move(renderVoices<Sound>({typename Sound::Voice(args...)}).front());
}

}  // namespace SoundRecipes::Synthesis
