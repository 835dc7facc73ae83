#pragma once

#include <QObject>
#include <functional>

#include "base/Scheduler.h"

// When the status icon is drawn: a new picture at most every kMinRedrawSeconds, however fast the
// count changes, and hops that are always seen whole: up, then down once the lifted picture has
// been shown. A hop asked for while one runs is dropped; the next one after it hops again.
class StatusIconPacer final : public QObject {
    Q_OBJECT
  public:
    static constexpr double kMinRedrawSeconds = 0.25;

    // `draw` paints the icon as it is now, reading lifted() for the hop.
    StatusIconPacer(Scheduler& scheduler, std::function<void()> draw, QObject* parent = nullptr);

    // Draws now when the last picture is old enough, else once when it is.
    void requestRedraw();
    // Lifts the icon, and lands it `seconds` later or once the lift has been shown.
    void hop(double seconds);
    bool lifted() const { return m_lifted; }
    bool isHopping() const { return m_hopping; }

  private:
    void drawNow();
    void land();

    Scheduler& m_scheduler;
    std::function<void()> m_draw;
    bool m_coolingDown = false;
    bool m_pending = false;
    bool m_lifted = false;
    bool m_hopping = false;
    bool m_liftShown = false;
    bool m_landDue = false;
};
