#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QtGlobal>
#include <optional>
#include <set>

#include "hotkeys/ModifierKey.h"

class KeyboardLayout;

// A key combination: a virtual key code and a modifier mask (Super 0x100, Shift 0x200,
// Alt 0x800, Ctrl 0x1000; other bits are carried along and mean nothing).
struct HotKeyBinding {
    quint32 keyCode = 0;
    quint32 carbonModifiers = 0;

    bool operator==(const HotKeyBinding&) const = default;

    std::set<ModifierKey> modifiers() const;
    bool hasAnyModifier() const { return (carbonModifiers & ModifierKeys::kAnyModifierMask) != 0; }

    // "Ctrl+Alt+Shift+Super+" in that fixed order for the modifiers present, then the key's
    // name in `layout`: Alt+Super+H.
    QString display(KeyboardLayout& layout) const;

    // {"keyCode": …, "carbonModifiers": …}; both required, each an integer that fits 32 bits.
    QJsonObject toJson() const;
    static std::optional<HotKeyBinding> fromJson(const QJsonValue& value);

    // The name of a key: a symbol or fixed name for the keys that have one, else what `layout`
    // prints for it, upper-cased, else "?".
    static QString keyName(quint32 keyCode, KeyboardLayout& layout);
};
