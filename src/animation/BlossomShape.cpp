#include "animation/BlossomShape.h"

SeasonColors blossomSeasonColors(int season) {
    switch (season) {
        case 0:
            return {QColor::fromHsvF(0.94f, 0.38f, 1.0f), QColor::fromHsvF(0.95f, 0.16f, 1.0f),
                    QColor::fromHsvF(0.083f, 0.78f, 1.0f)};
        case 1:
            return {QColor::fromHsvF(0.878f, 0.80f, 1.0f), QColor::fromHsvF(0.90f, 0.48f, 1.0f),
                    QColor::fromHsvF(0.12f, 0.88f, 1.0f)};
        case 2:
            return {QColor::fromHsvF(0.10f, 0.95f, 1.0f), QColor::fromHsvF(0.082f, 0.72f, 0.95f),
                    QColor::fromHsvF(0.063f, 0.55f, 1.0f)};
        default:
            return {QColor::fromHsvF(0.968f, 0.76f, 0.95f), QColor::fromHsvF(0.0f, 0.52f, 1.0f),
                    QColor::fromHsvF(0.952f, 0.26f, 1.0f)};
    }
}

QPainterPath blossomPetalPath(double petalLength, double halfWidth) {
    const double ph = petalLength;
    const double hw = halfWidth;
    QPainterPath path;
    path.moveTo(0, 0.45 * ph);
    path.cubicTo(hw, 0.12 * ph, hw, -0.32 * ph, 0, -0.55 * ph);
    path.cubicTo(-hw, -0.32 * ph, -hw, 0.12 * ph, 0, 0.45 * ph);
    path.closeSubpath();
    return path;
}
