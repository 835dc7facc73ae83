#include "app/KeySession.h"

#include "base/Logging.h"
#include "platform/evdev/EvdevKeySource.h"
#include "platform/input/PassiveHotKeyRegistrar.h"
#include "platform/x11/X11HotKeyRegistrar.h"
#include "platform/x11/X11KeySource.h"

namespace KeySession {

KeyBackend backendFor(const QProcessEnvironment& environment) {
    const QString chosen =
        environment.value(QStringLiteral("CLACKWAVE_KEY_SOURCE")).trimmed().toLower();
    if (chosen == QLatin1String("x11")) {
        return KeyBackend::x11;
    }
    if (chosen == QLatin1String("evdev")) {
        return KeyBackend::evdev;
    }
    return environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty() ? KeyBackend::x11
                                                                          : KeyBackend::evdev;
}

KeyBackend backend() {
    return backendFor(QProcessEnvironment::systemEnvironment());
}

std::unique_ptr<KeySource> makeKeySource(KeyBackend backend) {
    qCDebug(logInput) << "key presses from" << (backend == KeyBackend::evdev ? "/dev/input" : "X");
    if (backend == KeyBackend::evdev) {
        return std::make_unique<EvdevKeySource>();
    }
    return std::make_unique<X11KeySource>();
}

std::unique_ptr<HotKeyRegistrar> makeHotKeyRegistrar(KeyBackend backend) {
    if (backend == KeyBackend::evdev) {
        return std::make_unique<PassiveHotKeyRegistrar>(std::make_unique<EvdevKeySource>());
    }
    return std::make_unique<X11HotKeyRegistrar>();
}

}  // namespace KeySession
