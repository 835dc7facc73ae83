#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "model/KeyPositions.h"

namespace {

TEST(KeyPositionsTable, HoldsSeventySevenDistinctTwoDecimalEntries) {
    const auto& entries = KeyPositions::orderedEntries();
    EXPECT_EQ(entries.size(), 77u);
    EXPECT_EQ(KeyPositions::table().size(), 77);

    std::set<qint64> codes;
    for (const auto& [code, x] : entries) {
        EXPECT_TRUE(codes.insert(code).second) << "repeated code " << code;
        EXPECT_GE(x, 0.0);
        EXPECT_LE(x, 1.0);
        EXPECT_NEAR(x * 100.0, std::round(x * 100.0), 1e-9) << "code " << code;
        EXPECT_EQ(KeyPositions::table().value(code, -1.0), x);
    }
    // First and last of the stored order.
    EXPECT_EQ(entries.front(), std::make_pair(qint64{50}, 0.02));
    EXPECT_EQ(entries.back(), std::make_pair(qint64{53}, 0.03));
}

struct FractionCase {
    qint64 code;
    double x;
};

TEST(KeyPositionsTable, KnownKeysSitWhereTheKeyboardHasThem) {
    const std::vector<FractionCase> cases = {
        {0, 0.12},   {12, 0.11},  {49, 0.50},  {28, 0.50},  {59, 0.14}, {19, 0.14},
        {58, 0.20},  {20, 0.20},  {55, 0.28},  {118, 0.28}, {51, 0.88}, {123, 0.88},
        {125, 0.93}, {126, 0.93}, {124, 0.96}, {63, 0.09},  {36, 0.87}, {60, 0.84},
        {111, 0.81}, {53, 0.03},  {42, 0.83},  {61, 0.79},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeyPositions::table().value(c.code, -1.0), c.x) << "code " << c.code;
    }
}

TEST(KeyPositionsScreen, KeysWithoutAPlaceGiveNothing) {
    // Right control, forward delete, home/end/page keys, help, keypad, F13+, ISO section.
    for (qint64 code : {62, 117, 115, 119, 116, 121, 114, 82, 83, 65, 67, 69, 75, 76,  78,
                        81, 89,  92,  105, 107, 113, 106, 64, 79, 80, 90, 10, -1, 127, 1000}) {
        EXPECT_FALSE(KeyPositions::screenPosition(code, 0.075, 0.85).has_value()) << code;
    }
}

struct ScreenCase {
    qint64 code;
    double kbLeft;
    double kbWidth;
    double expected;
};

TEST(KeyPositionsScreen, MapsOntoTheOverlayAndClamps) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<ScreenCase> cases = {
        {12, 0.075, 0.85, 0.1685},              // Q with the default width
        {49, 0.075, 0.85, 0.5},                 // space
        {124, 0.075, 0.85, 0.891},              // right arrow
        {124, 0.275, 0.85, 1.0},                // pushed past the right edge
        {0, 0.075, 0.85, 0.075 + 0.85 * 0.12},  // code 0 is a real key
        {0, 0.35, 0.5, 0.35 + 0.5 * 0.12},
        {50, -0.5, 0.85, 0.0},  // pushed past the left edge
        {50, nan, 0.85, 0.0},   // not a number counts as below 0
        {49, 0.075, nan, 0.0},
    };
    for (const auto& c : cases) {
        const auto position = KeyPositions::screenPosition(c.code, c.kbLeft, c.kbWidth);
        ASSERT_TRUE(position.has_value()) << "code " << c.code;
        EXPECT_NEAR(*position, c.expected, 1e-12) << "code " << c.code << " left " << c.kbLeft;
        EXPECT_GE(*position, 0.0);
        EXPECT_LE(*position, 1.0);
    }
}

TEST(KeyPositionsScreen, KeysSharingAFractionShareAPosition) {
    for (const auto& [a, b] : std::vector<std::pair<qint64, qint64>>{
             {49, 28}, {19, 59}, {20, 58}, {118, 55}, {51, 123}, {125, 126}}) {
        EXPECT_EQ(KeyPositions::screenPosition(a, 0.1, 0.8),
                  KeyPositions::screenPosition(b, 0.1, 0.8));
    }
}

}  // namespace
