#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "sound/SeededNoise.h"
#include "sound/SoundRecipes.h"

namespace {

using SoundRecipes::Samples;

constexpr double twoPi = 2.0 * std::numbers::pi;

double firstDraw(std::uint64_t seed) {
    return SeededNoise(seed).next();
}

// One step of a phase accumulator at `hz`: the sine every accumulated sound's first sample uses.
double firstStep(double hz) {
    return std::sin(twoPi * hz / 44100.0);
}

struct Recipe {
    const char* name;
    std::function<Samples()> make;
    int frames;
    bool clipped;
};

// Every buffer the engine synthesizes, in its order of preparation.
std::vector<Recipe> allRecipes() {
    std::vector<Recipe> recipes;
    for (int k = 0; k < 4; ++k) {
        recipes.push_back({"click", [k] { return SoundRecipes::click(k); }, 2205, false});
    }
    for (int k = 0; k < 4; ++k) {
        recipes.push_back({"mechanical", [k] { return SoundRecipes::mechanical(k); }, 3969, false});
    }
    for (int note = 0; note < 11; ++note) {
        recipes.push_back(
            {"melody", [note] { return SoundRecipes::melodyNote(note); }, 30869, false});
    }
    const struct {
        SoundStyle style;
        const char* name;
        int frames;
        bool clipped;
    } pitched[] = {
        {SoundStyle::bubble, "bubble", 3969, false},
        {SoundStyle::wood, "wood", 6174, false},
        {SoundStyle::marble, "marble", 8820, false},
        {SoundStyle::spring, "spring", 9702, false},
        {SoundStyle::firefly, "firefly", 12348, false},
        {SoundStyle::sparkle, "sparkle", 7056, true},
        {SoundStyle::poyo, "poyo", 5292, true},
        {SoundStyle::crit, "crit", 3969, true},
        {SoundStyle::loot, "loot", 7056, true},
        {SoundStyle::bell, "bell", 8820, true},
        {SoundStyle::chirp, "chirp", 6174, true},
    };
    for (const auto& entry : pitched) {
        for (int k = 0; k < 4; ++k) {
            const SoundStyle style = entry.style;
            recipes.push_back({entry.name,
                               [style, k] { return SoundRecipes::pitchedVariant(style, k); },
                               entry.frames, entry.clipped});
        }
    }
    return recipes;
}

}  // namespace

TEST(SeededNoise, SeedElevenGivesTheKnownFirstDraw) {
    SeededNoise noise(11);
    const double n = noise.next();
    EXPECT_EQ(noise.state() % 1000000ULL, 147854ULL);
    EXPECT_DOUBLE_EQ(n, -0.704292);
    // Seed 0 must not get stuck at zero: the lowest bit is always set.
    SeededNoise zero(0);
    EXPECT_NE(zero.next(), zero.next());
}

TEST(SoundRecipes, FrameCountsTruncateTheProduct) {
    const struct {
        double seconds;
        int frames;
    } cases[] = {{0.05, 2205}, {0.09, 3969}, {0.12, 5292},  {0.14, 6174}, {0.16, 7056},
                 {0.2, 8820},  {0.22, 9702}, {0.28, 12348}, {0.7, 30869}};
    for (const auto& c : cases) {
        EXPECT_EQ(SoundRecipes::frameCount(c.seconds), c.frames) << c.seconds;
    }
}

TEST(SoundRecipes, EveryBufferHasItsLengthAndTheSetAddsUp) {
    std::size_t total = 0;
    for (const Recipe& recipe : allRecipes()) {
        const Samples samples = recipe.make();
        EXPECT_EQ(samples.size(), std::size_t(recipe.frames)) << recipe.name;
        total += samples.size();
        for (float value : samples) {
            ASSERT_TRUE(std::isfinite(value)) << recipe.name;
            if (recipe.clipped) {
                ASSERT_GE(value, -1.0f) << recipe.name;
                ASSERT_LE(value, 1.0f) << recipe.name;
            }
        }
    }
    EXPECT_EQ(total, 681775u);
}

TEST(SoundRecipes, SameVariantSameSamples) {
    EXPECT_EQ(SoundRecipes::click(2), SoundRecipes::click(2));
    EXPECT_EQ(SoundRecipes::marble(1.06, 62), SoundRecipes::marble(1.06, 62));
    EXPECT_NE(SoundRecipes::click(0), SoundRecipes::click(1));
}

TEST(SoundRecipes, ClickStartsWithItsHissOnly) {
    const Samples click = SoundRecipes::click(0);
    EXPECT_EQ(click[0], static_cast<float>(0.35 * -0.704292));
    EXPECT_NEAR(click[0], -0.2465022, 1e-7);
}

TEST(SoundRecipes, AttackRampsStartAtZero) {
    for (int note = 0; note < 11; ++note) {
        EXPECT_EQ(SoundRecipes::melodyNote(note)[0], 0.0f) << note;
    }
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(SoundRecipes::pitchedVariant(SoundStyle::poyo, k)[0], 0.0f) << k;
        EXPECT_EQ(SoundRecipes::pitchedVariant(SoundStyle::chirp, k)[0], 0.0f) << k;
        EXPECT_EQ(SoundRecipes::pitchedVariant(SoundStyle::loot, k)[0], 0.0f) << k;
    }
}

