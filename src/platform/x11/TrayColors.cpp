#include "platform/x11/TrayColors.h"

#include <QtGui/qguiapplication_platform.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QPalette>
#include <QString>
#include <algorithm>
#include <cstdlib>

#include "base/Logging.h"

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

}  // namespace

std::optional<QColor> advertisedForeground() {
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

std::optional<QColor> dominantColor(const std::vector<quint32>& pixels) {
    if (pixels.empty()) {
        return std::nullopt;
    }
    // Four bits a channel: gradients and noise of one background fall into one bucket.
    std::vector<int> counts(4096, 0);
    const auto bucket = [](quint32 pixel) {
        return static_cast<int>(((pixel >> 12) & 0xF00) | ((pixel >> 8) & 0xF0) |
                                ((pixel >> 4) & 0xF));
    };
    for (const quint32 pixel : pixels) {
        ++counts[static_cast<std::size_t>(bucket(pixel))];
    }
    const auto top = std::max_element(counts.begin(), counts.end()) - counts.begin();
    // The colour itself: the mean of the pixels in the winning bucket.
    quint64 red = 0;
    quint64 green = 0;
    quint64 blue = 0;
    quint64 n = 0;
    for (const quint32 pixel : pixels) {
        if (bucket(pixel) == top) {
            red += (pixel >> 16) & 0xFF;
            green += (pixel >> 8) & 0xFF;
            blue += pixel & 0xFF;
            ++n;
        }
    }
    return QColor(static_cast<int>(red / n), static_cast<int>(green / n),
                  static_cast<int>(blue / n));
}

QColor glyphOn(const QColor& background) {
    // Relative luminance: a mid grey counts as light, as the eye sees it.
    const double luminance =
        0.2126 * background.redF() + 0.7152 * background.greenF() + 0.0722 * background.blueF();
    return luminance < 0.45 ? QColor(242, 242, 242) : QColor(30, 30, 30);
}

std::optional<QColor> backgroundAround(const QRect& iconArea) {
    const std::optional<TrayWindow> found = findTray();
    if (!found || !iconArea.isValid()) {
        return std::nullopt;
    }
    xcb_connection_t* connection = found->connection;
    xcb_get_geometry_reply_t* screen =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, found->root), nullptr);
    std::optional<QColor> result;
    if (screen != nullptr && screen->depth >= 24) {
        // What is on screen there, drawn by the tray (and a compositor): read from the root,
        // with some tray on either side of the icon.
        const QRect area = iconArea.adjusted(-iconArea.width() / 2, 0, iconArea.width() / 2, 0)
                               .intersected(QRect(0, 0, screen->width, screen->height));
        if (!area.isEmpty()) {
            xcb_get_image_reply_t* image = xcb_get_image_reply(
                connection,
                xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, found->root,
                              static_cast<int16_t>(area.x()), static_cast<int16_t>(area.y()),
                              static_cast<uint16_t>(area.width()),
                              static_cast<uint16_t>(area.height()), ~0U),
                nullptr);
            const int count = area.width() * area.height();
            if (image != nullptr && xcb_get_image_data_length(image) >= count * 4) {
                const auto* data = reinterpret_cast<const quint32*>(xcb_get_image_data(image));
                std::vector<quint32> pixels(data, data + count);
                for (quint32& pixel : pixels) {
                    pixel &= 0xFFFFFF;
                }
                result = dominantColor(pixels);
            }
            free(image);
        }
    }
    free(screen);
    return result;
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

QColor glyphColor(const QRect& iconArea) {
    if (const std::optional<QColor> advertised = advertisedForeground()) {
        return *advertised;
    }
    // Many trays (trayer, lxpanel) advertise nothing; what they show decides then.
    if (const std::optional<QColor> background = backgroundAround(iconArea)) {
        qCDebug(logX11) << "tray background" << background->name() << "so the glyph is"
                        << glyphOn(*background).name();
        return glyphOn(*background);
    }
    return desktopForeground(qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
                             QGuiApplication::palette());
}

}  // namespace TrayColors
