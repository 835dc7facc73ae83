#include <gtest/gtest.h>

#include "support/StyleProbe.h"

namespace {

constexpr double W = StyleProbe::width;
constexpr double h = StyleProbe::height;

// Units for a deep-sea press of three identical bubbles straight above the key: no sideways
// offset, radius 0.04, the given speed, wobble 0.028 wide, lifetime and intensity as given.
std::vector<double> bubbleUnits(double speed, double lifetime, double intensity = 1.0) {
    std::vector<double> units = {StyleProbe::unit(intensity, 0.58, 1.0), 0.0};
    for (int i = 0; i < 3; ++i) {
        units.insert(units.end(), {0.5, StyleProbe::unit(0.04, 0.024, 0.068),
                                   StyleProbe::unit(speed, 0.16, 0.38), 0.0, 0.0, 0.0, 0.5,
                                   StyleProbe::unit(lifetime, 1.4, 2.8), 1.0});
    }
    return units;
}

// The light that key bubbles add over the ambient bubbles alone (same frame time).
QImage keyLight(const QImage& withKeys, const QImage& ambientOnly) {
    QImage result(withKeys.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < result.height(); ++y) {
        for (int x = 0; x < result.width(); ++x) {
            const int added =
                std::max(0, qAlpha(withKeys.pixel(x, y)) - qAlpha(ambientOnly.pixel(x, y)));
            result.setPixel(x, y, qRgba(added, added, added, added));
        }
    }
    return result;
}

// A frame time at which all twelve ambient bubbles are on screen.
constexpr double ambientT = 0.3;

struct DeepSeaProbe : StyleProbe {
    DeepSeaProbe() : StyleProbe(AnimationStyle::deepsea) {}
};

// A paw pressed at time 0: intensity as given, upright, size scale 1, on the edge.
struct CatPawProbe : StyleProbe {
    explicit CatPawProbe(double position = 0.5, double intensity = 1.0)
        : StyleProbe(AnimationStyle::catpaw) {
        press(0, position, {unit(intensity, 0.58, 1.0), 0.5, unit(1.0, 0.7, 1.35), 0.0});
    }
};

}  // namespace

TEST(DeepSeaStyle, BubblesRiseFromTheAttachedEdgeSlowingDown) {
    // Distance from the edge 1.6 * sqrt(age) * speed * H: 0.4 H after 1 s, 0.6 H after 2.25 s.
    struct Case {
        double age;
        double distance;
    };
    const std::vector<Case> cases = {{0.25, 14}, {1.0, 28}, {2.25, 42}};
    for (bool flipped : {false, true}) {
        for (const Case& c : cases) {
            // Crisp bubbles only: glow cut off by the edge would pull the centre away from it.
            DeepSeaProbe ambient;
            ambient.settings.flipped = flipped;
            ambient.settings.glow = 0;
            DeepSeaProbe probe;
            probe.settings.flipped = flipped;
            probe.settings.glow = 0;
            probe.press(0, 0.5, bubbleUnits(0.25, 2.8));
            const QImage added =
                keyLight(probe.render(c.age, ambientT), ambient.render(c.age, ambientT));
            const QPointF centre = centreOfLight(added);
            EXPECT_NEAR(centre.x(), 0.5 * W, 3) << c.age;
            EXPECT_NEAR(centre.y(), flipped ? h - c.distance : c.distance, 3)
                << c.age << (flipped ? " bottom" : " top");
        }
    }
}

TEST(DeepSeaStyle, TheSeaIsNeverEmpty) {
    DeepSeaProbe ambient;
    for (double now : {0.0, 1.0, 3.0, 30.0}) {
        EXPECT_GT(totalLight(ambient.render(now, ambientT)), 0) << now;
    }
}

TEST(DeepSeaStyle, EdgeGlintsAboveTenPercentGlow) {
    DeepSeaProbe probe;
    probe.press(0, 0.5, bubbleUnits(0.38, 2.8));
    const auto frameAt = [&](double glow) {
        probe.settings.glow = glow;
        return probe.render(0.6, ambientT);
    };
    // The glint is a faint blurred ellipse on the edge under a fresh bubble. A glow step too
    // small to change the glow layers shows it coming on just above 0.1 and nowhere else.
    probe.settings.scale = 2;  // big bubbles, a glint big enough to see
    const QImage atGlintGate = frameAt(0.1);
    EXPECT_EQ(largestDifference(frameAt(0.1 - 1e-9), atGlintGate), 0);
    const QImage withGlint = frameAt(0.1 + 1e-9);
    EXPECT_GT(largestDifference(atGlintGate, withGlint), 0);
    EXPECT_EQ(largestDifference(atGlintGate.copy(0, 12, W, h), withGlint.copy(0, 12, W, h)), 0);
    EXPECT_EQ(largestDifference(atGlintGate.copy(0, 0, 170, h), withGlint.copy(0, 0, 170, h)), 0);
}

TEST(CatPawStyle, ThePadSitsOnTheEdgeWithTheToesBeyondIt) {
    CatPawProbe probe;
    probe.settings.glow = 0;
    const QImage top = probe.render(0.5);
    // Size S = 0.88 H; the pad reaches from the edge to 0.4 S and the toes beyond it to 0.65 S.
    EXPECT_GT(qAlpha(top.pixel(200, 1)), 240);
    EXPECT_GT(qAlpha(top.pixel(200, 33)), 240) << "the broad middle toe";
    EXPECT_EQ(lightIn(top, QRect(0, 42, W, h)), 0);
}

TEST(CatPawStyle, PopHoldAndFade) {
    // The pad's middle, 0.19 S from the edge, shows the paw's opacity; with intensity 0.6 the
    // fade starts from 0.6 * 0.6. Fade cut-off: (1 - q)^1.6 * 0.6 <= 0.01 at about 1.53 s.
    struct Case {
        double now;
        int padAlpha;  // -1: nothing drawn at all
    };
    const std::vector<Case> cases = {
        {0.0, -1},  // a0 = 0 at the first instant
        {0.05, static_cast<int>(0.97 * 0.6 * 255)},
        {0.718, static_cast<int>(0.6 * 255)},    // t = 0.449, still holding
        {0.7205, static_cast<int>(0.36 * 255)},  // t = 0.4503, the fade has begun
        {1.52, 0},                               // drawn, but faint
        {1.54, -1},
        {1.6, -1},
    };
    for (const Case& c : cases) {
        CatPawProbe probe(0.5, 0.6);
        probe.settings.glow = 0;
        const QImage frame = probe.render(c.now);
        if (c.padAlpha < 0) {
            EXPECT_EQ(totalLight(frame), 0) << c.now;
            continue;
        }
        EXPECT_GT(totalLight(frame), 0) << c.now;
        if (c.padAlpha > 0) {
            const double S = (c.now < 0.18 ? 0.05 / 0.18 / 0.65 * 1.18 : 1.0) * 0.88 * h;
            EXPECT_NEAR(qAlpha(frame.pixel(200, static_cast<int>(0.19 * S))), c.padAlpha, 3)
                << c.now;
        }
    }
}

TEST(CatPawStyle, TheGlowSpreadsPastTheToesOnlyAboveTheGate) {
    CatPawProbe probe;
    probe.settings.glow = 0.05;
    EXPECT_EQ(lightIn(probe.render(0.5), QRect(0, 45, W, h)), 0);
    probe.settings.glow = 0.051;
    EXPECT_GT(lightIn(probe.render(0.5), QRect(0, 45, W, h)), 0);
}
