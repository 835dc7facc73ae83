#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "support/StyleProbe.h"

// What every style promises, checked the same way for all nine: the picture at the other edge is
// the mirror image, a press lights the screen at its key, an item draws nothing outside its
// life, and the glow layers switch on just above five hundredths.

namespace {

constexpr double W = StyleProbe::width;
constexpr double h = StyleProbe::height;

struct LifeCheck {
    double now;
    bool lit;
};

struct StyleCase {
    AnimationStyle style;
    const char* name;
    // One press at time 0 at `position`, with the random draws the case needs.
    std::function<void(StyleProbe&, double position)> press;
    double scale = 1.0;  // the height setting of every frame drawn
    double frameTime = 0.0;
    // Mirror check: at `age` the light comes within `edgeGap` rows of the attached edge.
    double age = 0.0;
    double edgeGap = 1.0;
    // Key check: the light at `keyAge` centres on each key within `keyTolerance` points and
    // reaches no further than `reach` beside it (0: not checked).
    std::vector<double> keys = {0.15, 0.5, 0.85};
    double keyAge = 0.0;
    double keyGlow = 0.0;
    double keyTolerance = 0.05 * W;
    double reach = 0.0;
    // Added light or none, by model time.
    std::vector<LifeCheck> life;
    // Glow check at `glowAge`: gated styles add light just above 0.05, at least by `glowGain`.
    double glowAge = 0.0;
    bool glowGated = true;
    double glowGain = 1.0;
};

void pressWith(StyleProbe& probe, double position, const std::vector<double>& units) {
    probe.press(0, position, units);
}

// Five identical meteor sparks straight away from the edge: vy 0.35, life 1.6 s, size 4.2.
std::vector<double> meteorUnits() {
    std::vector<double> units = {1.0, 0.0};
    for (int i = 0; i < 5; ++i) {
        units.insert(units.end(),
                     {0.5, 0.5, StyleProbe::unit(0.35, 0.04, 0.35), StyleProbe::unit(1.6, 0.5, 1.6),
                      0.5, StyleProbe::unit(4.2, 1.5, 4.2), 1.0});
    }
    return units;
}

// Three deep-sea bubbles straight above the key, speed 0.25, living 2 s.
std::vector<double> bubbleUnits() {
    std::vector<double> units = {1.0, 0.0};
    for (int i = 0; i < 3; ++i) {
        units.insert(units.end(),
                     {0.5, StyleProbe::unit(0.04, 0.024, 0.068), StyleProbe::unit(0.25, 0.16, 0.38),
                      0.0, 0.0, 0.0, 0.5, StyleProbe::unit(2.0, 1.4, 2.8), 1.0});
    }
    return units;
}

// Full intensity and the longest lives for every draw.
void fullStrength(StyleProbe& probe, double position) {
    probe.random.setFallback(1.0);
    pressWith(probe, position, {});
}

const std::vector<StyleCase>& cases() {
    static const std::vector<StyleCase> all = {
        {.style = AnimationStyle::equalizer,
         .name = "equalizer",
         .press = fullStrength,
         .scale = 0.7,
         .frameTime = 3.0,
         .age = 0.08,
         .keyAge = 0.08,
         .life = {{-0.5, false}, {-0.01, false}, {0.08, true}, {1.0, true}, {2.0, false}},
         .glowAge = 0.3},
        {.style = AnimationStyle::ripple,
         .name = "ripple",
         .press = fullStrength,
         .scale = 0.7,
         .frameTime = 3.0,
         .age = 0.3,
         .keyAge = 0.05,
         .life = {{-0.5, false}, {-0.01, false}, {0.05, true}, {1.0, true}, {2.0, false}},
         .glowAge = 0.3,
         .glowGated = false},
        {.style = AnimationStyle::flow,
         .name = "flow",
         .press = fullStrength,
         .scale = 0.7,
         .frameTime = 3.0,
         .age = 0.2,
         .keys = {0.2, 0.5, 0.75},
         .keyAge = 0.05,
         .life = {{-0.5, false}, {-0.01, false}, {0.05, true}, {5.0, true}, {6.0, false}},
         .glowAge = 0.3},
        {.style = AnimationStyle::groove,
         .name = "groove",
         .press = [](StyleProbe& p, double x) { pressWith(p, x, {}); },
         .age = 0.1,
         .edgeGap = 3,
         .keyAge = 0.1,
         .keyGlow = 0.7,
         .keyTolerance = 0.06 * W,
         .life = {{-0.5, false}, {-0.01, false}, {0.1, true}, {1.0, false}},
         .glowAge = 0.1},
        {.style = AnimationStyle::meteor,
         .name = "meteor",
         .press = [](StyleProbe& p, double x) { pressWith(p, x, meteorUnits()); },
         .age = 0.4,
         .edgeGap = 3,
         .keys = {0.1, 0.5, 0.9},
         .keyAge = 0.3,
         .keyGlow = 1.0,
         .keyTolerance = 2,
         .reach = 50,
         // (1 - age / 1.6)^1.8 crosses the 0.01 cut-off at about 1.476 s.
         .life =
             {{-0.01, false}, {0.0, true}, {1.47, true}, {1.49, false}, {1.6, false}, {2.0, false}},
         .glowAge = 0.4,
         .glowGain = 1.2},
        {.style = AnimationStyle::blossom,
         .name = "blossom",
         .press =
             [](StyleProbe& p, double x) {
                 pressWith(p, x, {1.0, 0.0, 0.0, 0.5});
             },
         .age = 0.2,
         .keyAge = 0.25,
         .keyTolerance = 4,
         // (1 - age / 1.8)^1.4 crosses the 0.015 cut-off at about 1.71 s.
         .life = {{-0.01, false}, {0.0, true}, {1.70, true}, {1.72, false}, {1.8, false}},
         .glowAge = 0.1},
        {.style = AnimationStyle::sapling,
         .name = "sapling",
         .press =
             [](StyleProbe& p, double x) {
                 pressWith(p, x, {1.0, 0.5, 0.5, 0.5});
             },
         .frameTime = 3.0,
         .age = 0.8,
         .keys = {0.2, 0.5, 0.8},
         .keyAge = 0.3,
         .keyTolerance = 1.0,
         .reach = 30,
         // Full until 65 % of 2.2 s, then (1 - (t - 0.65) / 0.35)^1.8 crosses 0.015 at 2.125 s.
         .life = {{-0.01, false}, {0.0, true}, {2.11, true}, {2.14, false}, {2.2, false}},
         .glowAge = 0.8,
         .glowGain = 1.02},
        {.style = AnimationStyle::deepsea,
         .name = "deepsea",
         .press = [](StyleProbe& p, double x) { pressWith(p, x, bubbleUnits()); },
         .frameTime = 0.3,  // all twelve ambient bubbles on screen
         .age = 1.0,
         .edgeGap = 25,  // the bubbles have risen 28 points by then
         .keyAge = 1.0,
         .keyTolerance = 3,
         .reach = 15,
         // Full until 72 % of the 2 s life, then (1 - (t - 0.72) / 0.28)^1.6 crosses 0.02 at
         // about 1.95 s.
         .life =
             {{-0.01, false}, {0.0, true}, {1.9, true}, {1.96, false}, {2.0, false}, {3.0, false}},
         .glowAge = 0.6},
        {.style = AnimationStyle::catpaw,
         .name = "catpaw",
         // Intensity 0.6: the fade's (1 - q)^1.6 * 0.6 reaches the 0.01 cut-off at about 1.53 s.
         .press =
             [](StyleProbe& p, double x) {
                 pressWith(p, x,
                           {StyleProbe::unit(0.6, 0.58, 1.0), 0.5, StyleProbe::unit(1.0, 0.7, 1.35),
                            0.0});
             },
         .age = 0.5,
         .keys = {0.2, 0.5, 0.8},
         .keyAge = 0.5,
         .keyTolerance = 1.5,
         .reach = 30,
         // Nothing at the first instant: the paw pops up from nothing.
         .life = {{-0.01, false},
                  {0.0, false},
                  {0.05, true},
                  {1.52, true},
                  {1.54, false},
                  {1.6, false}},
         .glowAge = 0.5},
    };
    return all;
}

// The light that the press adds over the same style with no press at all (some styles draw a
// resting picture: the equalizer's shimmer, the flow's wave, the deep sea's ambient bubbles).
QImage addedLight(const QImage& withKey, const QImage& alone) {
    QImage result(withKey.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < result.height(); ++y) {
        for (int x = 0; x < result.width(); ++x) {
            const int added = std::max(0, qAlpha(withKey.pixel(x, y)) - qAlpha(alone.pixel(x, y)));
            result.setPixel(x, y, qRgba(added, added, added, added));
        }
    }
    return result;
}

const StyleCase& caseOf(AnimationStyle style) {
    for (const StyleCase& c : cases()) {
        if (c.style == style) {
            return c;
        }
    }
    throw std::logic_error("a style without a contract case");
}

// The first row from the top with any light; the height when there is none.
int firstLitRow(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        if (lightIn(image, QRect(0, y, image.width(), 1)) > 0) {
            return y;
        }
    }
    return image.height();
}

