#pragma once

// Tool tips are windows of their own that take the application's tip palette, not the palette
// of the widget they explain. The panel and the share window are always dark, and the tray
// icon's tip under X11 is one of Qt's too: all of them take the panel's look, dark and rounded
// in the panel's font, from the start of the process on.
namespace ToolTipLook {

inline constexpr int kFontPixelSize = 11;

// Idempotent.
void applyDark();

}  // namespace ToolTipLook
