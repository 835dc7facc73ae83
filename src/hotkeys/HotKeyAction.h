#pragma once

#include <QString>
#include <array>
#include <optional>

#include "hotkeys/HotKeyBinding.h"

// The three things a global shortcut can do. The case order is the order of rows, registration
// ids and defaults everywhere.
enum class HotKeyAction { togglePanel, nextStyle, nextSound };

namespace HotKeyActions {
inline constexpr std::array<HotKeyAction, 3> allCases = {
    HotKeyAction::togglePanel, HotKeyAction::nextStyle, HotKeyAction::nextSound};
}  // namespace HotKeyActions

QString rawValue(HotKeyAction action);
std::optional<HotKeyAction> hotKeyActionFromRawValue(const QString& raw);

QString title(HotKeyAction action);
QString subtitle(HotKeyAction action);
// Every action has one: Alt + Super with H, J or K.
std::optional<HotKeyBinding> defaultBinding(HotKeyAction action);
// The symbol of the action's row in the shortcut settings.
QString symbolName(HotKeyAction action);
