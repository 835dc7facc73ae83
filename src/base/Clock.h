#pragma once

#include <QDateTime>

// Wall-clock time as a dependency, so that day rolls, idle times and age rules can be tested
// with a clock that the test moves.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock final : public Clock {
  public:
    // UTC: local time asks the time zone database on every call, and callers that want the
    // local date convert it themselves.
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
    static SystemClock& instance() {
        static SystemClock clock;
        return clock;
    }
};
