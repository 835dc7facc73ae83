#include <gtest/gtest.h>

#include "support/StyleProbe.h"

namespace {

constexpr double W = StyleProbe::width;
constexpr double h = StyleProbe::height;

// A sapling press at time 0: full intensity, upright (lean 0), spread 1, leaf hue 0.27.
struct SaplingProbe : StyleProbe {
    explicit SaplingProbe(double position = 0.5, double lean = 0.0)
        : StyleProbe(AnimationStyle::sapling) {
        press(0, position, {1.0, unit(lean, -0.55, 0.55), 0.5, 0.5});
    }
};

}  // namespace

TEST(SaplingStyle, TheTrunkStandsOnTheEdgeAndTheCrownIsFarOut) {
    SaplingProbe probe;
    probe.settings.glow = 0;
    const QImage top = probe.render(0.8);
    probe.settings.flipped = true;
    const QImage bottom = probe.render(0.8);

    // The trunk stands on the edge at the key; the crown (M = 0.76 H = 53 points) is at the
    // far end, about 45 to 60 points out.
    EXPECT_GT(qAlpha(top.pixel(200, 1)), 180);
    EXPECT_GT(qAlpha(bottom.pixel(200, h - 2)), 180);
    EXPECT_GT(lightIn(top, QRect(0, 40, W, 30)), lightIn(top, QRect(0, 0, W, 30)));
}

TEST(SaplingStyle, ATreeStandsAtItsKeyAndLeansWithIt) {
    struct Case {
        double position;
        double lean;
    };
    const std::vector<Case> cases = {{0.2, 0}, {0.5, 0}, {0.8, 0}, {0.5, 0.55}, {0.5, -0.55}};
    for (const Case& c : cases) {
        SaplingProbe probe(c.position, c.lean);
        probe.settings.glow = 0;
        const QImage frame = probe.render(0.3);  // trunk and the start of the branches
        // The top leans 0.033 M (1.7 points) at most; the whole tree sits at the key.
        EXPECT_NEAR(centreOfLight(frame).x(), c.position * W + 0.62 * c.lean * 0.06 * 53.2, 1.0)
            << c.position << " " << c.lean;
        EXPECT_EQ(lightIn(frame, QRect(0, 0, c.position * W - 30, h)), 0);
        EXPECT_EQ(lightIn(frame, QRect(c.position * W + 30, 0, W, h)), 0);
    }
}

TEST(SaplingStyle, TheSeedOnlyFlashesAtTheRoot) {
    SaplingProbe probe;
    probe.settings.glow = 0;
    const QImage seed = probe.render(0.0);
    // At age 0 the trunk has no length: only the root flash shows, a small disc under a wide
    // fixed blur, near the root.
    EXPECT_GT(qAlpha(seed.pixel(200, 0)), 15);
    EXPECT_GT(qAlpha(seed.pixel(200, 0)), 3 * qAlpha(seed.pixel(200, 20)));
    EXPECT_EQ(lightIn(seed, QRect(0, 45, W, h)), 0);
    EXPECT_EQ(lightIn(seed, QRect(0, 0, 150, h)), 0);
    // A quarter second later the flash is gone and the trunk reaches far out.
    const QImage grown = probe.render(0.3);
    EXPECT_GT(lightIn(grown, QRect(195, 45, 10, 5)), 0);
    EXPECT_EQ(lightIn(grown, QRect(0, 0, 180, h)), 0) << "no flash glow beside the trunk";
}

TEST(SaplingStyle, LeavesSwayWithTheFrameTimeOnceGrown) {
    SaplingProbe probe;
    probe.settings.glow = 0;
    const QImage first = probe.render(1.0, 10.0);
    const QImage same = probe.render(1.0, 10.0);
    const QImage later = probe.render(1.0, 10.4);
    EXPECT_EQ(largestDifference(first, same), 0);
    EXPECT_GT(largestDifference(first, later), 40);
    // The wood does not sway: the trunk near the edge is the same.
    EXPECT_EQ(largestDifference(first.copy(180, 0, 40, 20), later.copy(180, 0, 40, 20)), 0);
}
