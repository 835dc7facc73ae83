#include <gtest/gtest.h>

#include <algorithm>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <cmath>
#include <limits>

#include "sound/SoundEngine.h"
#include "sound/SoundRecipes.h"
#include "support/MemoryAudioOutput.h"
#include "support/ScriptedRandom.h"

namespace {

class SoundEngineTest : public ::testing::Test {
  protected:
    SoundEngineTest() {
        auto memory = std::make_unique<MemoryAudioOutput>();
        output = memory.get();
        engine = std::make_unique<SoundEngine>(std::move(memory), random);
    }

    const std::vector<float>& lastScheduled() const { return *output->scheduled.back().buffer; }

    // Sum of `buffers`, each read from its own offset, over `frames` samples, times `gain`.
    static std::vector<float> expectedMix(
        const std::vector<std::pair<const std::vector<float>*, std::size_t>>& buffers,
        std::size_t frames, float gain) {
        std::vector<float> mix(frames, 0.0f);
        for (const auto& [buffer, offset] : buffers) {
            for (std::size_t i = 0; i < frames && offset + i < buffer->size(); ++i) {
                mix[i] += (*buffer)[offset + i];
            }
        }
        for (float& value : mix) {
            value *= gain;
        }
        return mix;
    }

    static void expectSamplesNear(const std::vector<float>& actual,
                                  const std::vector<float>& expected) {
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < actual.size(); ++i) {
            ASSERT_NEAR(actual[i], expected[i], 1e-6) << "sample " << i;
        }
    }

    ScriptedRandom random;
    MemoryAudioOutput* output = nullptr;
    std::unique_ptr<SoundEngine> engine;
};

}  // namespace

TEST_F(SoundEngineTest, NothingToPlayPreparesAndStartsNothing) {
    const struct {
        SoundStyle style;
        double volume;
    } cases[] = {
        {SoundStyle::off, 1.0},
        {SoundStyle::click, 0.0},
        {SoundStyle::scale, -0.5},
        {SoundStyle::bell, std::numeric_limits<double>::quiet_NaN()},
    };
    for (const auto& c : cases) {
        engine->play(c.style, 0.5, c.volume);
    }
    for (const auto& c : cases) {
        EXPECT_FALSE(engine->isPrepared(c.style));
    }
    EXPECT_EQ(output->starts, 0);
    EXPECT_TRUE(output->scheduled.empty());
    EXPECT_EQ(engine->nextPlayer(), 0);
}

TEST_F(SoundEngineTest, PositionPicksNoteAndPitchHalvesAwayFromZero) {
    const struct {
        double position;
        int note;
        int variant;
    } cases[] = {
        {-0.3, 0, 0}, {0.0, 0, 0},
        {0.16, 2, 0}, {0.17, 2, 1},
        {0.49, 5, 1}, {0.5, 5, 2},
        {0.83, 8, 2}, {1.0, 10, 3},
        {7.0, 10, 3}, {std::numeric_limits<double>::quiet_NaN(), 0, 0},
    };
    for (const auto& c : cases) {
        engine->play(SoundStyle::scale, c.position, 1.0);
        EXPECT_EQ(lastScheduled(), SoundRecipes::melodyNote(c.note)) << "position " << c.position;
        for (SoundStyle style : SoundStyles::allCases) {
            if (!SoundRecipes::isPitched(style)) {
                continue;
            }
            engine->play(style, c.position, 1.0);
            ASSERT_EQ(lastScheduled(), SoundRecipes::pitchedVariant(style, c.variant))
                << rawValue(style).toStdString() << " at position " << c.position;
        }
    }
    EXPECT_EQ(output->starts, 1);
}

TEST_F(SoundEngineTest, ClicksPickAmongTheirFourVariantsAtRandom) {
    const struct {
        SoundStyle style;
        std::vector<float> (*recipe)(int);
    } cases[] = {{SoundStyle::click, SoundRecipes::click},
                 {SoundStyle::mechanical, SoundRecipes::mechanical}};
    for (const auto& c : cases) {
        random.clearDraws();
        random.queue({1.0, 0.0, 2.0 / 3.0, 1.0 / 3.0});
        for (int variant : {3, 0, 2, 1}) {
            // The key's position plays no part.
            engine->play(c.style, 0.9, 1.0);
            EXPECT_EQ(lastScheduled(), c.recipe(variant)) << rawValue(c.style).toStdString();
        }
        ASSERT_EQ(random.draws().size(), 4u);
        for (const ScriptedRandom::Draw& draw : random.draws()) {
            EXPECT_TRUE(draw.integer);
            EXPECT_EQ(draw.lo, 0.0);
            EXPECT_EQ(draw.hi, 3.0);
        }
    }
    random.clearDraws();
    engine->play(SoundStyle::bubble, 0.9, 1.0);
    EXPECT_TRUE(random.draws().empty()) << "pitched sounds follow the key, not chance";
}

