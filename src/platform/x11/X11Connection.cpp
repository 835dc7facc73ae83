#include "platform/x11/X11Connection.h"

#include <X11/Xlib.h>

namespace X11Connection {

bool displayAnswers() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    XCloseDisplay(display);
    return true;
}

}  // namespace X11Connection
