#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

// The symbol names the interface is written with ("waveform", "checkmark.circle.fill", ...) drawn
// from the Material Icons font. A name may carry the ".slash" and ".badge" modifiers; those are
// drawn over the base glyph, so "waveform.slash.badge" exists whenever "waveform" does.
namespace Symbols {

// The Material Icons code point of a base name (without modifiers); 0 when the name is unknown.
char16_t materialCodePoint(const QString& baseName);

// True when `name` (with its modifiers) can be drawn.
bool exists(const QString& name);

// The icon font at a pixel size; the family is loaded on first use.
QFont font(qreal pixelSize);

// The glyph text of a name for use in a label with font(); empty when unknown. Modifiers are
// not part of the text.
QString glyph(const QString& name);

// Draws the symbol centred in `box`, the glyph filling its height. Nothing when unknown.
void paint(QPainter& painter, const QRectF& box, const QString& name, const QColor& color);

// A square pixmap of the symbol at `size` device-independent pixels.
QPixmap pixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio = 1.0);

}  // namespace Symbols
