#pragma once

#include <QLoggingCategory>
#include <utility>

// One category per subsystem. Warnings are failures a user may need to know about (a sound
// server that refuses, a device that cannot be opened, a check that failed); debug lines are
// off unless turned on, e.g. QT_LOGGING_RULES="clackwave.audio.debug=true".
Q_DECLARE_LOGGING_CATEGORY(logAudio)
Q_DECLARE_LOGGING_CATEGORY(logX11)
Q_DECLARE_LOGGING_CATEGORY(logEvdev)
Q_DECLARE_LOGGING_CATEGORY(logInput)
Q_DECLARE_LOGGING_CATEGORY(logStore)
Q_DECLARE_LOGGING_CATEGORY(logDesktop)
Q_DECLARE_LOGGING_CATEGORY(logTray)
Q_DECLARE_LOGGING_CATEGORY(logThemes)
Q_DECLARE_LOGGING_CATEGORY(logHotKeys)
Q_DECLARE_LOGGING_CATEGORY(logUpdate)

// A failure that repeats while nothing changes (a poll, a retry) is worth one warning, not one
// per attempt: report() is true the first time, and again only after cleared().
class RepeatedFailure {
  public:
    bool report() { return !std::exchange(m_reported, true); }
    void cleared() { m_reported = false; }

  private:
    bool m_reported = false;
};
