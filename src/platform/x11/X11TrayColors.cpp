#include "platform/x11/X11TrayColors.h"

#include <QtGui/qguiapplication_platform.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>
#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <cstring>

std::optional<QColor> X11TrayColors::foregroundFrom(const std::vector<unsigned long>& values) {
    if (values.size() < 3) {
        return std::nullopt;
    }
    // Each channel is 16 bits; anything wider is not what the property means.
    const auto channel = [&values](std::size_t i) {
        return static_cast<int>(std::min<unsigned long>(values[i], 0xFFFF) >> 8);
    };
    return QColor(channel(0), channel(1), channel(2));
}

namespace {

struct TrayWindow {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_window_t tray = XCB_WINDOW_NONE;
    xcb_atom_t colorsAtom = XCB_ATOM_NONE;
};

// The window that owns this screen's tray selection, if a tray runs.
std::optional<TrayWindow> findTray() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return std::nullopt;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    Display* display = x11 != nullptr ? x11->display() : nullptr;
    if (connection == nullptr || display == nullptr) {
        return std::nullopt;
    }
    // Through xcb: the tray may go away between two requests, and xcb hands that error to
    // us instead of to Xlib's handler, which would end the process. Both names are asked for
    // at once: one round trip for the two.
    const QByteArray selection =
        QByteArrayLiteral("_NET_SYSTEM_TRAY_S") + QByteArray::number(DefaultScreen(display));
    const QByteArray colors = QByteArrayLiteral("_NET_SYSTEM_TRAY_COLORS");
    const auto ask = [connection](const QByteArray& name) {
        return xcb_intern_atom(connection, 0, static_cast<quint16>(name.size()), name.constData());
    };
    const xcb_intern_atom_cookie_t cookies[] = {ask(selection), ask(colors)};
    xcb_atom_t atoms[2] = {XCB_ATOM_NONE, XCB_ATOM_NONE};
    for (int i = 0; i < 2; ++i) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
        if (reply != nullptr) {
            atoms[i] = reply->atom;
        }
        free(reply);
    }
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, atoms[0]), nullptr);
    const xcb_window_t tray =
        owner != nullptr ? owner->owner : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
    free(owner);
    if (tray == XCB_WINDOW_NONE) {
        return std::nullopt;
    }
    return TrayWindow{connection, static_cast<xcb_window_t>(DefaultRootWindow(display)), tray,
                      atoms[1]};
}

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<quint16>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

// A property holding a list of 32-bit values of `kind` (windows, atoms); empty when unset.
std::vector<quint32> windowList(xcb_connection_t* connection, xcb_window_t window,
                                xcb_atom_t property, xcb_atom_t kind) {
    std::vector<quint32> values;
    if (property == XCB_ATOM_NONE) {
        return values;
    }
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, kind, 0, 4096), nullptr);
    if (reply != nullptr && reply->format == 32 && reply->type == kind) {
        const auto* items = static_cast<const quint32*>(xcb_get_property_value(reply));
        values.assign(items, items + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return values;
}

// Where `window` stands on the screen; empty when it is gone.
QRect rootGeometry(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window) {
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    QRect area;
    if (geometry != nullptr) {
        xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr);
        if (origin != nullptr) {
            area = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        }
        free(origin);
    }
    free(geometry);
    return area;
}

// The pixels (0xRRGGBB) on screen in `area`, read from the root, as they are shown.
std::vector<quint32> rootPixels(xcb_connection_t* connection, xcb_window_t root, QRect area) {
    xcb_get_geometry_reply_t* screen =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, root), nullptr);
    std::vector<quint32> pixels;
    if (screen != nullptr && screen->depth >= 24) {
        area = area.intersected(QRect(0, 0, screen->width, screen->height));
        if (!area.isEmpty()) {
            xcb_get_image_reply_t* image = xcb_get_image_reply(
                connection,
                xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root,
                              static_cast<int16_t>(area.x()), static_cast<int16_t>(area.y()),
                              static_cast<uint16_t>(area.width()),
                              static_cast<uint16_t>(area.height()), ~0U),
                nullptr);
            const int count = area.width() * area.height();
            if (image != nullptr && xcb_get_image_data_length(image) >= count * 4) {
                const auto* data = reinterpret_cast<const quint32*>(xcb_get_image_data(image));
                pixels.assign(data, data + count);
                for (quint32& pixel : pixels) {
                    pixel &= 0xFFFFFF;
                }
            }
            free(image);
        }
    }
    free(screen);
    return pixels;
}

}  // namespace

std::optional<QColor> X11TrayColors::advertisedForeground() {
    const std::optional<TrayWindow> found = findTray();
    if (!found) {
        return std::nullopt;
    }
    std::vector<unsigned long> values;
    xcb_get_property_reply_t* property =
        xcb_get_property_reply(found->connection,
                               xcb_get_property(found->connection, 0, found->tray,
                                                found->colorsAtom, XCB_ATOM_CARDINAL, 0, 12),
                               nullptr);
    if (property != nullptr && property->format == 32 && property->type == XCB_ATOM_CARDINAL) {
        const auto* items = static_cast<const quint32*>(xcb_get_property_value(property));
        values.assign(items, items + xcb_get_property_value_length(property) / 4);
    }
    free(property);
    return foregroundFrom(values);
}

std::vector<quint32> X11TrayColors::pixelsAround(const QRect& iconArea) {
    const std::optional<TrayWindow> found = findTray();
    if (!found || !iconArea.isValid()) {
        return {};
    }
    // What is on screen there, drawn by the tray (and a compositor), with some tray on either
    // side of the icon.
    return rootPixels(found->connection, found->root,
                      iconArea.adjusted(-iconArea.width() / 2, 0, iconArea.width() / 2, 0));
}

std::vector<quint32> X11TrayColors::panelPixels() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return {};
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    Display* display = x11 != nullptr ? x11->display() : nullptr;
    if (connection == nullptr || display == nullptr) {
        return {};
    }
    const xcb_window_t root = DefaultRootWindow(display);
    const xcb_atom_t clients = internAtom(connection, "_NET_CLIENT_LIST");
    const xcb_atom_t type = internAtom(connection, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t dock = internAtom(connection, "_NET_WM_WINDOW_TYPE_DOCK");
    // The biggest dock window is the panel; a tray host draws its items on it.
    QRect panel;
    for (const quint32 window : windowList(connection, root, clients, XCB_ATOM_WINDOW)) {
        const std::vector<quint32> types = windowList(connection, window, type, XCB_ATOM_ATOM);
        if (std::find(types.begin(), types.end(), dock) == types.end()) {
            continue;
        }
        const QRect area = rootGeometry(connection, root, window);
        if (area.width() * area.height() > panel.width() * panel.height()) {
            panel = area;
        }
    }
    return panel.isValid() ? rootPixels(connection, root, panel) : std::vector<quint32>{};
}
