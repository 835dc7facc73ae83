#include "platform/shell/TrayEnd.h"

#include <algorithm>
#include <limits>

namespace TrayEnd {

namespace {

QList<QRect> stripsOutside(const QRect& screen, const QRect& workArea) {
    QList<QRect> strips;
    if (!screen.isValid() || !workArea.isValid() || !screen.contains(workArea)) {
        return strips;
    }
    if (workArea.top() > screen.top()) {
        strips.append({screen.left(), screen.top(), screen.width(), workArea.top() - screen.top()});
    }
    if (workArea.bottom() < screen.bottom()) {
        strips.append({screen.left(), workArea.bottom() + 1, screen.width(),
                       screen.bottom() - workArea.bottom()});
    }
    if (workArea.left() > screen.left()) {
        strips.append(
            {screen.left(), screen.top(), workArea.left() - screen.left(), screen.height()});
    }
    if (workArea.right() < screen.right()) {
        strips.append({workArea.right() + 1, screen.top(), screen.right() - workArea.right(),
                       screen.height()});
    }
    return strips;
}

}  // namespace

QList<QRect> panels(const QList<DesktopDock>& docks, const QRect& screen, const QRect& workArea) {
    QList<QRect> reserving;
    QList<QRect> any;
    for (const DesktopDock& dock : docks) {
        const QRect part = dock.bounds & screen;
        if (part.isEmpty()) {
            continue;
        }
        any.append(part);
        if (dock.reservesEdge) {
            reserving.append(part);
        }
    }
    if (!reserving.isEmpty()) {
        return reserving;
    }
    if (!any.isEmpty()) {
        return any;
    }
    return stripsOutside(screen, workArea);
}

std::optional<QRect> anchor(const QList<QRect>& panels, const QRect& screen, bool rightToLeft) {
    std::optional<QRect> best;
    int bestDistance = std::numeric_limits<int>::max();
    const QPoint corners[] = {screen.topLeft(), screen.topRight(), screen.bottomLeft(),
                              screen.bottomRight()};
    for (const QRect& panel : panels) {
        // A point in the middle of the bar's thickness, as a click on an icon there would be.
        const bool upright = panel.height() > panel.width();
        const QPoint end =
            upright ? QPoint(panel.center().x(), panel.bottom())
                    : QPoint(rightToLeft ? panel.left() : panel.right(), panel.center().y());
        for (const QPoint& corner : corners) {
            const int distance = (end - corner).manhattanLength();
            if (distance < bestDistance) {
                bestDistance = distance;
                best = QRect(end, QSize(1, 1));
            }
        }
    }
    return best;
}

bool onPanel(QPoint point, const QList<DesktopDock>& docks, const QRect& screen,
             const QRect& workArea) {
    if (std::any_of(docks.begin(), docks.end(),
                    [point](const DesktopDock& dock) { return dock.bounds.contains(point); })) {
        return true;
    }
    const QList<QRect> strips = stripsOutside(screen, workArea);
    return std::any_of(strips.begin(), strips.end(),
                       [point](const QRect& strip) { return strip.contains(point); });
}

}  // namespace TrayEnd
