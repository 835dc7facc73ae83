#include "hotkeys/ModifierKey.h"

QString rawValue(ModifierKey key) {
    switch (key) {
        case ModifierKey::command:
            return QStringLiteral("command");
        case ModifierKey::option:
            return QStringLiteral("option");
        case ModifierKey::shift:
            return QStringLiteral("shift");
        case ModifierKey::control:
            return QStringLiteral("control");
    }
    return {};
}

std::optional<ModifierKey> modifierKeyFromRawValue(const QString& raw) {
    for (ModifierKey key : ModifierKeys::allCases) {
        if (rawValue(key) == raw) {
            return key;
        }
    }
    return std::nullopt;
}
