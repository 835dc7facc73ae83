#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QTest>
#include <algorithm>

#include "platform/shell/OverlayWindow.h"
#include "platform/x11/OverlayStackingRule.h"
#include "platform/x11/X11OverlayStacking.h"
#include "support/XvfbServer.h"

namespace {

using OverlayStackingRule::TopLevel;

TEST(OverlayStackingRuleTest, RightAboveTheTopmostManagedWindowAndNeverAboveAnUnmanagedOne) {
    constexpr quint32 overlay = 1;
    const TopLevel self{overlay, true, true};
    const TopLevel frame{10, true, false};
    const TopLevel frameOnTop{11, true, false};
    const TopLevel hiddenFrame{12, false, false};
    const TopLevel locker{20, true, true};
    const TopLevel closedMenu{21, false, true};
    // icewm's frames bypass the window manager themselves.
    const TopLevel unmanagedFrame{30, true, true, true};
    // And their task bars, screen-wide windows of the manager's own.
    const TopLevel managersTaskBar{40, true, true, false, true};
    struct Case {
        const char* name;
        std::vector<TopLevel> bottomToTop;
        std::optional<quint32> riseAbove;
    };
    const std::vector<Case> cases = {
        {"alone", {self}, std::nullopt},
        {"already on top", {frame, frameOnTop, self}, std::nullopt},
        {"a frame raised over it", {frame, self, frameOnTop}, 11u},
        {"two frames over it: the higher", {self, frame, frameOnTop}, 11u},
        {"an unmapped frame is no reason", {frame, self, hiddenFrame}, std::nullopt},
        {"a locker or menu stays above", {frame, self, locker, closedMenu}, std::nullopt},
        {"under the locker, over the frame", {self, frameOnTop, locker}, 11u},
        {"not in the list", {frame, frameOnTop}, std::nullopt},
        {"a frame that bypasses the manager", {self, frame, unmanagedFrame, locker}, 30u},
        {"the manager's task bar, mapped after it", {frame, self, managersTaskBar, locker}, 40u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OverlayStackingRule::windowToRiseAbove(c.bottomToTop, overlay), c.riseAbove)
            << c.name;
    }
}

// Windows on a real server: a normal window mapped after the overlay, then an unmanaged one.
class X11OverlayStackingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.isRunning()) << server.failure().toStdString();
        display = server.display().toLocal8Bit();
        connection = xcb_connect(display.constData(), nullptr);
        ASSERT_EQ(xcb_connection_has_error(connection), 0);
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    }
    void TearDown() override { xcb_disconnect(connection); }

    xcb_window_t mapWindow(bool overrideRedirect, xcb_window_t parent = 0) {
        const xcb_window_t window = xcb_generate_id(connection);
        const uint32_t values[] = {overrideRedirect ? 1u : 0u};
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, parent ? parent : root, 0, 0,
                          200, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(connection, window);
        xcb_flush(connection);
        return window;
    }
    std::vector<xcb_window_t> stack() {
        std::vector<xcb_window_t> order;
        if (xcb_query_tree_reply_t* tree =
                xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr)) {
            const xcb_window_t* children = xcb_query_tree_children(tree);
            order.assign(children, children + xcb_query_tree_children_length(tree));
            free(tree);
        }
        return order;
    }
    bool isAbove(xcb_window_t upper, xcb_window_t lower) {
        const auto order = stack();
        const auto u = std::find(order.begin(), order.end(), upper);
        const auto l = std::find(order.begin(), order.end(), lower);
        return u != order.end() && l != order.end() && u > l;
    }

    XvfbServer server;
    QByteArray display;
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
};

