#pragma once

#include <QString>
#include <QtGlobal>
#include <array>
#include <optional>

// The four modifier keys of a shortcut, with their bits in the stored modifier mask.
enum class ModifierKey { super, alt, shift, control };

namespace ModifierKeys {
inline constexpr std::array<ModifierKey, 4> allCases = {ModifierKey::super, ModifierKey::alt,
                                                        ModifierKey::shift, ModifierKey::control};

inline constexpr quint32 kSuperMask = 0x100;
inline constexpr quint32 kShiftMask = 0x200;
inline constexpr quint32 kAltMask = 0x800;
inline constexpr quint32 kControlMask = 0x1000;
// A mask holding none of these bits never makes a global shortcut.
inline constexpr quint32 kAnyModifierMask = kSuperMask | kShiftMask | kAltMask | kControlMask;
}  // namespace ModifierKeys

constexpr quint32 storedMask(ModifierKey key) {
    switch (key) {
        case ModifierKey::super:
            return ModifierKeys::kSuperMask;
        case ModifierKey::alt:
            return ModifierKeys::kAltMask;
        case ModifierKey::shift:
            return ModifierKeys::kShiftMask;
        case ModifierKey::control:
            return ModifierKeys::kControlMask;
    }
    return 0;
}

QString rawValue(ModifierKey key);
std::optional<ModifierKey> modifierKeyFromRawValue(const QString& raw);
