#include "platform/desktop/SessionPlatform.h"

namespace SessionPlatform {

SessionPlatformChoice choose(const QProcessEnvironment& environment) {
    const auto set = [&environment](const char* name) {
        return !environment.value(QString::fromLatin1(name)).trimmed().isEmpty();
    };
    if (set("QT_QPA_PLATFORM")) {
        return {};
    }
    const bool waylandDisplay = set("WAYLAND_DISPLAY");
    const bool waylandSession =
        waylandDisplay ||
        environment.value(QStringLiteral("XDG_SESSION_TYPE")).trimmed().toLower() ==
            QLatin1String("wayland");
    if (!waylandSession) {
        return {};
    }
    if (set("DISPLAY")) {
        return {QByteArrayLiteral("xcb"), {}};
    }
    if (!waylandDisplay) {
        return {};  // no display of either kind: start-up says so on its own
    }
    return {{}, withoutXWaylandNotice(QStringLiteral("DISPLAY is not set"))};
}

QString withoutXWaylandNotice(const QString& reason) {
    return QStringLiteral(
               "clackwave: no XWayland in this Wayland session (%1): the overlay cannot stay at "
               "the screen edge above other windows and let clicks through, is never hidden "
               "over full-screen windows, and shortcuts cannot be reserved; key presses are "
               "still heard through /dev/input")
        .arg(reason);
}

}  // namespace SessionPlatform
