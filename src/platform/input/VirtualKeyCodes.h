#pragma once

#include <QtGlobal>
#include <optional>

// The one translation between Linux key codes and the virtual key codes the rest of the program
// speaks (the codes of a Mac keyboard: A = 0, space = 49, ...). Capture, the global shortcuts and
// the shortcut recorder all go through it, so a key means the same everywhere.
//
// Linux has two numberings of one key: the kernel's evdev code and the X/xkb keycode, which is
// the evdev code + 8. Qt's QKeyEvent::nativeScanCode() is the latter on both X11 and Wayland.
namespace VirtualKeyCodes {

inline constexpr int kXKeycodeOffset = 8;

// Keys without a virtual code (media keys, power, mouse buttons, ...) give nothing; the
// desktop does not deliver those as key presses either.
std::optional<int> fromEvdev(int evdevCode);

// The evdev code of a virtual key; where several Linux keys share one virtual code (Print
// Screen and F13, for example) the key that carries the name wins.
std::optional<int> toEvdev(int virtualKeyCode);

// For a native scan code of a Qt key event, or an X keycode.
std::optional<int> fromNativeScanCode(quint32 nativeScanCode);
std::optional<quint32> toNativeScanCode(int virtualKeyCode);

// Shift, Control, Alt, Super, Caps Lock and Fn on either side. Pressed alone they change the
// modifier state rather than type a key.
bool isModifier(int virtualKeyCode);

}  // namespace VirtualKeyCodes
