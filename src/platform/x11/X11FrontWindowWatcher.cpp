#include "platform/x11/X11FrontWindowWatcher.h"

// Qt before Xlib, whose macros (None, Status) clash with Qt's names.
#include <QGuiApplication>
#include <QSocketNotifier>
#include <algorithm>
#include <optional>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace {

// Reads a 32-bit list property; empty when missing or of another type.
std::vector<unsigned long> readList(Display* display, Window window, Atom property, Atom type) {
    std::vector<unsigned long> values;
    Atom actualType = 0;
    int actualFormat = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 4096, False, type, &actualType,
                           &actualFormat, &count, &remaining, &data) != Success) {
        return values;
    }
    if (data != nullptr) {
        if (actualType == type && actualFormat == 32) {
            const auto* items = reinterpret_cast<const unsigned long*>(data);
            values.assign(items, items + count);
        }
        XFree(data);
    }
    return values;
}

// A window's size, when it is viewable (and still there).
std::optional<QSize> viewableSize(Display* display, Window window) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0 ||
        attributes.map_state != IsViewable) {
        return std::nullopt;
    }
    return QSize(attributes.width, attributes.height);
}

// A window's rectangle in root coordinates, of the given size.
std::optional<QRect> rectOnRoot(Display* display, Window window, QSize size) {
    int x = 0;
    int y = 0;
    Window child = 0;
    if (XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child) ==
        0) {
        return std::nullopt;
    }
    return QRect(QPoint(x, y), size);
}

// Windows that vanish between listing and asking must not end the process.
int ignoreErrors(Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

X11FrontWindowWatcher::X11FrontWindowWatcher(QObject* parent) : FrontWindowWatcher(parent) {
    m_display = XOpenDisplay(nullptr);
    if (m_display == nullptr) {
        return;
    }
    m_activeWindowAtom = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
    m_currentDesktopAtom = XInternAtom(m_display, "_NET_CURRENT_DESKTOP", False);
    m_wmStateAtom = XInternAtom(m_display, "_NET_WM_STATE", False);
    // Every window id carries the id base of the client that made it; the mask is the server's,
    // the same for every client. Ours is the connection Qt draws our windows through.
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    if (x11 != nullptr && x11->connection() != nullptr) {
        const xcb_setup_t* setup = xcb_get_setup(x11->connection());
        m_clientMask = ~static_cast<quint64>(setup->resource_id_mask) & 0xffffffffU;
        m_ownClient = setup->resource_id_base & m_clientMask;
    }
    XSelectInput(m_display, DefaultRootWindow(m_display), PropertyChangeMask);
    watchActiveWindow();
    XFlush(m_display);
    m_notifier =
        std::make_unique<QSocketNotifier>(ConnectionNumber(m_display), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this,
            &X11FrontWindowWatcher::readEvents);
}

X11FrontWindowWatcher::~X11FrontWindowWatcher() {
    m_notifier.reset();
    if (m_display != nullptr) {
        XCloseDisplay(m_display);
    }
}

void X11FrontWindowWatcher::watchActiveWindow() {
    const auto previous = XSetErrorHandler(ignoreErrors);
    const auto active =
        readList(m_display, DefaultRootWindow(m_display), m_activeWindowAtom, XA_WINDOW);
    const Window window = active.empty() ? 0 : active.front();
    // Selected afresh even for the same id: a closed window's id comes back as the next
    // window of a new client, and the old selection went with the old window.
    if (m_watched != 0 && m_watched != window) {
        XSelectInput(m_display, m_watched, NoEventMask);
    }
    m_watched = window;
    m_watchedWidth = 0;
    m_watchedHeight = 0;
    if (window != 0) {
        XSelectInput(m_display, window, PropertyChangeMask | StructureNotifyMask);
        XWindowAttributes attributes;
        if (XGetWindowAttributes(m_display, window, &attributes) != 0) {
            m_watchedWidth = attributes.width;
            m_watchedHeight = attributes.height;
        }
    }
    XSync(m_display, False);
    XSetErrorHandler(previous);
    readQueuedEventsLater();
}

void X11FrontWindowWatcher::readQueuedEventsLater() const {
    // A round trip reads whatever the server sent meanwhile into Xlib's queue, where the socket
    // notifier never sees it.
    if (XQLength(m_display) > 0) {
        QMetaObject::invokeMethod(
            const_cast<X11FrontWindowWatcher*>(this),
            [this] { const_cast<X11FrontWindowWatcher*>(this)->readEvents(); },
            Qt::QueuedConnection);
    }
}

void X11FrontWindowWatcher::readEvents() {
    bool activeChanged = false;
    bool desktopChanged = false;
    bool frontChanged = false;
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        const bool onWatched = m_watched != 0 && event.xany.window == m_watched;
        switch (event.type) {
            case PropertyNotify:
                if (event.xproperty.atom == m_activeWindowAtom) {
                    activeChanged = true;
                } else if (event.xproperty.atom == m_currentDesktopAtom) {
                    desktopChanged = true;
                } else if (onWatched && event.xproperty.atom == m_wmStateAtom) {
                    frontChanged = true;
                }
                break;
            case ConfigureNotify:
                // Moves say nothing about covering the screen; only a new size does.
                if (onWatched && (event.xconfigure.width != m_watchedWidth ||
                                  event.xconfigure.height != m_watchedHeight)) {
                    m_watchedWidth = event.xconfigure.width;
                    m_watchedHeight = event.xconfigure.height;
                    frontChanged = true;
                }
                break;
            case UnmapNotify:
            case DestroyNotify:
                if (onWatched) {
                    frontChanged = true;
                }
                break;
            default:
                break;
        }
    }
    if (activeChanged || frontChanged) {
        watchActiveWindow();
    }
    if (activeChanged) {
        emit activeWindowChanged();
    }
    if (desktopChanged) {
        emit currentDesktopChanged();
    }
    if (frontChanged) {
        emit frontWindowChanged();
    }
}

