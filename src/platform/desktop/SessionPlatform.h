#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

// Which of Qt's platform plugins the windows use. In a Wayland session the compositor decides
// where a native window goes and drops the overlay in mid-screen; through XWayland the strip
// keeps its edge, stays above and lets clicks through. Keys come from evdev either way.
struct SessionPlatformChoice {
    // The QT_QPA_PLATFORM to set; empty leaves Qt's own choice.
    QByteArray platform;
    // One line for the user about what will not work; empty when there is nothing to say.
    QString notice;
};

namespace SessionPlatform {

// A platform the user set in QT_QPA_PLATFORM always stands.
SessionPlatformChoice choose(const QProcessEnvironment& environment);

// The line for a Wayland session whose windows cannot go through XWayland, and why not.
QString withoutXWaylandNotice(const QString& reason);

}  // namespace SessionPlatform
