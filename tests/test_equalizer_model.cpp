#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <cmath>

#include "animation/AnimClock.h"
#include "animation/EqualizerModel.h"
#include "support/FakeClock.h"
#include "support/ScriptedRandom.h"

namespace {

// The reference date itself, so that model times start at 0 and ages are exact in the tests.
QDateTime referenceDate() {
    return QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
}

class EqualizerModelTest : public ::testing::Test {
  protected:
    void TearDown() override { AnimClock::clearOverride(); }

    FakeClock clock{referenceDate()};
    ScriptedRandom random;
    EqualizerModel model{clock, random};
};

using Range = std::pair<double, double>;

std::vector<Range> ranges(const ScriptedRandom& random) {
    std::vector<Range> result;
    for (const auto& draw : random.draws()) {
        result.emplace_back(draw.lo, draw.hi);
    }
    return result;
}

const std::vector<Range> particleDraws = {{-0.015, 0.015}, {-0.07, 0.07}, {0.04, 0.35}, {0.5, 1.6},
                                          {-25, 25},       {1.5, 4.2},    {0.5, 1.0}};
const std::vector<Range> bubbleDraws = {{-0.06, 0.06}, {0.024, 0.068}, {0.16, 0.38},
                                        {0, 2 * M_PI}, {1.8, 3.8},     {0.028, 0.075},
                                        {0.48, 0.68},  {1.4, 2.8},     {0.6, 1.0}};

std::vector<Range> concat(std::vector<Range> head, const std::vector<Range>& tail, int times = 1) {
    for (int i = 0; i < times; ++i) {
        head.insert(head.end(), tail.begin(), tail.end());
    }
    return head;
}

}  // namespace

TEST(AnimClockTest, SecondsCountFromTheReferenceDateAndOverrideWins) {
    EXPECT_DOUBLE_EQ(AnimClock::secondsSinceReference(referenceDate()), 0.0);
    EXPECT_DOUBLE_EQ(AnimClock::secondsSinceReference(referenceDate().addDays(1)), 86400.0);
    FakeClock clock(referenceDate().addSecs(10));
    EXPECT_DOUBLE_EQ(AnimClock::now(clock), 10.0);
    AnimClock::setOverride(3.5);
    EXPECT_DOUBLE_EQ(AnimClock::now(clock), 3.5);
    AnimClock::clearOverride();
    EXPECT_DOUBLE_EQ(AnimClock::now(clock), 10.0);
}

// Each style draws its press intensity first, then the item draws in record order, and only for
// items that are made. With every unit at 0.5 the integer draws give 2.
TEST_F(EqualizerModelTest, DrawsFollowTheRecordOrderPerStyle) {
    struct Case {
        AnimationStyle style;
        std::vector<Range> draws;
    };
    const Range intensity{0.58, 1.0};
    const std::vector<Case> cases = {
        {AnimationStyle::equalizer, concat({intensity, {0.28, 0.40}, {0, 4}}, particleDraws, 6)},
        {AnimationStyle::ripple, {intensity}},
        {AnimationStyle::flow, {intensity}},
        {AnimationStyle::meteor, concat({intensity, {0, 4}}, particleDraws, 7)},
        {AnimationStyle::blossom, {intensity, {0, 2}, {0, 2 * M_PI}, {0.5, 1.5}}},
        {AnimationStyle::sapling, {intensity, {-0.55, 0.55}, {0.8, 1.2}, {0.20, 0.34}}},
        {AnimationStyle::deepsea, concat({intensity, {0, 3}}, bubbleDraws, 5)},
        {AnimationStyle::catpaw, {intensity, {-0.7, 0.7}, {0.7, 1.35}, {0, 0.45}}},
        {AnimationStyle::groove, {intensity}},
    };
    for (const Case& c : cases) {
        random.clearDraws();
        model.keyPressed(0.5, c.style, false);
        const auto got = ranges(random);
        ASSERT_EQ(got.size(), c.draws.size()) << rawValue(c.style).toStdString();
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].first, c.draws[i].first, 1e-12) << i;
            EXPECT_NEAR(got[i].second, c.draws[i].second, 1e-12) << i;
        }
    }
    EXPECT_EQ(model.particles().size(), 13u);
    EXPECT_EQ(model.bubbles().size(), 5u);
}

