#pragma once

#include <QColor>
#include <optional>
#include <vector>

#include "platform/shell/TrayColorSource.h"

// The X11 tray's colours: the _NET_SYSTEM_TRAY_COLORS it advertises, and the pixels around our
// icon, or of the panel, read from the root window. Asked on Qt's own connection, on the GUI
// thread.
class X11TrayColors final : public TrayColorSource {
  public:
    // The foreground colour out of the twelve values of _NET_SYSTEM_TRAY_COLORS (foreground,
    // error, warning and success, each as 16-bit red, green and blue); none when the list is
    // short.
    static std::optional<QColor> foregroundFrom(const std::vector<unsigned long>& values);

    std::optional<QColor> advertisedForeground() override;
    std::vector<quint32> pixelsAround(const QRect& iconArea) override;
    // The biggest dock window's pixels (_NET_WM_WINDOW_TYPE_DOCK among the managed windows).
    std::vector<quint32> panelPixels() override;
};
