#pragma once

// Small helpers over the X server.
namespace X11Connection {

// Whether an X server answers on $DISPLAY; asked before Qt connects, which aborts on failure.
bool displayAnswers();

// Whether a compositing manager owns its selection on Qt's display, so that windows with an alpha
// channel are blended (and a shadow can be seen); false off X11.
bool compositingManagerRunning();

}  // namespace X11Connection