TEST_F(SoundEngineTest, NinthPressReusesTheFirstVoiceAndCutsItsSound) {
    // Quiet enough that eight voices never reach the mixer's limit.
    const double volume = 0.1;
    engine->play(SoundStyle::scale, 0.0, volume);
    output->render(1000);
    for (int press = 1; press < 8; ++press) {
        engine->play(SoundStyle::wood, press / 7.0, volume);
    }
    output->render(500);
    engine->play(SoundStyle::bell, 1.0, volume);

    std::vector<int> voices;
    for (const auto& entry : output->scheduled) {
        voices.push_back(entry.voice);
    }
    EXPECT_EQ(voices, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 0}));
    EXPECT_EQ(engine->nextPlayer(), 1);

    // The melody note on voice 0 is gone; voices 1...7 ring on where they were.
    std::vector<std::pair<const std::vector<float>*, std::size_t>> sounding;
    for (std::size_t i = 1; i < 8; ++i) {
        sounding.emplace_back(output->scheduled[i].buffer.get(), 500);
    }
    sounding.emplace_back(output->scheduled[8].buffer.get(), 0);
    expectSamplesNear(output->render(2000), expectedMix(sounding, 2000, float(volume)));
}

TEST_F(SoundEngineTest, VolumeChangeReachesATailStillRinging) {
    engine->play(SoundStyle::scale, 0.0, 1.0);
    const std::vector<float> note = SoundRecipes::melodyNote(0);
    expectSamplesNear(output->render(1000), expectedMix({{&note, 0}}, 1000, 1.0f));

    engine->play(SoundStyle::wood, 0.0, 0.25);
    const std::vector<float> wood = SoundRecipes::pitchedVariant(SoundStyle::wood, 0);
    expectSamplesNear(output->render(1000), expectedMix({{&note, 1000}, {&wood, 0}}, 1000, 0.25f));
}

TEST_F(SoundEngineTest, StopSilencesAndTheNextPlayStartsAgain) {
    engine->stop();
    EXPECT_EQ(output->stops, 0) << "stopping an output that never ran";

    engine->play(SoundStyle::scale, 0.0, 1.0);
    engine->play(SoundStyle::scale, 1.0, 1.0);
    engine->stop();
    EXPECT_EQ(output->stops, 1);
    EXPECT_FALSE(output->mixer.isVoicePlaying(0));
    EXPECT_FALSE(output->mixer.isVoicePlaying(1));
    EXPECT_EQ(output->render(256), std::vector<float>(256, 0.0f));

    engine->stop();
    EXPECT_EQ(output->stops, 1);

    engine->play(SoundStyle::chirp, 0.5, 1.0);
    EXPECT_EQ(output->starts, 2);
    EXPECT_EQ(output->scheduled.back().voice, 2) << "the voice rotation survives stop()";
    EXPECT_TRUE(output->mixer.isVoicePlaying(2));
}

TEST_F(SoundEngineTest, AnOutputThatCannotStartSkipsTheSoundAndIsTriedAgain) {
    output->startSucceeds = false;
    engine->play(SoundStyle::bell, 0.5, 1.0);
    EXPECT_TRUE(engine->isPrepared(SoundStyle::bell)) << "synthesis comes before the output";
    EXPECT_TRUE(output->scheduled.empty());
    EXPECT_EQ(engine->nextPlayer(), 0);

    output->startSucceeds = true;
    engine->play(SoundStyle::bell, 0.5, 1.0);
    EXPECT_EQ(output->starts, 2);
    ASSERT_EQ(output->scheduled.size(), 1u);
    EXPECT_EQ(output->scheduled[0].voice, 0);
}

