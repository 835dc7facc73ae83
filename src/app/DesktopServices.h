#pragma once

#include <memory>

#include "app/AppServices.h"
#include "base/Scheduler.h"

class PowerSaverMonitor;
class QtHttpFetcher;
class ReducedMotionMonitor;
class ThemeStore;
class QtScreenEnvironment;
class UniformRandom;
class UpdateChecker;
class WindowManagerHints;

// The real desktop and the real single instances of the other subsystems.
class DesktopServices final : public AppServices {
    Q_OBJECT
  public:
    explicit DesktopServices(QObject* parent = nullptr);
    ~DesktopServices() override;

    // Whether an X server answers on $DISPLAY, asked before Qt would abort on it.
    static bool x11DisplayAnswers();

    Scheduler& scheduler() override { return m_scheduler; }
    ScreenEnvironment& screens() override;
    FrontWindowWatcher& frontWindows() override { return *m_frontWindows; }
    std::unique_ptr<OverlayHost> makeOverlayWindow(EqualizerModel& model, AppSettings& settings,
                                                   const QRect& frame) override;
    std::unique_ptr<StatusItemHost> makeStatusItem() override;
    std::unique_ptr<PanelHost> makePanelWindow(const PanelContents& contents,
                                               const QSize& size) override;
    qint64 processId() const override;
    bool reduceMotion() const override;
    bool launchAtLoginEnabled() const override;
    void setLaunchAtLoginEnabled(bool enabled) override;
    void copyTextToClipboard(const QString& text) override;
    double randomUniform(double low, double high) override;
    void quitApplication() override;

    void startThemeCatalogue() override;
    std::unique_ptr<KeyboardMonitor> makeKeyboardMonitor(EqualizerModel& model,
                                                         AppSettings& settings) override;
    void startKeyboardMonitor(KeyboardMonitor& monitor) override;
    bool isKeyboardMonitorRunning(const KeyboardMonitor& monitor) const override;
    void requestKeyboardAccess(KeyboardMonitor& monitor) override;

    void playSound(SoundStyle sound, double position, double volume) override;
    void prepareSound(SoundStyle sound) override;
    void stopSound() override;

    void checkForUpdatesOnLaunch() override;
    std::optional<QString> availableUpdateVersion() const override;

    void setHotKeyHandler(std::function<void(HotKeyAction)> handler) override;
    void showShareWindow(TypingStats& stats, AppSettings& settings) override;

    PowerSaverMonitor& powerSaver() { return *m_powerSaver; }
    // The application's one theme catalogue, over the user's store.
    ThemeStore& themeCatalogue() { return *m_themeCatalogue; }

  private:
    UpdateChecker& updater() const;

    QtScheduler m_scheduler;
    mutable bool m_updaterConnected = false;
    std::unique_ptr<QtScreenEnvironment> m_screens;
    std::unique_ptr<FrontWindowWatcher> m_frontWindows;
    std::unique_ptr<PowerSaverMonitor> m_powerSaver;
    std::unique_ptr<ReducedMotionMonitor> m_reducedMotion;
    // Only where the window manager reads them (X11).
    std::unique_ptr<WindowManagerHints> m_windowHints;
    // The catalogue fetches through this one, so it goes after the catalogue.
    std::unique_ptr<QtHttpFetcher> m_httpFetcher;
    std::unique_ptr<ThemeStore> m_themeCatalogue;
};