TEST_F(EqualizerModelTest, ItemsCarryThePressValues) {
    random.queue({1.0, 0.0, 0.0, 1.0});  // intensity 1, petals 5, offset 0, spin 1.5
    model.keyPressed(0.3, AnimationStyle::blossom, false);
    ASSERT_EQ(model.blossoms().size(), 1u);
    const auto& b = model.blossoms().front();
    EXPECT_DOUBLE_EQ(b.intensity, 1.0);
    EXPECT_EQ(b.petalCount, 5);
    EXPECT_DOUBLE_EQ(b.spinRate, 1.5);
    EXPECT_DOUBLE_EQ(b.lifetime, 1.8);
    EXPECT_EQ(b.season, 1);

    // Particle intensity is the press intensity times the particle's own factor.
    random.queue({0.0, 0.0, /*particle*/ 1.0, 0.0, 1.0, 1.0, 0.0, 1.0, 0.0});
    model.keyPressed(0.4, AnimationStyle::meteor, false);
    ASSERT_GE(model.particles().size(), 1u);
    const auto& p = model.particles().front();
    EXPECT_DOUBLE_EQ(p.originX, 0.415);
    EXPECT_DOUBLE_EQ(p.vx, -0.07);
    EXPECT_DOUBLE_EQ(p.vy, 0.35);
    EXPECT_DOUBLE_EQ(p.lifetime, 1.6);
    EXPECT_DOUBLE_EQ(p.hueOffset, -25.0);
    EXPECT_DOUBLE_EQ(p.size, 4.2);
    EXPECT_DOUBLE_EQ(p.intensity, 0.58 * 0.5);
}

TEST_F(EqualizerModelTest, PositionsAreClampedAndSeasonsFollowThePosition) {
    struct Case {
        double position;
        double p;
        int season;
    };
    const std::vector<Case> cases = {
        {-0.3, 0.0, 0},      {1.7, 1.0, 3},   {1.0, 1.0, 3},       {0.5, 0.5, 2},
        {0.2499, 0.2499, 0}, {0.25, 0.25, 1}, {0.7499, 0.7499, 2}, {0.75, 0.75, 3},
    };
    for (const Case& c : cases) {
        EqualizerModel fresh(clock, random);
        fresh.keyPressed(c.position, AnimationStyle::blossom, false);
        fresh.keyPressed(c.position, AnimationStyle::ripple, false);
        ASSERT_EQ(fresh.blossoms().size(), 1u);
        EXPECT_DOUBLE_EQ(fresh.blossoms()[0].centerX, c.p) << c.position;
        EXPECT_EQ(fresh.blossoms()[0].season, c.season) << c.position;
        EXPECT_DOUBLE_EQ(fresh.events()[0].position, c.p) << c.position;
    }
}

TEST_F(EqualizerModelTest, BubbleStartsAreClampedInsideTheEdges) {
    struct Case {
        double p;
        double unit;
        double startX;
    };
    const std::vector<Case> cases = {
        {0.0, 0.0, 0.02}, {0.0, 1.0, 0.06}, {1.0, 1.0, 0.98}, {1.0, 0.0, 0.94}};
    for (const Case& c : cases) {
        EqualizerModel fresh(clock, random);
        random.queue({0.5, 0.0, c.unit});  // intensity, count 3, first bubble's offset
        fresh.keyPressed(c.p, AnimationStyle::deepsea, false);
        ASSERT_EQ(fresh.bubbles().size(), 3u);
        EXPECT_NEAR(fresh.bubbles()[0].startX, c.startX, 1e-12);
    }
}

TEST_F(EqualizerModelTest, FullArraysDropTheNewItemAndTakeNoDraws) {
    struct Case {
        AnimationStyle style;
        std::function<std::size_t()> count;
        std::size_t capacity;
    };
    const std::vector<Case> cases = {
        {AnimationStyle::ripple, [&] { return model.events().size(); }, 20},
        {AnimationStyle::blossom, [&] { return model.blossoms().size(); }, 10},
        {AnimationStyle::sapling, [&] { return model.saplings().size(); }, 6},
        {AnimationStyle::catpaw, [&] { return model.catpaws().size(); }, 8},
        {AnimationStyle::deepsea, [&] { return model.bubbles().size(); }, 35},
        {AnimationStyle::meteor, [&] { return model.particles().size(); }, 60},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 40; ++i) {
            model.keyPressed(0.1, c.style, false);
        }
        EXPECT_EQ(c.count(), c.capacity) << rawValue(c.style).toStdString();
        random.clearDraws();
        model.keyPressed(0.1, c.style, false);
        EXPECT_EQ(c.count(), c.capacity);
        // Only the press intensity and, for multi-item styles, the count are drawn.
        EXPECT_LE(random.draws().size(), 2u) << rawValue(c.style).toStdString();
    }
}

