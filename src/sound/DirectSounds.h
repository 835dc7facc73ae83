#pragma once

#include "sound/SynthesisBlocks.h"

// The sounds timed directly, t = frame / rate. Each is a duration, an Envelope of what its
// variants share and a Voice per variant (see renderVoices).
namespace SoundRecipes::Synthesis {

struct Click {
    static constexpr double seconds = 0.05;
    static constexpr Timing timing = Timing::direct;
    struct Envelope {
        Envelope(const Block& t, std::size_t count)
            : tone(decays(t, count, 180.0)), hiss(decays(t, count, 260.0)) {}
        Block tone, hiss;
    };
    struct Voice {
        explicit Voice(int variant)
            : w(twoPi * (2600.0 * (1.0 + 0.06 * variant))),
              hiss(11 + static_cast<std::uint64_t>(variant)) {}
        void render(const Envelope& e, const Block& t, std::size_t count, float* out) {
            const Block s = sinesOver(count, [&](std::size_t j) { return w * t[j]; });
            for (std::size_t j = 0; j < count; ++j) {
                const double d = hiss.next();
                out[j] = static_cast<float>(0.25 * s[j] * e.tone[j] + 0.35 * d * e.hiss[j]);
            }
        }
        double w;
        DifferencedNoise hiss;
    };
};

struct Mechanical {
    static constexpr double seconds = 0.09;
    static constexpr Timing timing = Timing::direct;
    struct Envelope {
        Envelope(const Block& t, std::size_t count)
            : thump(decays(t, count, 120.0)), body(decays(t, count, 55.0)) {
            // The 1800 Hz tick is the same in every variant.
            const Block s = sinesOver(count, [&](std::size_t j) { return twoPi * 1800.0 * t[j]; });
            const Block e = decays(t, count, 400.0);
            for (std::size_t j = 0; j < count; ++j) {
                tick[j] = 0.12 * s[j] * e[j];
            }
        }
        Block thump, body, tick{};
    };
    struct Voice {
        explicit Voice(int variant)
            : w(twoPi * (150.0 * (1.0 + 0.05 * (variant - 2)))),
              thump(101 + static_cast<std::uint64_t>(variant), 0.25) {}
        void render(const Envelope& e, const Block& t, std::size_t count, float* out) {
            const Block s = sinesOver(count, [&](std::size_t j) { return w * t[j]; });
            for (std::size_t j = 0; j < count; ++j) {
                const double lp = thump.next();
                out[j] =
                    static_cast<float>(0.7 * lp * e.thump[j] + 0.45 * s[j] * e.body[j] + e.tick[j]);
            }
        }
        double w;
        SmoothedNoise thump;
    };
};

struct MelodyNote {
    static constexpr double seconds = 0.7;
    static constexpr Timing timing = Timing::direct;
    struct Envelope {
        Envelope(const Block& t, std::size_t count)
            : second(decays(t, count, 4.0)), third(decays(t, count, 8.0)) {
            // 0.5 R(t, 0.004) e^(-6.5 t), multiplied in the order the note's formula takes.
            const Block e = decays(t, count, 6.5);
            for (std::size_t j = 0; j < count; ++j) {
                main[j] = 0.5 * ramp(t[j], 0.004) * e[j];
            }
        }
        Block second, third, main{};
    };
    struct Voice {
        explicit Voice(int noteIndex) {
            static constexpr std::array<int, melodyNoteCount> semitones = {0,  2,  4,  7,  9, 12,
                                                                           14, 16, 19, 21, 24};
            const double f =
                261.63 * std::pow(2.0, semitones.at(static_cast<std::size_t>(noteIndex)) / 12.0);
            w = twoPi * f;
        }
        void render(const Envelope& e, const Block& t, std::size_t count, float* out) const {
            const Block s1 = sinesOver(count, [&](std::size_t j) { return w * t[j]; });
            const Block s2 = sinesOver(count, [&](std::size_t j) { return 2.0 * w * t[j]; });
            const Block s3 = sinesOver(count, [&](std::size_t j) { return 3.0 * w * t[j]; });
            for (std::size_t j = 0; j < count; ++j) {
                out[j] = static_cast<float>(e.main[j] * (0.55 * s1[j] + 0.18 * s2[j] * e.second[j] +
                                                         0.07 * s3[j] * e.third[j]));
            }
        }
        double w = 0.0;
    };
};

struct Bubble {
    static constexpr double seconds = 0.09;
    static constexpr Timing timing = Timing::direct;
    struct Envelope {
        Envelope(const Block& t, std::size_t count)
            : tone(decays(t, count, 28.0)), hiss(decays(t, count, 220.0)) {
            for (std::size_t j = 0; j < count; ++j) {
                rise[j] = ramp(t[j], 0.045);
            }
        }
        Block tone, hiss, rise{};
    };
    struct Voice {
        Voice(double p, std::uint64_t seed) : pitch(p), hiss(seed) {}
        void render(const Envelope& e, const Block& t, std::size_t count, float* out) {
            const Block s = sinesOver(count, [&](std::size_t j) {
                return twoPi * pitch * (420.0 + 1600.0 * e.rise[j]) * t[j];
            });
            for (std::size_t j = 0; j < count; ++j) {
                const double d = hiss.next();
                out[j] = static_cast<float>(0.55 * s[j] * e.tone[j] + 0.28 * d * e.hiss[j]);
            }
        }
        double pitch;
        DifferencedNoise hiss;
    };
};

struct Wood {
    static constexpr double seconds = 0.14;
    static constexpr Timing timing = Timing::direct;
    struct Envelope {
        Envelope(const Block& t, std::size_t count)
            : first(decays(t, count, 32.0)),
              second(decays(t, count, 48.0)),
              third(decays(t, count, 70.0)),
              knock(decays(t, count, 380.0)) {}
        Block first, second, third, knock;
    };
    struct Voice {
        Voice(double pitch, std::uint64_t seed)
            : w1(twoPi * 214.0 * pitch),
              w2(twoPi * 428.0 * pitch),
              w3(twoPi * 640.0 * pitch),
              noise(seed) {}
        void render(const Envelope& e, const Block& t, std::size_t count, float* out) {
            const Block s1 = sinesOver(count, [&](std::size_t j) { return w1 * t[j]; });
            const Block s2 = sinesOver(count, [&](std::size_t j) { return w2 * t[j]; });
            const Block s3 = sinesOver(count, [&](std::size_t j) { return w3 * t[j]; });
            for (std::size_t j = 0; j < count; ++j) {
                const double n = noise.next();
                out[j] =
                    static_cast<float>(0.62 * (s1[j] * e.first[j] + 0.45 * s2[j] * e.second[j] +
                                               0.18 * s3[j] * e.third[j]) +
                                       0.22 * n * e.knock[j]);
            }
        }
        double w1, w2, w3;
        SeededNoise noise;
    };
};

struct Marble {
    static constexpr double seconds = 0.2;
    static constexpr Timing timing = Timing::direct;
    // One hit over its own time axis: three partials and a tick of noise.
    struct Hit {
        Hit(const Block& tau, std::size_t count, std::size_t from)
            : partials{decays(tau, count, 22.0, from), decays(tau, count, 30.0, from),
                       decays(tau, count, 38.0, from)},
              tick(decays(tau, count, 500.0, from)) {}
        std::array<Block, 3> partials;
        Block tick;
    };
    struct Envelope {
        Envelope(const Block& t, std::size_t count)
            : delayed(t, count, 0.042),
              first(t, count, 0),
              second(delayed.tau, count, delayed.start) {}
        Delayed delayed;
        Hit first, second;
    };
    struct Voice {
        Voice(double pitch, std::uint64_t seed)
            : firstHz{1860.0 * pitch, 2970.0 * pitch, 4630.0 * pitch},
              secondHz{1.06 * firstHz[0], 1.06 * firstHz[1], 1.06 * firstHz[2]},
              noise(seed) {}
        static double hit(const Hit& shape, const std::array<Block, 3>& s, std::size_t j,
                          double gain, double n) {
            return 0.34 * s[0][j] * shape.partials[0][j] + 0.26 * s[1][j] * shape.partials[1][j] +
                   0.18 * s[2][j] * shape.partials[2][j] + gain * n * shape.tick[j];
        }
        void render(const Envelope& e, const Block& t, std::size_t count, float* out) {
            const std::size_t secondStart = e.delayed.start;
            std::array<Block, 3> s1;
            std::array<Block, 3> s2;
            for (std::size_t p = 0; p < 3; ++p) {
                const double w1 = twoPi * firstHz[p];
                const double w2 = twoPi * secondHz[p];
                s1[p] = sinesOver(count, [&](std::size_t j) { return w1 * t[j]; });
                s2[p] = sinesOver(
                    count, [&](std::size_t j) { return w2 * e.delayed.tau[j]; }, secondStart);
            }
            for (std::size_t j = 0; j < count; ++j) {
                // Each hit takes its own draw, the first hit's before the second's.
                double value = hit(e.first, s1, j, 0.12, noise.next());
                if (j >= secondStart) {
                    value += 0.42 * hit(e.second, s2, j, 0.12 * 0.42, noise.next());
                }
                out[j] = static_cast<float>(value);
            }
        }
        std::array<double, 3> firstHz;
        std::array<double, 3> secondHz;
        SeededNoise noise;
    };
};

struct Spring {
    static constexpr double seconds = 0.22;
    static constexpr Timing timing = Timing::direct;
    struct Envelope {
        Envelope(const Block& t, std::size_t count)
            : outer(decays(t, count, 11.0)), depth(decays(t, count, 14.0)) {}
        Block outer, depth;
    };
    struct Voice {
        explicit Voice(double pitch)
            : carrier(twoPi * 210.0 * pitch), modulator(twoPi * 105.0 * pitch) {}
        void render(const Envelope& e, const Block& t, std::size_t count, float* out) const {
            const Block wobble = sinesOver(count, [&](std::size_t j) { return modulator * t[j]; });
            const Block s = sinesOver(count, [&](std::size_t j) {
                return carrier * t[j] + 7.5 * e.depth[j] * wobble[j];
            });
            for (std::size_t j = 0; j < count; ++j) {
                out[j] = static_cast<float>(0.55 * e.outer[j] * s[j]);
            }
        }
        double carrier, modulator;
    };
};

struct Firefly {
    static constexpr double seconds = 0.28;
    static constexpr Timing timing = Timing::direct;
    struct Envelope {
        Envelope(const Block& t, std::size_t count)
            : glow(decays(t, count, 7.5)),
              shimmer(decays(t, count, 36.0)),
              sparkle(decays(t, count, 50.0)) {
            // The 6 Hz flutter of the main tone's pitch is the same in every variant.
            const Block s = sinesOver(count, [&](std::size_t j) { return twoPi * 6.0 * t[j]; });
            for (std::size_t j = 0; j < count; ++j) {
                flutter[j] = 1.0 + 0.012 * s[j];
                attack[j] = ramp(t[j], 0.006);
            }
        }
        Block glow, shimmer, sparkle, flutter{}, attack{};
    };
    struct Voice {
        explicit Voice(double pitch) : w(twoPi * 784.0 * pitch), w3(3.01 * w), w5(5.0 * w) {}
        void render(const Envelope& e, const Block& t, std::size_t count, float* out) const {
            const Block s1 =
                sinesOver(count, [&](std::size_t j) { return w * t[j] * e.flutter[j]; });
            const Block s2 = sinesOver(count, [&](std::size_t j) { return w3 * t[j]; });
            const Block s3 = sinesOver(count, [&](std::size_t j) { return w5 * t[j]; });
            for (std::size_t j = 0; j < count; ++j) {
                out[j] =
                    static_cast<float>(0.48 * s1[j] * e.attack[j] * e.glow[j] +
                                       0.22 * s2[j] * e.shimmer[j] + 0.06 * s3[j] * e.sparkle[j]);
            }
        }
        double w, w3, w5;
    };
};

}  // namespace SoundRecipes::Synthesis
