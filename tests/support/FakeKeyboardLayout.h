#pragma once

#include <QString>
#include <map>

#include "platform/input/KeyboardLayout.h"

// A layout the test writes: the keys it names print their text, all others nothing.
class FakeKeyboardLayout final : public KeyboardLayout {
  public:
    FakeKeyboardLayout() = default;
    explicit FakeKeyboardLayout(std::map<int, QString> characters)
        : m_characters(std::move(characters)) {}

    std::optional<QString> character(int virtualKeyCode) override {
        const auto found = m_characters.find(virtualKeyCode);
        if (found == m_characters.end()) {
            return std::nullopt;
        }
        return found->second;
    }

  private:
    std::map<int, QString> m_characters;
};
