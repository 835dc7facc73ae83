#pragma once

#include <QString>
#include <functional>
#include <optional>

// What the user's current keyboard layout prints for a key, read from the X server's keymap
// through xkbcommon. Without an X display, for keys that have no Linux counterpart and for dead
// keys there is nothing.
namespace KeyboardLayout {

// The text of the key without modifiers, in the layout group now in effect.
std::optional<QString> character(int virtualKeyCode);

// Replaces the lookup (tests pin a layout); an empty function restores the real one.
void setLookupForTesting(std::function<std::optional<QString>(int)> lookup);

}  // namespace KeyboardLayout
