#include <gtest/gtest.h>

#include "platform/audio/VoiceMixer.h"

namespace {

AudioBuffer constant(float value, std::size_t frames) {
    return std::make_shared<const std::vector<float>>(frames, value);
}

std::vector<float> render(VoiceMixer& mixer, std::size_t frames) {
    std::vector<float> out(frames, 99.0f);
    mixer.render(out.data(), frames);
    return out;
}

}  // namespace

TEST(VoiceMixer, VoicesSumUnderOneGainAndEndWithTheirBuffers) {
    VoiceMixer mixer;
    mixer.schedule(0, constant(0.25f, 4));
    mixer.schedule(7, constant(0.5f, 2));
    mixer.setMasterGain(0.5f);
    EXPECT_EQ(render(mixer, 3), (std::vector<float>{0.375f, 0.375f, 0.125f}));
    EXPECT_FALSE(mixer.isVoicePlaying(7));
    EXPECT_TRUE(mixer.isVoicePlaying(0));
    EXPECT_EQ(render(mixer, 3), (std::vector<float>{0.125f, 0.0f, 0.0f}));
    EXPECT_FALSE(mixer.isVoicePlaying(0));
}

TEST(VoiceMixer, SchedulingCutsOffTheVoicesOwnSoundOnly) {
    VoiceMixer mixer;
    mixer.schedule(1, constant(0.1f, 10));
    mixer.schedule(2, constant(0.2f, 10));
    render(mixer, 5);
    mixer.schedule(1, constant(0.4f, 10));
    const std::vector<float> out = render(mixer, 1);
    EXPECT_FLOAT_EQ(out[0], 0.6f);
}

TEST(VoiceMixer, IgnoresBadRequestsAndLimitsTheSum) {
    VoiceMixer mixer;
    mixer.schedule(-1, constant(0.5f, 4));
    mixer.schedule(8, constant(0.5f, 4));
    mixer.schedule(0, nullptr);
    mixer.schedule(0, constant(0.5f, 0));
    EXPECT_EQ(render(mixer, 2), (std::vector<float>{0.0f, 0.0f}));

    for (int voice = 0; voice < 8; ++voice) {
        mixer.schedule(voice, constant(voice % 2 == 0 ? 0.9f : -0.2f, 4));
    }
    EXPECT_EQ(render(mixer, 1), (std::vector<float>{1.0f}));
    mixer.stopAll();
    EXPECT_EQ(render(mixer, 1), (std::vector<float>{0.0f}));
}

TEST(VoiceMixer, CountsSilenceSinceTheLastSoundEnded) {
    VoiceMixer mixer;
    EXPECT_EQ(mixer.silentFrames(), 0u);
    render(mixer, 100);
    EXPECT_EQ(mixer.silentFrames(), 100u);
    mixer.schedule(3, constant(0.1f, 50));
    EXPECT_EQ(mixer.silentFrames(), 0u);
    render(mixer, 100);
    EXPECT_EQ(mixer.silentFrames(), 50u) << "silence counts from the frame the sound ended";
    render(mixer, 100);
    EXPECT_EQ(mixer.silentFrames(), 150u);
    mixer.rewindTo(30);
    EXPECT_EQ(mixer.silentFrames(), 0u) << "rewound into the sound";
    mixer.schedule(2, constant(0.1f, 50));
    render(mixer, 60);
    mixer.stopAll();
    render(mixer, 40);
    EXPECT_EQ(mixer.silentFrames(), 40u) << "silence counts from stopAll()";
}

// The output writes ahead and, when a key sounds, renders again from the frame the speaker has
// not played yet: what rings on must come out as it was, the new sound from the rewound frame,
// and a sound cut off there only up to that frame.
TEST(VoiceMixer, RenderingAgainFromAnEarlierFrameKeepsWhatRingsOn) {
    VoiceMixer mixer;
    std::vector<float> ramp(8);
    for (std::size_t i = 0; i < ramp.size(); ++i) {
        ramp[i] = 0.01f * float(i + 1);
    }
    mixer.schedule(0, std::make_shared<const std::vector<float>>(ramp));
    mixer.schedule(1, constant(0.5f, 3));
    EXPECT_EQ(render(mixer, 6).size(), 6u);
    EXPECT_FALSE(mixer.isVoicePlaying(1));

    mixer.rewindTo(2);
    EXPECT_EQ(mixer.nextFrame(), 2u);
    mixer.schedule(3, constant(0.25f, 2));
    const std::vector<float> again = render(mixer, 6);
    const std::vector<float> expected = {
        0.03f + 0.5f + 0.25f, 0.04f + 0.25f, 0.05f, 0.06f, 0.07f, 0.08f};
    ASSERT_EQ(again.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_FLOAT_EQ(again[i], expected[i]) << "frame " << i + 2;
    }

    mixer.rewindTo(3);
    mixer.schedule(0, constant(0.125f, 1));
    EXPECT_EQ(render(mixer, 2), (std::vector<float>{0.125f + 0.25f, 0.0f}))
        << "the cut-off sound is gone from the rewound frame on";
    mixer.rewindTo(100);
    EXPECT_EQ(mixer.nextFrame(), 5u) << "never moves ahead";
}
