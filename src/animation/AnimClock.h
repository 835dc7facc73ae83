#pragma once

#include <QDateTime>
#include <optional>

#include "base/Clock.h"

// The one notion of "now" for all animation code: seconds since 2001-01-01 00:00 UTC. The poster
// renderer pins it with an override so that a frozen frame shows every item at a chosen age.
class AnimClock {
  public:
    AnimClock() = delete;

    // 2001-01-01 00:00:00 UTC in milliseconds since the Unix epoch.
    static constexpr qint64 referenceDateMSecs = 978307200000;

    static double secondsSinceReference(const QDateTime& date) {
        return static_cast<double>(date.toMSecsSinceEpoch() - referenceDateMSecs) / 1000.0;
    }

    static std::optional<double> overrideTime() { return s_override; }
    static void setOverride(std::optional<double> time) { s_override = time; }
    static void clearOverride() { s_override.reset(); }

    // The override when set, else the clock's time.
    static double now(const Clock& clock = SystemClock::instance()) {
        return s_override ? *s_override : secondsSinceReference(clock.now());
    }

  private:
    static inline std::optional<double> s_override;
};
