#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <optional>

#include "platform/desktop/FrontWindowWatcher.h"

// Where the tray most likely is when no click says so: at the end of a desktop panel, the end
// its items grow from (the right in a left-to-right language, the left in a right-to-left one;
// the bottom of an upright panel).
namespace TrayEnd {

// The panels of `screen` as far as they are known: the docks that reserve an edge, else any
// docks, else the strips that the work area leaves along the screen's edges (a shell that
// draws its bar itself, as GNOME's does). Each clipped to the screen.
QList<QRect> panels(const QList<DesktopDock>& docks, const QRect& screen, const QRect& workArea);

// A point to show the panel beside as it is shown beside a click on an icon: at the tray end of
// the panel whose end is nearest a corner of `screen`. None without panels.
std::optional<QRect> anchor(const QList<QRect>& panels, const QRect& screen, bool rightToLeft);

// Whether a point a tray host reports as its click lies on a desktop panel: a dock, or outside
// the work area. Hosts that report points inside the icon instead name a spot on no panel.
bool onPanel(QPoint point, const QList<DesktopDock>& docks, const QRect& screen,
             const QRect& workArea);

}  // namespace TrayEnd
