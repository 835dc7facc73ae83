#include "platform/x11/X11HotKeyRegistrar.h"

#include "platform/x11/XcbXkb.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QSocketNotifier>
#include <array>
#include <cstdlib>

#include "base/Logging.h"
#include "platform/input/VirtualKeyCodes.h"

namespace {
constexpr quint32 kCommand = 0x100;
constexpr quint32 kShift = 0x200;
constexpr quint32 kOption = 0x800;
constexpr quint32 kControl = 0x1000;
constexpr quint16 kRelevantState =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
constexpr quint32 kNumLockKeysym = 0xff7f;
}  // namespace

X11HotKeyRegistrar::X11HotKeyRegistrar(QByteArray displayName, QObject* parent)
    : HotKeyRegistrar(parent), m_displayName(std::move(displayName)) {
    if (qApp && QGuiApplication::platformName() == QLatin1String("xcb")) {
        qApp->installEventFilter(this);
    }
}

X11HotKeyRegistrar::~X11HotKeyRegistrar() {
    m_notifier.reset();
    if (m_connection) {
        xcb_disconnect(m_connection);
    }
}

quint16 X11HotKeyRegistrar::xModifiers(quint32 modifierMask) {
    quint16 state = 0;
    if (modifierMask & kShift) {
        state |= XCB_MOD_MASK_SHIFT;
    }
    if (modifierMask & kControl) {
        state |= XCB_MOD_MASK_CONTROL;
    }
    if (modifierMask & kOption) {
        state |= XCB_MOD_MASK_1;
    }
    if (modifierMask & kCommand) {
        state |= XCB_MOD_MASK_4;
    }
    return state;
}

bool X11HotKeyRegistrar::connectToServer() {
    if (m_connection && !xcb_connection_has_error(m_connection)) {
        return true;
    }
    if (m_connection) {
        m_notifier.reset();
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        m_grabs.clear();
        m_held.clear();
    }
    const QByteArray name = m_displayName.isEmpty() ? qgetenv("DISPLAY") : m_displayName;
    if (name.isEmpty()) {
        qCWarning(logHotKeys) << "no X display for global shortcuts (DISPLAY is empty)";
        return false;
    }
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(name.constData(), &screenNumber);
    if (xcb_connection_has_error(connection)) {
        qCWarning(logHotKeys) << "cannot connect to the X display" << name
                              << "for global shortcuts";
        xcb_disconnect(connection);
        return false;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        xcb_disconnect(connection);
        return false;
    }
    m_connection = connection;
    m_root = screens.data->root;

    // Auto-repeat then sends presses without releases in between, which tells a held shortcut
    // from a pressed-again one.
    xcb_xkb_use_extension_reply_t* xkb = xcb_xkb_use_extension_reply(
        m_connection, xcb_xkb_use_extension(m_connection, 1, 0), nullptr);
    if (xkb && xkb->supported) {
        free(xcb_xkb_per_client_flags_reply(
            m_connection,
            xcb_xkb_per_client_flags(m_connection, XCB_XKB_ID_USE_CORE_KBD,
                                     XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                                     XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0),
            nullptr));
    }
    free(xkb);

    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection),
                                                   QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &X11HotKeyRegistrar::readEvents);
    return true;
}

quint16 X11HotKeyRegistrar::numLockMask() {
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    const quint8 first = setup->min_keycode;
    const quint8 count = static_cast<quint8>(setup->max_keycode - setup->min_keycode + 1);
    xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
        m_connection, xcb_get_keyboard_mapping(m_connection, first, count), nullptr);
    xcb_get_modifier_mapping_reply_t* modifiers = xcb_get_modifier_mapping_reply(
        m_connection, xcb_get_modifier_mapping(m_connection), nullptr);
    quint16 mask = 0;
    if (mapping && modifiers && mapping->keysyms_per_keycode > 0) {
        const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping);
        const int perKey = mapping->keysyms_per_keycode;
        const int total = xcb_get_keyboard_mapping_keysyms_length(mapping);
        const xcb_keycode_t* modifierKeys = xcb_get_modifier_mapping_keycodes(modifiers);
        const int perModifier = modifiers->keycodes_per_modifier;
        for (int modifier = 0; modifier < 8 && mask == 0; ++modifier) {
            for (int j = 0; j < perModifier; ++j) {
                const xcb_keycode_t keycode = modifierKeys[modifier * perModifier + j];
                if (keycode < first) {
                    continue;
                }
                const int base = (keycode - first) * perKey;
                for (int k = 0; k < perKey && base + k < total; ++k) {
                    if (keysyms[base + k] == kNumLockKeysym) {
                        mask = static_cast<quint16>(1u << modifier);
                    }
                }
            }
        }
    }
    free(mapping);
    free(modifiers);
    return mask != 0 ? mask : static_cast<quint16>(XCB_MOD_MASK_2);
}

HotKeyRegistrar::Outcome X11HotKeyRegistrar::registerHotKey(quint32 id, quint32 keyCode,
                                                            quint32 modifierMask) {
    unregisterHotKey(id);
    const auto scanCode = VirtualKeyCodes::toNativeScanCode(static_cast<int>(keyCode));
    if (!scanCode || *scanCode > 255 || !connectToServer()) {
        return Outcome::unavailable;
    }
    const Grab grab{static_cast<quint8>(*scanCode), xModifiers(modifierMask)};
    if (!grabEveryVariant(grab)) {
        qCDebug(logHotKeys) << "shortcut" << id << "is taken by another program";
        return Outcome::taken;
    }
    // A combination that is ours but that another client cuts off when its modifiers come in
    // some order works only sometimes; it is refused like one taken outright.
    if (modifierPressTaken(grab)) {
        qCDebug(logHotKeys) << "shortcut" << id
                            << "is cut off by another program's grab of a modifier";
        ungrab(grab);
        return Outcome::cutOff;
    }
    m_grabs.insert(id, grab);
    qCDebug(logHotKeys) << "shortcut" << id << "registered";
    return Outcome::registered;
}

