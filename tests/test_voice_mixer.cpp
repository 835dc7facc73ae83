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
    EXPECT_EQ(mixer.silentFrames(), 0u) << "the block in which a voice sounded is not silent";
    render(mixer, 100);
    EXPECT_EQ(mixer.silentFrames(), 100u);
}
