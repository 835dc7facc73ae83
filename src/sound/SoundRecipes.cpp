#include "sound/SoundRecipes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sound/SeededNoise.h"

namespace SoundRecipes {

namespace {

constexpr double twoPi = 2.0 * std::numbers::pi;

double ramp(double tau, double attack) {
    return std::min(tau / attack, 1.0);
}

double clip(double x) {
    if (x < -1.0) {
        return -1.0;
    }
    if (x > 1.0) {
        return 1.0;
    }
    return x;
}

double timeOf(int frame) {
    return frame / sampleRate;
}

// A phase that advances by one step of the current frequency before each sample is taken, so
// the first sample already carries one increment.
struct Phase {
    double value = 0.0;
    double advance(double hz) {
        value += twoPi * hz / sampleRate;
        return std::sin(value);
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

// Evaluates `sample(t)` for every frame of a buffer of `seconds`, with t = frame / rate.
template <typename Formula>
Samples renderDirect(double seconds, Formula sample) {
    Samples out(static_cast<std::size_t>(frameCount(seconds)));
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<float>(sample(timeOf(static_cast<int>(i))));
    }
    return out;
}

// Evaluates `sample(t)` with t kept as a running sum, clipping each result; the phase
// accumulating sounds are built this way.
template <typename Formula>
Samples renderAccumulated(double seconds, Formula sample) {
    Samples out(static_cast<std::size_t>(frameCount(seconds)));
    double t = 0.0;
    for (float& value : out) {
        value = static_cast<float>(clip(sample(t)));
        t += 1.0 / sampleRate;
    }
    return out;
}

}  // namespace

int frameCount(double seconds) {
    return static_cast<int>(sampleRate * seconds);
}

Samples click(int variant) {
    const double f = 2600.0 * (1.0 + 0.06 * variant);
    DifferencedNoise hiss(11 + static_cast<std::uint64_t>(variant));
    return renderDirect(0.05, [&](double t) {
        const double d = hiss.next();
        return 0.25 * std::sin(twoPi * f * t) * std::exp(-180.0 * t) +
               0.35 * d * std::exp(-260.0 * t);
    });
}

Samples mechanical(int variant) {
    const double f = 150.0 * (1.0 + 0.05 * (variant - 2));
    SmoothedNoise thump(101 + static_cast<std::uint64_t>(variant), 0.25);
    return renderDirect(0.09, [&](double t) {
        const double lp = thump.next();
        return 0.7 * lp * std::exp(-120.0 * t) +
               0.45 * std::sin(twoPi * f * t) * std::exp(-55.0 * t) +
               0.12 * std::sin(twoPi * 1800.0 * t) * std::exp(-400.0 * t);
    });
}

Samples melodyNote(int noteIndex) {
    static constexpr std::array<int, melodyNoteCount> semitones = {0,  2,  4,  7,  9, 12,
                                                                   14, 16, 19, 21, 24};
    const double f =
        261.63 * std::pow(2.0, semitones.at(static_cast<std::size_t>(noteIndex)) / 12.0);
    const double w = twoPi * f;
    return renderDirect(0.7, [&](double t) {
        return 0.5 * ramp(t, 0.004) * std::exp(-6.5 * t) *
               (0.55 * std::sin(w * t) + 0.18 * std::sin(2.0 * w * t) * std::exp(-4.0 * t) +
                0.07 * std::sin(3.0 * w * t) * std::exp(-8.0 * t));
    });
}

Samples bubble(double pitch, std::uint64_t seed) {
    DifferencedNoise hiss(seed);
    return renderDirect(0.09, [&](double t) {
        const double d = hiss.next();
        return 0.55 * std::sin(twoPi * pitch * (420.0 + 1600.0 * ramp(t, 0.045)) * t) *
                   std::exp(-28.0 * t) +
               0.28 * d * std::exp(-220.0 * t);
    });
}

Samples wood(double pitch, std::uint64_t seed) {
    SeededNoise noise(seed);
    return renderDirect(0.14, [&](double t) {
        const double n = noise.next();
        return 0.62 * (std::sin(twoPi * 214.0 * pitch * t) * std::exp(-32.0 * t) +
                       0.45 * std::sin(twoPi * 428.0 * pitch * t) * std::exp(-48.0 * t) +
                       0.18 * std::sin(twoPi * 640.0 * pitch * t) * std::exp(-70.0 * t)) +
               0.22 * n * std::exp(-380.0 * t);
    });
}

Samples marble(double pitch, std::uint64_t seed) {
    SeededNoise noise(seed);
    const std::array<double, 3> first = {1860.0 * pitch, 2970.0 * pitch, 4630.0 * pitch};
    const std::array<double, 3> second = {1.06 * first[0], 1.06 * first[1], 1.06 * first[2]};
    // One hit of the marble: three partials and a tick of noise from its own draw.
    const auto hit = [&](double tau, const std::array<double, 3>& f, double gain) {
        const double n = noise.next();
        return 0.34 * std::sin(twoPi * f[0] * tau) * std::exp(-22.0 * tau) +
               0.26 * std::sin(twoPi * f[1] * tau) * std::exp(-30.0 * tau) +
               0.18 * std::sin(twoPi * f[2] * tau) * std::exp(-38.0 * tau) +
               gain * n * std::exp(-500.0 * tau);
    };
    return renderDirect(0.2, [&](double t) {
        double value = hit(t, first, 0.12);
        const double tau = t - 0.042;
        if (tau >= 0.0) {
            value += 0.42 * hit(tau, second, 0.12 * 0.42);
        }
        return value;
    });
}

Samples spring(double pitch) {
    return renderDirect(0.22, [&](double t) {
        return 0.55 * std::exp(-11.0 * t) *
               std::sin(twoPi * 210.0 * pitch * t +
                        7.5 * std::exp(-14.0 * t) * std::sin(twoPi * 105.0 * pitch * t));
    });
}

Samples firefly(double pitch) {
    const double w = twoPi * 784.0 * pitch;
    return renderDirect(0.28, [&](double t) {
        return 0.48 * std::sin(w * t * (1.0 + 0.012 * std::sin(twoPi * 6.0 * t))) * ramp(t, 0.006) *
                   std::exp(-7.5 * t) +
               0.22 * std::sin(3.01 * w * t) * std::exp(-36.0 * t) +
               0.06 * std::sin(5.0 * w * t) * std::exp(-50.0 * t);
    });
}

Samples sparkle(double pitch, std::uint64_t seed) {
    DifferencedNoise hiss(seed);
    std::array<Phase, 4> phases;
    return renderAccumulated(0.16, [&](double t) {
        const double d = hiss.next();
        return 0.36 * phases[0].advance(1568.0 * pitch) * std::exp(-26.0 * t) +
               0.22 * phases[1].advance(1975.5 * pitch) * std::exp(-34.0 * t) +
               0.15 * phases[2].advance(2637.0 * pitch) * std::exp(-46.0 * t) +
               0.07 * phases[3].advance(3136.0 * pitch) * std::exp(-60.0 * t) +
               0.07 * d * std::exp(-320.0 * t);
    });
}

Samples poyo(double pitch) {
    Phase phase;
    return renderAccumulated(0.12, [&](double t) {
        const double glide = (250.0 + 280.0 * std::exp(-32.0 * t)) * pitch;
        return 0.62 * phase.advance(glide) * ramp(t, 0.005) * std::exp(-16.0 * t);
    });
}

Samples crit(double pitch, std::uint64_t seed) {
    SmoothedNoise thump(seed, 0.35);
    Phase high;
    Phase low;
    return renderAccumulated(0.09, [&](double t) {
        const double lp = thump.next();
        const double sinA = high.advance(2400.0 * pitch);
        const double sinB = low.advance(98.0 * pitch);
        return 0.55 * sinB * std::exp(-48.0 * t) + 0.42 * lp * std::exp(-90.0 * t) +
               0.16 * sinA * std::exp(-220.0 * t);
    });
}

Samples loot(double pitch) {
    Phase first;
    Phase second;
    // One plucked note with its octave fading faster than the note itself.
    const auto note = [](double tau, double phase) {
        return (0.62 * std::sin(phase) + 0.12 * std::sin(2.0 * phase) * std::exp(-10.0 * tau)) *
               ramp(tau, 0.003) * std::exp(-18.0 * tau);
    };
    return renderAccumulated(0.16, [&](double t) {
        first.advance(659.25 * pitch);
        double value = 0.7 * note(t, first.value);
        const double tau = t - 0.048;
        if (tau >= 0.0) {
            second.advance(783.99 * pitch);
            value += 0.55 * note(tau, second.value);
        }
        return value;
    });
}

Samples bell(double pitch) {
    static constexpr std::array<double, 5> ratios = {1.0, 2.02, 2.74, 3.38, 5.16};
    static constexpr std::array<double, 5> amplitudes = {0.42, 0.18, 0.12, 0.07, 0.04};
    static constexpr std::array<double, 5> decays = {16.0, 22.0, 30.0, 40.0, 55.0};
    std::array<Phase, 5> phases;
    return renderAccumulated(0.2, [&](double t) {
        double value = 0.0;
        for (std::size_t j = 0; j < phases.size(); ++j) {
            value += amplitudes[j] * phases[j].advance(2480.0 * pitch * ratios[j]) *
                     std::exp(-decays[j] * t);
        }
        return value;
    });
}

Samples chirp(double pitch) {
    Phase phase;
    Samples out(static_cast<std::size_t>(frameCount(0.14)));
    double t = 0.0;
    for (float& value : out) {
        double y1 = 0.0;
        double y2 = 0.0;
        bool sounding = false;
        if (t >= 0.0 && t <= 0.055) {
            const double u = t / 0.055;
            y1 = 0.55 * (1.0 - u) * phase.advance((1700.0 + 1400.0 * u) * pitch) * ramp(t, 0.004);
            sounding = true;
        }
        const double tau = t - 0.062;
        if (tau >= 0.0 && tau <= 0.055) {
            const double u = tau / 0.055;
            y2 = 0.32 * (1.0 - u) * phase.advance((1900.0 + 900.0 * u) * pitch) * ramp(tau, 0.004);
            sounding = true;
        }
        // The gap between the chirps and the tail after them are exact silence, and the shared
        // phase stands still there.
        value = sounding ? static_cast<float>(clip(y1 + y2)) : 0.0f;
        t += 1.0 / sampleRate;
    }
    return out;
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
        default:
            return std::nullopt;
    }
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
        default:
            return {};
    }
}

}  // namespace SoundRecipes