bool X11HotKeyRegistrar::grabEveryVariant(const Grab& grab) {
    const quint16 numLock = numLockMask();
    const std::array<quint16, 4> variants = {0, XCB_MOD_MASK_LOCK, numLock,
                                             static_cast<quint16>(XCB_MOD_MASK_LOCK | numLock)};
    std::array<xcb_void_cookie_t, 4> cookies{};
    for (size_t i = 0; i < variants.size(); ++i) {
        cookies[i] = xcb_grab_key_checked(m_connection, 1, m_root, grab.modifiers | variants[i],
                                          grab.keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    }
    bool refused = false;
    for (const auto& cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(m_connection, cookie)) {
            refused = true;
            free(error);
        }
    }
    if (refused) {
        // Ungrabbing only ever releases our own grabs, never the other client's.
        ungrab(grab);
        return false;
    }
    return true;
}

bool X11HotKeyRegistrar::modifierPressTaken(const Grab& grab) {
    xcb_get_modifier_mapping_reply_t* mapping = xcb_get_modifier_mapping_reply(
        m_connection, xcb_get_modifier_mapping(m_connection), nullptr);
    if (mapping == nullptr) {
        return false;
    }
    const xcb_keycode_t* keys = xcb_get_modifier_mapping_keycodes(mapping);
    const int perModifier = mapping->keycodes_per_modifier;
    bool taken = false;
    // Each modifier key of the combination, pressed while any of the others are already down: a
    // window manager's grab on that press (icewm's on Super with Alt held) takes the keyboard
    // until the key is released, and the shortcut's own key then goes to it.
    for (int modifier = 0; modifier < 8 && !taken; ++modifier) {
        const quint16 bit = static_cast<quint16>(1U << modifier);
        if ((grab.modifiers & bit) == 0) {
            continue;
        }
        const quint16 others = grab.modifiers & ~bit;
        for (int j = 0; j < perModifier && !taken; ++j) {
            const xcb_keycode_t keycode = keys[modifier * perModifier + j];
            if (keycode == 0) {
                continue;
            }
            // Every subset of the other modifiers, the empty one included.
            for (quint16 held = others;; held = static_cast<quint16>((held - 1) & others)) {
                const Grab probe{keycode, held};
                if (grabFor(probe.keycode, probe.modifiers)) {
                    // Ours already; releasing the probe would release it.
                } else if (grabEveryVariant(probe)) {
                    ungrab(probe);
                } else {
                    taken = true;
                    break;
                }
                if (held == 0) {
                    break;
                }
            }
        }
    }
    free(mapping);
    return taken;
}

void X11HotKeyRegistrar::ungrab(const Grab& grab) {
    const quint16 numLock = numLockMask();
    for (quint16 variant : {quint16{0}, quint16{XCB_MOD_MASK_LOCK}, numLock,
                            static_cast<quint16>(XCB_MOD_MASK_LOCK | numLock)}) {
        xcb_ungrab_key(m_connection, grab.keycode, m_root, grab.modifiers | variant);
    }
    xcb_flush(m_connection);
}

void X11HotKeyRegistrar::unregisterHotKey(quint32 id) {
    const auto found = m_grabs.find(id);
    if (found == m_grabs.end()) {
        return;
    }
    const Grab grab = found.value();
    m_grabs.erase(found);
    if (m_connection && !xcb_connection_has_error(m_connection)) {
        ungrab(grab);
    }
}

std::optional<quint32> X11HotKeyRegistrar::grabFor(quint8 keycode, quint16 state) const {
    state &= kRelevantState;
    for (auto grab = m_grabs.cbegin(); grab != m_grabs.cend(); ++grab) {
        if (grab->keycode == keycode && grab->modifiers == state) {
            return grab.key();
        }
    }
    return std::nullopt;
}

bool X11HotKeyRegistrar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return HotKeyRegistrar::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const quint32 keycode = key->nativeScanCode();
    if (keycode == 0 || keycode > 255) {
        return false;
    }
    const std::optional<quint32> id =
        grabFor(static_cast<quint8>(keycode), static_cast<quint16>(key->nativeModifiers()));
    if (!id) {
        return false;
    }
    // A shortcut's press is ours alone, as it would be through the grab. Its release may go to
    // another window once the panel has closed, so a held shortcut is told by auto-repeat here.
    // It fires after the event is done with: closing the panel deletes the widget it went to.
    if (!key->isAutoRepeat()) {
        QMetaObject::invokeMethod(
            this, [this, id = *id] { emit hotKeyPressed(id); }, Qt::QueuedConnection);
    }
    return true;
}

void X11HotKeyRegistrar::readEvents() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        const quint8 type = event->response_type & 0x7f;
        if (type == XCB_KEY_PRESS) {
            const auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
            const std::optional<quint32> id = grabFor(press->detail, press->state);
            if (id && !m_held.contains(press->detail)) {
                m_held.insert(press->detail);
                emit hotKeyPressed(*id);
            }
        } else if (type == XCB_KEY_RELEASE) {
            m_held.remove(reinterpret_cast<xcb_key_release_event_t*>(event)->detail);
        }
        free(event);
        // A slot may have unregistered everything and the connection may be gone.
        if (!m_connection) {
            return;
        }
    }
    if (xcb_connection_has_error(m_connection)) {
        // The server went away; nothing more will come on this descriptor.
        qCWarning(logHotKeys) << "lost the X connection of the global shortcuts";
        m_notifier.reset();
    }
}
