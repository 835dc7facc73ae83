#include <gtest/gtest.h>

#include "platform/shell/TrayEnd.h"
#include "platform/shell/TrayPanelWindow.h"

namespace {

const QRect kScreen(0, 0, 1920, 1080);
const QSize kPanel(480, 640);

// From the desktop's docks to where the panel's top left lands, through the placement a click
// on the tray would get.
TEST(TrayEnd, PanelStandsAtTheTrayEndOfTheDockNearestACorner) {
    struct Case {
        const char* name;
        QList<DesktopDock> docks;
        QRect workArea;
        bool rightToLeft;
        std::optional<QPoint> panelAt;
    };
    const DesktopDock bottomBar{{0, 1050, 1920, 30}, true};
    const DesktopDock topBar{{0, 0, 1920, 28}, true};
    const DesktopDock leftColumn{{0, 28, 48, 1052}, true};
    const DesktopDock rightColumn{{1872, 0, 48, 1080}, true};
    const DesktopDock centredDock{{800, 1020, 320, 60}, false};
    const DesktopDock otherScreen{{1920, 1050, 1920, 30}, true};
    const std::vector<Case> cases = {
        {"bottom bar: above its right end",
         {bottomBar},
         {0, 0, 1920, 1050},
         false,
         QPoint(1440, 410)},
        {"bottom bar, right to left: above its left end",
         {bottomBar},
         {0, 0, 1920, 1050},
         true,
         QPoint(0, 410)},
        {"top bar: below its right end", {topBar}, {0, 28, 1920, 1052}, false, QPoint(1440, 28)},
        {"top bar and left column: the bar's end is nearer its corner",
         {leftColumn, topBar},
         {48, 28, 1872, 1052},
         false,
         QPoint(1440, 28)},
        {"an upright bar: its bottom end",
         {rightColumn},
         {0, 0, 1872, 1080},
         false,
         QPoint(1392, 435)},
        {"a bar that reserves its edge wins over a dock that does not",
         {centredDock, topBar},
         {0, 28, 1920, 1052},
         false,
         QPoint(1440, 28)},
        {"a dock that reserves nothing, when it is the only one",
         {centredDock},
         {0, 0, 1920, 1080},
         false,
         QPoint(879, 405)},
        {"a dock on another screen does not count",
         {otherScreen},
         {0, 0, 1920, 1080},
         false,
         std::nullopt},
        {"no dock window: the strip the work area leaves (a shell's own bar)",
         {},
         {0, 32, 1920, 1048},
         false,
         QPoint(1440, 32)},
        {"nothing known", {}, {0, 0, 1920, 1080}, false, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<QRect> anchor =
            TrayEnd::anchor(TrayEnd::panels(c.docks, kScreen, c.workArea), kScreen, c.rightToLeft);
        ASSERT_EQ(anchor.has_value(), c.panelAt.has_value()) << c.name;
        if (anchor) {
            EXPECT_EQ(TrayPanelWindow::placement(*anchor, kPanel, c.workArea), *c.panelAt)
                << c.name;
        }
    }
}

TEST(TrayEnd, AClickPointCountsOnlyOnADesktopPanel) {
    struct Case {
        const char* name;
        QPoint point;
        QList<DesktopDock> docks;
        QRect workArea;
        bool onPanel;
    };
    const DesktopDock bottomBar{{0, 1050, 1920, 30}, true};
    const DesktopDock floatingDock{{800, 1000, 320, 60}, false};
    const std::vector<Case> cases = {
        {"on the bar", {1800, 1060}, {bottomBar}, {0, 0, 1920, 1050}, true},
        {"on a dock that reserves nothing", {900, 1010}, {floatingDock}, {0, 0, 1920, 1080}, true},
        {"inside the icon, not on the screen's bar",
         {10, 13},
         {bottomBar},
         {0, 0, 1920, 1050},
         false},
        {"nothing known of the desktop", {10, 13}, {}, {0, 0, 1920, 1080}, false},
        {"in a shell's own bar outside the work area", {1800, 12}, {}, {0, 32, 1920, 1048}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TrayEnd::onPanel(c.point, c.docks, kScreen, c.workArea), c.onPanel) << c.name;
    }
}

}  // namespace
