#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include "model/KeyPositions.h"
#include "platform/input/VirtualKeyCodes.h"

namespace {

TEST(VirtualKeyCodesTest, EveryKeyWithAPlaceHasALinuxKeyAndBack) {
    for (const auto& [code, x] : KeyPositions::orderedEntries()) {
        const auto evdev = VirtualKeyCodes::toEvdev(static_cast<int>(code));
        ASSERT_TRUE(evdev.has_value()) << "virtual " << code;
        EXPECT_EQ(VirtualKeyCodes::fromEvdev(*evdev), code) << "virtual " << code;
    }
}

struct Row {
    int evdev;
    int virtualCode;
};

TEST(VirtualKeyCodesTest, KeysOutsideTheKeyTable) {
    const std::vector<Row> rows = {
        {KEY_A, 0},          {KEY_SPACE, 49},    {KEY_GRAVE, 50},      {KEY_102ND, 10},
        {KEY_RIGHTCTRL, 62}, {KEY_LEFTCTRL, 59}, {KEY_LEFTMETA, 55},   {KEY_RIGHTMETA, 54},
        {KEY_LEFTALT, 58},   {KEY_RIGHTALT, 61}, {KEY_DELETE, 117},    {KEY_HOME, 115},
        {KEY_END, 119},      {KEY_PAGEUP, 116},  {KEY_PAGEDOWN, 121},  {KEY_INSERT, 114},
        {KEY_KP0, 82},       {KEY_KP9, 92},      {KEY_KPENTER, 76},    {KEY_KPDOT, 65},
        {KEY_KPPLUS, 69},    {KEY_KPMINUS, 78},  {KEY_KPASTERISK, 67}, {KEY_KPSLASH, 75},
        {KEY_KPEQUAL, 81},   {KEY_NUMLOCK, 71},  {KEY_F13, 105},       {KEY_F16, 106},
        {KEY_F17, 64},       {KEY_F20, 90},      {KEY_SYSRQ, 105},     {KEY_PAUSE, 113},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(VirtualKeyCodes::fromEvdev(row.evdev), row.virtualCode) << "evdev " << row.evdev;
        // The scan code of a Qt key event is the same key eight higher.
        EXPECT_EQ(VirtualKeyCodes::fromNativeScanCode(static_cast<quint32>(row.evdev + 8)),
                  row.virtualCode);
    }
    // Shared codes go back to the key that carries the name.
    EXPECT_EQ(VirtualKeyCodes::toEvdev(105), KEY_F13);
    EXPECT_EQ(VirtualKeyCodes::toEvdev(114), KEY_INSERT);
    EXPECT_EQ(VirtualKeyCodes::toNativeScanCode(4), static_cast<quint32>(KEY_H + 8));
}

TEST(VirtualKeyCodesTest, KeysWithoutAVirtualCodeGiveNothing) {
    for (int evdev : {0, KEY_MUTE, KEY_VOLUMEUP, KEY_POWER, KEY_PLAYPAUSE, BTN_LEFT, BTN_0, KEY_MAX,
                      -1, 100000}) {
        EXPECT_FALSE(VirtualKeyCodes::fromEvdev(evdev).has_value()) << evdev;
    }
    for (quint32 scan : {0u, 7u, 0x10000u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(VirtualKeyCodes::fromNativeScanCode(scan).has_value()) << scan;
    }
    EXPECT_FALSE(VirtualKeyCodes::toEvdev(-1).has_value());
    EXPECT_FALSE(VirtualKeyCodes::toNativeScanCode(127).has_value());
}

}  // namespace
