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
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    static SystemClock& instance() {
        static SystemClock clock;
        return clock;
    }
};
