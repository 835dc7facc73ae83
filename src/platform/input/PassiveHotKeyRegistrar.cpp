#include "platform/input/PassiveHotKeyRegistrar.h"

namespace {
constexpr quint32 kCommand = 0x100;
constexpr quint32 kShift = 0x200;
constexpr quint32 kOption = 0x800;
constexpr quint32 kControl = 0x1000;
constexpr quint32 kKnown = kCommand | kShift | kOption | kControl;

// The mask bit a modifier key stands for; 0 for every other key.
quint32 modifierBit(int virtualKeyCode) {
    switch (virtualKeyCode) {
        case 54:
        case 55:
            return kCommand;
        case 56:
        case 60:
            return kShift;
        case 58:
        case 61:
            return kOption;
        case 59:
        case 62:
            return kControl;
        default:
            return 0;
    }
}
}  // namespace

PassiveHotKeyRegistrar::PassiveHotKeyRegistrar(std::unique_ptr<KeySource> source, QObject* parent)
    : HotKeyRegistrar(parent), m_source(std::move(source)) {
    m_retryTimer.setParent(this);
    m_retryTimer.setInterval(kRetryIntervalMs);
    connect(&m_retryTimer, &QTimer::timeout, this, &PassiveHotKeyRegistrar::ensureListening);
    connect(m_source.get(), &KeySource::keyDown, this, &PassiveHotKeyRegistrar::onKeyDown);
    connect(m_source.get(), &KeySource::keyUp, this, &PassiveHotKeyRegistrar::onKeyUp);
    connect(m_source.get(), &KeySource::interrupted, this, [this] {
        m_heldModifierKeys.clear();
        ensureListening();
    });
}

HotKeyRegistrar::Outcome PassiveHotKeyRegistrar::registerHotKey(quint32 id, quint32 keyCode,
                                                                quint32 modifierMask) {
    m_combinations.insert(id, {static_cast<int>(keyCode), modifierMask & kKnown});
    ensureListening();
    return Outcome::registered;
}

void PassiveHotKeyRegistrar::unregisterHotKey(quint32 id) {
    m_combinations.remove(id);
    if (m_combinations.isEmpty()) {
        m_retryTimer.stop();
        m_source->stop();
        m_heldModifierKeys.clear();
    }
}

void PassiveHotKeyRegistrar::ensureListening() {
    if (m_combinations.isEmpty() || m_source->isStarted() || m_source->start()) {
        m_retryTimer.stop();
        return;
    }
    if (!m_retryTimer.isActive()) {
        m_retryTimer.start();
    }
}

quint32 PassiveHotKeyRegistrar::heldModifiers() const {
    quint32 mask = 0;
    for (int key : m_heldModifierKeys) {
        mask |= modifierBit(key);
    }
    return mask;
}

void PassiveHotKeyRegistrar::onKeyDown(int virtualKeyCode, bool isAutoRepeat) {
    if (modifierBit(virtualKeyCode) != 0) {
        if (!isAutoRepeat) {
            m_heldModifierKeys.insert(virtualKeyCode);
        }
        return;
    }
    if (isAutoRepeat) {
        return;
    }
    const quint32 held = heldModifiers();
    for (auto combination = m_combinations.cbegin(); combination != m_combinations.cend();
         ++combination) {
        if (combination->keyCode == virtualKeyCode && combination->modifiers == held) {
            emit hotKeyPressed(combination.key());
            return;
        }
    }
}

void PassiveHotKeyRegistrar::onKeyUp(int virtualKeyCode) {
    m_heldModifierKeys.remove(virtualKeyCode);
}
