#pragma once

#include <QDateTime>
#include <QTimeZone>

#include "base/Clock.h"

// A clock the test moves by hand.
class FakeClock final : public Clock {
  public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 3, 10), QTime(12, 0)))
        : m_now(std::move(start)) {}
    QDateTime now() const override { return m_now; }
    void set(const QDateTime& time) { m_now = time; }
    void advance(double seconds) { m_now = m_now.addMSecs(static_cast<qint64>(seconds * 1000.0)); }
    void advanceDays(int days) { m_now = m_now.addDays(days); }

  private:
    QDateTime m_now;
};
