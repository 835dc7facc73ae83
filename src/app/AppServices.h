#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "hotkeys/HotKeyAction.h"
#include "model/KeyboardPreset.h"
#include "model/SoundStyle.h"

class AppSettings;
class EqualizerModel;
class FrontWindowWatcher;
class KeyboardMonitor;
class OverlayHost;
class PanelHost;
class Scheduler;
class ScreenEnvironment;
class StatusItemHost;
class TypingStats;

// What the panel is built with each time it opens.
struct PanelContents {
    AppSettings* settings = nullptr;
    KeyboardMonitor* keyboardMonitor = nullptr;
    TypingStats* stats = nullptr;
    std::function<void()> onShare;
    QList<KeyboardPreset> presets;
};

// Everything the application delegate reaches outside its own logic: the desktop, and the
// single instances of the other subsystems. The application passes the real ones; the tests
// pass fakes, so start-up, pause, cycling and the panel run without a display, a sound card,
// a network or a key source.
class AppServices : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    // The desktop.
    virtual Scheduler& scheduler() = 0;
    virtual ScreenEnvironment& screens() = 0;
    virtual FrontWindowWatcher& frontWindows() = 0;
    virtual std::unique_ptr<OverlayHost> makeOverlayWindow(EqualizerModel& model,
                                                           AppSettings& settings,
                                                           const QRect& frame) = 0;
    virtual std::unique_ptr<StatusItemHost> makeStatusItem() = 0;
    virtual std::unique_ptr<PanelHost> makePanelWindow(const PanelContents& contents,
                                                       const QSize& size) = 0;
    virtual qint64 processId() const = 0;
    virtual bool reduceMotion() const = 0;
    virtual bool launchAtLoginEnabled() const = 0;
    virtual void setLaunchAtLoginEnabled(bool enabled) = 0;
    virtual void copyTextToClipboard(const QString& text) = 0;
    // A number drawn uniformly from [low, high].
    virtual double randomUniform(double low, double high) = 0;
    virtual void quitApplication() = 0;

    // The other subsystems.
    virtual void startThemeCatalogue() = 0;
    virtual std::unique_ptr<KeyboardMonitor> makeKeyboardMonitor(EqualizerModel& model,
                                                                 AppSettings& settings) = 0;
    // Listens at once when the keyboard can be heard, else polls until it can.
    virtual void startKeyboardMonitor(KeyboardMonitor& monitor) = 0;
    virtual bool isKeyboardMonitorRunning(const KeyboardMonitor& monitor) const = 0;
    virtual void requestKeyboardAccess(KeyboardMonitor& monitor) = 0;

    virtual void playSound(SoundStyle sound, double position, double volume) = 0;
    // Has the sound made ahead of its first press, away from the caller.
    virtual void prepareSound(SoundStyle sound) = 0;
    virtual void stopSound() = 0;

    virtual void checkForUpdatesOnLaunch() = 0;
    // The version on offer while the updater's state is "available".
    virtual std::optional<QString> availableUpdateVersion() const = 0;

    virtual void setHotKeyHandler(std::function<void(HotKeyAction)> handler) = 0;
    virtual void showShareWindow(TypingStats& stats, AppSettings& settings) = 0;

  signals:
    // Every assignment of the updater's state.
    void updateStateChanged();
};
