#pragma once

#include <memory>

#include "platform/input/KeyboardLayout.h"

// The layout read from the X server's keymap through xkbcommon, on a connection of its own to
// $DISPLAY, made at the first lookup. Without an X display, for keys that have no Linux
// counterpart and for dead keys there is nothing.
class X11KeyboardLayout final : public KeyboardLayout {
  public:
    X11KeyboardLayout();
    ~X11KeyboardLayout() override;

    X11KeyboardLayout(const X11KeyboardLayout&) = delete;
    X11KeyboardLayout& operator=(const X11KeyboardLayout&) = delete;

    std::optional<QString> character(int virtualKeyCode) override;

  private:
    class Reader;
    std::unique_ptr<Reader> m_reader;
};
