#include "platform/x11/X11OverlayShape.h"

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/Logging.h"

X11OverlayShape::X11OverlayShape(QByteArray displayName, QObject* parent) : QObject(parent) {
    const bool ownDisplay = !displayName.isEmpty();
    const QByteArray name = ownDisplay ? displayName : qgetenv("DISPLAY");
    if (name.isEmpty()) {
        return;
    }
    int screenNumber = 0;
    xcb_connection_t* watch = xcb_connect(name.constData(), &screenNumber);
    if (xcb_connection_has_error(watch)) {
        xcb_disconnect(watch);
        return;
    }
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(watch, &xcb_shape_id);
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(watch, &xcb_xfixes_id);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(watch));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    if (shape == nullptr || !shape->present || xfixes == nullptr || !xfixes->present ||
        screens.rem == 0) {
        qCInfo(logX11) << "no Shape or XFixes extension; the overlay stays whole";
        xcb_disconnect(watch);
        return;
    }
    // XFixes answers nothing before a client has said which version it speaks.
    std::free(
        xcb_xfixes_query_version_reply(watch, xcb_xfixes_query_version(watch, 5, 0), nullptr));
    const std::string selection = "_NET_WM_CM_S" + std::to_string(screenNumber);
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        watch, xcb_intern_atom(watch, 0, static_cast<uint16_t>(selection.size()), selection.data()),
        nullptr);
    if (atom == nullptr) {
        xcb_disconnect(watch);
        return;
    }
    m_selection = atom->atom;
    std::free(atom);
    const xcb_window_t root = screens.data->root;
    xcb_xfixes_select_selection_input(watch, root, m_selection,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    m_selectionNotify = xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
    // Asked after the selection is watched, so that no change of hands falls in between.
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(watch, xcb_get_selection_owner(watch, m_selection), nullptr);
    m_composited = owner != nullptr && owner->owner != XCB_WINDOW_NONE;
    std::free(owner);

    m_watch = watch;
    m_requests = watch;
    if (!ownDisplay) {
        auto* x11 = qGuiApp != nullptr
                        ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                        : nullptr;
        if (x11 != nullptr && x11->connection() != nullptr) {
            m_requests = x11->connection();
        }
    }
    m_notifier =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_watch), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &X11OverlayShape::readEvents);
}

X11OverlayShape::~X11OverlayShape() {
    m_notifier.reset();
    if (m_watch != nullptr) {
        xcb_disconnect(m_watch);
    }
}

void X11OverlayShape::attach(quintptr window) {
    m_window = static_cast<quint32>(window);
    m_shaped = false;
    apply();
}

void X11OverlayShape::frameShown(const QImage& picture, QPoint origin, const QRegion& changed) {
    if (m_requests == nullptr || m_composited) {
        // Blended by the compositor as it is; the light is read again once that ends.
        m_stale = true;
        return;
    }
    if (m_stale || origin != m_origin) {
        m_stale = false;
        m_origin = origin;
        m_lit.reset();
        m_lit.update(picture, {});
        apply();
        return;
    }
    if (m_lit.update(picture, changed)) {
        apply();
    }
}

void X11OverlayShape::apply() {
    if (m_requests == nullptr || m_window == 0) {
        return;
    }
    if (m_composited) {
        if (m_shaped) {
            xcb_shape_mask(m_requests, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, m_window, 0, 0,
                           XCB_PIXMAP_NONE);
            m_shaped = false;
            xcb_flush(m_requests);
        }
        return;
    }
    std::vector<xcb_rectangle_t> rectangles;
    if (!m_stale) {
        for (const QRect& rect : m_lit.rects()) {
            rectangles.push_back({static_cast<int16_t>(rect.x() + m_origin.x()),
                                  static_cast<int16_t>(rect.y() + m_origin.y()),
                                  static_cast<uint16_t>(rect.width()),
                                  static_cast<uint16_t>(rect.height())});
        }
    }
    xcb_shape_rectangles(m_requests, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING,
                         XCB_CLIP_ORDERING_YX_BANDED, m_window, 0, 0,
                         static_cast<uint32_t>(rectangles.size()), rectangles.data());
    m_shaped = true;
    xcb_flush(m_requests);
}

void X11OverlayShape::readEvents() {
    std::optional<bool> composited;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_watch)) {
        if ((event->response_type & 0x7f) == m_selectionNotify) {
            const auto* notify = reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(event);
            if (notify->selection == m_selection) {
                composited = notify->owner != XCB_WINDOW_NONE;
            }
        }
        std::free(event);
    }
    if (xcb_connection_has_error(m_watch)) {
        m_notifier.reset();
        return;
    }
    if (composited && *composited != m_composited) {
        m_composited = *composited;
        qCInfo(logX11) << (m_composited ? "a compositor runs: the overlay is whole again"
                                        : "no compositor: the overlay shows only its light");
        apply();
        emit compositorChanged(m_composited);
    }
}