WindowOwner X11FrontWindowWatcher::ownerOf(unsigned long window) const {
    WindowOwner owner;
    const auto pids =
        readList(m_display, window, XInternAtom(m_display, "_NET_WM_PID", False), XA_CARDINAL);
    if (!pids.empty()) {
        owner.pid = static_cast<qint64>(pids.front());
    }
    if (m_clientMask != 0) {
        owner.client = static_cast<quint64>(window) & m_clientMask;
    }
    return owner;
}

std::optional<WindowOwner> X11FrontWindowWatcher::frontApplication() const {
    if (m_display == nullptr) {
        return std::nullopt;
    }
    const auto previous = XSetErrorHandler(ignoreErrors);
    std::optional<WindowOwner> owner;
    const auto active =
        readList(m_display, DefaultRootWindow(m_display), m_activeWindowAtom, XA_WINDOW);
    if (!active.empty() && active.front() != 0) {
        owner = ownerOf(active.front());
    }
    XSync(m_display, False);
    XSetErrorHandler(previous);
    readQueuedEventsLater();
    return owner;
}

std::optional<quint64> X11FrontWindowWatcher::ownClient() const {
    if (m_clientMask == 0) {
        return std::nullopt;
    }
    return m_ownClient;
}

std::optional<QList<DesktopWindow>> X11FrontWindowWatcher::onScreenWindows() const {
    if (m_display == nullptr) {
        return std::nullopt;
    }
    const Window root = DefaultRootWindow(m_display);
    const Atom stackingAtom = XInternAtom(m_display, "_NET_CLIENT_LIST_STACKING", False);
    const Atom typeAtom = XInternAtom(m_display, "_NET_WM_WINDOW_TYPE", False);
    const Atom normalAtom = XInternAtom(m_display, "_NET_WM_WINDOW_TYPE_NORMAL", False);
    const Atom stateAtom = XInternAtom(m_display, "_NET_WM_STATE", False);
    const Atom hiddenAtom = XInternAtom(m_display, "_NET_WM_STATE_HIDDEN", False);

    const auto previous = XSetErrorHandler(ignoreErrors);
    const auto stacking = readList(m_display, root, stackingAtom, XA_WINDOW);
    QList<DesktopWindow> windows;
    // Front to back, like the system list the rule was written for.
    for (auto it = stacking.rbegin(); it != stacking.rend(); ++it) {
        const Window window = *it;
        const std::optional<QSize> size = viewableSize(m_display, window);
        if (!size) {
            continue;
        }
        const auto states = readList(m_display, window, stateAtom, XA_ATOM);
        if (std::find(states.begin(), states.end(), hiddenAtom) != states.end()) {
            continue;
        }
        DesktopWindow entry;
        entry.owner = ownerOf(window);
        const auto types = readList(m_display, window, typeAtom, XA_ATOM);
        entry.layer = (types.empty() || types.front() == normalAtom) ? 0 : 1;
        entry.bounds = rectOnRoot(m_display, window, *size);
        windows.append(entry);
    }
    XSync(m_display, False);
    XSetErrorHandler(previous);
    readQueuedEventsLater();
    return windows;
}

QList<DesktopDock> X11FrontWindowWatcher::docks() const {
    QList<DesktopDock> docks;
    if (m_display == nullptr) {
        return docks;
    }
    const Window root = DefaultRootWindow(m_display);
    const Atom clientsAtom = XInternAtom(m_display, "_NET_CLIENT_LIST", False);
    const Atom typeAtom = XInternAtom(m_display, "_NET_WM_WINDOW_TYPE", False);
    const Atom dockAtom = XInternAtom(m_display, "_NET_WM_WINDOW_TYPE_DOCK", False);
    const Atom strutAtom = XInternAtom(m_display, "_NET_WM_STRUT", False);
    const Atom partialStrutAtom = XInternAtom(m_display, "_NET_WM_STRUT_PARTIAL", False);

    const auto previous = XSetErrorHandler(ignoreErrors);
    for (const unsigned long window : readList(m_display, root, clientsAtom, XA_WINDOW)) {
        const auto types = readList(m_display, window, typeAtom, XA_ATOM);
        if (std::find(types.begin(), types.end(), dockAtom) == types.end()) {
            continue;
        }
        const std::optional<QSize> size = viewableSize(m_display, window);
        const std::optional<QRect> bounds =
            size ? rectOnRoot(m_display, window, *size) : std::nullopt;
        if (!bounds) {
            continue;
        }
        auto strut = readList(m_display, window, partialStrutAtom, XA_CARDINAL);
        if (strut.size() < 4) {
            strut = readList(m_display, window, strutAtom, XA_CARDINAL);
        }
        // Left, right, top and bottom come first in both forms.
        const bool reserves =
            strut.size() >= 4 && std::any_of(strut.begin(), strut.begin() + 4,
                                             [](unsigned long width) { return width > 0; });
        docks.append({*bounds, reserves});
    }
    XSync(m_display, False);
    XSetErrorHandler(previous);
    readQueuedEventsLater();
    return docks;
}
