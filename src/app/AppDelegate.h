#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <memory>
#include <optional>

#include "animation/EqualizerModel.h"
#include "app/AppServices.h"
#include "model/AnimationStyle.h"
#include "model/AppSettings.h"
#include "model/TypingStats.h"
#include "platform/desktop/ScreenEnvironment.h"
#include "platform/shell/StatusItemHost.h"
#include "platform/store/SettingsStore.h"

class KeyboardMonitor;
class OverlayHost;
class PanelHost;
class ThemeStore;

// The application itself: builds everything visible, keeps the overlay, the sound and the
// status item in step with the settings, the statistics and the updater, and routes the
// shortcuts, the status menu and the panel. One instance for the life of the process.
class AppDelegate final : public QObject {
    Q_OBJECT
  public:
    static constexpr auto kPromptedUpdateKey = "clackwave.promptedUpdate";
    static constexpr int kOverlayHeight = 70;

    // `catalogue` is the application's one theme catalogue, which the settings look ids up in.
    AppDelegate(AppServices& services, SettingsStore& store, ThemeStore& catalogue,
                const Clock& clock = SystemClock::instance(), QObject* parent = nullptr);
    ~AppDelegate() override;

    // Application entry points.
    void startUp();
    void shutDown();
    bool handleSecondLaunch();

    // Status item and status menu.
    void setupTrayItem();
    void toggleSettings();
    void updateStatusIcon();
    void updateStatusTitle();
    void bounceStatusIcon();
    void showStatusMenu();
    void testAnimation();
    void requestKeyboardAccess();
    void shareFromMenu();
    void copyShareText();
    void copyShareTextFromMenu();
    void togglePause();
    void toggleLaunchAtLogin();
    // The menu as it would be shown now; showStatusMenu() pops it up.
    QList<StatusMenuEntry> statusMenuEntries();

    // Settings panel.
    void showSettingsPanel();
    QRect fallbackAnchor();
    std::optional<QRect> trayEndAnchor() const;
    bool isOnDesktopPanel(QPoint point) const;
    void panelDidClose();
    void announceUpdateIfNeeded();
    static QSize settingsPanelSize(std::optional<QRect> mainVisibleFrame);
    static QList<KeyboardPreset> keyboardPresets();

    // Pause, intro and shortcuts.
    void applyPauseState();
    void playIntro(std::optional<AnimationStyle> style = std::nullopt);
    void cycleStyle();
    void cycleSound();
    void handleHotKey(HotKeyAction action);

    // Overlay window and screen following.
    QRect overlayFrame(BarPosition position) const;
    void setupOverlayWindow();
    void screenParametersDidChange();
    std::optional<DesktopScreen> activeScreen() const;
    void startFollowingActiveScreen();
    void followActiveScreenTick();
    void updateFollowTimer();
    bool isFollowingPointer() const {
        return m_screenFollowTimer && m_screenFollowTimer->isActive();
    }
    void observeFullScreen();
    void fullScreenStateMayHaveChanged();
    bool detectFrontFullScreen() const;

    EqualizerModel& equalizerModel() { return m_equalizerModel; }
    AppSettings& settings() { return m_settings; }
    TypingStats& stats() { return m_stats; }
    KeyboardMonitor* keyboardMonitor() const { return m_keyboardMonitor.get(); }
    OverlayHost* overlayWindow() const { return m_overlayWindow.get(); }
    StatusItemHost* statusItem() const { return m_statusItem.get(); }
    PanelHost* settingsPanel() const { return m_settingsPanel.get(); }
    std::optional<DesktopScreen> currentScreen() const { return m_currentScreen; }
    bool frontIsFullScreen() const { return m_frontIsFullScreen; }
    bool isBouncing() const { return m_isBouncing; }

  private:
    void setupKeyboardMonitor();
    void setupHotKeys();
    void observeBarPosition();
    void observePause();
    void observeStats();
    void observeUpdates();
    // Runs `action` once on the next turn of the event loop after the first of a burst of
    // changes, the way an observation fires once and is renewed after its action.
    void observe(bool& pending, std::function<void()> action);
    void reframeOverlay();
    void simulatedPress(double delay, double position, std::optional<AnimationStyle> style);

    AppServices& m_services;
    SettingsStore& m_store;
    const Clock& m_clock;

    std::unique_ptr<OverlayHost> m_overlayWindow;
    std::unique_ptr<KeyboardMonitor> m_keyboardMonitor;
    EqualizerModel m_equalizerModel;
    AppSettings m_settings;
    TypingStats m_stats;
    std::unique_ptr<StatusItemHost> m_statusItem;
    std::unique_ptr<PanelHost> m_settingsPanel;
    std::optional<QRect> m_fallbackAnchor;
    std::optional<DesktopScreen> m_currentScreen;
    std::unique_ptr<QTimer> m_screenFollowTimer;
    bool m_frontIsFullScreen = false;
    bool m_isBouncing = false;

    bool m_barPositionPending = false;
    bool m_pausePending = false;
    bool m_statsPending = false;
    bool m_updatesPending = false;
};
