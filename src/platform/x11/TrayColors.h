#pragma once

#include <QColor>
#include <QPalette>
#include <QString>
#include <optional>
#include <vector>

// The colour a tray icon's glyph is drawn in, so that it stands out on light and dark trays.
namespace TrayColors {

// The foreground colour out of the twelve values of _NET_SYSTEM_TRAY_COLORS (foreground, error,
// warning and success, each as 16-bit red, green and blue); none when the list is short.
std::optional<QColor> foregroundFrom(const std::vector<unsigned long>& values);

// The foreground the running X11 tray advertises, if it does.
std::optional<QColor> advertisedForeground();

// What the desktop's own palette says a tray glyph looks like: GNOME's top bar is dark whatever
// the theme (`currentDesktop` is XDG_CURRENT_DESKTOP); elsewhere the palette's text colour.
QColor desktopForeground(const QString& currentDesktop, const QPalette& palette);

// The tray's advertised foreground, else the desktop's.
QColor glyphColor();

}  // namespace TrayColors
