#include <gtest/gtest.h>

#include "hotkeys/HotKeyBinding.h"
#include "platform/x11/KeyboardLayout.h"
#include "support/XvfbServer.h"

namespace {

// Key names read from a real X server's keymap, which follows the layout the user sets.
TEST(KeyboardLayoutX11, NamesFollowTheServersLayout) {
    XvfbServer server;
    ASSERT_TRUE(server.isRunning()) << server.failure().toStdString();
    qputenv("DISPLAY", server.display().toLocal8Bit());
    ASSERT_EQ(server.run(QStringLiteral("setxkbmap"), {QStringLiteral("us")}), 0);

    EXPECT_EQ((HotKeyBinding{4, 0x900}).display(), QStringLiteral("Alt+Super+H"));
    EXPECT_EQ(HotKeyBinding::keyName(0), QStringLiteral("A"));
    EXPECT_EQ(HotKeyBinding::keyName(16), QStringLiteral("Y"));
    EXPECT_EQ(HotKeyBinding::keyName(18), QStringLiteral("1"));
    EXPECT_EQ(KeyboardLayout::character(16), QStringLiteral("y"));
    // Keys that print nothing have no name.
    EXPECT_EQ(HotKeyBinding::keyName(117), QStringLiteral("?"));
    EXPECT_EQ(HotKeyBinding::keyName(59), QStringLiteral("?"));

    ASSERT_EQ(server.run(QStringLiteral("setxkbmap"), {QStringLiteral("de")}), 0);
    EXPECT_EQ(HotKeyBinding::keyName(16), QStringLiteral("Z"));
    EXPECT_EQ(HotKeyBinding::keyName(6), QStringLiteral("Y"));
    EXPECT_EQ(HotKeyBinding::keyName(41), QStringLiteral(";"));  // named keys stay named
    EXPECT_EQ(KeyboardLayout::character(41), QStringLiteral("ö"));
    EXPECT_EQ(HotKeyBinding::keyName(10), QStringLiteral("<"));  // the ISO key
    // A dead key only starts a sequence: no name.
    EXPECT_FALSE(KeyboardLayout::character(24).has_value());

    ASSERT_EQ(server.run(QStringLiteral("setxkbmap"), {QStringLiteral("us")}), 0);
    EXPECT_EQ(HotKeyBinding::keyName(16), QStringLiteral("Y"));
}

}  // namespace
