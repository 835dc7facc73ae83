#pragma once

class HotKeyManager;
class KeyboardLayout;
class SoundEngine;
class UpdateChecker;

// The application's single instances of the parts that sit on a backend, each made on first use
// with the backend of this session. Only the composition root picks backends, so only it makes
// these; everything else is handed what it needs.
namespace SharedInstances {

// The engine over the sound server's stream, without touching the audio device until the first
// sound. It makes sounds on threads of their own, so the key that first plays one never waits
// for it.
SoundEngine& soundEngine();

// The shortcuts with the user's store and the session's way of registering them (X11 grabs, or
// listening to the keyboards on Wayland).
HotKeyManager& hotKeyManager();

// The layout shortcuts are shown in, read from the X server's keymap.
KeyboardLayout& keyboardLayout();

// The updater with the user's store, made when the status icon is first drawn.
UpdateChecker& updateChecker();

}  // namespace SharedInstances