TEST_F(EqualizerModelTest, TwentyFirstEqualizerPressAddsNoEventButStillAWave) {
    random.setFallback(0.0);  // four particles per press, each living 0.5 s
    for (int i = 0; i < 20; ++i) {
        clock.set(referenceDate().addMSecs(i * 50));
        model.keyPressed(0.5, AnimationStyle::equalizer, false);
    }
    ASSERT_EQ(model.events().size(), 20u);
    const double oldest = model.events().front().date;
    const std::size_t waves = model.waves().size();
    ASSERT_LT(waves, 16u);
    clock.set(referenceDate().addMSecs(1000));
    model.keyPressed(0.5, AnimationStyle::equalizer, false);
    EXPECT_EQ(model.events().size(), 20u);
    EXPECT_DOUBLE_EQ(model.events().front().date, oldest);
    EXPECT_EQ(model.events().back().date, 0.95);
    EXPECT_EQ(model.waves().back().startDate, 1.0);
}

TEST_F(EqualizerModelTest, LiveParticlesBlockNewOnesUntilPruned) {
    random.setFallback(1.0);  // nine meteor sparks of 1.6 s per press
    for (int i = 0; i < 7; ++i) {
        model.keyPressed(0.5, AnimationStyle::meteor, false);
    }
    ASSERT_EQ(model.particles().size(), 60u);
    model.keyPressed(0.5, AnimationStyle::equalizer, false);
    EXPECT_EQ(model.particles().size(), 60u);
    EXPECT_EQ(model.events().size(), 1u);
    EXPECT_EQ(model.waves().size(), 1u);
    // The press prunes after adding, so expired particles still block it...
    clock.set(referenceDate().addMSecs(1600));
    model.keyPressed(0.5, AnimationStyle::meteor, false);
    EXPECT_EQ(model.particles().size(), 0u);
    // ...and once pruned there is room again.
    model.keyPressed(0.5, AnimationStyle::meteor, false);
    EXPECT_EQ(model.particles().size(), 9u);
}

TEST_F(EqualizerModelTest, PruneKeepsEventsUntilPastTwoPointOneAndOthersUntilTheirLifetime) {
    random.setFallback(0.0);  // particles live 0.5 s, bubbles 1.4 s
    model.keyPressed(0.5, AnimationStyle::equalizer, false);
    model.keyPressed(0.5, AnimationStyle::catpaw, false);
    model.keyPressed(0.5, AnimationStyle::deepsea, false);
    QSignalSpy eventsSpy(&model, &EqualizerModel::eventsChanged);

    struct Step {
        int msecs;
        std::size_t events, waves, particles, bubbles, catpaws;
    };
    const std::vector<Step> steps = {
        {499, 1, 1, 4, 3, 1},  {500, 1, 1, 0, 3, 1},  {699, 1, 1, 0, 3, 1},
        {700, 1, 0, 0, 3, 1},  {1399, 1, 0, 0, 3, 1}, {1400, 1, 0, 0, 0, 1},
        {1600, 1, 0, 0, 0, 0}, {2100, 1, 0, 0, 0, 0}, {2101, 0, 0, 0, 0, 0},
    };
    for (const Step& s : steps) {
        clock.set(referenceDate().addMSecs(s.msecs));
        model.prune();
        EXPECT_EQ(model.events().size(), s.events) << s.msecs;
        EXPECT_EQ(model.waves().size(), s.waves) << s.msecs;
        EXPECT_EQ(model.particles().size(), s.particles) << s.msecs;
        EXPECT_EQ(model.bubbles().size(), s.bubbles) << s.msecs;
        EXPECT_EQ(model.catpaws().size(), s.catpaws) << s.msecs;
    }
    // Every pass notifies, whether or not it removed anything.
    EXPECT_EQ(eventsSpy.count(), static_cast<int>(steps.size()));
}

