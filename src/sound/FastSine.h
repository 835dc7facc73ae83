#pragma once

#include <span>

// Sines of many angles at once, several to a vector register. Results are within two units in
// the last place of std::sin, close enough that samples stored as floats come out the same;
// angles beyond 2^20 radians (or not finite) are left to std::sin.
void sineInPlace(std::span<double> angles);
