// The overlay window: its frame per edge, the screen it follows, and the full-screen test.
#include <QTimer>

#include "app/AppDelegate.h"
#include "base/Scheduler.h"
#include "platform/desktop/FrontWindowWatcher.h"
#include "platform/shell/OverlayHost.h"

QRect AppDelegate::overlayFrame(BarPosition position) const {
    std::optional<DesktopScreen> screen = m_currentScreen;
    if (!screen) {
        screen = m_services.screens().mainScreen();
    }
    if (!screen) {
        return {};
    }
    const QRect frame = screen->frame;
    if (position == BarPosition::bottom) {
        return {frame.left(), frame.bottom() + 1 - kOverlayHeight, frame.width(), kOverlayHeight};
    }
    // The top strip reaches up through the desktop's top panel.
    const int panel = qMax(0, screen->visibleFrame.top() - frame.top());
    return {frame.left(), frame.top(), frame.width(), panel + kOverlayHeight};
}

void AppDelegate::setupOverlayWindow() {
    m_overlayWindow = m_services.makeOverlayWindow(m_equalizerModel, m_settings,
                                                   overlayFrame(m_settings.barPosition()));
    if (m_overlayWindow) {
        m_overlayWindow->showOverlay();
    }
    connect(&m_services.screens(), &ScreenEnvironment::screenParametersChanged, this,
            &AppDelegate::screenParametersDidChange);
}

void AppDelegate::reframeOverlay() {
    if (m_overlayWindow) {
        m_overlayWindow->setFrame(overlayFrame(m_settings.barPosition()));
    }
}

std::optional<DesktopScreen> AppDelegate::activeScreen() const {
    const QPoint pointer = m_services.screens().pointer();
    for (const DesktopScreen& screen : m_services.screens().screens()) {
        if (screen.frame.contains(pointer)) {
            return screen;
        }
    }
    return m_services.screens().mainScreen();
}

void AppDelegate::screenParametersDidChange() {
    m_currentScreen = activeScreen();
    reframeOverlay();
    updateFollowTimer();
}

void AppDelegate::updateFollowTimer() {
    if (!m_screenFollowTimer) {
        return;
    }
    // A tick with one screen does nothing, so the timer only runs while there are two or more:
    // an idle desktop then never wakes us.
    if (m_services.screens().screens().size() >= 2) {
        if (!m_screenFollowTimer->isActive()) {
            m_screenFollowTimer->start();
        }
    } else {
        m_screenFollowTimer->stop();
    }
}

void AppDelegate::startFollowingActiveScreen() {
    m_currentScreen = activeScreen();
    m_screenFollowTimer = std::make_unique<QTimer>();
    m_screenFollowTimer->setInterval(500);
    // The follow test may run a little late; a coarse timer lets the system batch wake-ups.
    m_screenFollowTimer->setTimerType(Qt::CoarseTimer);
    connect(m_screenFollowTimer.get(), &QTimer::timeout, this,
            &AppDelegate::followActiveScreenTick);
    updateFollowTimer();
}

void AppDelegate::followActiveScreenTick() {
    if (m_services.screens().screens().size() < 2) {
        return;
    }
    const std::optional<DesktopScreen> screen = activeScreen();
    if (screen == m_currentScreen) {
        return;
    }
    m_currentScreen = screen;
    reframeOverlay();
}

void AppDelegate::observeFullScreen() {
    FrontWindowWatcher& watcher = m_services.frontWindows();
    connect(&watcher, &FrontWindowWatcher::currentDesktopChanged, this,
            &AppDelegate::fullScreenStateMayHaveChanged);
    connect(&watcher, &FrontWindowWatcher::activeWindowChanged, this,
            &AppDelegate::fullScreenStateMayHaveChanged);
    // A full-screen window that leaves full screen or closes may leave the focus where it was.
    connect(&watcher, &FrontWindowWatcher::frontWindowChanged, this,
            &AppDelegate::fullScreenStateMayHaveChanged);
    fullScreenStateMayHaveChanged();
}

void AppDelegate::fullScreenStateMayHaveChanged() {
    m_services.scheduler().after(0.4, this, [this] {
        m_frontIsFullScreen = detectFrontFullScreen();
        applyPauseState();
    });
}

bool AppDelegate::detectFrontFullScreen() const {
    std::optional<DesktopScreen> screen = m_currentScreen;
    if (!screen) {
        screen = m_services.screens().mainScreen();
    }
    if (!screen) {
        return false;
    }
    const FrontWindowWatcher& watcher = m_services.frontWindows();
    const std::optional<WindowOwner> front = watcher.frontApplication();
    if (!front || front->sameAs(WindowOwner{m_services.processId(), watcher.ownClient()})) {
        return false;
    }
    const std::optional<QList<DesktopWindow>> windows = watcher.onScreenWindows();
    if (!windows) {
        return false;
    }
    for (const DesktopWindow& window : *windows) {
        if (window.owner.sameAs(*front) && window.layer == 0 && window.bounds &&
            window.bounds->width() >= screen->frame.width() &&
            window.bounds->height() >= screen->frame.height()) {
            return true;
        }
    }
    return false;
}