TEST_F(EqualizerModelTest, RestHeightsAreAFaintShimmer) {
    // Frame times are seconds since 2001: around 8.5e8 today.
    for (double t : {0.0, 1.3, 1234.5, 850'000'000.0, 850'000'000.0 + 1.0 / 60}) {
        const auto h = model.computeBarHeights(48, t);
        ASSERT_EQ(h.size(), 48u);
        for (std::size_t i = 0; i < h.size(); ++i) {
            const double x = i / 48.0;
            const double w = 0.4 * std::sin(6.283 * x + 0.71 * t) +
                             0.35 * std::sin(15.71 * x + 1.37 * t) +
                             0.25 * std::sin(37.7 * x + 2.53 * t);
            EXPECT_NEAR(h[i], 0.018 * (0.5 * w + 0.5), 1e-7) << t << " " << i;
            EXPECT_GE(h[i], 0.0);
            EXPECT_LE(h[i], 0.018);
        }
    }
    model.keyPressed(0.5, AnimationStyle::equalizer, false);
    EXPECT_TRUE(model.computeBarHeights(0, 1.0).empty());
    EXPECT_TRUE(model.computeBarHeights(-3, 1.0).empty());
}

// Rest heights r give the shimmer wave w = r / 0.009 - 1, so the expected value of a lit bar
// is exact: base + 0.06 base w + r.
TEST_F(EqualizerModelTest, OneEventRaisesAGaussianAroundItsBar) {
    struct Case {
        int count;
        int centre;
        int reach;
        double sigma;
    };
    const std::vector<Case> cases = {
        {48, 23, 9, 3}, {27, 13, 6, 2}, {28, 13, 6, 2}, {42, 20, 9, 3}};
    const double time = 7.25;
    random.queue({1.0});  // intensity 1
    model.keyPressed(0.5, AnimationStyle::ripple, false);
    clock.set(referenceDate().addMSecs(80));  // envelope exactly 1
    EqualizerModel empty(clock, random);
    for (const Case& c : cases) {
        const auto h = model.computeBarHeights(c.count, time);
        const auto rest = empty.computeBarHeights(c.count, time);
        ASSERT_EQ(h.size(), static_cast<std::size_t>(c.count));
        for (int i = 0; i < c.count; ++i) {
            const int d = std::abs(i - c.centre);
            if (d > c.reach) {
                EXPECT_DOUBLE_EQ(h[i], rest[i]) << c.count << " bar " << i;
                continue;
            }
            const double base = std::min(1.0, std::exp(-0.5 * (d / c.sigma) * (d / c.sigma)));
            const double w = rest[i] / 0.009 - 1.0;
            EXPECT_NEAR(h[i], std::clamp(base + 0.06 * base * w + rest[i], 0.0, 1.0), 1e-9)
                << c.count << " bar " << i;
            EXPECT_GT(h[i], rest[i]);
        }
        const auto tallest = std::max_element(h.begin(), h.end()) - h.begin();
        EXPECT_EQ(tallest, c.centre) << c.count;
    }
}

TEST_F(EqualizerModelTest, EnvelopeAttacksThenDecays) {
    struct Case {
        int msecs;
        double share;  // of the intensity at the centre bar, before the shimmer
    };
    const std::vector<Case> cases = {
        {40, 0.5}, {80, 1.0}, {1040, std::pow(0.5, 2.4)}, {2000, 0.0}, {2050, 0.0}};
    random.queue({1.0});
    model.keyPressed(0.5, AnimationStyle::ripple, false);
    EqualizerModel empty(clock, random);
    for (const Case& c : cases) {
        clock.set(referenceDate().addMSecs(c.msecs));
        const double rest = empty.computeBarHeights(48, 0.0)[23];
        const double w = rest / 0.009 - 1.0;
        const double expected = std::clamp(c.share + 0.06 * c.share * w + rest, 0.0, 1.0);
        EXPECT_NEAR(model.computeBarHeights(48, 0.0)[23], expected, 1e-9) << c.msecs;
    }
}

TEST_F(EqualizerModelTest, PosterOverrideSeesAllTwelvePresses) {
    EqualizerModel poster(clock, random);
    const double first = 100.0;
    for (int i = 0; i < 12; ++i) {
        AnimClock::setOverride(first + 0.07 * i);
        poster.keyPressed(0.04 + 0.08 * i, AnimationStyle::equalizer, false);
    }
    AnimClock::setOverride(first + 1.02);
    ASSERT_EQ(poster.events().size(), 12u);
    for (const auto& event : poster.events()) {
        const double age = AnimClock::now(clock) - event.date;
        EXPECT_GE(age, 0.25 - 1e-9);
        EXPECT_LE(age, 1.02 + 1e-9);
    }
    const auto lit = poster.computeBarHeights(48, 0.0);
    EqualizerModel empty(clock, random);
    const auto rest = empty.computeBarHeights(48, 0.0);
    for (int i = 0; i < 12; ++i) {
        const int c = static_cast<int>((0.04 + 0.08 * i) * 47);
        EXPECT_GT(lit[c], rest[c] + 0.05) << i;
    }
}

