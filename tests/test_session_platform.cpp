#include <gtest/gtest.h>

#include "platform/desktop/SessionPlatform.h"

namespace {

TEST(SessionPlatformTest, WaylandSessionsGoThroughXWaylandUnlessTheUserChose) {
    struct Case {
        const char* wayland;  // WAYLAND_DISPLAY
        const char* x11;      // DISPLAY
        const char* session;  // XDG_SESSION_TYPE
        const char* qpa;      // QT_QPA_PLATFORM
        const char* platform;
        bool notice;
    };
    // Every combination of a set or unset variable (and the two kinds of session).
    const std::vector<Case> cases = {
        {nullptr, nullptr, nullptr, nullptr, "", false},
        {nullptr, nullptr, nullptr, "wayland", "", false},
        {nullptr, nullptr, "x11", nullptr, "", false},
        {nullptr, nullptr, "x11", "wayland", "", false},
        {nullptr, nullptr, "wayland", nullptr, "", false},
        {nullptr, nullptr, "wayland", "wayland", "", false},
        {nullptr, ":0", nullptr, nullptr, "", false},
        {nullptr, ":0", nullptr, "wayland", "", false},
        {nullptr, ":0", "x11", nullptr, "", false},
        {nullptr, ":0", "x11", "wayland", "", false},
        {nullptr, ":0", "wayland", nullptr, "xcb", false},
        {nullptr, ":0", "wayland", "wayland", "", false},
        {"wayland-0", nullptr, nullptr, nullptr, "", true},
        {"wayland-0", nullptr, nullptr, "wayland", "", false},
        {"wayland-0", nullptr, "x11", nullptr, "", true},
        {"wayland-0", nullptr, "x11", "xcb", "", false},
        {"wayland-0", nullptr, "wayland", nullptr, "", true},
        {"wayland-0", nullptr, "wayland", "wayland", "", false},
        {"wayland-0", ":0", nullptr, nullptr, "xcb", false},
        {"wayland-0", ":0", nullptr, "wayland", "", false},
        {"wayland-0", ":0", "x11", nullptr, "xcb", false},
        {"wayland-0", ":0", "x11", "offscreen", "", false},
        {"wayland-0", ":0", "wayland", nullptr, "xcb", false},
        {"wayland-0", ":0", "wayland", "wayland", "", false},
        // Set but empty counts as unset; the session type is read without regard to case.
        {"", ":0", "Wayland", "", "xcb", false},
        {"wayland-0", "", "wayland", " ", "", true},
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
        const SessionPlatformChoice choice = SessionPlatform::choose(environment);
        const auto shown = [](const char* value) { return value ? value : "-"; };
        const std::string label = std::string(shown(c.wayland)) + " / " + shown(c.x11) + " / " +
                                  shown(c.session) + " / " + shown(c.qpa);
        EXPECT_EQ(choice.platform.toStdString(), c.platform) << label;
        EXPECT_EQ(!choice.notice.isEmpty(), c.notice) << label;
    }
}

TEST(SessionPlatformTest, TheNoticeIsOneLineThatSaysWhatWillNotWork) {
    const QString notice = SessionPlatform::withoutXWaylandNotice(QStringLiteral("why"));
    EXPECT_FALSE(notice.contains(QLatin1Char('\n')));
    for (const char* part : {"(why)", "overlay", "clicks", "full-screen", "shortcuts"}) {
        EXPECT_TRUE(notice.contains(QLatin1String(part))) << part;
    }
}

}  // namespace
