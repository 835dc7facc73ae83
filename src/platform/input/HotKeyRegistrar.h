#pragma once

#include <QObject>
#include <QtGlobal>

// Registers global key combinations with the desktop and reports their presses by id.
// Combinations are a virtual key code with a modifier mask (command 0x100, shift 0x200,
// option 0x800, control 0x1000; other bits are ignored).
class HotKeyRegistrar : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;

    // What became of a registration; the caller tells the user, since only it knows what the
    // combination is for.
    enum class Outcome {
        registered,
        // Another program holds the combination.
        taken,
        // Another program grabs one of its modifier keys pressed while others are held, which
        // swallows the combination when the modifiers come in that order.
        cutOff,
        // The key does not exist here, or the desktop cannot be reached.
        unavailable,
    };

    virtual Outcome registerHotKey(quint32 id, quint32 keyCode, quint32 modifierMask) = 0;
    virtual void unregisterHotKey(quint32 id) = 0;

  signals:
    // Once per press; holding the keys does not repeat it.
    void hotKeyPressed(quint32 id);
};