// The cleanup timer prunes while active, and the model goes idle 3.2 s after the last press of
// a burst, not after the first. The timers are fired by hand: their intervals are what is real.
TEST_F(EqualizerModelTest, CleanupWhileActiveAndIdleAfterTheLastPress) {
    auto* cleanup =
        model.findChild<QTimer*>(QString::fromLatin1(EqualizerModel::kCleanupTimerName));
    auto* idle = model.findChild<QTimer*>(QString::fromLatin1(EqualizerModel::kIdleTimerName));
    ASSERT_NE(cleanup, nullptr);
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(cleanup->interval(), 1500);
    EXPECT_EQ(idle->interval(), 3200);
    EXPECT_TRUE(idle->isSingleShot());
    const auto fire = [](QTimer* timer) { QMetaObject::invokeMethod(timer, "timeout"); };

    QSignalSpy activeSpy(&model, &EqualizerModel::isActiveChanged);
    EXPECT_FALSE(model.isActive());
    fire(cleanup);  // idle: nothing to prune, nothing changes
    model.keyPressed(0.5, AnimationStyle::equalizer, false);
    EXPECT_TRUE(model.isActive());
    EXPECT_TRUE(idle->isActive());
    ASSERT_EQ(activeSpy.count(), 1);
    ASSERT_FALSE(model.particles().empty());

    clock.set(referenceDate().addSecs(10));  // everything has expired
    fire(cleanup);
    EXPECT_TRUE(model.particles().empty());
    EXPECT_TRUE(model.events().empty());
    EXPECT_TRUE(model.isActive());

    // A later press restarts the idle countdown from its full length.
    idle->stop();
    model.keyPressed(0.5, AnimationStyle::ripple, false);
    EXPECT_EQ(activeSpy.count(), 1);  // already active: no second notification
    EXPECT_TRUE(idle->isActive());
    EXPECT_GT(idle->remainingTime(), 3000);
    clock.set(referenceDate().addSecs(20));
    fire(idle);
    EXPECT_FALSE(model.isActive());
    EXPECT_EQ(activeSpy.count(), 2);
    EXPECT_TRUE(model.events().empty());  // the idle work pruned before going quiet
}

// A frame asks for the same heights twice (bounds, then bars); the kept result must follow every
// change of what they depend on, exactly as a model asked for the first time would give them.
// Presses are stamped through the override, as the poster stamps them, so that one can land
// in the past of a clock that has already been asked.
TEST_F(EqualizerModelTest, KeptHeightsFollowEveryChange) {
    struct Step {
        const char* what;
        int msecs;  // clock
        int count;
        double time;
        int pressAt;  // a key at 0.3 stamped at this time just before asking; -1 for none
        bool prune;
    };
    const std::vector<Step> steps = {
        {"rest", 1000, 48, 1.0, -1, false},
        {"asked again", 1000, 48, 1.0, -1, false},
        {"an earlier press, same clock", 1000, 48, 1.0, 900, false},
        {"later clock", 1080, 48, 1.0, -1, false},
        {"later time", 1080, 48, 2.0, -1, false},
        {"more bars", 1080, 60, 2.0, -1, false},
        {"second press", 1080, 60, 2.0, 1000, false},
        {"pruned", 3200, 60, 2.0, -1, true},
    };
    const auto press = [](EqualizerModel& m, int msecs) {
        AnimClock::setOverride(msecs / 1000.0);
        m.keyPressed(0.3, AnimationStyle::ripple, false);
        AnimClock::clearOverride();
    };
    std::vector<int> pressedAt;
    for (const Step& s : steps) {
        clock.set(referenceDate().addMSecs(s.msecs));
        if (s.pressAt >= 0) {
            press(model, s.pressAt);
            pressedAt.push_back(s.pressAt);
        }
        if (s.prune) {
            model.prune();
        }
        const auto kept = model.computeBarHeights(s.count, s.time);
        // The same history replayed into a model that has never been asked.
        FakeClock replayClock(referenceDate().addMSecs(s.msecs));
        ScriptedRandom replayRandom;
        EqualizerModel replay(replayClock, replayRandom);
        for (int msecs : pressedAt) {
            press(replay, msecs);
        }
        if (s.prune) {
            replay.prune();
        }
        EXPECT_EQ(kept, replay.computeBarHeights(s.count, s.time)) << s.what;
    }
}
