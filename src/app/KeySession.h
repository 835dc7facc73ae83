#pragma once

#include <QProcessEnvironment>
#include <memory>

class HotKeyRegistrar;
class KeySource;

// Which way the desktop's keys are heard: the X server (X11 sessions) or the kernel's input
// devices (Wayland sessions, where the compositor keeps other windows' keys to itself).
enum class KeyBackend { x11, evdev };

namespace KeySession {

// CLACKWAVE_KEY_SOURCE=x11|evdev decides when set; otherwise a set WAYLAND_DISPLAY means evdev.
KeyBackend backendFor(const QProcessEnvironment& environment);
KeyBackend backend();

std::unique_ptr<KeySource> makeKeySource(KeyBackend backend = KeySession::backend());
std::unique_ptr<HotKeyRegistrar> makeHotKeyRegistrar(KeyBackend backend = KeySession::backend());

}  // namespace KeySession
