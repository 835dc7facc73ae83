#include "platform/input/VirtualKeyCodes.h"

#include <linux/input-event-codes.h>

#include <QHash>
#include <utility>
#include <vector>

namespace VirtualKeyCodes {
namespace {

// evdev code → virtual code. Where one virtual code appears twice, the first row is the key
// that the reverse direction uses.
const std::vector<std::pair<int, int>>& pairs() {
    static const std::vector<std::pair<int, int>> rows = {
        // Letters.
        {KEY_A, 0},
        {KEY_S, 1},
        {KEY_D, 2},
        {KEY_F, 3},
        {KEY_H, 4},
        {KEY_G, 5},
        {KEY_Z, 6},
        {KEY_X, 7},
        {KEY_C, 8},
        {KEY_V, 9},
        {KEY_B, 11},
        {KEY_Q, 12},
        {KEY_W, 13},
        {KEY_E, 14},
        {KEY_R, 15},
        {KEY_Y, 16},
        {KEY_T, 17},
        {KEY_O, 31},
        {KEY_U, 32},
        {KEY_I, 34},
        {KEY_P, 35},
        {KEY_L, 37},
        {KEY_J, 38},
        {KEY_K, 40},
        {KEY_N, 45},
        {KEY_M, 46},
        // Digits and punctuation.
        {KEY_1, 18},
        {KEY_2, 19},
        {KEY_3, 20},
        {KEY_4, 21},
        {KEY_6, 22},
        {KEY_5, 23},
        {KEY_EQUAL, 24},
        {KEY_9, 25},
        {KEY_7, 26},
        {KEY_MINUS, 27},
        {KEY_8, 28},
        {KEY_0, 29},
        {KEY_RIGHTBRACE, 30},
        {KEY_LEFTBRACE, 33},
        {KEY_APOSTROPHE, 39},
        {KEY_SEMICOLON, 41},
        {KEY_BACKSLASH, 42},
        {KEY_COMMA, 43},
        {KEY_SLASH, 44},
        {KEY_DOT, 47},
        {KEY_GRAVE, 50},
        // The extra key of ISO keyboards, left of Z.
        {KEY_102ND, 10},
        // Editing and whitespace.
        {KEY_ENTER, 36},
        {KEY_TAB, 48},
        {KEY_SPACE, 49},
        {KEY_BACKSPACE, 51},
        {KEY_ESC, 53},
        // Modifiers: Super is command, Alt is option.
        {KEY_RIGHTMETA, 54},
        {KEY_LEFTMETA, 55},
        {KEY_LEFTSHIFT, 56},
        {KEY_CAPSLOCK, 57},
        {KEY_LEFTALT, 58},
        {KEY_LEFTCTRL, 59},
        {KEY_RIGHTSHIFT, 60},
        {KEY_RIGHTALT, 61},
        {KEY_RIGHTCTRL, 62},
        {KEY_FN, 63},
        {KEY_COMPOSE, 110},
        // Function keys; Print Screen, Scroll Lock and Pause sit where F13-F15 do.
        {KEY_F1, 122},
        {KEY_F2, 120},
        {KEY_F3, 99},
        {KEY_F4, 118},
        {KEY_F5, 96},
        {KEY_F6, 97},
        {KEY_F7, 98},
        {KEY_F8, 100},
        {KEY_F9, 101},
        {KEY_F10, 109},
        {KEY_F11, 103},
        {KEY_F12, 111},
        {KEY_F13, 105},
        {KEY_F14, 107},
        {KEY_F15, 113},
        {KEY_F16, 106},
        {KEY_F17, 64},
        {KEY_F18, 79},
        {KEY_F19, 80},
        {KEY_F20, 90},
        {KEY_SYSRQ, 105},
        {KEY_SCROLLLOCK, 107},
        {KEY_PAUSE, 113},
        // Navigation block; Insert is where the help key was.
        {KEY_INSERT, 114},
        {KEY_HOME, 115},
        {KEY_PAGEUP, 116},
        {KEY_DELETE, 117},
        {KEY_END, 119},
        {KEY_PAGEDOWN, 121},
        {KEY_HELP, 114},
        {KEY_LEFT, 123},
        {KEY_RIGHT, 124},
        {KEY_DOWN, 125},
        {KEY_UP, 126},
        // Keypad; Num Lock is the keypad's clear key.
        {KEY_KPDOT, 65},
        {KEY_KPASTERISK, 67},
        {KEY_KPPLUS, 69},
        {KEY_NUMLOCK, 71},
        {KEY_KPSLASH, 75},
        {KEY_KPENTER, 76},
        {KEY_KPMINUS, 78},
        {KEY_KPEQUAL, 81},
        {KEY_KP0, 82},
        {KEY_KP1, 83},
        {KEY_KP2, 84},
        {KEY_KP3, 85},
        {KEY_KP4, 86},
        {KEY_KP5, 87},
        {KEY_KP6, 88},
        {KEY_KP7, 89},
        {KEY_KP8, 91},
        {KEY_KP9, 92},
        {KEY_KPCOMMA, 95},
        // Japanese keyboards.
        {KEY_YEN, 93},
        {KEY_RO, 94},
        {KEY_MUHENKAN, 102},
        {KEY_HENKAN, 104},
    };
    return rows;
}

struct Tables {
    QHash<int, int> fromEvdev;
    QHash<int, int> toEvdev;
};

const Tables& tables() {
    static const Tables built = [] {
        Tables t;
        for (const auto& [evdev, virtualCode] : pairs()) {
            t.fromEvdev.insert(evdev, virtualCode);
            if (!t.toEvdev.contains(virtualCode)) {
                t.toEvdev.insert(virtualCode, evdev);
            }
        }
        return t;
    }();
    return built;
}

}  // namespace

std::optional<int> fromEvdev(int evdevCode) {
    const auto found = tables().fromEvdev.constFind(evdevCode);
    if (found == tables().fromEvdev.cend()) {
        return std::nullopt;
    }
    return found.value();
}

std::optional<int> toEvdev(int virtualKeyCode) {
    const auto found = tables().toEvdev.constFind(virtualKeyCode);
    if (found == tables().toEvdev.cend()) {
        return std::nullopt;
    }
    return found.value();
}

std::optional<int> fromNativeScanCode(quint32 nativeScanCode) {
    if (nativeScanCode < static_cast<quint32>(kXKeycodeOffset) || nativeScanCode > 0xFFFF) {
        return std::nullopt;
    }
    return fromEvdev(static_cast<int>(nativeScanCode) - kXKeycodeOffset);
}

std::optional<quint32> toNativeScanCode(int virtualKeyCode) {
    const auto evdev = toEvdev(virtualKeyCode);
    if (!evdev) {
        return std::nullopt;
    }
    return static_cast<quint32>(*evdev + kXKeycodeOffset);
}

bool isModifier(int virtualKeyCode) {
    // Right command, command, shift, caps lock, option, control, right shift, right option,
    // right control, fn.
    return virtualKeyCode >= 54 && virtualKeyCode <= 63;
}

}  // namespace VirtualKeyCodes
