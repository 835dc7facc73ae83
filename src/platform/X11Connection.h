#pragma once

#include <QWindow>

struct _XDisplay;

// Small helpers over the X connection Qt itself uses. Every function does nothing (or returns
// null) outside an X11 session.
namespace X11Connection {

// Whether an X server answers on $DISPLAY; asked before Qt connects, which aborts on failure.
bool displayAnswers();

// Qt's own Xlib display; null unless the platform is xcb.
_XDisplay* qtDisplay();

// Puts a not-yet-mapped window on every desktop, above others, and out of task bar and pager.
void markOverlayWindow(WId window);

}  // namespace X11Connection
