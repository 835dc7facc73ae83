#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

// Delayed work on the main thread. The work is dropped when `context` is gone first, which is
// how delayed actions hold their owner weakly.
class Scheduler {
  public:
    virtual ~Scheduler() = default;
    virtual void after(double seconds, QObject* context, std::function<void()> work) = 0;
};

class QtScheduler final : public Scheduler {
  public:
    void after(double seconds, QObject* context, std::function<void()> work) override {
        QTimer::singleShot(static_cast<int>(seconds * 1000.0 + 0.5), Qt::PreciseTimer, context,
                           std::move(work));
    }
};
