#pragma once

#include <QColor>
#include <QPalette>
#include <QRect>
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

// The colour most of `pixels` (0xRRGGBB each) have: a tray's background, its icons being small.
// Shades a few steps apart count as one.
std::optional<QColor> dominantColor(const std::vector<quint32>& pixels);

// A glyph that stands out on `background`: light on dark, dark on light.
QColor glyphOn(const QColor& background);

// What an X11 tray shows around its icon at `iconArea` (screen coordinates): the most common
// colour on screen there, when a tray runs and it can be read.
std::optional<QColor> backgroundAround(const QRect& iconArea);

// The tray's advertised foreground, else one that stands out on the tray's pixels around
// `iconArea` (when known), else the desktop's.
QColor glyphColor(const QRect& iconArea = QRect());

}  // namespace TrayColors
