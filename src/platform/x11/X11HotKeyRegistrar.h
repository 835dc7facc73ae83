#pragma once

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <memory>
#include <optional>

#include "platform/input/HotKeyRegistrar.h"

class QSocketNotifier;
struct xcb_connection_t;

// Global shortcuts as passive key grabs on the root window, over a connection of its own (the
// key listener's raw events must not be swallowed by a grab on the same connection). Each
// combination is grabbed four times, with and without Caps Lock and Num Lock, since X compares
// the whole modifier state. The server answers BadAccess when another client holds the
// combination: that is a refusal. So is a grab of another client on one of the combination's
// modifier keys pressed while others are held, which would swallow the shortcut in that order.
// While one of our own windows holds the keyboard (an open popup grabs it), the server hands the
// shortcuts to that window instead; they are caught there too.
class X11HotKeyRegistrar final : public HotKeyRegistrar {
    Q_OBJECT

  public:
    explicit X11HotKeyRegistrar(QByteArray displayName = {}, QObject* parent = nullptr);
    ~X11HotKeyRegistrar() override;

    Outcome registerHotKey(quint32 id, quint32 keyCode, quint32 modifierMask) override;
    void unregisterHotKey(quint32 id) override;

    // X modifier state (Shift, Control, Mod1 = Alt, Mod4 = Super) for a modifier mask.
    static quint16 xModifiers(quint32 modifierMask);

    // Key presses that reach our own windows, with their X key code and modifier state.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Grab {
        quint8 keycode = 0;
        quint16 modifiers = 0;
    };

    bool connectToServer();
    quint16 numLockMask();
    // Grabs the combination with and without the lock modifiers; false (and nothing of ours
    // left grabbed) when another client holds any of them.
    bool grabEveryVariant(const Grab& grab);
    // Whether another client grabs one of the combination's modifier keys pressed after some
    // of the others, which cuts the shortcut off when its modifiers come in that order.
    bool modifierPressTaken(const Grab& grab);
    void ungrab(const Grab& grab);
    void readEvents();
    // The registration a key with this X modifier state presses, if any.
    std::optional<quint32> grabFor(quint8 keycode, quint16 state) const;

    QByteArray m_displayName;
    xcb_connection_t* m_connection = nullptr;
    quint32 m_root = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QMap<quint32, Grab> m_grabs;
    // Keys whose press fired a shortcut and that have not been released yet: auto-repeat of a
    // held shortcut must not fire it again.
    QSet<quint8> m_held;
};
