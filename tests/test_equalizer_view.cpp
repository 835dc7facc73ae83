#include <gtest/gtest.h>

#include <QPaintEvent>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <memory>

#include "animation/EqualizerModel.h"
#include "animation/EqualizerView.h"
#include "animation/OverlayFrame.h"
#include "animation/ResonanceCanvas.h"
#include "model/AppSettings.h"
#include "model/ThemeStore.h"
#include "support/FakeClock.h"
#include "support/FakeHttpFetcher.h"
#include "support/PixelDifference.h"
#include "support/ScriptedRandom.h"
#include "support/TempConfig.h"

namespace {

class FakePowerSaver final : public PowerSaver {
  public:
    bool isPowerSaverEnabled() const override { return enabled; }
    bool enabled = false;
};

}  // namespace

namespace {

// What the timer's time running out does; a single-shot timer stops first, as it would.
void fire(QTimer* timer) {
    if (timer->isSingleShot()) {
        timer->stop();
    }
    QMetaObject::invokeMethod(timer, "timeout");
}

QTimer* frameTimer(const EqualizerView& view) {
    return view.findChild<QTimer*>(QString::fromLatin1(EqualizerView::kFrameTimerName));
}

// No timer of the view or the model runs: an idle overlay costs nothing.
bool nothingTicks(const EqualizerView& view, const EqualizerModel& model) {
    for (const QObject* owner :
         {static_cast<const QObject*>(&view), static_cast<const QObject*>(&model)}) {
        for (const QTimer* timer : owner->findChildren<QTimer*>()) {
            // The model's cleanup timer ticks always but does nothing while idle.
            if (timer->isActive() &&
                timer->objectName() != QLatin1String(EqualizerModel::kCleanupTimerName)) {
                ADD_FAILURE() << "running: " << timer->objectName().toStdString() << " every "
                              << timer->interval() << " ms";
                return false;
            }
        }
    }
    return true;
}

}  // namespace

namespace {

// Keeps the picture in memory, as a presenter that reaches a screen keeps it there.
struct PresenterLog {
    QImage image;
    QImage screen;  // what the window shows: the picture as of each region presented
    bool refuse = false;
    std::vector<QRegion> presented;
};

class MemoryPresenter final : public FramePresenter {
  public:
    explicit MemoryPresenter(PresenterLog& log) : m_log(log) {}
    Picture picture(quintptr, QSize pixelSize) override {
        if (m_log.refuse) {
            return {};
        }
        if (m_log.image.size() != pixelSize) {
            m_log.image = QImage(pixelSize, QImage::Format_ARGB32_Premultiplied);
            m_log.image.fill(Qt::transparent);
            return {&m_log.image, true};
        }
        return {&m_log.image, false};
    }
    void present(const QRegion& region, QPoint origin) override {
        m_log.presented.push_back(region.translated(origin));
        if (m_log.screen.size() != m_log.image.size()) {
            m_log.screen = QImage(m_log.image.size(), QImage::Format_ARGB32_Premultiplied);
            m_log.screen.fill(QColor(255, 0, 255));  // never presented: shows as a difference
        }
        const QRegion shown = region & m_log.image.rect();
        for (const QRect& rect : shown) {
            for (int y = rect.top(); y <= rect.bottom(); ++y) {
                std::memcpy(m_log.screen.scanLine(y) + 4 * rect.left(),
                            m_log.image.constScanLine(y) + 4 * rect.left(), 4 * rect.width());
            }
        }
    }
    void release() override { m_log.image = QImage(); }

  private:
    PresenterLog& m_log;
};

// The whole frame at the view's current time, drawn afresh.
QImage wholeFrame(EqualizerModel& model, AppSettings& settings, const FakeClock& clock,
                  QSize size) {
    ResonanceCanvas canvas(model, settings);
    OverlayFrame frame(canvas);
    frame.advance(QSizeF(size), 1.0, AnimClock::secondsSinceReference(clock.now()));
    return frame.image();
}

}  // namespace

