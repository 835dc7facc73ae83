#include "platform/x11/X11KeyboardLayout.h"

#include "platform/x11/XcbXkb.h"

#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>

#include "platform/input/VirtualKeyCodes.h"

namespace {

struct XkbDeleter {
    void operator()(xkb_context* p) const { xkb_context_unref(p); }
    void operator()(xkb_keymap* p) const { xkb_keymap_unref(p); }
    void operator()(xkb_state* p) const { xkb_state_unref(p); }
    void operator()(xcb_connection_t* p) const { xcb_disconnect(p); }
};

}  // namespace

// One connection to the X server kept for the life of the layout; the keymap is fetched once
// and again only when the server announces a new one, while the active group is read fresh on
// every lookup (switching layouts changes the group, not the keymap).
class X11KeyboardLayout::Reader {
  public:
    std::optional<QString> character(int virtualKeyCode) {
        const auto keycode = VirtualKeyCodes::toNativeScanCode(virtualKeyCode);
        if (!keycode || !ensureKeymap()) {
            return std::nullopt;
        }
        std::unique_ptr<xkb_state, XkbDeleter> current(
            xkb_x11_state_new_from_device(m_keymap.get(), m_connection.get(), m_deviceId));
        if (!current) {
            return std::nullopt;
        }
        const xkb_layout_index_t group =
            xkb_state_serialize_layout(current.get(), XKB_STATE_LAYOUT_EFFECTIVE);
        std::unique_ptr<xkb_state, XkbDeleter> plain(xkb_state_new(m_keymap.get()));
        if (!plain) {
            return std::nullopt;
        }
        xkb_state_update_mask(plain.get(), 0, 0, 0, 0, 0, group);
        char buffer[16] = {};
        const int length = xkb_state_key_get_utf8(plain.get(), *keycode, buffer, sizeof buffer);
        if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) {
            return std::nullopt;
        }
        const QString text = QString::fromUtf8(buffer, length);
        // Control characters (Escape, Delete, ...) are no names.
        if (text.isEmpty() || !text.at(0).isPrint()) {
            return std::nullopt;
        }
        return text;
    }

  private:
    bool ensureKeymap() {
        if (!m_connection && !connect()) {
            return false;
        }
        if (xcb_connection_has_error(m_connection.get())) {
            reset();
            return false;
        }
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection.get())) {
            if ((event->response_type & 0x7f) == m_xkbEventBase) {
                m_keymap.reset();
            }
            free(event);
        }
        if (!m_keymap) {
            m_keymap.reset(xkb_x11_keymap_new_from_device(m_context.get(), m_connection.get(),
                                                          m_deviceId, XKB_KEYMAP_COMPILE_NO_FLAGS));
        }
        return m_keymap != nullptr;
    }

    bool connect() {
        if (m_failed) {
            return false;
        }
        const QByteArray display = qgetenv("DISPLAY");
        if (display.isEmpty()) {
            return false;
        }
        m_connection.reset(xcb_connect(display.constData(), nullptr));
        uint8_t eventBase = 0;
        if (xcb_connection_has_error(m_connection.get()) ||
            !xkb_x11_setup_xkb_extension(
                m_connection.get(), XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &eventBase, nullptr)) {
            m_failed = true;
            m_connection.reset();
            return false;
        }
        m_xkbEventBase = eventBase;
        m_deviceId = xkb_x11_get_core_keyboard_device_id(m_connection.get());
        m_context.reset(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
        if (m_deviceId < 0 || !m_context) {
            m_failed = true;
            m_connection.reset();
            return false;
        }
        const uint16_t events =
            XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
        xcb_xkb_select_events(m_connection.get(), static_cast<xcb_xkb_device_spec_t>(m_deviceId),
                              events, 0, events, 0, 0, nullptr);
        xcb_flush(m_connection.get());
        return true;
    }

    void reset() {
        m_keymap.reset();
        m_context.reset();
        m_connection.reset();
    }

    std::unique_ptr<xcb_connection_t, XkbDeleter> m_connection;
    std::unique_ptr<xkb_context, XkbDeleter> m_context;
    std::unique_ptr<xkb_keymap, XkbDeleter> m_keymap;
    int32_t m_deviceId = -1;
    uint8_t m_xkbEventBase = 0;
    // A display that refused us once is not asked again on every lookup.
    bool m_failed = false;
};

X11KeyboardLayout::X11KeyboardLayout() : m_reader(std::make_unique<Reader>()) {}

X11KeyboardLayout::~X11KeyboardLayout() = default;

std::optional<QString> X11KeyboardLayout::character(int virtualKeyCode) {
    return m_reader->character(virtualKeyCode);
}
