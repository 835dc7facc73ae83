#pragma once

#include <QColor>
#include <QRect>
#include <QtGlobal>
#include <optional>
#include <vector>

// What the tray the status icon sits in says about its colours, and what it shows around the
// icon, as far as the display server lets us read them.
class TrayColorSource {
  public:
    virtual ~TrayColorSource() = default;

    // The foreground colour the running tray advertises, if it does.
    virtual std::optional<QColor> advertisedForeground() = 0;
    // The pixels (0xRRGGBB each) on screen around the icon at `iconArea` (screen coordinates),
    // with some tray on either side; empty when no tray runs or they cannot be read.
    virtual std::vector<quint32> pixelsAround(const QRect& iconArea) = 0;
    // The pixels (0xRRGGBB each) of the desktop's panel, where a tray that does not say where
    // our icon is draws it; empty when no panel window can be found or read.
    virtual std::vector<quint32> panelPixels() = 0;
};
