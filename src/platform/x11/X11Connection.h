#pragma once

// Small helpers over the X server.
namespace X11Connection {

// Whether an X server answers on $DISPLAY; asked before Qt connects, which aborts on failure.
bool displayAnswers();

}  // namespace X11Connection
