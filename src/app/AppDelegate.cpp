#include "app/AppDelegate.h"

#include <QTimer>
#include <array>

#include "app/KeyboardMonitor.h"
#include "base/Logging.h"
#include "base/Scheduler.h"
#include "platform/desktop/FrontWindowWatcher.h"
#include "platform/shell/OverlayHost.h"
#include "platform/shell/PanelHost.h"
#include "platform/shell/StatusItemHost.h"

namespace {
constexpr std::array<double, 12> kIntroPositions = {0.18, 0.28, 0.38, 0.48, 0.58, 0.68,
                                                    0.78, 0.70, 0.55, 0.42, 0.30, 0.50};
}  // namespace

// The three long-lived objects are members in this order, so they are made in this order.
AppDelegate::AppDelegate(AppServices& services, SettingsStore& store, ThemeStore& catalogue,
                         const Clock& clock, QObject* parent)
    : QObject(parent),
      m_services(services),
      m_store(store),
      m_clock(clock),
      m_equalizerModel(),
      m_settings(store, catalogue),
      m_stats(store, clock) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::startUp() {
    // No main window and no dock entry: the application was started without one.
    m_services.startThemeCatalogue();
    setupTrayItem();
    setupOverlayWindow();
    setupKeyboardMonitor();
    observeBarPosition();
    observePause();
    observeStats();
    observeFullScreen();
    startFollowingActiveScreen();
    updateStatusIcon();
    m_services.checkForUpdatesOnLaunch();
    observeUpdates();
    setupHotKeys();

    if (!m_settings.didShowIntro()) {
        m_settings.setDidShowIntro(true);
        m_settings.save();
        playIntro();
        m_services.scheduler().after(2.4, this, [this] { showSettingsPanel(); });
    } else if (m_keyboardMonitor && !m_services.isKeyboardMonitorRunning(*m_keyboardMonitor)) {
        m_services.scheduler().after(0.5, this, [this] { showSettingsPanel(); });
    } else if (m_settings.showPanelOnLaunch()) {
        m_services.scheduler().after(0.6, this, [this] { showSettingsPanel(); });
    }
}

void AppDelegate::shutDown() {
    m_stats.flush();
    // Said once more at the end: what could not be saved is lost with the process.
    if (m_store.hasUnsavedChanges()) {
        qCWarning(logStore).noquote()
            << "quitting with settings and counts not saved:" << m_store.saveFailure();
    }
}

bool AppDelegate::handleSecondLaunch() {
    showSettingsPanel();
    return true;
}

void AppDelegate::setupKeyboardMonitor() {
    m_keyboardMonitor = m_services.makeKeyboardMonitor(m_equalizerModel, m_settings);
    if (!m_keyboardMonitor) {
        return;
    }
    m_keyboardMonitor->setStats(&m_stats);
    m_services.startKeyboardMonitor(*m_keyboardMonitor);
}

void AppDelegate::setupHotKeys() {
    QPointer<AppDelegate> self(this);
    m_services.setHotKeyHandler([self](HotKeyAction action) {
        if (self) {
            self->handleHotKey(action);
        }
    });
}

void AppDelegate::handleHotKey(HotKeyAction action) {
    switch (action) {
        case HotKeyAction::togglePanel:
            if (m_settingsPanel && m_settingsPanel->isShown()) {
                m_settingsPanel->closePanel();
            } else {
                showSettingsPanel();
            }
            break;
        case HotKeyAction::nextStyle:
            cycleStyle();
            break;
        case HotKeyAction::nextSound:
            cycleSound();
            break;
    }
}

void AppDelegate::observe(bool& pending, std::function<void()> action) {
    if (pending) {
        return;
    }
    pending = true;
    QTimer::singleShot(0, this, [&pending, action = std::move(action)] {
        pending = false;
        action();
    });
}

void AppDelegate::observeBarPosition() {
    connect(&m_settings, &AppSettings::barPositionChanged, this, [this] {
        observe(m_barPositionPending, [this] {
            if (m_overlayWindow) {
                m_overlayWindow->setFrame(overlayFrame(m_settings.barPosition()));
            }
        });
    });
}

void AppDelegate::observePause() {
    const auto fire = [this] { observe(m_pausePending, [this] { applyPauseState(); }); };
    connect(&m_settings, &AppSettings::isPausedChanged, this, fire);
    connect(&m_settings, &AppSettings::soundStyleChanged, this, fire);
    connect(&m_settings, &AppSettings::hideInFullScreenChanged, this, fire);
    applyPauseState();
}

void AppDelegate::observeStats() {
    const auto fire = [this] {
        observe(m_statsPending, [this] {
            updateStatusTitle();
            bounceStatusIcon();
        });
    };
    connect(&m_stats, &TypingStats::todayChanged, this, fire);
    connect(&m_settings, &AppSettings::showStatsInMenuBarChanged, this, fire);
}

void AppDelegate::observeUpdates() {
    connect(&m_services, &AppServices::updateStateChanged, this, [this] {
        observe(m_updatesPending, [this] {
            updateStatusIcon();
            announceUpdateIfNeeded();
        });
    });
}

void AppDelegate::applyPauseState() {
    if (m_overlayWindow) {
        if (m_settings.isPaused() || (m_settings.hideInFullScreen() && m_frontIsFullScreen)) {
            m_overlayWindow->hideOverlay();
        } else {
            m_overlayWindow->showOverlay();
        }
    }
    if (m_settings.isPaused() || m_settings.activeSound() == SoundStyle::off) {
        m_services.stopSound();
    } else {
        // Made now, off this thread, so the first key of a newly chosen sound never waits.
        m_services.prepareSound(m_settings.activeSound());
    }
    updateStatusIcon();
}

void AppDelegate::simulatedPress(double delay, double position,
                                 std::optional<AnimationStyle> style) {
    m_services.scheduler().after(delay, this, [this, position, style] {
        m_equalizerModel.keyPressed(position, style.value_or(m_settings.activeStyle()), false);
    });
}

void AppDelegate::playIntro(std::optional<AnimationStyle> style) {
    for (std::size_t i = 0; i < kIntroPositions.size(); ++i) {
        simulatedPress(0.25 + 0.13 * static_cast<double>(i), kIntroPositions[i], style);
    }
}

void AppDelegate::cycleStyle() {
    const auto& cycle = AnimationStyles::allCases;
    const auto current = std::find(cycle.begin(), cycle.end(), m_settings.animationStyle());
    // Not found counts as the place before the first.
    const auto next = (current == cycle.end() || std::next(current) == cycle.end())
                          ? cycle.begin()
                          : std::next(current);
    if (*next != m_settings.animationStyle()) {
        m_settings.setAnimationStyle(*next);
    }
    m_settings.save();
    const AnimationStyle style = *next;
    for (int i = 0; i < 6; ++i) {
        simulatedPress(0.06 * i, m_services.randomUniform(0.3, 0.7), style);
    }
}

void AppDelegate::cycleSound() {
    const auto& cycle = SoundStyles::allCases;
    const auto current = std::find(cycle.begin(), cycle.end(), m_settings.soundStyle());
    const auto next = (current == cycle.end() || std::next(current) == cycle.end())
                          ? cycle.begin()
                          : std::next(current);
    if (*next != m_settings.soundStyle()) {
        m_settings.setSoundStyle(*next);
    }
    m_settings.save();
    if (*next != SoundStyle::off) {
        m_services.playSound(*next, 0.5, m_settings.soundVolume());
    }
}
