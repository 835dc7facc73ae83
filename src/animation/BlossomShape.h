#pragma once

#include <QColor>
#include <QPainterPath>

// The three colours of a flower in one season. A key's position picks the season, so the
// keyboard reads from spring on the left to winter on the right.
struct SeasonColors {
    QColor petal;
    QColor tip;
    QColor stamen;
};

// Any season outside 0...2 gets the winter row, so a stray value still draws a flower.
SeasonColors blossomSeasonColors(int season);

// One petal in its own coordinates: the round end at +0.45 ph, the narrow tip at -0.55 ph, half
// width hw. Callers rotate it about the origin and move it to its anchor.
QPainterPath blossomPetalPath(double petalLength, double halfWidth);
