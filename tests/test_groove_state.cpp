#include <gtest/gtest.h>

#include "animation/GrooveState.h"
#include "support/ScriptedRandom.h"

namespace {

struct Press {
    double at;
    bool isSpace = false;
};

class GrooveStateTest : public ::testing::Test {
  protected:
    std::vector<std::optional<GrooveState::Judge>> play(const std::vector<double>& times,
                                                        double pos = 0.5) {
        std::vector<std::optional<GrooveState::Judge>> marks;
        for (double at : times) {
            state.spawn(pos, at, 0.8, false);
            if (state.judge() && state.judge()->t == at) {
                marks.push_back(state.judge()->judge);
            } else {
                marks.push_back(std::nullopt);
            }
        }
        return marks;
    }

    ScriptedRandom random;
    GrooveState state{random};
};

using J = GrooveState::Judge;
constexpr std::optional<J> none = std::nullopt;

std::vector<double> every(double gap, int count, double start = 0.0) {
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        times.push_back(start + gap * i);
    }
    return times;
}

}  // namespace

TEST_F(GrooveStateTest, JudgementSequences) {
    struct Case {
        const char* name;
        std::vector<double> times;
        std::vector<std::optional<J>> marks;
    };
    const std::vector<Case> cases = {
        {"steady 0.2 s", every(0.2, 5), {none, J::great, J::perfect, J::perfect, J::perfect}},
        {"speeding up", {0.0, 0.2, 0.4, 0.7, 1.3}, {none, J::great, J::perfect, J::great, J::cool}},
        {"below the floor", {0.0, 0.02, 0.06}, {none, J::great, J::perfect}},
        {"exactly 0.9 apart", {0.0, 0.9}, {none, J::great}},
        {"just past 0.9", {0.0, 0.9001}, {none, none}},
        {"slow second press", {0.0, 0.85}, {none, J::great}},
    };
    for (const Case& c : cases) {
        GrooveState fresh(random);
        std::vector<std::optional<J>> marks;
        for (double at : c.times) {
            fresh.spawn(0.5, at, 0.8, false);
            const bool markedNow = fresh.judge() && fresh.judge()->t == at;
            marks.push_back(markedNow ? std::optional<J>(fresh.judge()->judge) : none);
        }
        EXPECT_EQ(marks, c.marks) << c.name;
    }
}

TEST_F(GrooveStateTest, FirstPressOfARunHasNoJudgementAndKeepsTheOldMark) {
    play({0.0, 0.3});
    ASSERT_TRUE(state.judge());
    EXPECT_EQ(state.judge()->judge, J::great);
    state.spawn(0.7, 2.0, 0.8, false);  // new run
    EXPECT_EQ(state.combo(), 1);
    EXPECT_TRUE(state.gaps().empty());
    ASSERT_TRUE(state.judge());
    EXPECT_DOUBLE_EQ(state.judge()->t, 0.3);
    EXPECT_FALSE(state.notes().back().perfect);
}

TEST_F(GrooveStateTest, PerfectHitsThrowEightGoldSparksAtTheKey) {
    random.setFallback(0.5);
    play(every(0.2, 3), 0.3);
    ASSERT_EQ(state.sparks().size(), 8u);
    EXPECT_TRUE(state.notes().back().perfect);
    EXPECT_FALSE(state.notes().front().perfect);
    for (const auto& spark : state.sparks()) {
        EXPECT_DOUBLE_EQ(spark.hue, 48.0);
        EXPECT_DOUBLE_EQ(spark.x, 0.3);
        EXPECT_GE(spark.vy, 0.0);
        EXPECT_DOUBLE_EQ(spark.life, 0.45);
    }
    EXPECT_EQ(random.draws().size(), 8u * 4u);
}

TEST_F(GrooveStateTest, SpacePressesFlashAndFillTheSparksUpToNinety) {
    random.setFallback(1.0);
    play({0.0, 0.2});
    state.spawn(0.1, 0.4, 0.9, true);
    EXPECT_EQ(state.combo(), 3);  // the space continues the run
    EXPECT_EQ(state.gaps().size(), 2u);
    EXPECT_EQ(state.notes().size(), 2u);      // but adds no note
    EXPECT_DOUBLE_EQ(state.judge()->t, 0.2);  // and leaves the mark alone
    ASSERT_EQ(state.spaces().size(), 1u);
    EXPECT_DOUBLE_EQ(state.spaces()[0].intensity, 0.9);
    ASSERT_EQ(state.sparks().size(), 26u);
    const auto& spark = state.sparks()[0];
    EXPECT_DOUBLE_EQ(spark.x, 0.65);    // middle stretch, not the key
    EXPECT_NEAR(spark.vy, 0.0, 1e-12);  // angle 0
    EXPECT_DOUBLE_EQ(spark.vx, 0.9 * 0.6);
    EXPECT_DOUBLE_EQ(spark.life, 0.8);

    state.spawn(0.5, 0.5, 0.9, true);
    state.spawn(0.5, 0.6, 0.9, true);
    ASSERT_EQ(state.sparks().size(), 78u);
    random.clearDraws();
    state.spawn(0.5, 0.7, 0.9, true);
    EXPECT_EQ(state.sparks().size(), 90u);
    EXPECT_EQ(random.draws().size(), 12u * 6u);
}