TEST_F(SoundEngineTest, BuffersAreMadeOnceAndShared) {
    engine->play(SoundStyle::spring, 0.0, 1.0);
    engine->play(SoundStyle::spring, 0.1, 1.0);
    ASSERT_EQ(output->scheduled.size(), 2u);
    EXPECT_EQ(output->scheduled[0].buffer, output->scheduled[1].buffer);
}

// A sound once made stays for the life of the process: stepping through the sounds and back
// finds each one heard on the way ready, and the first plays from the very same buffer.
TEST_F(SoundEngineTest, EverySoundHeardStaysReady) {
    const SoundStyle steps[] = {SoundStyle::bell, SoundStyle::scale, SoundStyle::click,
                                SoundStyle::bell};
    for (std::size_t step = 0; step < std::size(steps); ++step) {
        engine->play(steps[step], 0.5, 1.0);
        for (const SoundStyle other : {SoundStyle::bell, SoundStyle::scale, SoundStyle::click}) {
            const bool heard = std::find(steps, steps + step + 1, other) != steps + step + 1;
            EXPECT_EQ(engine->isPrepared(other), heard)
                << rawValue(other).toStdString() << " after "
                << rawValue(steps[step]).toStdString();
        }
    }
    ASSERT_EQ(output->scheduled.size(), 4u);
    EXPECT_EQ(output->scheduled[3].buffer, output->scheduled[0].buffer);
}

// The application's engine makes a sound on a thread of its own when it is chosen; the buffers
// land through the event loop, so a press that comes first neither waits nor is lost.
class SoundEngineOwnThreadTest : public SoundEngineTest {
  protected:
    SoundEngineOwnThreadTest() {
        auto memory = std::make_unique<MemoryAudioOutput>();
        output = memory.get();
        engine = std::make_unique<SoundEngine>(std::move(memory), random,
                                               SoundEngine::Preparation::onItsOwnThread);
    }

    bool landed(SoundStyle style) {
        QDeadlineTimer deadline(10'000);
        while (!engine->isPrepared(style) && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return engine->isPrepared(style);
    }
};

TEST_F(SoundEngineOwnThreadTest, PrepareMakesOnlyTheChosenSoundAwayFromTheCaller) {
    engine->prepare(SoundStyle::bell);
    EXPECT_FALSE(engine->isPrepared(SoundStyle::bell)) << "the caller does not wait";
    ASSERT_TRUE(landed(SoundStyle::bell));
    EXPECT_FALSE(engine->isPrepared(SoundStyle::scale));
    EXPECT_EQ(output->starts, 0) << "preparing touches no device";

    engine->play(SoundStyle::bell, 1.0, 0.5);
    ASSERT_EQ(output->scheduled.size(), 1u);
    EXPECT_EQ(*output->scheduled[0].buffer, *SoundEngine::makeBuffers(SoundStyle::bell)[3]);
}

TEST_F(SoundEngineOwnThreadTest, APressBeforeTheBuffersLandSoundsWhenTheyDo) {
    engine->play(SoundStyle::scale, 0.0, 1.0);
    engine->play(SoundStyle::scale, 1.0, 0.7);
    EXPECT_TRUE(output->scheduled.empty());
    EXPECT_EQ(output->starts, 0);
    ASSERT_TRUE(landed(SoundStyle::scale));
    ASSERT_EQ(output->scheduled.size(), 1u) << "the latest press sounds, once";
    EXPECT_EQ(*output->scheduled[0].buffer, *SoundEngine::makeBuffers(SoundStyle::scale)[10]);
    EXPECT_EQ(engine->nextPlayer(), 1);
}

TEST_F(SoundEngineOwnThreadTest, StopDropsAPressStillWaitingForItsBuffers) {
    engine->play(SoundStyle::chirp, 0.5, 1.0);
    engine->stop();
    ASSERT_TRUE(landed(SoundStyle::chirp));
    EXPECT_TRUE(output->scheduled.empty());
}

TEST_F(SoundEngineOwnThreadTest, AnEngineGoneBeforeItsBuffersLandIsLeftAlone) {
    engine->prepare(SoundStyle::sparkle);
    engine.reset();
    QCoreApplication::processEvents();
}

TEST(SoundEngineRoutines, SparkleAndBellBuffersHoldTheirRecipes) {
    EXPECT_EQ(*SoundEngine::makeSparkle(0.94, 70), SoundRecipes::sparkle(0.94, 70));
    EXPECT_EQ(*SoundEngine::makeBell(1.12), SoundRecipes::bell(1.12));
}