class StyleContract : public ::testing::TestWithParam<AnimationStyle> {
  protected:
    const StyleCase& styleCase() const { return caseOf(GetParam()); }

    // A probe pressed at `position`, and one of the same style left alone.
    struct Pair {
        StyleProbe pressed;
        StyleProbe alone;
        Pair(AnimationStyle style, double scale) : pressed(style), alone(style) {
            for (StyleProbe* p : {&pressed, &alone}) {
                p->settings.scale = scale;
            }
        }
        void set(bool flipped, double glow) {
            for (StyleProbe* p : {&pressed, &alone}) {
                p->settings.flipped = flipped;
                p->settings.glow = glow;
            }
        }
        QImage added(double now, double T) {
            return addedLight(pressed.render(now, T), alone.render(now, T));
        }
    };

    std::unique_ptr<Pair> pressedAt(double position) const {
        auto pair = std::make_unique<Pair>(GetParam(), styleCase().scale);
        styleCase().press(pair->pressed, position);
        return pair;
    }
};

}  // namespace

TEST(StyleContractCases, EveryStyleHasOneCase) {
    for (AnimationStyle style : AnimationStyles::allCases) {
        EXPECT_EQ(std::count_if(cases().begin(), cases().end(),
                                [style](const StyleCase& c) { return c.style == style; }),
                  1)
            << rawValue(style).toStdString();
    }
}

