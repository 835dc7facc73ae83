#include "animation/BlossomShape.h"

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
