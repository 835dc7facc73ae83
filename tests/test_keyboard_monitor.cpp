#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "app/KeyboardMonitor.h"
#include "model/KeyPositions.h"
#include "model/ThemeStore.h"
#include "support/FakeClock.h"
#include "support/FakeHttpFetcher.h"
#include "support/FakeKeySource.h"
#include "support/ScriptedRandom.h"
#include "support/TempConfig.h"

namespace {

struct PlayedSound {
    SoundStyle style;
    double position;
    double volume;
};

class KeyboardMonitorTest : public ::testing::Test {
  protected:
    KeyboardMonitorTest() {
        auto owned = std::make_unique<FakeKeySource>();
        source = owned.get();
        monitor = std::make_unique<KeyboardMonitor>(
            model, settings, std::move(owned),
            [this](SoundStyle style, double position, double volume) {
                sounds.push_back({style, position, volume});
            });
        monitor->setStats(&stats);
        monitor->setUrlOpener([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
    }

    QTimer* pollTimer() const {
        return monitor->findChild<QTimer*>(QString::fromLatin1(KeyboardMonitor::kPollTimerName));
    }
    void firePoll() { QMetaObject::invokeMethod(pollTimer(), "timeout"); }
    double lastPosition() const { return model.events().back().position; }

    TempConfig config;
    FakeClock clock;
    ScriptedRandom random;
    EqualizerModel model{clock, random};
    FakeHttpFetcher fetcher;
    ThemeStore catalogue{config.store(), fetcher};
    AppSettings settings{config.store(), catalogue};
    TypingStats stats{config.store(), clock};
    FakeKeySource* source = nullptr;
    std::unique_ptr<KeyboardMonitor> monitor;
    std::vector<PlayedSound> sounds;
    std::vector<QUrl> opened;
};

TEST_F(KeyboardMonitorTest, CreatedStartsNothing) {
    EXPECT_FALSE(monitor->isRunning());
    EXPECT_FALSE(monitor->isPolling());
    EXPECT_EQ(source->startCalls, 0);
    source->access = true;
    EXPECT_EQ(monitor->stats(), &stats);
}

TEST_F(KeyboardMonitorTest, WithAccessStartRunsAtOnce) {
    source->access = true;
    QSignalSpy running(monitor.get(), &KeyboardMonitor::isRunningChanged);
    monitor->start();
    EXPECT_TRUE(monitor->isRunning());
    EXPECT_FALSE(monitor->isPolling());
    EXPECT_EQ(running.count(), 1);
    monitor->start();  // already running: nothing new
    EXPECT_EQ(source->startCalls, 1);
    EXPECT_EQ(running.count(), 1);
}

TEST_F(KeyboardMonitorTest, WithoutAccessPollsFirstAfterOneSecondThenEveryOneAndAHalf) {
    monitor->start();
    EXPECT_FALSE(monitor->isRunning());
    ASSERT_TRUE(monitor->isPolling());
    QTimer* timer = pollTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 1000);
    EXPECT_FALSE(timer->isSingleShot());

    firePoll();  // still no access
    EXPECT_TRUE(monitor->isPolling());
    EXPECT_EQ(timer->interval(), 1500);
    EXPECT_EQ(source->startCalls, 0);

    // Access granted but the listener cannot be made: the same timer goes on.
    source->access = true;
    source->failStart = true;
    firePoll();
    EXPECT_FALSE(monitor->isRunning());
    EXPECT_TRUE(monitor->isPolling());
    EXPECT_EQ(monitor->findChildren<QTimer*>().size(), 1);

    QSignalSpy running(monitor.get(), &KeyboardMonitor::isRunningChanged);
    source->failStart = false;
    firePoll();
    EXPECT_TRUE(monitor->isRunning());
    EXPECT_FALSE(monitor->isPolling());
    EXPECT_EQ(running.count(), 1);
}

TEST_F(KeyboardMonitorTest, FailedStartFallsBackToPolling) {
    source->access = true;
    source->failStart = true;
    monitor->start();
    EXPECT_FALSE(monitor->isRunning());
    EXPECT_TRUE(monitor->isPolling());
}

TEST_F(KeyboardMonitorTest, RequestPermission) {
    // Not granted: the help page opens and polling starts, once.
    monitor->requestPermission();
    monitor->requestPermission();
    EXPECT_EQ(opened, (std::vector<QUrl>{source->help, source->help}));
    EXPECT_TRUE(monitor->isPolling());
    EXPECT_EQ(monitor->findChildren<QTimer*>().size(), 1);

    // Granted on the spot: nothing opens; the next tick starts listening.
    opened.clear();
    source->grantOnRequest = true;
    monitor->requestPermission();
    EXPECT_TRUE(opened.empty());
    firePoll();
    EXPECT_TRUE(monitor->isRunning());

    // While running nothing opens and no timer starts.
    monitor->requestPermission();
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(monitor->isPolling());

    // A source without a help page opens nothing.
    source->help = QUrl();
    source->grantOnRequest = false;
    source->access = false;
    monitor->requestPermission();
    EXPECT_TRUE(opened.empty());
}

TEST_F(KeyboardMonitorTest, TimerTickAfterRunningStopsTheTimer) {
    monitor->start();
    source->access = true;
    // Started some other way while the poll ran (the start-up sequence's own check).
    monitor->start();
    EXPECT_TRUE(monitor->isRunning());
    EXPECT_FALSE(monitor->isPolling());
    firePoll();
    EXPECT_FALSE(monitor->isPolling());
}

TEST_F(KeyboardMonitorTest, InterruptionRestartsWhileRunningOnly) {
    source->interrupt();  // nothing installed: nothing happens
    EXPECT_EQ(source->startCalls, 0);
    source->access = true;
    monitor->start();
    source->interrupt();
    EXPECT_EQ(source->startCalls, 2);
    EXPECT_TRUE(source->isStarted());
    EXPECT_TRUE(monitor->isRunning());
}

struct PressCase {
    const char* name;
    int code;
    bool repeat;
    bool paused;
    qint64 counted;
    bool animated;
};

TEST_F(KeyboardMonitorTest, EachPressIsFilteredCountedPlacedAnimatedAndSounded) {
    source->access = true;
    monitor->start();
    settings.setSoundStyle(SoundStyle::wood);
    settings.setSoundVolume(0.7);
    settings.setAnimationStyle(AnimationStyle::ripple);

    const std::vector<PressCase> cases = {
        {"a", 0, false, false, 1, true},
        {"auto-repeat", 0, true, false, 0, false},
        {"paused", 0, false, true, 0, false},
        {"paused repeat", 49, true, true, 0, false},
        {"space", 49, false, false, 1, true},
        {"keypad 1", 83, false, false, 1, false},
        {"right control", 62, false, false, 0, false},
        {"left shift", 56, false, false, 0, false},
        {"caps lock", 57, false, false, 0, false},
        {"command", 55, false, false, 0, false},
        {"right option", 61, false, false, 0, false},
        {"fn", 63, false, false, 0, false},
        {"forward delete", 117, false, false, 1, false},
        {"F13", 105, false, false, 1, false},
        {"escape", 53, false, false, 1, true},
    };
    for (const auto& c : cases) {
        settings.setIsPaused(c.paused);
        const qint64 countBefore = stats.today();
        const size_t eventsBefore = model.events().size();
        const size_t soundsBefore = sounds.size();
        if (c.repeat) {
            source->repeat(c.code);
        } else {
            source->press(c.code);
        }
        EXPECT_EQ(stats.today() - countBefore, c.counted) << c.name;
        EXPECT_EQ(model.events().size() - eventsBefore, c.animated ? 1u : 0u) << c.name;
        ASSERT_EQ(sounds.size() - soundsBefore, c.animated ? 1u : 0u) << c.name;
        if (c.animated) {
            const double expected = *KeyPositions::screenPosition(c.code, 0.075, 0.85);
            EXPECT_DOUBLE_EQ(lastPosition(), expected) << c.name;
            EXPECT_EQ(sounds.back().style, SoundStyle::wood);
            EXPECT_DOUBLE_EQ(sounds.back().position, expected);
            EXPECT_DOUBLE_EQ(sounds.back().volume, 0.7);
        }
    }
}

TEST_F(KeyboardMonitorTest, OnlyCode49IsASpace) {
    source->access = true;
    monitor->start();
    settings.setAnimationStyle(AnimationStyle::groove);
    for (int code : {49, 0, 36, 48, 49}) {
        source->press(code);
    }
    EXPECT_EQ(model.groove().spaces().size(), 2u);
    EXPECT_EQ(model.groove().notes().size(), 3u);
}

TEST_F(KeyboardMonitorTest, KeyboardWidthAndOffsetPlaceTheKeys) {
    source->access = true;
    monitor->start();
    settings.setAnimationStyle(AnimationStyle::flow);
    struct Case {
        double width;
        double offset;
        int code;
        double expected;
    };
    const std::vector<Case> cases = {
        {0.85, 0.0, 0, 0.075 + 0.85 * 0.12},
        {0.5, 0.1, 0, 0.35 + 0.5 * 0.12},
        {0.85, 0.0, 12, 0.1685},
        {0.85, 0.2, 124, 1.0},
        {0.5, -0.5, 50, 0.0},
    };
    for (const auto& c : cases) {
        settings.setKeyboardWidth(c.width);
        settings.setKeyboardOffset(c.offset);
        source->press(c.code);
        EXPECT_NEAR(lastPosition(), c.expected, 1e-12) << c.width << " " << c.offset;
        EXPECT_NEAR(sounds.back().position, c.expected, 1e-12);
    }
}

TEST_F(KeyboardMonitorTest, SilenceIsStillHandedToTheSoundEngine) {
    source->access = true;
    monitor->start();
    settings.setSoundStyle(SoundStyle::off);
    source->press(4);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].style, SoundStyle::off);
}

TEST_F(KeyboardMonitorTest, WithoutStatisticsPressesStillAnimate) {
    source->access = true;
    monitor->start();
    monitor->setStats(nullptr);
    settings.setAnimationStyle(AnimationStyle::ripple);
    source->press(4);
    EXPECT_EQ(model.events().size(), 1u);
    EXPECT_EQ(stats.today(), 0);
}

}  // namespace
