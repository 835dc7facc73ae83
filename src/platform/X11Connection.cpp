#include "platform/X11Connection.h"

#include <QtGui/qguiapplication_platform.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <QGuiApplication>
#include <algorithm>
#include <vector>

namespace X11Connection {

bool displayAnswers() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    XCloseDisplay(display);
    return true;
}

_XDisplay* qtDisplay() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return nullptr;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->display() : nullptr;
}

void markOverlayWindow(WId window) {
    Display* display = qtDisplay();
    if (display == nullptr || window == 0) {
        return;
    }
    const auto xwindow = static_cast<Window>(window);
    const Atom netWmState = XInternAtom(display, "_NET_WM_STATE", False);

    // Merge with what is there: Qt adds its own "above" state when it maps the window.
    std::vector<Atom> states;
    Atom actualType = 0;
    int actualFormat = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, xwindow, netWmState, 0, 64, False, XA_ATOM, &actualType,
                           &actualFormat, &count, &remaining, &data) == Success &&
        data != nullptr) {
        if (actualType == XA_ATOM && actualFormat == 32) {
            const auto* atoms = reinterpret_cast<const Atom*>(data);
            states.assign(atoms, atoms + count);
        }
        XFree(data);
    }
    for (const char* name : {"_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR",
                             "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_ABOVE"}) {
        const Atom atom = XInternAtom(display, name, False);
        if (std::find(states.begin(), states.end(), atom) == states.end()) {
            states.push_back(atom);
        }
    }
    XChangeProperty(display, xwindow, netWmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(states.data()),
                    static_cast<int>(states.size()));

    // 0xFFFFFFFF is "all desktops".
    const long allDesktops = 0xFFFFFFFFL;
    XChangeProperty(display, xwindow, XInternAtom(display, "_NET_WM_DESKTOP", False), XA_CARDINAL,
                    32, PropModeReplace, reinterpret_cast<const unsigned char*>(&allDesktops), 1);
    XFlush(display);
}

}  // namespace X11Connection
