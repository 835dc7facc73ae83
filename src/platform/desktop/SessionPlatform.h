#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <functional>

// Which of Qt's platform plugins the windows use. In a Wayland session the compositor decides
// where a native window goes and drops the overlay in mid-screen; through XWayland the strip
// keeps its edge, stays above and lets clicks through. Keys come from evdev either way. Without
// an X display the strip cannot be shown at all, so the program does not start.
struct SessionPlatformChoice {
    // The QT_QPA_PLATFORM to set; empty leaves Qt's own choice.
    QByteArray platform;
    // Set when there is no display to start on: one line for the user, without the newline.
    QString error;
};

namespace SessionPlatform {

// A platform the user set in QT_QPA_PLATFORM always stands. `x11Answers` is asked only when
// DISPLAY is set, whether a connection to it succeeds.
SessionPlatformChoice choose(const QProcessEnvironment& environment,
                             const std::function<bool()>& x11Answers);

}  // namespace SessionPlatform
