#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTimer>

#include "base/Clock.h"
#include "platform/store/SettingsStore.h"

// One row of the week history: the start of a local day and the presses counted on it.
struct DayCount {
    QDateTime day;
    qint64 count = 0;
    bool operator==(const DayCount&) const = default;
};

// Per-day key press counts and the figures derived from them. Only the per-day table reaches
// the disk; the times of the last minute's presses stay in memory, and nothing records which
// keys were pressed.
class TypingStats : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint64 today READ today NOTIFY todayChanged)
    Q_PROPERTY(QList<DayCount> lastSevenDays READ lastSevenDays NOTIFY lastSevenDaysChanged)
    Q_PROPERTY(qint64 streak READ streak NOTIFY streakChanged)
    Q_PROPERTY(qint64 best READ best NOTIFY bestChanged)
    Q_PROPERTY(qint64 keysPerMinute READ keysPerMinute NOTIFY keysPerMinuteChanged)

  public:
    static constexpr auto kDailyKey = "clackwave.typingStats.daily";
    static constexpr int kSaveDelayMs = 2000;
    static constexpr int kDayTimerIntervalMs = 60'000;
    static constexpr qint64 kSpeedWindowMs = 60'000;
    static constexpr int kKeptDaysBack = 30;
    // Days after today that are kept as real: a clock a year ahead leaves such days.
    static constexpr int kKeptDaysAhead = 400;

    // Object names of the two timers, so tests can find and fire them instead of waiting.
    static constexpr auto kDayTimerName = "typingStatsDayTimer";
    static constexpr auto kSaveTimerName = "typingStatsSaveTimer";

    explicit TypingStats(SettingsStore& store, const Clock& clock = SystemClock::instance(),
                         QObject* parent = nullptr);

    qint64 today() const { return m_today; }
    QList<DayCount> lastSevenDays() const { return m_lastSevenDays; }
    qint64 streak() const { return m_streak; }
    qint64 best() const { return m_best; }
    qint64 keysPerMinute() const { return m_keysPerMinute; }

    // The kept per-day table, day key to count.
    const QMap<QString, qint64>& daily() const { return m_daily; }
    bool hasPendingSave() const { return m_saveTimer.isActive(); }

    // Counts one real key press now.
    void recordKeystroke();
    // Writes the table at once (at quit), whether or not a save is pending.
    void flush();

    // "yyyy-MM-dd" of the date in the time zone that was current at the first call.
    static QString dayKey(const QDateTime& date);

  signals:
    void todayChanged();
    void lastSevenDaysChanged();
    void streakChanged();
    void bestChanged();
    void keysPerMinuteChanged();

  private:
    void loadTable(const QDateTime& now);
    void onDayTimer();
    void rollDayIfNeeded(bool force, const QDateTime& now);
    void prune(const QDateTime& now);
    void recomputeHistory(const QDateTime& now);
    void refreshSpeed(const QDateTime& now);
    void scheduleSave();
    void writeTable();

    void setToday(qint64 value);
    void setBest(qint64 value);
    void setStreak(qint64 value);
    void setKeysPerMinute(qint64 value);

    SettingsStore& m_store;
    const Clock& m_clock;

    qint64 m_today = 0;
    QList<DayCount> m_lastSevenDays;
    qint64 m_streak = 0;
    qint64 m_best = 0;
    qint64 m_keysPerMinute = 0;

    QMap<QString, qint64> m_daily;
    QString m_todayKey;
    QList<QDateTime> m_recent;

    QTimer m_saveTimer;
    QTimer m_dayTimer;
};

Q_DECLARE_METATYPE(DayCount)
