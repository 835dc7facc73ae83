#include "platform/shell/StatusIconPacer.h"

StatusIconPacer::StatusIconPacer(Scheduler& scheduler, std::function<void()> draw, QObject* parent)
    : QObject(parent), m_scheduler(scheduler), m_draw(std::move(draw)) {}

void StatusIconPacer::requestRedraw() {
    if (m_coolingDown) {
        m_pending = true;
        return;
    }
    drawNow();
}

void StatusIconPacer::drawNow() {
    m_pending = false;
    m_draw();
    m_coolingDown = true;
    m_scheduler.after(kMinRedrawSeconds, this, [this] {
        m_coolingDown = false;
        if (m_pending) {
            drawNow();
        }
    });
    if (m_lifted) {
        m_liftShown = true;
        if (m_landDue) {
            land();
        }
    } else if (m_hopping && m_liftShown) {
        m_hopping = false;  // down again: the next change may hop
    }
}

void StatusIconPacer::hop(double seconds) {
    if (m_hopping) {
        return;
    }
    m_hopping = true;
    m_lifted = true;
    m_liftShown = false;
    m_landDue = false;
    requestRedraw();
    m_scheduler.after(seconds, this, [this] {
        // Under load the lifted picture may still wait for its turn: it is shown first, or the
        // hop would never be seen.
        if (m_liftShown) {
            land();
        } else {
            m_landDue = true;
        }
    });
}

void StatusIconPacer::land() {
    m_landDue = false;
    m_lifted = false;
    m_pending = true;
    if (!m_coolingDown) {
        drawNow();
    }
}
