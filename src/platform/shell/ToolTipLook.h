#pragma once

// Tool tips are windows of their own that take the application's tip palette, not the palette
// of the widget they explain; the panel and the share window are always dark, so are their tips.
namespace ToolTipLook {
void applyDark();
}  // namespace ToolTipLook
