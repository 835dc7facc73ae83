#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "sound/FastSine.h"

namespace {

// Distance in units of the last place of the reference value.
double ulpsApart(double value, double reference) {
    const double ulp =
        std::nextafter(std::abs(reference), std::numeric_limits<double>::infinity()) -
        std::abs(reference);
    return std::abs(value - reference) / ulp;
}

std::vector<double> anglesAround(double centre, double spread, int count, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> offset(-spread, spread);
    std::vector<double> angles;
    for (int i = 0; i < count; ++i) {
        angles.push_back(centre + offset(random));
    }
    return angles;
}

}  // namespace

TEST(FastSine, StaysWithinTwoUnitsOfTheLastPlaceAndRoundsToTheSameFloats) {
    const double halfPi = std::numbers::pi / 2.0;
    const struct {
        const char* range;
        std::vector<double> angles;
    } cases[] = {
        {"small", anglesAround(0.0, 1.0, 5000, 1)},
        {"a few turns, both signs", anglesAround(0.0, 30.0, 5000, 2)},
        {"as far as the longest note", anglesAround(0.0, 20000.0, 20000, 3)},
        {"next to a quarter turn", anglesAround(501.0 * halfPi, 1e-6, 2000, 4)},
        {"next to a half turn", anglesAround(4000.0 * std::numbers::pi, 1e-9, 2000, 5)},
        {"near the fast limit", anglesAround(1000000.0, 40000.0, 2000, 6)},
    };
    for (const auto& c : cases) {
        std::vector<double> sines = c.angles;
        sineInPlace(sines);
        int floatMismatches = 0;
        for (std::size_t i = 0; i < sines.size(); ++i) {
            const double reference = std::sin(c.angles[i]);
            ASSERT_LE(ulpsApart(sines[i], reference), 2.0)
                << c.range << ": sin(" << c.angles[i] << ")";
            floatMismatches += static_cast<float>(sines[i]) != static_cast<float>(reference);
        }
        EXPECT_LE(floatMismatches, 1) << c.range;
    }
}

TEST(FastSine, ExactPointsAndShortRuns) {
    std::vector<double> values = {0.0, std::numbers::pi / 6.0, -std::numbers::pi / 2.0};
    sineInPlace(values);
    EXPECT_EQ(values[0], 0.0);
    EXPECT_NEAR(values[1], 0.5, 1e-16);
    EXPECT_EQ(values[2], -1.0);
    std::vector<double> none;
    sineInPlace(none);
    // Runs shorter than a vector register take the same path.
    std::vector<double> one = {1.0};
    sineInPlace(one);
    EXPECT_LE(ulpsApart(one[0], std::sin(1.0)), 2.0);
}

TEST(FastSine, AnglesItCannotReduceGoToTheLibrary) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    std::vector<double> values = {0.5, 3.0e7, -1.0e12, infinity, nan};
    const std::vector<double> angles = values;
    sineInPlace(values);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(values[i], std::sin(angles[i])) << angles[i];
    }
    EXPECT_TRUE(std::isnan(values[3]));
    EXPECT_TRUE(std::isnan(values[4]));
}
