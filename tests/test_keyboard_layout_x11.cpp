#include <gtest/gtest.h>

#include "hotkeys/HotKeyBinding.h"
#include "platform/x11/X11KeyboardLayout.h"
#include "support/XvfbServer.h"

namespace {

// Key names read from a real X server's keymap, which follows the layout the user sets.
TEST(KeyboardLayoutX11, NamesFollowTheServersLayout) {
    XvfbServer server;
    ASSERT_TRUE(server.isRunning()) << server.failure().toStdString();
    qputenv("DISPLAY", server.display().toLocal8Bit());
    ASSERT_EQ(server.run(QStringLiteral("setxkbmap"), {QStringLiteral("us")}), 0);
    X11KeyboardLayout layout;

    EXPECT_EQ((HotKeyBinding{4, 0x900}).display(layout), QStringLiteral("Alt+Super+H"));
    EXPECT_EQ(HotKeyBinding::keyName(0, layout), QStringLiteral("A"));
    EXPECT_EQ(HotKeyBinding::keyName(16, layout), QStringLiteral("Y"));
    EXPECT_EQ(HotKeyBinding::keyName(18, layout), QStringLiteral("1"));
    EXPECT_EQ(layout.character(16), QStringLiteral("y"));
    // Keys that print nothing have no name.
    EXPECT_EQ(HotKeyBinding::keyName(117, layout), QStringLiteral("?"));
    EXPECT_EQ(HotKeyBinding::keyName(59, layout), QStringLiteral("?"));

    ASSERT_EQ(server.run(QStringLiteral("setxkbmap"), {QStringLiteral("de")}), 0);
    EXPECT_EQ(HotKeyBinding::keyName(16, layout), QStringLiteral("Z"));
    EXPECT_EQ(HotKeyBinding::keyName(6, layout), QStringLiteral("Y"));
    EXPECT_EQ(HotKeyBinding::keyName(41, layout), QStringLiteral(";"));  // named keys stay named
    EXPECT_EQ(layout.character(41), QStringLiteral("ö"));
    EXPECT_EQ(HotKeyBinding::keyName(10, layout), QStringLiteral("<"));  // the ISO key
    // A dead key only starts a sequence: no name.
    EXPECT_FALSE(layout.character(24).has_value());

    ASSERT_EQ(server.run(QStringLiteral("setxkbmap"), {QStringLiteral("us")}), 0);
    EXPECT_EQ(HotKeyBinding::keyName(16, layout), QStringLiteral("Y"));
}

}  // namespace
