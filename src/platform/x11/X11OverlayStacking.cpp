#include "platform/x11/X11OverlayStacking.h"

#include <xcb/xcb.h>

#include <QSet>
#include <QSocketNotifier>
#include <cstdlib>
#include <vector>

#include "platform/x11/OverlayStackingRule.h"

X11OverlayStacking::X11OverlayStacking(quint32 window, QByteArray displayName, QObject* parent)
    : QObject(parent), m_window(window) {
    const QByteArray name = displayName.isEmpty() ? qgetenv("DISPLAY") : displayName;
    if (name.isEmpty() || window == 0) {
        return;
    }
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(name.constData(), &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    m_root = screens.data->root;
    m_screenWidth = screens.data->width_in_pixels;
    m_screenHeight = screens.data->height_in_pixels;
    // The bits of a resource id that name its client are the same for every client.
    m_clientMask = ~xcb_get_setup(m_connection)->resource_id_mask;
    static constexpr char checkName[] = "_NET_SUPPORTING_WM_CHECK";
    if (xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, sizeof(checkName) - 1, checkName),
            nullptr)) {
        m_wmCheckAtom = atom->atom;
        free(atom);
    }
    readWindowManager();
    // Only notification of the root's children and properties: any number of clients may
    // listen to that.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_connection);
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection),
                                                   QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &X11OverlayStacking::readEvents);
}

X11OverlayStacking::~X11OverlayStacking() {
    m_notifier.reset();
    if (m_connection) {
        xcb_disconnect(m_connection);
    }
}

namespace {

// The children of the root that hold the windows of the window manager's client list: the
// frames, or the clients themselves where nothing reparents them. Walked up one level at a
// time, each level's questions sent together.
QSet<quint32> framesOfClients(xcb_connection_t* connection, xcb_window_t root) {
    QSet<quint32> frames;
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, 16, "_NET_CLIENT_LIST"), nullptr);
    if (!atom) {
        return frames;
    }
    const xcb_atom_t clientList = atom->atom;
    free(atom);
    if (clientList == XCB_ATOM_NONE) {
        return frames;
    }
    xcb_get_property_reply_t* list = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, clientList, XCB_ATOM_WINDOW, 0, 4096),
        nullptr);
    if (!list) {
        return frames;
    }
    std::vector<xcb_window_t> level;
    if (list->format == 32 && list->type == XCB_ATOM_WINDOW) {
        const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(list));
        level.assign(windows, windows + xcb_get_property_value_length(list) / 4);
    }
    free(list);
    for (int depth = 0; depth < 8 && !level.empty(); ++depth) {
        std::vector<xcb_query_tree_cookie_t> cookies;
        cookies.reserve(level.size());
        for (xcb_window_t window : level) {
            cookies.push_back(xcb_query_tree(connection, window));
        }
        std::vector<xcb_window_t> parents;
        for (size_t i = 0; i < cookies.size(); ++i) {
            xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, cookies[i], nullptr);
            if (!tree) {
                continue;
            }
            if (tree->parent == root) {
                frames.insert(level[i]);
            } else if (tree->parent != XCB_WINDOW_NONE) {
                parents.push_back(tree->parent);
            }
            free(tree);
        }
        level = std::move(parents);
    }
    return frames;
}

}  // namespace

bool X11OverlayStacking::restack() {
    if (!m_connection || xcb_connection_has_error(m_connection)) {
        return false;
    }
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr);
    if (!tree) {
        return false;
    }
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const int count = xcb_query_tree_children_length(tree);
    int self = -1;
    for (int i = 0; i < count; ++i) {
        if (children[i] == m_window) {
            self = i;
        }
    }
    // Only the windows above ours matter; their attributes are asked for all at once.
    std::vector<OverlayStackingRule::TopLevel> windows;
    bool unmanagedAbove = false;
    if (self >= 0) {
        std::vector<xcb_get_window_attributes_cookie_t> cookies;
        for (int i = self + 1; i < count; ++i) {
            cookies.push_back(xcb_get_window_attributes(m_connection, children[i]));
        }
        windows.push_back({m_window, true, true, false});
        for (size_t i = 0; i < cookies.size(); ++i) {
            OverlayStackingRule::TopLevel entry;
            entry.id = children[self + 1 + static_cast<int>(i)];
            if (xcb_get_window_attributes_reply_t* attributes =
                    xcb_get_window_attributes_reply(m_connection, cookies[i], nullptr)) {
                entry.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
                entry.overrideRedirect = attributes->override_redirect != 0;
                free(attributes);
            }
            unmanagedAbove = unmanagedAbove || (entry.viewable && entry.overrideRedirect);
            windows.push_back(entry);
        }
    }
    free(tree);
    if (unmanagedAbove) {
        const QSet<quint32> frames = framesOfClients(m_connection, m_root);
        std::vector<std::pair<OverlayStackingRule::TopLevel*, xcb_get_geometry_cookie_t>> ofManager;
        for (OverlayStackingRule::TopLevel& entry : windows) {
            entry.holdsClient = frames.contains(entry.id);
            if (entry.viewable && entry.overrideRedirect && !entry.holdsClient &&
                m_windowManager != 0 && (entry.id & m_clientMask) == m_windowManager) {
                ofManager.emplace_back(&entry, xcb_get_geometry(m_connection, entry.id));
            }
        }
        for (auto& [entry, cookie] : ofManager) {
            if (xcb_get_geometry_reply_t* geometry =
                    xcb_get_geometry_reply(m_connection, cookie, nullptr)) {
                entry->panelOfWindowManager =
                    geometry->width >= m_screenWidth || geometry->height >= m_screenHeight;
                free(geometry);
            }
        }
    }
    const std::optional<quint32> sibling =
        OverlayStackingRule::windowToRiseAbove(windows, m_window);
    if (!sibling) {
        return false;
    }
    const uint32_t values[] = {*sibling, XCB_STACK_MODE_ABOVE};
    xcb_configure_window(m_connection, m_window,
                         XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    xcb_flush(m_connection);
    return true;
}

void X11OverlayStacking::readEvents() {
    bool stackingChanged = false;
    bool newWindowManager = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        switch (event->response_type & 0x7f) {
            case XCB_PROPERTY_NOTIFY:
                if (reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == m_wmCheckAtom &&
                    m_wmCheckAtom != XCB_ATOM_NONE) {
                    newWindowManager = true;
                }
                break;
            case XCB_CONFIGURE_NOTIFY:
            case XCB_MAP_NOTIFY:
            case XCB_CIRCULATE_NOTIFY:
            case XCB_REPARENT_NOTIFY:
                stackingChanged = true;
                break;
            default:
                break;
        }
        free(event);
    }
    if (xcb_connection_has_error(m_connection)) {
        // The server went away; nothing more will come on this descriptor.
        m_notifier.reset();
        return;
    }
    if (newWindowManager) {
        readWindowManager();
    }
    if (stackingChanged || newWindowManager) {
        restack();
    }
}

void X11OverlayStacking::readWindowManager() {
    m_windowManager = 0;
    if (m_wmCheckAtom == XCB_ATOM_NONE) {
        return;
    }
    xcb_get_property_reply_t* check = xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, m_root, m_wmCheckAtom, XCB_ATOM_WINDOW, 0, 1), nullptr);
    if (check == nullptr) {
        return;
    }
    if (check->format == 32 && check->type == XCB_ATOM_WINDOW &&
        xcb_get_property_value_length(check) >= 4) {
        const auto window = *static_cast<const xcb_window_t*>(xcb_get_property_value(check));
        m_windowManager = window & m_clientMask;
    }
    free(check);
}
