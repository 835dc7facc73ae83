#include "app/KeyboardMonitor.h"

#include <QDesktopServices>

#include "model/KeyPositions.h"
#include "platform/input/VirtualKeyCodes.h"

KeyboardMonitor::KeyboardMonitor(EqualizerModel& model, AppSettings& settings,
                                 std::unique_ptr<KeySource> source, SoundPlayer playSound,
                                 QObject* parent)
    : QObject(parent),
      m_model(model),
      m_settings(settings),
      m_source(std::move(source)),
      m_playSound(std::move(playSound)),
      m_openUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {
    m_pollTimer.setParent(this);
    m_pollTimer.setObjectName(QString::fromLatin1(kPollTimerName));
    m_pollTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_pollTimer, &QTimer::timeout, this, &KeyboardMonitor::onPollTick);
    connect(m_source.get(), &KeySource::keyDown, this, &KeyboardMonitor::handleKeyDown);
    connect(m_source.get(), &KeySource::interrupted, this, &KeyboardMonitor::onInterrupted);
}

KeyboardMonitor::~KeyboardMonitor() {
    stopMonitoring();
}

bool KeyboardMonitor::hasAccess() {
    return m_source->hasAccess();
}

void KeyboardMonitor::start() {
    if (hasAccess()) {
        startKeySource();
    } else {
        startPolling();
    }
}

void KeyboardMonitor::startKeySource() {
    if (m_isRunning) {
        return;
    }
    if (!m_source->start()) {
        startPolling();
        return;
    }
    setIsRunning(true);
    stopPolling();
}

void KeyboardMonitor::startPolling() {
    if (m_pollTimer.isActive() || m_isRunning) {
        return;
    }
    m_pollTimer.start(kFirstPollMs);
}

void KeyboardMonitor::stopPolling() {
    m_pollTimer.stop();
}

void KeyboardMonitor::onPollTick() {
    if (m_pollTimer.isActive() && m_pollTimer.interval() != kPollIntervalMs) {
        m_pollTimer.setInterval(kPollIntervalMs);
    }
    if (m_isRunning) {
        stopPolling();
        return;
    }
    // A failed start leaves the timer running: startKeySource's own startPolling returns at once.
    if (m_source->hasAccess()) {
        startKeySource();
    }
}

void KeyboardMonitor::requestPermission() {
    if (!m_source->requestAccess()) {
        const QUrl help = m_source->helpPage();
        if (!help.isEmpty() && m_openUrl) {
            m_openUrl(help);
        }
    }
    startPolling();
}

void KeyboardMonitor::onInterrupted() {
    // The key stream broke off: start it again at once, as long as it is meant to run.
    if (m_isRunning) {
        m_source->start();
    }
}

void KeyboardMonitor::handleKeyDown(int keyCode, bool isAutoRepeat) {
    // A modifier alone is not a key press: Shift+A counts once, a shortcut's modifiers add
    // nothing.
    if (m_settings.isPaused() || isAutoRepeat || VirtualKeyCodes::isModifier(keyCode)) {
        return;
    }
    // Counted before the lookup: keys without a place are still keys typed.
    if (m_stats) {
        m_stats->recordKeystroke();
    }
    const double width = m_settings.keyboardWidth();
    const double kbLeft = (1.0 - width) * 0.5 + m_settings.keyboardOffset();
    const auto position = KeyPositions::screenPosition(keyCode, kbLeft, width);
    if (!position) {
        return;
    }
    m_model.keyPressed(*position, m_settings.activeStyle(), keyCode == kSpaceKeyCode);
    m_playSound(m_settings.activeSound(), *position, m_settings.soundVolume());
}

void KeyboardMonitor::stopMonitoring() {
    stopPolling();
    m_source->stop();
    setIsRunning(false);
}

void KeyboardMonitor::setIsRunning(bool running) {
    if (m_isRunning == running) {
        return;
    }
    m_isRunning = running;
    emit isRunningChanged(running);
}
