#include <gtest/gtest.h>

#include <QTest>

#include "animation/EqualizerModel.h"
#include "animation/EqualizerView.h"
#include "model/AppSettings.h"
#include "support/FakeClock.h"
#include "support/ScriptedRandom.h"
#include "support/TempConfig.h"

namespace {

class FakePowerSaver final : public PowerSaver {
  public:
    bool isPowerSaverEnabled() const override { return enabled; }
    bool enabled = false;
};

}  // namespace

// Frames come only while the model is active, at the power-saver rate when asked, and not at
// all once the model has gone idle.
TEST(EqualizerViewTest, TimelineRunsOnlyWhileTheModelIsActive) {
    TempConfig config;
    AppSettings settings(config.store());
    ScriptedRandom random;
    EqualizerModel model(SystemClock::instance(), random);
    FakePowerSaver powerSaver;
    EqualizerView view(model, settings, powerSaver);
    view.resize(400, 70);
    view.show();
    QTest::qWait(50);
    EXPECT_FALSE(view.isAnimating());

    const int idleFrames = view.paintedFrames();
    QTest::qWait(300);
    EXPECT_EQ(view.paintedFrames(), idleFrames);

    model.keyPressed(0.5, AnimationStyle::equalizer, false);
    EXPECT_TRUE(view.isAnimating());
    EXPECT_EQ(view.frameInterval(), EqualizerView::frameIntervalMs);
    const int before = view.paintedFrames();
    QTest::qWait(500);
    const int frames = view.paintedFrames() - before;
    EXPECT_GE(frames, 1);  // a loaded sanitizer build may paint slowly; the cap is what matters
    EXPECT_LE(frames, 500 / 16 + 2);

    // Idle 3.2 s after the press: the timer stops and no frame follows.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model.isActive(); }, 4000));
    EXPECT_FALSE(view.isAnimating());
    QTest::qWait(50);
    const int stopped = view.paintedFrames();
    QTest::qWait(300);
    EXPECT_EQ(view.paintedFrames(), stopped);

    // The power-saver switch is picked up when the timeline starts again.
    powerSaver.enabled = true;
    model.keyPressed(0.5, AnimationStyle::ripple, false);
    EXPECT_EQ(view.frameInterval(), EqualizerView::powerSaverFrameIntervalMs);
    const int slowBefore = view.paintedFrames();
    QTest::qWait(500);
    EXPECT_LE(view.paintedFrames() - slowBefore, 500 / 33 + 2);
}

TEST(EqualizerViewTest, SettingsChangeRedrawsWhileIdle) {
    TempConfig config;
    AppSettings settings(config.store());
    ScriptedRandom random;
    EqualizerModel model(SystemClock::instance(), random);
    EqualizerView view(model, settings);
    view.resize(400, 70);
    view.show();
    QTest::qWait(50);
    const int before = view.paintedFrames();
    settings.setBarPosition(BarPosition::top);
    QTest::qWait(50);
    EXPECT_GT(view.paintedFrames(), before);
    EXPECT_FALSE(view.isAnimating());
}
