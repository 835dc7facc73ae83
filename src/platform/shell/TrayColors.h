#pragma once

#include <QColor>
#include <QPalette>
#include <QRect>
#include <QString>
#include <optional>
#include <vector>

class TrayColorSource;

// The colour a tray icon's glyph is drawn in, so that it stands out on light and dark trays.
namespace TrayColors {

// What the desktop's own palette says a tray glyph looks like: GNOME's top bar is dark whatever
// the theme (`currentDesktop` is XDG_CURRENT_DESKTOP); elsewhere the palette's text colour.
QColor desktopForeground(const QString& currentDesktop, const QPalette& palette);

// The colour most of `pixels` (0xRRGGBB each) have: a tray's background, its icons being small.
// Shades a few steps apart count as one.
std::optional<QColor> dominantColor(const std::vector<quint32>& pixels);

// A glyph that stands out on `background`: light on dark, dark on light.
QColor glyphOn(const QColor& background);

// The foreground `tray` advertises, else one that stands out on its pixels around `iconArea`
// or, while that is unknown, on its panel's pixels, else the desktop's. Without a tray to ask,
// the desktop's.
QColor glyphColor(TrayColorSource* tray, const QRect& iconArea = QRect());

}  // namespace TrayColors
