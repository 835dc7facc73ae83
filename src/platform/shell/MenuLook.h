#pragma once

class QMenu;

// The status menu in the panel's dark look. Without a platform theme Qt cannot learn whether
// the desktop is dark, and a light menu opened over the dark panel; the panel and the share
// window are dark on every desktop, so the menu is too, check boxes and disabled lines included.
namespace MenuLook {

void applyDark(QMenu& menu);

}  // namespace MenuLook
