#pragma once

#include <span>

// Sines of many angles at once, several to a vector register. Results are within about one
// double rounding step of std::sin, so samples stored as floats come out the same; angles beyond
// a few thousand turns (or not finite) are left to std::sin.
void sineInPlace(std::span<double> angles);