// A view over a model, settings, a clock and a power saver of its own.
class EqualizerViewTest : public ::testing::Test {
  protected:
    // Shows the view `width` points wide and 70 high; true once it is exposed.
    bool showAt(int width) {
        view.resize(width, 70);
        view.show();
        return QTest::qWaitForWindowExposed(&view);
    }

    TempConfig config;
    FakeHttpFetcher fetcher;
    ThemeStore catalogue{config.store(), fetcher};
    AppSettings settings{config.store(), catalogue};
    FakeClock clock;
    ScriptedRandom random;
    EqualizerModel model{clock, random};
    FakePowerSaver powerSaver;
    PresenterLog log;  // what a presenter handed to the view keeps; outlives the view
    EqualizerView view{model, settings, powerSaver, clock};
};

// Frames come only while the model is active, one per tick of a timer at the frame rate (the
// power-saver rate when asked), and not at all once the model has gone idle.
TEST_F(EqualizerViewTest, TimelineRunsOnlyWhileTheModelIsActive) {
    ASSERT_TRUE(showAt(400));
    ASSERT_NE(frameTimer(view), nullptr);
    EXPECT_FALSE(view.isAnimating());
    EXPECT_TRUE(nothingTicks(view, model));

    model.keyPressed(0.5, AnimationStyle::equalizer, false);
    EXPECT_TRUE(view.isAnimating());
    EXPECT_EQ(view.frameInterval(), EqualizerView::frameIntervalMs);
    EXPECT_EQ(frameTimer(view)->timerType(), Qt::PreciseTimer);
    QCoreApplication::processEvents();  // the press itself shows
    const int before = view.paintedFrames();
    for (int tick = 0; tick < 10; ++tick) {
        clock.advance(0.017);
        fire(frameTimer(view));
    }
    const int frames = view.paintedFrames() - before;
    EXPECT_GE(frames, 1);
    EXPECT_LE(frames, 10) << "at most one frame a tick";

    // Idle 3.2 s after the press: the timer stops, one last frame stands still.
    clock.advance(3.2);
    fire(model.findChild<QTimer*>(QString::fromLatin1(EqualizerModel::kIdleTimerName)));
    ASSERT_FALSE(model.isActive());
    EXPECT_FALSE(view.isAnimating());
    EXPECT_TRUE(nothingTicks(view, model));

    // The power-saver switch is picked up when the timeline starts again.
    powerSaver.enabled = true;
    model.keyPressed(0.5, AnimationStyle::ripple, false);
    EXPECT_TRUE(view.isAnimating());
    EXPECT_EQ(view.frameInterval(), EqualizerView::powerSaverFrameIntervalMs);
}

TEST_F(EqualizerViewTest, SettingsChangeRedrawsWhileIdle) {
    ASSERT_TRUE(showAt(400));
    QCoreApplication::processEvents();
    const int before = view.paintedFrames();
    settings.setBarPosition(BarPosition::top);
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
TEST_F(EqualizerViewTest, FramesCoverWhatChangesAndStopWhenNothingDoes) {
    settings.setAnimationStyle(AnimationStyle::ripple);
    ASSERT_TRUE(showAt(1920));
    PaintLog paints;
    view.installEventFilter(&paints);

    model.keyPressed(0.1, AnimationStyle::ripple, false);
    QCoreApplication::processEvents();
    clock.advance(0.3);
    fire(frameTimer(view));
    ASSERT_FALSE(paints.regions.empty());
    const QRect ripple = view.canvas().frameBounds(QSizeF(view.size()), 0).toAlignedRect();
    EXPECT_TRUE((QRegion(ripple & view.rect()) - paints.regions.back()).isEmpty())
        << "the frame's bounds are painted";
    EXPECT_LT(paints.regions.back().boundingRect().width(), view.width() / 2)
        << "the far side of the strip is left alone";

    clock.advance(2.5);  // the ripple has expired and gone; one frame clears it
    model.prune();
    fire(frameTimer(view));
    const int cleared = view.paintedFrames();
    for (int tick = 0; tick < 5; ++tick) {
        clock.advance(0.017);
        fire(frameTimer(view));
    }
    EXPECT_TRUE(view.isAnimating());
    EXPECT_EQ(view.paintedFrames(), cleared) << "nothing to draw and nothing to clear";
    // A still overlay is one that has not drawn for a frame interval.
    QTest::qWait(2 * EqualizerView::frameIntervalMs);

    model.keyPressed(0.9, AnimationStyle::ripple, false);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.paintedFrames(), cleared + 1) << "a press on a still overlay shows at once";
}

