#pragma once

#include <QMap>
#include <QSet>
#include <QTimer>
#include <memory>

#include "platform/input/HotKeyRegistrar.h"
#include "platform/input/KeySource.h"

// Shortcuts for sessions that offer no global grab (Wayland): the combinations are recognised
// in a key stream that is only listened to, so the keys still reach the focused window too and
// no other program's claim on a combination can be seen; nothing is ever refused.
class PassiveHotKeyRegistrar final : public HotKeyRegistrar {
    Q_OBJECT

  public:
    static constexpr int kRetryIntervalMs = 1500;

    explicit PassiveHotKeyRegistrar(std::unique_ptr<KeySource> source, QObject* parent = nullptr);

    Outcome registerHotKey(quint32 id, quint32 keyCode, quint32 modifierMask) override;
    void unregisterHotKey(quint32 id) override;

    // The modifier mask of the modifier keys held now.
    quint32 heldModifiers() const;

  private:
    struct Combination {
        int keyCode = 0;
        quint32 modifiers = 0;
    };

    void ensureListening();
    void onKeyDown(int virtualKeyCode, bool isAutoRepeat);
    void onKeyUp(int virtualKeyCode);

    std::unique_ptr<KeySource> m_source;
    QMap<quint32, Combination> m_combinations;
    QSet<int> m_heldModifierKeys;
    // While the keyboards cannot be read yet, listening is tried again now and then.
    QTimer m_retryTimer;
};