TEST_F(GrooveStateTest, NotesKeepTheNewestTwentyFour) {
    play(every(0.01, 25));
    ASSERT_EQ(state.notes().size(), 24u);
    EXPECT_DOUBLE_EQ(state.notes().front().t, 0.01);
    EXPECT_DOUBLE_EQ(state.notes().back().t, 0.24);
}

TEST_F(GrooveStateTest, MilestonesBurstOncePerRun) {
    play(every(0.2, 9));
    EXPECT_TRUE(state.bursts().empty());
    play({1.8});
    EXPECT_EQ(state.bursts().size(), 1u);
    EXPECT_EQ(state.maxSeen(), 10);
    play(every(0.2, 15, 2.0));  // up to 25
    EXPECT_EQ(state.combo(), 25);
    EXPECT_EQ(state.bursts().size(), 2u);

    state.prune(10.0);  // lapse, and the bursts expire
    EXPECT_EQ(state.combo(), 0);
    EXPECT_TRUE(state.bursts().empty());
    play(every(0.2, 10, 20.0));
    EXPECT_EQ(state.bursts().size(), 1u);
}

TEST_F(GrooveStateTest, FeverStartsAtThirtyAndEndsWithTheRun) {
    const auto times = every(0.2, 31);
    for (int i = 0; i < 31; ++i) {
        state.spawn(0.5, times[i], 0.8, false);
        if (i < 29) {
            EXPECT_FALSE(state.feverSince()) << i;
        }
    }
    ASSERT_TRUE(state.feverSince());
    EXPECT_DOUBLE_EQ(*state.feverSince(), times[29]);
    state.spawn(0.5, times[30] + 1.0, 0.8, false);
    EXPECT_EQ(state.combo(), 1);
    EXPECT_FALSE(state.feverSince());
}

TEST_F(GrooveStateTest, PruneAgesAndComboLapse) {
    random.setFallback(0.0);       // sparks live 0.3 s
    play(every(0.25, 29, -7.25));  // quarter seconds stay exact
    state.prune(-0.01);            // make room for the last press's sparks
    play({0.0});
    ASSERT_TRUE(state.feverSince());
    const double last = 0.0;

    state.prune(last + 0.29);
    EXPECT_FALSE(state.sparks().empty());
    state.prune(last + 0.3);
    EXPECT_TRUE(state.sparks().empty());
    EXPECT_FALSE(state.notes().empty());
    state.prune(last + 0.55);
    EXPECT_TRUE(state.notes().empty());
    state.prune(last + 0.69);
    EXPECT_TRUE(state.judge());
    state.prune(last + 0.7);
    EXPECT_FALSE(state.judge());
    state.prune(last + 1.5);
    EXPECT_EQ(state.combo(), 30);
    EXPECT_TRUE(state.feverSince());
    state.prune(last + 1.5001);
    EXPECT_EQ(state.combo(), 0);
    EXPECT_FALSE(state.feverSince());
    EXPECT_TRUE(state.lastHit());
}

TEST_F(GrooveStateTest, SpacesAndBurstsExpire) {
    state.spawn(0.5, 0.0, 0.8, true);
    play(every(0.1, 9, 0.1));  // combo 10 at 0.9
    ASSERT_EQ(state.spaces().size(), 1u);
    ASSERT_EQ(state.bursts().size(), 1u);
    state.prune(0.7499);
    EXPECT_EQ(state.spaces().size(), 1u);
    state.prune(0.75);
    EXPECT_TRUE(state.spaces().empty());
    state.prune(0.9 + 0.8999);
    EXPECT_EQ(state.bursts().size(), 1u);
    state.prune(0.9 + 0.9);
    EXPECT_TRUE(state.bursts().empty());
}

TEST(GrooveJudge, RawValues) {
    EXPECT_EQ(rawValue(GrooveState::Judge::perfect), QStringLiteral("PERFECT"));
    EXPECT_EQ(judgeFromRawValue("GREAT"), GrooveState::Judge::great);
    EXPECT_EQ(judgeFromRawValue("COOL"), GrooveState::Judge::cool);
    EXPECT_FALSE(judgeFromRawValue("cool").has_value());
}
