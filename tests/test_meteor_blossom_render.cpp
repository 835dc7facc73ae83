#include <gtest/gtest.h>

#include "support/StyleProbe.h"

namespace {

constexpr double W = StyleProbe::width;
constexpr double h = StyleProbe::height;

// Units for one meteor press: full press intensity, five identical sparks going straight away
// from the edge from the key's place.
std::vector<double> meteorUnits(double vy, double lifetime, double size, double factor = 1.0) {
    std::vector<double> units = {1.0, 0.0};  // intensity 1, 5 particles
    for (int i = 0; i < 5; ++i) {
        units.insert(
            units.end(),
            {0.5, 0.5, StyleProbe::unit(vy, 0.04, 0.35), StyleProbe::unit(lifetime, 0.5, 1.6), 0.5,
             StyleProbe::unit(size, 1.5, 4.2), StyleProbe::unit(factor, 0.5, 1.0)});
    }
    return units;
}

// Units for one blossom press: full intensity, five petals, no turn of the fan.
std::vector<double> blossomUnits(double intensity = 1.0) {
    return {StyleProbe::unit(intensity, 0.58, 1.0), 0.0, 0.0, 0.5};
}

// A meteor press at time 0: sparks that live 1.6 s, climbing at 0.35 widths per second.
struct MeteorProbe : StyleProbe {
    explicit MeteorProbe(double position = 0.5) : StyleProbe(AnimationStyle::meteor) {
        press(0, position, meteorUnits(0.35, 1.6, 4.2));
    }
};

// A blossom press at time 0.
struct BlossomProbe : StyleProbe {
    explicit BlossomProbe(double position = 0.5) : StyleProbe(AnimationStyle::blossom) {
        press(0, position, blossomUnits());
    }
};

}  // namespace

TEST(MeteorStyle, SparksFlyAboutTenPointsOutWithTheirHeadLeading) {
    MeteorProbe probe;
    probe.settings.glow = 0;  // crisp shapes only: glow spreads far
    const QImage top = probe.render(0.4);

    // The head is (0.35 * 0.4 + 0.05 * 0.16) * 70 = 10.4 points from the edge, the trail
    // behind it reaches back towards the edge.
    const QPointF topCentre = centreOfLight(top);
    EXPECT_NEAR(topCentre.x(), 0.5 * W, 2);
    EXPECT_GT(topCentre.y(), 3);
    EXPECT_LT(topCentre.y(), 11);
    EXPECT_GT(lightIn(top, QRect(0, 0, W, 13)), 0.99 * totalLight(top));
    EXPECT_GT(lightIn(top, QRect(0, 8, W, 5)), 0.2 * totalLight(top)) << "the bright head";
}

TEST(BlossomStyle, TheWhiteCentreSitsOnTheEdgeAtTheKey) {
    BlossomProbe probe;
    const QImage top = probe.render(0.2);
    probe.settings.flipped = true;
    const QImage bottom = probe.render(0.2);
    EXPECT_GT(qAlpha(top.pixel(200, 0)), 150);
    EXPECT_GT(qAlpha(bottom.pixel(200, h - 1)), 150);
}

TEST(BlossomStyle, TheFlowerStandsAtTheKeyInTheColoursOfItsSeason) {
    struct Case {
        double position;
        bool orange;  // summer (third quarter) is orange, spring and winter are pink to red
    };
    const std::vector<Case> cases = {{0.3, false}, {0.6, true}, {0.8, false}};
    for (const Case& c : cases) {
        BlossomProbe probe(c.position);
        probe.settings.glow = 0;
        const QImage frame = probe.render(0.25);
        EXPECT_NEAR(centreOfLight(frame).x(), c.position * W, 4) << c.position;
        double green = 0;
        double blue = 0;
        for (int y = 0; y < frame.height(); ++y) {
            for (int x = 0; x < frame.width(); ++x) {
                green += qGreen(frame.pixel(x, y));
                blue += qBlue(frame.pixel(x, y));
            }
        }
        EXPECT_EQ(green > blue, c.orange) << c.position;
    }
}

TEST(BlossomStyle, TheFlashGlowsEvenWithTheGlowOff) {
    BlossomProbe probe;
    probe.settings.glow = 0.0;
    // The white flash is a blurred layer even with glow off: light well beside the crisp
    // centre disc, which is only about 1.4 points wide.
    EXPECT_GT(qAlpha(probe.render(0.1).pixel(200 + 8, 2)), 20);
    EXPECT_EQ(qAlpha(probe.render(0.3).pixel(200 + 8, 2)), 0) << "the flash is over after 0.22 s";
}
