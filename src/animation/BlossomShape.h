#pragma once

#include <QPainterPath>

// One petal in its own coordinates: the round end at +0.45 of the length, the narrow tip at
// -0.55, half width hw. Callers rotate it about the origin and move it to its anchor; the
// overlay's flowers and the blossom preview share it.
QPainterPath blossomPetalPath(double petalLength, double halfWidth);