// At t = 0 every sine of a directly timed sound is 0, so the first sample is the noise term
// alone: it pins each variant's seed and pitch. The phase-accumulating sounds have already taken
// one step at their first sample.
TEST(SoundRecipes, FirstSamplesPinSeedsAndPhaseSteps) {
    struct Case {
        SoundStyle style;
        int variant;
        double expected;
    };
    std::vector<Case> cases;
    for (int k = 0; k < 4; ++k) {
        const double p = SoundRecipes::pitchFactors[std::size_t(k)];
        const auto seed = [k](int base) { return std::uint64_t(base + k); };
        cases.push_back({SoundStyle::bubble, k, 0.28 * firstDraw(seed(40))});
        cases.push_back({SoundStyle::wood, k, 0.22 * firstDraw(seed(50))});
        cases.push_back({SoundStyle::marble, k, 0.12 * firstDraw(seed(60))});
        cases.push_back({SoundStyle::sparkle, k,
                         0.36 * firstStep(1568 * p) + 0.22 * firstStep(1975.5 * p) +
                             0.15 * firstStep(2637 * p) + 0.07 * firstStep(3136 * p) +
                             0.07 * firstDraw(seed(70))});
        cases.push_back({SoundStyle::crit, k,
                         0.55 * firstStep(98 * p) + 0.42 * 0.35 * firstDraw(seed(80)) +
                             0.16 * firstStep(2400 * p)});
        cases.push_back({SoundStyle::bell, k,
                         0.42 * firstStep(2480 * p) + 0.18 * firstStep(2480 * p * 2.02) +
                             0.12 * firstStep(2480 * p * 2.74) + 0.07 * firstStep(2480 * p * 3.38) +
                             0.04 * firstStep(2480 * p * 5.16)});
        cases.push_back({SoundStyle::spring, k, 0.0});
    }
    for (const Case& c : cases) {
        const Samples samples = SoundRecipes::pitchedVariant(c.style, c.variant);
        EXPECT_NEAR(samples[0], c.expected, 1e-6)
            << rawValue(c.style).toStdString() << " variant " << c.variant;
    }
    EXPECT_NEAR(SoundRecipes::mechanical(3)[0], 0.7 * 0.25 * firstDraw(104), 1e-6);
}

TEST(SoundRecipes, SparkleAndBellRoutinesMatchTheirVariants) {
    EXPECT_EQ(SoundRecipes::sparkle(1.06, 72),
              SoundRecipes::pitchedVariant(SoundStyle::sparkle, 2));
    EXPECT_EQ(SoundRecipes::bell(0.94), SoundRecipes::pitchedVariant(SoundStyle::bell, 0));
}

TEST(SoundRecipes, ChirpGapAndTailAreExactSilence) {
    for (int k = 0; k < 4; ++k) {
        const Samples chirp = SoundRecipes::pitchedVariant(SoundStyle::chirp, k);
        float firstLoudest = 0.0f;
        float secondLoudest = 0.0f;
        for (std::size_t i = 0; i < chirp.size(); ++i) {
            const double t = double(i) / 44100.0;
            // Stay a frame clear of the window edges, where the running time decides.
            if ((t > 0.0551 && t < 0.0619) || t > 0.1171) {
                ASSERT_EQ(chirp[i], 0.0f) << "variant " << k << " frame " << i;
            } else if (t < 0.05) {
                firstLoudest = std::max(firstLoudest, std::abs(chirp[i]));
            } else if (t > 0.062 && t < 0.11) {
                secondLoudest = std::max(secondLoudest, std::abs(chirp[i]));
            }
        }
        EXPECT_GT(firstLoudest, 0.3f);
        EXPECT_GT(secondLoudest, 0.15f);
    }
}

TEST(SoundRecipes, MelodyNotesSpanTwoOctaves) {
    // Count upward zero crossings over the loud first tenth of a second: about f / 10.
    const auto crossingsPerSecond = [](const Samples& samples) {
        int crossings = 0;
        const std::size_t end = 4410;
        for (std::size_t i = 1; i < end; ++i) {
            if (samples[i - 1] < 0.0f && samples[i] >= 0.0f) {
                ++crossings;
            }
        }
        return crossings * 10.0;
    };
    EXPECT_NEAR(crossingsPerSecond(SoundRecipes::melodyNote(0)), 261.63, 12.0);
    EXPECT_NEAR(crossingsPerSecond(SoundRecipes::melodyNote(5)), 523.26, 12.0);
    EXPECT_NEAR(crossingsPerSecond(SoundRecipes::melodyNote(10)), 1046.52, 12.0);
}

// The engine makes each sound's variants together over shared envelopes; one variant made on
// its own must come out the same.
TEST(SoundRecipes, VariantsMadeTogetherEqualVariantsMadeAlone) {
    const std::vector<Samples> clicks = SoundRecipes::clicks();
    const std::vector<Samples> mechanicals = SoundRecipes::mechanicals();
    ASSERT_EQ(clicks.size(), 4u);
    ASSERT_EQ(mechanicals.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(clicks[std::size_t(k)], SoundRecipes::click(k)) << k;
        EXPECT_EQ(mechanicals[std::size_t(k)], SoundRecipes::mechanical(k)) << k;
    }
    const std::vector<Samples> notes = SoundRecipes::melodyNotes();
    ASSERT_EQ(notes.size(), 11u);
    for (int note = 0; note < 11; ++note) {
        EXPECT_EQ(notes[std::size_t(note)], SoundRecipes::melodyNote(note)) << note;
    }
    for (SoundStyle style : SoundStyles::allCases) {
        const std::vector<Samples> variants = SoundRecipes::pitchedVariants(style);
        if (!SoundRecipes::isPitched(style)) {
            EXPECT_TRUE(variants.empty()) << rawValue(style).toStdString();
            continue;
        }
        ASSERT_EQ(variants.size(), 4u) << rawValue(style).toStdString();
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(variants[std::size_t(k)], SoundRecipes::pitchedVariant(style, k))
                << rawValue(style).toStdString() << " variant " << k;
        }
    }
}
