#pragma once

#include <QString>
#include <optional>

// What the user's current keyboard layout prints for a key, so that a shortcut is shown with the
// letters on the user's keys.
class KeyboardLayout {
  public:
    virtual ~KeyboardLayout() = default;

    // The text of the key without modifiers, in the layout group now in effect. Nothing for keys
    // that print nothing, for dead keys, and where the layout cannot be read.
    virtual std::optional<QString> character(int virtualKeyCode) = 0;
};

// Knows no layout: every key is shown by its fixed name or not at all.
class NullKeyboardLayout final : public KeyboardLayout {
  public:
    std::optional<QString> character(int) override { return std::nullopt; }
};
