#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>

#include "animation/EqualizerModel.h"
#include "model/AppSettings.h"
#include "model/SoundStyle.h"
#include "model/TypingStats.h"
#include "platform/input/KeySource.h"

// The program's only source of key presses. For every real press (not an auto-repeat, not
// while paused) it counts the key, finds the key's place across the keyboard and hands that
// place to the animation and the typing sound. While the keyboard cannot be heard it polls
// quietly and starts listening as soon as it can. It never sees a character: only which key
// went down and whether it was the keyboard's auto-repeat.
class KeyboardMonitor : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)

  public:
    using SoundPlayer = std::function<void(SoundStyle style, double position, double volume)>;
    using UrlOpener = std::function<bool(const QUrl&)>;

    static constexpr int kFirstPollMs = 1000;
    static constexpr int kPollIntervalMs = 1500;
    // The poll timer's object name, so tests can find and fire it instead of waiting.
    static constexpr auto kPollTimerName = "keyboardMonitorPollTimer";
    static constexpr int kSpaceKeyCode = 49;

    // Starts nothing. The creator hands in where presses come from and where their sound goes.
    KeyboardMonitor(EqualizerModel& model, AppSettings& settings, std::unique_ptr<KeySource> source,
                    SoundPlayer playSound, QObject* parent = nullptr);
    ~KeyboardMonitor() override;

    EqualizerModel& model() const { return m_model; }
    AppSettings& settings() const { return m_settings; }
    // Set by the owner right after creation; not observed.
    TypingStats* stats() const { return m_stats; }
    void setStats(TypingStats* stats) { m_stats = stats; }

    bool isRunning() const { return m_isRunning; }
    bool isPolling() const { return m_pollTimer.isActive(); }

    // Whether the keyboard can be heard now.
    bool hasAccess();
    // The owner's start: listen at once when access is there, else poll for it.
    void start();
    // Asks for access; where it cannot be granted on the spot a page explaining how opens.
    // Polling starts in every case (it returns at once while running).
    void requestPermission();

    // Where help pages open; the desktop's browser unless a test replaces it.
    void setUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }

  signals:
    void isRunningChanged(bool running);

  private:
    void startKeySource();
    void startPolling();
    void stopPolling();
    void onPollTick();
    void onInterrupted();
    void handleKeyDown(int keyCode, bool isAutoRepeat);
    void stopMonitoring();
    void setIsRunning(bool running);

    EqualizerModel& m_model;
    AppSettings& m_settings;
    QPointer<TypingStats> m_stats;
    std::unique_ptr<KeySource> m_source;
    SoundPlayer m_playSound;
    UrlOpener m_openUrl;
    QTimer m_pollTimer;
    bool m_isRunning = false;
};
