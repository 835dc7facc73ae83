#include "platform/x11/TrayColors.h"

#include <QtGui/qguiapplication_platform.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QPalette>
#include <QString>
#include <algorithm>
#include <cstdlib>

namespace TrayColors {

std::optional<QColor> foregroundFrom(const std::vector<unsigned long>& values) {
    if (values.size() < 3) {
        return std::nullopt;
    }
    // Each channel is 16 bits; anything wider is not what the property means.
    const auto channel = [&values](std::size_t i) {
        return static_cast<int>(std::min<unsigned long>(values[i], 0xFFFF) >> 8);
    };
    return QColor(channel(0), channel(1), channel(2));
}

std::optional<QColor> advertisedForeground() {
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
    std::vector<unsigned long> values;
    xcb_get_property_reply_t* property = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, tray, atoms[1], XCB_ATOM_CARDINAL, 0, 12),
        nullptr);
    if (property != nullptr && property->format == 32 && property->type == XCB_ATOM_CARDINAL) {
        const auto* items = static_cast<const quint32*>(xcb_get_property_value(property));
        values.assign(items, items + xcb_get_property_value_length(property) / 4);
    }
    free(property);
    return foregroundFrom(values);
}

QColor desktopForeground(const QString& currentDesktop, const QPalette& palette) {
    const QStringList desktops = currentDesktop.split(u':', Qt::SkipEmptyParts);
    const bool darkTopBar = (desktops.contains(QLatin1String("GNOME")) &&
                             !desktops.contains(QLatin1String("GNOME-Classic"))) ||
                            desktops.contains(QLatin1String("Unity")) ||
                            desktops.contains(QLatin1String("ubuntu"));
    if (darkTopBar) {
        return QColor(242, 242, 242);
    }
    return palette.color(QPalette::Active, QPalette::WindowText);
}

QColor glyphColor() {
    if (const std::optional<QColor> advertised = advertisedForeground()) {
        return *advertised;
    }
    return desktopForeground(qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
                             QGuiApplication::palette());
}

}  // namespace TrayColors