TEST_P(StyleContract, RisesFromTheAttachedEdgeAndMirrorsAtTheOther) {
    const StyleCase& c = styleCase();
    auto pair = pressedAt(0.3);
    for (double glow : {0.0, 1.0}) {
        pair->set(false, glow);
        const QImage top = pair->added(c.age, c.frameTime);
        pair->set(true, glow);
        const QImage bottom = pair->added(c.age, c.frameTime);
        ASSERT_GT(totalLight(top), 0) << "glow " << glow;
        EXPECT_LE(firstLitRow(top), c.edgeGap) << "glow " << glow;
        EXPECT_LE(firstLitRow(bottom.mirrored(false, true)), c.edgeGap) << "glow " << glow;
        EXPECT_LT(mirrorMismatch(top, bottom), 0.05) << "glow " << glow;
    }
}

TEST_P(StyleContract, LightsTheScreenAtItsKey) {
    const StyleCase& c = styleCase();
    for (double position : c.keys) {
        auto pair = pressedAt(position);
        pair->set(false, c.keyGlow);
        const QImage added = pair->added(c.keyAge, c.frameTime);
        ASSERT_GT(totalLight(added), 0) << position;
        EXPECT_NEAR(centreOfLight(added).x(), position * W, c.keyTolerance) << position;
        if (c.reach > 0) {
            EXPECT_EQ(lightIn(added, QRect(0, 0, position * W - c.reach, h)), 0) << position;
            EXPECT_EQ(lightIn(added, QRect(position * W + c.reach, 0, W, h)), 0) << position;
        }
    }
}

TEST_P(StyleContract, DrawsNothingOutsideItsLife) {
    const StyleCase& c = styleCase();
    auto pair = pressedAt(0.5);
    for (const LifeCheck& check : c.life) {
        EXPECT_EQ(totalLight(pair->added(check.now, c.frameTime)) > 0, check.lit)
            << "at " << check.now;
    }
}

TEST_P(StyleContract, GlowLayersSwitchOnJustAboveFiveHundredths) {
    const StyleCase& c = styleCase();
    auto pair = pressedAt(0.5);
    const auto at = [&](double glow) {
        pair->set(false, glow);
        return pair->pressed.render(c.glowAge, c.frameTime);
    };
    const QImage none = at(0.0);
    const QImage atGate = at(0.05);
    const QImage above = at(0.051);
    // The crisp parts do not depend on the glow setting at all.
    EXPECT_EQ(largestDifference(none, atGate), 0);
    if (c.glowGated) {
        EXPECT_GT(largestDifference(atGate, above), 0);
        EXPECT_GE(totalLight(above), totalLight(atGate) * c.glowGain);
    } else {
        EXPECT_EQ(largestDifference(atGate, above), 0);
        EXPECT_EQ(largestDifference(none, at(1.0)), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryStyle, StyleContract,
                         ::testing::ValuesIn(AnimationStyles::allCases.begin(),
                                             AnimationStyles::allCases.end()),
                         [](const ::testing::TestParamInfo<AnimationStyle>& info) {
                             return std::string(caseOf(info.param).name);
                         });
