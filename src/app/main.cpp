#include <malloc.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLocalSocket>
#include <QPixmapCache>
#include <QProcessEnvironment>
#include <QThread>
#include <cstdio>
#include <cstdlib>

#include "BuildConfig.h"
#include "app/AppDelegate.h"
#include "app/DesktopServices.h"
#include "platform/desktop/QuitSignals.h"
#include "platform/desktop/SessionPlatform.h"
#include "platform/desktop/SingleInstance.h"
#include "platform/shell/AppIcon.h"
#include "update/BundleInfo.h"

namespace {

constexpr int kPixmapCacheKilobytes = 1024;

// In a Wayland session the windows go through XWayland where it answers.
void chooseSessionPlatform() {
    const SessionPlatformChoice choice =
        SessionPlatform::choose(QProcessEnvironment::systemEnvironment());
    QString notice = choice.notice;
    if (!choice.platform.isEmpty()) {
        if (DesktopServices::x11DisplayAnswers()) {
            qputenv("QT_QPA_PLATFORM", choice.platform);
        } else {
            notice = SessionPlatform::withoutXWaylandNotice(
                QStringLiteral("DISPLAY %1 does not answer").arg(qEnvironmentVariable("DISPLAY")));
        }
    }
    if (!notice.isEmpty()) {
        std::fprintf(stderr, "%s\n", notice.toLocal8Bit().constData());
    }
}

// Qt aborts with a long message when it cannot reach a display; say it once, plainly, instead.
bool displayReachable() {
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform == "offscreen" || platform == "minimal") {
        return true;
    }
    if (!wayland && !x11) {
        std::fputs(
            "clackwave: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); start it "
            "from a desktop session\n",
            stderr);
        return false;
    }
    if (!wayland && !DesktopServices::x11DisplayAnswers()) {
        std::fprintf(stderr, "clackwave: cannot connect to the X display %s\n",
                     qgetenv("DISPLAY").constData());
        return false;
    }
    return true;
}

// The single delegate, for the exit-time flush when the process ends without leaving its event
// loop (the display connection going away at logout).
AppDelegate* g_delegate = nullptr;

void flushAtExit() {
    if (g_delegate != nullptr) {
        g_delegate->applicationWillTerminate();
    }
}

}  // namespace

// After an update the old copy starts this one and then quits; give it up to 10 s to go.
static void waitForPreviousInstance() {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10'000) {
        QLocalSocket probe;
        probe.connectToServer(SingleInstance::standardSocketPath());
        if (!probe.waitForConnected(200)) {
            return;
        }
        probe.abort();
        QThread::msleep(200);
    }
}

int main(int argc, char** argv) {
    // Qt's raster engine hands large fills to its pool's threads, and the C library gives every
    // thread that allocates while others do an arena of its own, which keeps its pages after the
    // thread is gone: typing kept several MB that way. Our threads rarely allocate at once; one
    // arena serves them all.
    mallopt(M_ARENA_MAX, 1);
    chooseSessionPlatform();
    if (!displayReachable()) {
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Clackwave"));
    QApplication::setApplicationVersion(QString::fromLatin1(BuildConfig::version));
    QApplication::setDesktopFileName(QStringLiteral("clackwave"));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(AppIcon::icon());
    // Taken now, before an update can replace the bundle this process was started from.
    BundleInfo::launchExecutable();
    // The tray draws every new status icon scaled to its slot and Qt keeps each scaled copy in
    // its pixmap cache under a key never asked for again; at the default 10 MB limit a day's
    // typing filled it. What else is cached here (the panel's style pieces) fits in far less.
    QPixmapCache::setCacheLimit(kPixmapCacheKilobytes);

    if (QCoreApplication::arguments().contains(QStringLiteral("--wait-for-previous"))) {
        waitForPreviousInstance();
    }
    SingleInstance instance;
    if (instance.claim() == SingleInstance::Role::secondary) {
        return 0;
    }

    DesktopServices services;
    AppDelegate delegate(services);
    g_delegate = &delegate;
    std::atexit(flushAtExit);

    QObject::connect(&instance, &SingleInstance::reopenRequested, &delegate,
                     [&delegate] { delegate.applicationShouldHandleReopen(); });
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, &app, &QCoreApplication::quit);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate,
                     [&delegate] { delegate.applicationWillTerminate(); });
    // The session manager asks before logging out; what is counted so far is written then.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &delegate,
                     [&delegate] { delegate.applicationWillTerminate(); });

    delegate.applicationDidFinishLaunching();
    const int status = QApplication::exec();
    g_delegate = nullptr;
    return status;
}
