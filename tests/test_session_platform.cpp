#include <gtest/gtest.h>

#include "platform/desktop/SessionPlatform.h"

namespace {

enum class Outcome { qtChoice, xcb, noXWayland, noDisplay, silentX };

TEST(SessionPlatformTest, WindowsGoThroughAnXDisplayOrTheProgramDoesNotStart) {
    struct Case {
        const char* wayland;  // WAYLAND_DISPLAY
        const char* x11;      // DISPLAY
        const char* session;  // XDG_SESSION_TYPE
        const char* qpa;      // QT_QPA_PLATFORM
        bool answers;         // whether the X display answers
        Outcome outcome;
    };
    const std::vector<Case> cases = {
        // The user's own platform always stands.
        {nullptr, nullptr, nullptr, "wayland", false, Outcome::qtChoice},
        {"wayland-0", nullptr, "wayland", "wayland", false, Outcome::qtChoice},
        {"wayland-0", ":0", "x11", "offscreen", false, Outcome::qtChoice},
        // An X session.
        {nullptr, ":0", nullptr, nullptr, true, Outcome::qtChoice},
        {nullptr, ":0", "x11", nullptr, true, Outcome::qtChoice},
        {nullptr, ":0", "x11", nullptr, false, Outcome::silentX},
        // A Wayland session with XWayland, and with a DISPLAY nobody answers on.
        {"wayland-0", ":0", nullptr, nullptr, true, Outcome::xcb},
        {"wayland-0", ":0", "wayland", nullptr, true, Outcome::xcb},
        {nullptr, ":0", "wayland", nullptr, true, Outcome::xcb},
        {"wayland-0", ":0", "wayland", nullptr, false, Outcome::silentX},
        // No XWayland at all.
        {"wayland-0", nullptr, nullptr, nullptr, true, Outcome::noXWayland},
        {"wayland-0", nullptr, "x11", nullptr, true, Outcome::noXWayland},
        {"wayland-0", "", "wayland", " ", true, Outcome::noXWayland},
        // No display of either kind.
        {nullptr, nullptr, nullptr, nullptr, true, Outcome::noDisplay},
        {nullptr, nullptr, "wayland", nullptr, true, Outcome::noDisplay},
        // Set but empty counts as unset; the session type is read without regard to case.
        {"", ":0", "Wayland", "", true, Outcome::xcb},
    };
    for (const auto& c : cases) {
        QProcessEnvironment environment;
        const std::pair<const char*, const char*> variables[] = {{"WAYLAND_DISPLAY", c.wayland},
                                                                 {"DISPLAY", c.x11},
                                                                 {"XDG_SESSION_TYPE", c.session},
                                                                 {"QT_QPA_PLATFORM", c.qpa}};
        for (const auto& [name, value] : variables) {
            if (value != nullptr) {
                environment.insert(QString::fromLatin1(name), QString::fromLatin1(value));
            }
        }
        bool asked = false;
        const SessionPlatformChoice choice = SessionPlatform::choose(environment, [&] {
            asked = true;
            return c.answers;
        });
        const auto shown = [](const char* value) { return value ? value : "-"; };
        const std::string label = std::string(shown(c.wayland)) + " / " + shown(c.x11) + " / " +
                                  shown(c.session) + " / " + shown(c.qpa) +
                                  (c.answers ? " / answers" : " / silent");
        const std::string error = choice.error.toStdString();
        EXPECT_EQ(choice.error.contains(QLatin1Char('\n')), false) << label;
        switch (c.outcome) {
            case Outcome::qtChoice:
                EXPECT_TRUE(choice.platform.isEmpty()) << label;
                EXPECT_TRUE(choice.error.isEmpty()) << label << ": " << error;
                break;
            case Outcome::xcb:
                EXPECT_EQ(choice.platform, QByteArrayLiteral("xcb")) << label;
                EXPECT_TRUE(choice.error.isEmpty()) << label << ": " << error;
                break;
            case Outcome::noXWayland:
                EXPECT_TRUE(choice.error.contains(QStringLiteral("no XWayland"))) << label;
                EXPECT_FALSE(asked) << label;
                break;
            case Outcome::noDisplay:
                EXPECT_TRUE(choice.error.contains(QStringLiteral("no display found"))) << label;
                EXPECT_FALSE(asked) << label;
                break;
            case Outcome::silentX:
                EXPECT_TRUE(choice.error.contains(QStringLiteral("X display :0 does not answer")))
                    << label << ": " << error;
                break;
        }
        if (c.outcome != Outcome::qtChoice && c.outcome != Outcome::xcb) {
            EXPECT_TRUE(choice.error.startsWith(QStringLiteral("clackwave: "))) << label;
        }
    }
}

}  // namespace