TEST_F(X11OverlayStackingTest, GoesBackAboveARaisedWindowButStaysUnderAScreenLocker) {
    const xcb_window_t overlay = mapWindow(true);
    X11OverlayStacking stacking(overlay, display);
    ASSERT_TRUE(stacking.isConnected());
    EXPECT_FALSE(stacking.restack());

    const xcb_window_t application = mapWindow(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return isAbove(overlay, application); }, 5000))
        << "a window mapped over the overlay stayed over it";

    const xcb_window_t locker = mapWindow(true);
    // Then a window that appears right under the locker: once the overlay has gone over it, the
    // locker's map (an earlier event) has been dealt with too.
    const xcb_window_t later = xcb_generate_id(connection);
    const uint32_t unmanaged[] = {0u};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, later, root, 0, 0, 200, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT,
                      unmanaged);
    const uint32_t underLocker[] = {locker, XCB_STACK_MODE_BELOW};
    xcb_configure_window(connection, later,
                         XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, underLocker);
    xcb_map_window(connection, later);
    xcb_flush(connection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return isAbove(overlay, later); }, 5000));
    EXPECT_TRUE(isAbove(locker, overlay));
    EXPECT_TRUE(isAbove(overlay, application));

    // Raised once more, as a window manager raises a clicked window: to the top of its own.
    const uint32_t raise[] = {locker, XCB_STACK_MODE_BELOW};
    xcb_configure_window(connection, application,
                         XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, raise);
    xcb_flush(connection);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return isAbove(overlay, application) && isAbove(locker, overlay); }, 5000));

    // A frame that bypasses the window manager itself, holding a listed client, counts as one.
    const xcb_window_t frame = mapWindow(true);
    const xcb_window_t client = mapWindow(false, frame);
    xcb_intern_atom_reply_t* list = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, 16, "_NET_CLIENT_LIST"), nullptr);
    ASSERT_NE(list, nullptr);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, list->atom, XCB_ATOM_WINDOW, 32, 1,
                        &client);
    free(list);
    const uint32_t top[] = {XCB_STACK_MODE_ABOVE};
    xcb_configure_window(connection, frame, XCB_CONFIG_WINDOW_STACK_MODE, top);
    xcb_flush(connection);
    EXPECT_TRUE(QTest::qWaitFor([&] { return isAbove(overlay, frame); }, 5000))
        << "stayed under a frame that bypasses the window manager";
}

// A window manager that takes over brings a task bar of its own that bypasses it, mapped over
// the strip: the strip goes over that bar, and still never over the manager's menus.
TEST_F(X11OverlayStackingTest, GoesOverTheTaskBarOfANewWindowManager) {
    const xcb_window_t overlay = mapWindow(true);
    X11OverlayStacking stacking(overlay, display);
    ASSERT_TRUE(stacking.isConnected());

    xcb_connection_t* manager = xcb_connect(display.constData(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(manager), 0);
    const auto managerWindow = [&](int width, int height) {
        const xcb_window_t window = xcb_generate_id(manager);
        const uint32_t bypass[] = {1u};
        xcb_create_window(manager, XCB_COPY_FROM_PARENT, window, root, 0, 0,
                          static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_OVERRIDE_REDIRECT, bypass);
        return window;
    };
    const xcb_window_t check = managerWindow(1, 1);
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        manager, xcb_intern_atom(manager, 0, 24, "_NET_SUPPORTING_WM_CHECK"), nullptr);
    ASSERT_NE(atom, nullptr);
    xcb_change_property(manager, XCB_PROP_MODE_REPLACE, root, atom->atom, XCB_ATOM_WINDOW, 32, 1,
                        &check);
    free(atom);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(manager)).data;
    const xcb_window_t taskBar = managerWindow(screen->width_in_pixels, 26);
    xcb_map_window(manager, taskBar);
    xcb_flush(manager);
    EXPECT_TRUE(QTest::qWaitFor([&] { return isAbove(overlay, taskBar); }, 5000))
        << "stayed under the new manager's task bar";

    // A menu, then a window that appears right under it: once the overlay has gone over that
    // one, the menu's map has been dealt with too.
    const xcb_window_t menu = managerWindow(200, 300);
    xcb_map_window(manager, menu);
    xcb_flush(manager);
    const xcb_window_t later = mapWindow(false);
    const uint32_t underMenu[] = {menu, XCB_STACK_MODE_BELOW};
    xcb_configure_window(connection, later,
                         XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, underMenu);
    xcb_flush(connection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return isAbove(overlay, later); }, 5000));
    EXPECT_TRUE(isAbove(menu, overlay)) << "went over the manager's menu";
    xcb_disconnect(manager);
}

// The overlay makes the stacking it is handed once, for its own window, and puts itself back in
// place whenever it is shown or brought to the front.
TEST(OverlayWindowStacking, MadeOnceForTheWindowAndAskedAtEveryShow) {
    class CountingStacking final : public OverlayStacking {
      public:
        explicit CountingStacking(int& restacks) : m_restacks(restacks) {}
        bool restack() override {
            ++m_restacks;
            return false;
        }

      private:
        int& m_restacks;
    };
    std::vector<quint32> madeFor;
    int restacks = 0;
    OverlayWindow window(nullptr, QRect(0, 0, 200, 40), [&](quint32 id) {
        madeFor.push_back(id);
        return std::make_unique<CountingStacking>(restacks);
    });
    window.showOverlay();  // shown, then brought to the front
    window.showOverlay();
    window.hideOverlay();
    window.showOverlay();
    ASSERT_EQ(madeFor.size(), 1u);
    EXPECT_EQ(madeFor[0], static_cast<quint32>(window.winId()));
    EXPECT_EQ(restacks, 5);
}

}  // namespace
