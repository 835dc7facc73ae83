#include "platform/desktop/SessionPlatform.h"

namespace SessionPlatform {

SessionPlatformChoice choose(const QProcessEnvironment& environment,
                             const std::function<bool()>& x11Answers) {
    const auto value = [&environment](const char* name) {
        return environment.value(QString::fromLatin1(name)).trimmed();
    };
    if (!value("QT_QPA_PLATFORM").isEmpty()) {
        return {};
    }
    const bool waylandDisplay = !value("WAYLAND_DISPLAY").isEmpty();
    const bool waylandSession =
        waylandDisplay || value("XDG_SESSION_TYPE").toLower() == QLatin1String("wayland");
    const QString display = value("DISPLAY");
    if (display.isEmpty()) {
        if (waylandDisplay) {
            return {{},
                    QStringLiteral("clackwave: this Wayland session has no XWayland (DISPLAY is "
                                   "not set); the strip at the screen edge needs an X display")};
        }
        return {{},
                QStringLiteral("clackwave: no display found (neither DISPLAY nor WAYLAND_DISPLAY "
                               "is set); start it from a desktop session")};
    }
    if (!x11Answers()) {
        return {{},
                QStringLiteral("clackwave: the X display %1 does not answer; the strip at the "
                               "screen edge needs an X display")
                    .arg(display)};
    }
    return {waylandSession ? QByteArrayLiteral("xcb") : QByteArray(), {}};
}

}  // namespace SessionPlatform
