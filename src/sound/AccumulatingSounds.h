#pragma once

#include "sound/SynthesisBlocks.h"

// The phase accumulating sounds, with time as a running sum and every result clipped to
// [-1, 1]. Each is a duration, an Envelope of what its variants share and a Voice per variant.
namespace SoundRecipes::Synthesis {

struct Sparkle {
    static constexpr double seconds = 0.16;
    static constexpr Timing timing = Timing::running;
    struct Envelope {
        Envelope(const Block& t, std::size_t count)
            : partials{decays(t, count, 26.0), decays(t, count, 34.0), decays(t, count, 46.0),
                       decays(t, count, 60.0)},
              hiss(decays(t, count, 320.0)) {}
        std::array<Block, 4> partials;
        Block hiss;
    };
    struct Voice {
        Voice(double pitch, std::uint64_t seed)
            : hz{1568.0 * pitch, 1975.5 * pitch, 2637.0 * pitch, 3136.0 * pitch}, hiss(seed) {}
        void render(const Envelope& e, const Block&, std::size_t count, float* out) {
            std::array<Block, 4> s;
            for (std::size_t p = 0; p < s.size(); ++p) {
                s[p] = sinesOver(count, [&](std::size_t) { return phases[p].advance(hz[p]); });
            }
            for (std::size_t j = 0; j < count; ++j) {
                const double d = hiss.next();
                out[j] = static_cast<float>(
                    clip(0.36 * s[0][j] * e.partials[0][j] + 0.22 * s[1][j] * e.partials[1][j] +
                         0.15 * s[2][j] * e.partials[2][j] + 0.07 * s[3][j] * e.partials[3][j] +
                         0.07 * d * e.hiss[j]));
            }
        }
        std::array<double, 4> hz;
        DifferencedNoise hiss;
        std::array<Phase, 4> phases{};
    };
};

struct Poyo {
    static constexpr double seconds = 0.12;
    static constexpr Timing timing = Timing::running;
    struct Envelope {
        Envelope(const Block& t, std::size_t count)
            : glide(decays(t, count, 32.0)), fade(decays(t, count, 16.0)) {
            for (std::size_t j = 0; j < count; ++j) {
                // The glide's frequency before the pitch factor: 530 Hz falling to 250 Hz.
                glide[j] = 250.0 + 280.0 * glide[j];
                attack[j] = ramp(t[j], 0.005);
            }
        }
        Block glide, fade, attack{};
    };
    struct Voice {
        explicit Voice(double p) : pitch(p) {}
        void render(const Envelope& e, const Block&, std::size_t count, float* out) {
            const Block s =
                sinesOver(count, [&](std::size_t j) { return phase.advance(e.glide[j] * pitch); });
            for (std::size_t j = 0; j < count; ++j) {
                out[j] = static_cast<float>(clip(0.62 * s[j] * e.attack[j] * e.fade[j]));
            }
        }
        double pitch;
        Phase phase{};
    };
};

struct Crit {
    static constexpr double seconds = 0.09;
    static constexpr Timing timing = Timing::running;
    struct Envelope {
        Envelope(const Block& t, std::size_t count)
            : low(decays(t, count, 48.0)),
              thump(decays(t, count, 90.0)),
              high(decays(t, count, 220.0)) {}
        Block low, thump, high;
    };
    struct Voice {
        Voice(double pitch, std::uint64_t seed)
            : highHz(2400.0 * pitch), lowHz(98.0 * pitch), thump(seed, 0.35) {}
        void render(const Envelope& e, const Block&, std::size_t count, float* out) {
            const Block sinA = sinesOver(count, [&](std::size_t) { return high.advance(highHz); });
            const Block sinB = sinesOver(count, [&](std::size_t) { return low.advance(lowHz); });
            for (std::size_t j = 0; j < count; ++j) {
                const double lp = thump.next();
                out[j] =
                    static_cast<float>(clip(0.55 * sinB[j] * e.low[j] + 0.42 * lp * e.thump[j] +
                                            0.16 * sinA[j] * e.high[j]));
            }
        }
        double highHz, lowHz;
        SmoothedNoise thump;
        Phase high{}, low{};
    };
};

struct Loot {
    static constexpr double seconds = 0.16;
    static constexpr Timing timing = Timing::running;
    // One plucked note over its own time axis, its octave fading faster than the note itself.
    struct Note {
        Note(const Block& tau, std::size_t count, std::size_t from)
            : octave(decays(tau, count, 10.0, from)), fade(decays(tau, count, 18.0, from)) {
            for (std::size_t j = from; j < count; ++j) {
                attack[j] = ramp(tau[j], 0.003);
            }
        }
        double at(std::size_t j, double s, double octaveSine) const {
            return (0.62 * s + 0.12 * octaveSine * octave[j]) * attack[j] * fade[j];
        }
        Block octave, fade, attack{};
    };
    struct Envelope {
        Envelope(const Block& t, std::size_t count)
            : delayed(t, count, 0.048),
              first(t, count, 0),
              second(delayed.tau, count, delayed.start) {}
        Delayed delayed;
        Note first, second;
    };
    struct Voice {
        explicit Voice(double pitch) : firstHz(659.25 * pitch), secondHz(783.99 * pitch) {}
        void render(const Envelope& e, const Block&, std::size_t count, float* out) {
            const std::size_t secondStart = e.delayed.start;
            // The second note's phase only advances on the frames where that note sounds.
            Block phases1{};
            Block phases2{};
            for (std::size_t j = 0; j < count; ++j) {
                phases1[j] = firstPhase.advance(firstHz);
            }
            for (std::size_t j = secondStart; j < count; ++j) {
                phases2[j] = secondPhase.advance(secondHz);
            }
            const Block s1 = sinesOver(count, [&](std::size_t j) { return phases1[j]; });
            const Block o1 = sinesOver(count, [&](std::size_t j) { return 2.0 * phases1[j]; });
            const Block s2 = sinesOver(
                count, [&](std::size_t j) { return phases2[j]; }, secondStart);
            const Block o2 = sinesOver(
                count, [&](std::size_t j) { return 2.0 * phases2[j]; }, secondStart);
            for (std::size_t j = 0; j < count; ++j) {
                double value = 0.7 * e.first.at(j, s1[j], o1[j]);
                if (j >= secondStart) {
                    value += 0.55 * e.second.at(j, s2[j], o2[j]);
                }
                out[j] = static_cast<float>(clip(value));
            }
        }
        double firstHz, secondHz;
        Phase firstPhase{}, secondPhase{};
    };
};

struct Bell {
    static constexpr double seconds = 0.2;
    static constexpr Timing timing = Timing::running;
    static constexpr std::array<double, 5> ratios = {1.0, 2.02, 2.74, 3.38, 5.16};
    static constexpr std::array<double, 5> amplitudes = {0.42, 0.18, 0.12, 0.07, 0.04};
    static constexpr std::array<double, 5> rates = {16.0, 22.0, 30.0, 40.0, 55.0};
    struct Envelope {
        Envelope(const Block& t, std::size_t count)
            : partials{decays(t, count, rates[0]), decays(t, count, rates[1]),
                       decays(t, count, rates[2]), decays(t, count, rates[3]),
                       decays(t, count, rates[4])} {}
        std::array<Block, 5> partials;
    };
    struct Voice {
        explicit Voice(double p) : pitch(p) {}
        void render(const Envelope& e, const Block&, std::size_t count, float* out) {
            std::array<Block, 5> s;
            for (std::size_t p = 0; p < s.size(); ++p) {
                const double hz = 2480.0 * pitch * ratios[p];
                s[p] = sinesOver(count, [&](std::size_t) { return phases[p].advance(hz); });
            }
            for (std::size_t j = 0; j < count; ++j) {
                double value = 0.0;
                for (std::size_t p = 0; p < s.size(); ++p) {
                    value += amplitudes[p] * s[p][j] * e.partials[p][j];
                }
                out[j] = static_cast<float>(clip(value));
            }
        }
        double pitch;
        std::array<Phase, 5> phases{};
    };
};

struct Chirp {
    static constexpr double seconds = 0.14;
    static constexpr Timing timing = Timing::running;
    // The two windows never overlap, so a frame belongs to at most one chirp.
    enum class Window { none, first, second };
    static Window windowOf(double t) {
        if (t >= 0.0 && t <= 0.055) {
            return Window::first;
        }
        const double tau = t - 0.062;
        return tau >= 0.0 && tau <= 0.055 ? Window::second : Window::none;
    }
    struct Envelope {
        Envelope(const Block& t, std::size_t count) {
            for (std::size_t j = 0; j < count; ++j) {
                windows[j] = windowOf(t[j]);
            }
        }
        std::array<Window, blockFrames> windows{};
    };
    struct Voice {
        explicit Voice(double p) : pitch(p) {}
        void render(const Envelope& e, const Block& t, std::size_t count, float* out) {
            const Block s = sinesOver(count, [&](std::size_t j) {
                switch (e.windows[j]) {
                    case Window::first:
                        return phase.advance((1700.0 + 1400.0 * (t[j] / 0.055)) * pitch);
                    case Window::second:
                        return phase.advance((1900.0 + 900.0 * ((t[j] - 0.062) / 0.055)) * pitch);
                    case Window::none:
                        break;
                }
                // Between and after the chirps the shared phase stands still.
                return phase.value;
            });
            for (std::size_t j = 0; j < count; ++j) {
                double y1 = 0.0;
                double y2 = 0.0;
                switch (e.windows[j]) {
                    case Window::none:
                        // Exact silence, not a clipped zero.
                        out[j] = 0.0f;
                        continue;
                    case Window::first: {
                        const double u = t[j] / 0.055;
                        y1 = 0.55 * (1.0 - u) * s[j] * ramp(t[j], 0.004);
                        break;
                    }
                    case Window::second: {
                        const double tau = t[j] - 0.062;
                        const double u = tau / 0.055;
                        y2 = 0.32 * (1.0 - u) * s[j] * ramp(tau, 0.004);
                        break;
                    }
                }
                out[j] = static_cast<float>(clip(y1 + y2));
            }
        }
        double pitch;
        Phase phase{};
    };
};

}  // namespace SoundRecipes::Synthesis