class EqualizerViewPresentTest : public EqualizerViewTest,
                                 public ::testing::WithParamInterface<AnimationStyle> {};

// Frames handed to a presenter: after every frame its picture is the whole frame of that moment,
// though each frame redraws and presents only where it changes; a paint Qt asks for is put back
// by the next frame; once everything has gone the picture is empty and frames stop.
TEST_P(EqualizerViewPresentTest, PresentedPictureIsTheWholeFrame) {
    const AnimationStyle style = GetParam();
    settings.setAnimationStyle(style);
    view.presentThrough(std::make_unique<MemoryPresenter>(log));
    ASSERT_TRUE(showAt(1920));
    QTest::qWait(2 * EqualizerView::frameIntervalMs);  // still, so the press shows at once

    model.keyPressed(0.1, style, false);
    QCoreApplication::processEvents();
    ASSERT_FALSE(log.presented.empty()) << "the press went to the presenter";
    for (int tick = 0; tick < 6; ++tick) {
        clock.advance(0.05);
        if (tick == 2) {
            model.keyPressed(0.7, style, false);
        }
        fire(frameTimer(view));
        const QImage whole = wholeFrame(model, settings, clock, view.size());
        EXPECT_EQ(largestDifference(log.image, whole), 0) << "tick " << tick;
        EXPECT_EQ(largestDifference(log.screen, whole), 0) << "tick " << tick << ", on screen";
    }
    if (style == AnimationStyle::ripple) {
        EXPECT_LT(log.presented.back().boundingRect().width(), view.width())
            << "only what changed is presented";
    }

    view.repaint();  // as an expose would
    clock.advance(0.017);
    fire(frameTimer(view));
    EXPECT_TRUE((QRegion(view.rect()) - log.presented.back()).isEmpty())
        << "what Qt painted is presented again";
    EXPECT_EQ(largestDifference(log.screen, wholeFrame(model, settings, clock, view.size())), 0);

    clock.advance(3.5);  // everything has expired and the model goes idle
    fire(model.findChild<QTimer*>(QString::fromLatin1(EqualizerModel::kIdleTimerName)));
    ASSERT_FALSE(model.isActive());
    EXPECT_TRUE(log.image.isNull()) << "a still overlay lets go of its picture";

    QTest::qWait(2 * EqualizerView::frameIntervalMs);
    model.keyPressed(0.4, style, false);
    QCoreApplication::processEvents();
    EXPECT_EQ(largestDifference(log.image, wholeFrame(model, settings, clock, view.size())), 0)
        << "the next press starts a picture afresh";
    EXPECT_EQ(largestDifference(log.screen, wholeFrame(model, settings, clock, view.size())), 0)
        << "and puts it on screen whole";
}

// A presenter that cannot take the window's frames is let go; frames then go through Qt.
TEST_F(EqualizerViewTest, RefusedPresenterLeavesFramesToQt) {
    log.refuse = true;
    view.presentThrough(std::make_unique<MemoryPresenter>(log));
    ASSERT_TRUE(showAt(400));
    PaintLog paints;
    view.installEventFilter(&paints);

    model.keyPressed(0.5, AnimationStyle::equalizer, false);
    QCoreApplication::processEvents();
    clock.advance(0.05);
    fire(frameTimer(view));
    EXPECT_TRUE(log.presented.empty());
    ASSERT_FALSE(paints.regions.empty());
    EXPECT_TRUE((QRegion(view.rect()) - paints.regions.front()).isEmpty())
        << "the first paint through Qt is whole";
}

INSTANTIATE_TEST_SUITE_P(Styles, EqualizerViewPresentTest,
                         ::testing::Values(AnimationStyle::ripple, AnimationStyle::equalizer));
