#include <gtest/gtest.h>

#include "app/KeySession.h"

namespace {

TEST(KeySessionTest, TheSessionChoosesAndTheVariableOverrides) {
    struct Case {
        const char* wayland;
        const char* override;
        KeyBackend expected;
    };
    const std::vector<Case> cases = {
        {nullptr, nullptr, KeyBackend::x11},           {"", nullptr, KeyBackend::x11},
        {"wayland-0", nullptr, KeyBackend::evdev},     {"wayland-0", "x11", KeyBackend::x11},
        {nullptr, "evdev", KeyBackend::evdev},         {nullptr, " EVDEV ", KeyBackend::evdev},
        {"wayland-0", "something", KeyBackend::evdev}, {nullptr, "something", KeyBackend::x11},
    };
    for (const auto& c : cases) {
        QProcessEnvironment environment;
        if (c.wayland) {
            environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QString::fromLatin1(c.wayland));
        }
        if (c.override) {
            environment.insert(QStringLiteral("CLACKWAVE_KEY_SOURCE"),
                               QString::fromLatin1(c.override));
        }
        EXPECT_EQ(KeySession::backendFor(environment), c.expected)
            << (c.wayland ? c.wayland : "-") << " / " << (c.override ? c.override : "-");
    }
}

}  // namespace
