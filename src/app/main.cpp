#include <malloc.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLocalSocket>
#include <QPixmapCache>
#include <QProcessEnvironment>
#include <QStringList>
#include <QThread>
#include <cstdio>
#include <cstdlib>

#include "BuildConfig.h"
#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "app/DesktopServices.h"
#include "platform/desktop/QuitSignals.h"
#include "platform/desktop/SessionPlatform.h"
#include "platform/desktop/SingleInstance.h"
#include "platform/shell/AppIcon.h"
#include "platform/shell/StandardTexts.h"
#include "platform/store/SettingsStore.h"
#include "update/BundleInfo.h"

namespace {

constexpr int kPixmapCacheKilobytes = 1024;

// In a Wayland session the windows go through XWayland where it answers; with no X display at
// all the strip cannot be shown, and Qt would abort with a long message: say it once, plainly.
bool chooseSessionPlatform() {
    const SessionPlatformChoice choice =
        SessionPlatform::choose(QProcessEnvironment::systemEnvironment(),
                                [] { return DesktopServices::x11DisplayAnswers(); });
    if (!choice.error.isEmpty()) {
        std::fprintf(stderr, "%s\n", choice.error.toLocal8Bit().constData());
        return false;
    }
    if (!choice.platform.isEmpty()) {
        qputenv("QT_QPA_PLATFORM", choice.platform);
    }
    return true;
}

// Answered before any display or running copy is reached.
QStringList rawArguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    return arguments;
}

// The single delegate, for the exit-time flush when the process ends without leaving its event
// loop (the display connection going away at logout).
AppDelegate* g_delegate = nullptr;

void flushAtExit() {
    if (g_delegate != nullptr) {
        g_delegate->shutDown();
    }
}

}  // namespace

constexpr int kPreviousInstanceWaitMs = 10'000;

// A copy from before the instance lock holds no lock, only its socket: wait until it stops
// answering.
static void waitForPreviousInstance() {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kPreviousInstanceWaitMs) {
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
    const CommandLineRequest request =
        CommandLine::parse(rawArguments(argc, argv), QString::fromLatin1(BuildConfig::version));
    if (request.kind != CommandLineRequest::Kind::run) {
        const QByteArray text = request.text.toLocal8Bit();
        if (request.kind == CommandLineRequest::Kind::error) {
            std::fprintf(stderr, "%s\n", text.constData());
        } else {
            std::fputs(text.constData(), stdout);
        }
        return request.exitCode();
    }
    // Qt's raster engine hands large fills to its pool's threads, and the C library gives every
    // thread that allocates while others do an arena of its own, which keeps its pages after the
    // thread is gone: typing kept several MB that way. Our threads rarely allocate at once; one
    // arena serves them all.
    mallopt(M_ARENA_MAX, 1);
    if (!chooseSessionPlatform()) {
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Clackwave"));
    QApplication::setApplicationVersion(QString::fromLatin1(BuildConfig::version));
    QApplication::setDesktopFileName(QStringLiteral("clackwave"));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(AppIcon::icon());
    StandardTexts::install();
    // Taken now, before an update can replace the bundle this process was started from.
    BundleInfo::launchExecutable();
    // The tray draws every new status icon scaled to its slot and Qt keeps each scaled copy in
    // its pixmap cache under a key never asked for again; at the default 10 MB limit a day's
    // typing filled it. What else is cached here (the panel's style pieces) fits in far less.
    QPixmapCache::setCacheLimit(kPixmapCacheKilobytes);

    // After an update the old copy starts this one and then quits; give it up to 10 s to go.
    if (request.waitForPrevious) {
        waitForPreviousInstance();
    }
    SingleInstance instance;
    if (instance.claim(1000, request.waitForPrevious ? kPreviousInstanceWaitMs : 0) ==
        SingleInstance::Role::secondary) {
        return 0;
    }

    DesktopServices services;
    AppDelegate delegate(services, SettingsStore::standard(), services.themeCatalogue());
    g_delegate = &delegate;
    std::atexit(flushAtExit);

    QObject::connect(&instance, &SingleInstance::reopenRequested, &delegate,
                     [&delegate] { delegate.handleSecondLaunch(); });
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, &app, &QCoreApplication::quit);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate,
                     [&delegate] { delegate.shutDown(); });
    // The session manager asks before logging out; what is counted so far is written then.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &delegate,
                     [&delegate] { delegate.shutDown(); });

    delegate.startUp();
    const int status = QApplication::exec();
    g_delegate = nullptr;
    return status;
}
