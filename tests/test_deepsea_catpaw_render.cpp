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

TEST(DeepSeaStyle, BubblesRiseAboveTheirKey) {
    for (double position : {0.15, 0.5, 0.85}) {
        DeepSeaProbe ambient;
        ambient.settings.glow = 0;
        DeepSeaProbe probe;
        probe.settings.glow = 0;
        probe.press(0, position, bubbleUnits(0.25, 2.8));
        const QImage added = keyLight(probe.render(1.0, ambientT), ambient.render(1.0, ambientT));
        EXPECT_NEAR(centreOfLight(added).x(), position * W, 3) << position;
        EXPECT_EQ(lightIn(added, QRect(0, 0, position * W - 15, h)), 0) << position;
        EXPECT_EQ(lightIn(added, QRect(position * W + 15, 0, W, h)), 0) << position;
    }
}

TEST(DeepSeaStyle, AmbientBubblesAloneOnceTheKeyBubblesAreGone) {
    // Full until 72 % of the life, then (1 - (t - 0.72) / 0.28)^1.6 crosses the 0.02 cut-off:
    // with a 2 s life at about 1.95 s.
    struct Case {
        double now;
        bool keyLit;
    };
    const std::vector<Case> cases = {
        {-0.01, false}, {0.0, true}, {1.9, true}, {1.96, false}, {2.0, false}, {3.0, false},
    };
    DeepSeaProbe ambient;
    DeepSeaProbe probe;
    probe.press(0, 0.5, bubbleUnits(0.25, 2.0));
    for (const Case& c : cases) {
        const QImage alone = ambient.render(c.now, ambientT);
        EXPECT_GT(totalLight(alone), 0) << "the sea is never empty";
        EXPECT_EQ(largestDifference(probe.render(c.now, ambientT), alone) > 0, c.keyLit) << c.now;
    }
}

TEST(DeepSeaStyle, GlowAboveFivePercentAndEdgeGlintsAboveTenPercent) {
    DeepSeaProbe probe;
    probe.press(0, 0.5, bubbleUnits(0.38, 2.8));
    const auto frameAt = [&](double glow) {
        probe.settings.glow = glow;
        return probe.render(0.6, ambientT);
    };
    EXPECT_EQ(largestDifference(frameAt(0.0), frameAt(0.05)), 0);
    EXPECT_GT(totalLight(frameAt(0.051)), totalLight(frameAt(0.05)));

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

TEST(CatPawStyle, PawsPrintOnTheAttachedEdgeAndTheFrameFlipsWithIt) {
    CatPawProbe probe;
    probe.settings.glow = 0;
    const QImage top = probe.render(0.5);
    probe.settings.flipped = true;
    const QImage bottom = probe.render(0.5);

    // Size S = 0.88 H; the pad reaches from the edge to 0.4 S and the toes beyond it to 0.65 S.
    EXPECT_GT(qAlpha(top.pixel(200, 1)), 240);
    EXPECT_GT(qAlpha(top.pixel(200, 33)), 240) << "the broad middle toe";
    EXPECT_EQ(lightIn(top, QRect(0, 42, W, h)), 0);
    EXPECT_LT(mirrorMismatch(top, bottom), 0.05);

    probe.settings.glow = 1;
    probe.settings.flipped = false;
    const QImage glowingTop = probe.render(0.5);
    probe.settings.flipped = true;
    EXPECT_LT(mirrorMismatch(glowingTop, probe.render(0.5)), 0.05);
}

TEST(CatPawStyle, APawLandsAtItsKey) {
    for (double position : {0.2, 0.5, 0.8}) {
        CatPawProbe probe(position);
        probe.settings.glow = 0;
        const QImage frame = probe.render(0.5);
        EXPECT_NEAR(centreOfLight(frame).x(), position * W, 1.5) << position;
        EXPECT_EQ(lightIn(frame, QRect(0, 0, position * W - 30, h)), 0) << position;
        EXPECT_EQ(lightIn(frame, QRect(position * W + 30, 0, W, h)), 0) << position;
    }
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

TEST(CatPawStyle, GlowLayersSwitchOnJustAboveFivePercent) {
    CatPawProbe probe;
    probe.settings.glow = 0.0;
    const QImage none = probe.render(0.5);
    probe.settings.glow = 0.05;
    const QImage atGate = probe.render(0.5);
    probe.settings.glow = 0.051;
    const QImage above = probe.render(0.5);

    EXPECT_EQ(largestDifference(none, atGate), 0);
    EXPECT_GT(lightIn(above, QRect(0, 45, W, h)), 0) << "glow spreads past the toes";
    EXPECT_EQ(lightIn(atGate, QRect(0, 45, W, h)), 0);
}
