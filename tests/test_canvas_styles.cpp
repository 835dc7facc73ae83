#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "animation/EqualizerModel.h"
#include "support/FakeClock.h"
#include "support/PixelDifference.h"
#include "support/RenderProbe.h"
#include "support/ScriptedRandom.h"

using namespace RenderProbe;

namespace {

const QSize frameSize(600, 70);

class CanvasStylesTest : public ::testing::Test {
  protected:
    // A press at time `at` seconds; the model's clock stays at `at` until moved.
    void press(double position, AnimationStyle style, double at = 0.0, bool isSpace = false) {
        setNow(at);
        model.keyPressed(position, style, isSpace);
    }
    void setNow(double seconds) {
        clock.set(referenceDate().addMSecs(static_cast<qint64>(std::llround(seconds * 1000))));
    }
    QImage draw(AnimationStyle style, bool flipped = true, double glow = 0.7, double scale = 0.7,
                double time = 3.0) {
        CanvasSettings settings;
        settings.style = style;
        settings.flipped = flipped;
        settings.glow = glow;
        settings.scale = scale;
        return render(model, settings, frameSize, time);
    }

    FakeClock clock{referenceDate()};
    ScriptedRandom random{1.0};  // full intensity, longest lives
    EqualizerModel model{clock, random};
};

}  // namespace

TEST_F(CanvasStylesTest, EqualizerRestShimmerIsFaintAndCutBelowTheThreshold) {
    // 0.018 x 0.2 stays under the 0.004 cut-off: nothing at all.
    EXPECT_EQ(litCount(draw(AnimationStyle::equalizer, true, 0.7, 0.2)), 0);
    const QImage rest = draw(AnimationStyle::equalizer, true, 0.7, 0.7);
    EXPECT_GT(litCount(rest), 0);
    // The shimmer never reaches past 0.018 x 0.7 of the height (about one point) plus its glow.
    EXPECT_EQ(maxAlpha(rest, QRect(0, 0, frameSize.width(), 50)), 0);
}

// Sparks take the colours of the theme of their frame: after frames of a theme that differs
// only in saturation, a frame is the same frame drawn first, on a thread of its own.
TEST_F(CanvasStylesTest, EqualizerSparksTakeTheThemeOfTheirFrame) {
    press(0.3, AnimationStyle::equalizer);
    press(0.7, AnimationStyle::equalizer, 0.05);
    setNow(0.2);
    CanvasSettings vivid;
    vivid.style = AnimationStyle::equalizer;
    vivid.glow = 0.9;
    vivid.theme = Theme::builtIn().front();
    vivid.theme.saturation = 0.9;
    CanvasSettings pale = vivid;
    pale.theme.saturation = 0.35;
    const auto frame = [&](const CanvasSettings& settings) {
        return render(model, settings, frameSize, 3.0);
    };
    QImage first;
    std::thread([&] { first = frame(vivid); }).join();
    const QImage paleFrame = frame(pale);
    EXPECT_EQ(largestDifference(frame(vivid), first), 0);
    EXPECT_GT(largestDifference(paleFrame, first), 20);
}

TEST_F(CanvasStylesTest, EqualizerBarsFollowTheHeightSetting) {
    press(0.5, AnimationStyle::equalizer);
    setNow(0.08);
    // The key's bar (26 of 54) at full strength stands the height setting times h tall.
    const QRect keyBar(static_cast<int>(frameSize.width() / 54.0 * 26.5), 0, 1, frameSize.height());
    const int low = litCount(draw(AnimationStyle::equalizer, true, 0, 0.35), keyBar);
    const int high = litCount(draw(AnimationStyle::equalizer, true, 0, 0.7), keyBar);
    EXPECT_NEAR(low, 0.35 * frameSize.height(), 2);
    EXPECT_NEAR(high, 0.7 * frameSize.height(), 2);
}

TEST_F(CanvasStylesTest, RippleLinesRunOutwardsAndTheFlashFades) {
    press(0.5, AnimationStyle::ripple);
    const int centre = frameSize.width() / 2;
    // At 0.1 s only the leading line exists, 0.036 W from the key on each side.
    setNow(0.1);
    QImage early = draw(AnimationStyle::ripple, false, 0.7);
    const int offset = static_cast<int>(0.036 * frameSize.width());
    const QRect farFromEdge(0, 30, frameSize.width(), 10);
    EXPECT_GT(maxAlpha(early, QRect(centre - offset - 1, 30, 3, 10)), 100);
    EXPECT_GT(maxAlpha(early, QRect(centre + offset - 1, 30, 3, 10)), 100);
    EXPECT_LT(maxAlpha(early, QRect(centre + offset + 8, 30, 20, 10)), 60);
    // Later the lines are further out and the flash column at the key is gone.
    setNow(0.6);
    QImage later = draw(AnimationStyle::ripple, false, 0.7);
    const int farOffset = static_cast<int>(0.216 * frameSize.width());
    EXPECT_GT(maxAlpha(later, QRect(centre + farOffset - 1, 5, 3, 10)), 60);
    EXPECT_LT(maxAlpha(later, QRect(centre - 3, 20, 6, 30)), 20);
    (void)farFromEdge;
}

TEST_F(CanvasStylesTest, FlowWaveDriftsWithTheFrameTimeAlone) {
    setNow(0);
    const QImage a = draw(AnimationStyle::flow, true, 0.7, 0.7, 10.0);
    const QImage b = draw(AnimationStyle::flow, true, 0.7, 0.7, 10.0);
    const QImage c = draw(AnimationStyle::flow, true, 0.7, 0.7, 11.0);
    EXPECT_GT(litCount(a), 1000);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST_F(CanvasStylesTest, DrawsAtTheDevicePixelRatio) {
    press(0.4, AnimationStyle::equalizer);
    setNow(0.08);
    CanvasSettings settings;
    const QImage one = render(model, settings, frameSize, 3.0, 1.0);
    const QImage two = render(model, settings, frameSize, 3.0, 2.0);
    ASSERT_EQ(two.size(), frameSize * 2);
    EXPECT_NEAR(lightCentreX(two) / 2, lightCentreX(one), 2.0);
    EXPECT_NEAR(lightCentreY(two) / 2, lightCentreY(one), 2.0);
    // Scaled down, the sharp picture matches the ordinary one.
    const QImage reduced = two.scaled(frameSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_LT(meanAlphaDifference(reduced, one), 4.0);
}
