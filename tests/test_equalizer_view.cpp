#include <gtest/gtest.h>

#include <QPaintEvent>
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

namespace {

// The regions the view is asked to paint.
class PaintLog final : public QObject {
  public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            regions.push_back(static_cast<QPaintEvent*>(event)->region());
        }
        return false;
    }
    std::vector<QRegion> regions;
};

}  // namespace

// A frame repaints where it or the last one draws; once the items are gone and cleared, frames
// stop although the timeline runs; a press then shows without waiting for the next tick.
TEST(EqualizerViewTest, FramesCoverWhatChangesAndStopWhenNothingDoes) {
    TempConfig config;
    AppSettings settings(config.store());
    settings.setAnimationStyle(AnimationStyle::ripple);
    FakeClock clock;
    ScriptedRandom random;
    EqualizerModel model(clock, random);
    EqualizerView view(model, settings, NoPowerSaver::instance(), clock);
    view.resize(1920, 70);
    view.show();
    QTest::qWait(50);
    PaintLog log;
    view.installEventFilter(&log);

    model.keyPressed(0.1, AnimationStyle::ripple, false);
    clock.advance(0.3);
    QTest::qWait(100);
    ASSERT_FALSE(log.regions.empty());
    const QRect ripple = view.canvas().frameBounds(QSizeF(view.size()), 0).toAlignedRect();
    EXPECT_TRUE((QRegion(ripple & view.rect()) - log.regions.back()).isEmpty())
        << "the frame's bounds are painted";
    EXPECT_LT(log.regions.back().boundingRect().width(), view.width() / 2)
        << "the far side of the strip is left alone";

    clock.advance(2.5);  // the ripple has expired and gone; one frame clears it
    model.prune();
    QTest::qWait(100);
    const int cleared = view.paintedFrames();
    QTest::qWait(200);
    EXPECT_TRUE(view.isAnimating());
    EXPECT_EQ(view.paintedFrames(), cleared) << "nothing to draw and nothing to clear";

    model.keyPressed(0.9, AnimationStyle::ripple, false);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.paintedFrames(), cleared + 1) << "a press on a still overlay shows at once";
}
