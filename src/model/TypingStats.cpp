#include "model/TypingStats.h"

#include <QTimeZone>
#include <QVariantMap>
#include <algorithm>
#include <limits>

namespace {

// The day formatter takes the zone that is current when it is first used and keeps it for the
// life of the process, so the keys of one run never shift under a zone change.
const QTimeZone& dayKeyZone() {
    static const QTimeZone zone = QTimeZone::systemTimeZone();
    return zone;
}

bool isDayKey(const QString& key) {
    if (key.size() != 10 || key[4] != '-' || key[7] != '-') {
        return false;
    }
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (key[i] < '0' || key[i] > '9') {
            return false;
        }
    }
    return QDate(key.left(4).toInt(), key.mid(5, 2).toInt(), key.mid(8, 2).toInt()).isValid();
}

QDateTime startOfDay(const QDate& date) {
    return date.startOfDay();
}

// Days in a row without a press that are no sign of a clock gone wrong.
constexpr int kOrdinaryDaysWithoutTyping = 2;

QString keyOfDate(const QDate& day) {
    // Built by hand: ASCII digits whatever the locale, four-digit years.
    return QString::asprintf("%04d-%02d-%02d", day.year(), day.month(), day.day());
}

}  // namespace

QString TypingStats::dayKey(const QDateTime& date) {
    return keyOfDate(date.toTimeZone(dayKeyZone()).date());
}

TypingStats::TypingStats(SettingsStore& store, const Clock& clock, QObject* parent)
    : QObject(parent), m_store(store), m_clock(clock), m_saveTimer(this), m_dayTimer(this) {
    m_saveTimer.setObjectName(kSaveTimerName);
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(kSaveDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, [this] {
        m_saveTimer.stop();
        writeTable();
    });

    const QDateTime now = m_clock.now().toLocalTime();
    loadTable(now);
    rollDayIfNeeded(true, now);

    m_dayTimer.setObjectName(kDayTimerName);
    m_dayTimer.setInterval(kDayTimerIntervalMs);
    m_dayTimer.setTimerType(Qt::CoarseTimer);
    connect(&m_dayTimer, &QTimer::timeout, this, &TypingStats::onDayTimer);
    m_dayTimer.start();
}

void TypingStats::loadTable(const QDateTime& now) {
    // A day whose count cannot be read falls back alone; the store keeps a copy of the file
    // before the next write leaves it out. Whole numbers past 64 bits arrive saturated.
    const QString tableKey = QString::fromLatin1(kDailyKey);
    const auto stored = m_store.integerDictionary(tableKey);
    if (!stored) {
        return;
    }
    // A day after today is real: the clock is behind now, or was ahead when it was counted. One
    // further off than any clock error we meet (year 9999) would stay for ever.
    const QDateTime horizon = now.addDays(kKeptDaysAhead);
    const QString horizonKey = horizon.isValid() ? dayKey(horizon) : QString();
    for (auto it = stored->cbegin(); it != stored->cend(); ++it) {
        if (!isDayKey(it.key()) || (!horizonKey.isEmpty() && it.key() > horizonKey)) {
            m_store.markUnreadable(tableKey);
            continue;
        }
        m_daily.insert(it.key(), std::max<qint64>(it.value(), 0));
    }
}

void TypingStats::onDayTimer() {
    const QDateTime now = m_clock.now().toLocalTime();
    rollDayIfNeeded(false, now);
    refreshSpeed(now);
}

void TypingStats::rollDayIfNeeded(bool force, const QDateTime& now) {
    const QString key = dayKey(now);
    if (!force && key == m_todayKey) {
        return;
    }
    m_todayKey = key;
    prune(now);
    setToday(m_daily.value(key, 0));
    qint64 largest = 0;
    for (qint64 count : std::as_const(m_daily)) {
        largest = std::max(largest, count);
    }
    setBest(m_daily.isEmpty() ? 0 : largest);
    recomputeHistory(now);
}

void TypingStats::prune(const QDateTime& now) {
    const QDateTime cutoff = now.addDays(-kKeptDaysBack);
    if (!cutoff.isValid()) {
        return;
    }
    QString cutoffKey = dayKey(cutoff);
    // Days age out only as days really pass. A clock more than two days past the last day
    // counted before today is as likely wrong (a virtual machine resumed, a bad time server) as
    // right (a machine off for weeks), so days then age from that day: nothing goes that the
    // right date would keep, and the rest goes at the first day change after a day of typing at
    // the new time.
    auto lastBefore = m_daily.lowerBound(dayKey(now));
    if (lastBefore != m_daily.begin()) {
        --lastBefore;
        const QDate last = QDate::fromString(lastBefore.key(), QStringLiteral("yyyy-MM-dd"));
        if (last.isValid() &&
            last.daysTo(now.toTimeZone(dayKeyZone()).date()) > kOrdinaryDaysWithoutTyping) {
            cutoffKey = keyOfDate(last.addDays(-kKeptDaysBack));
        }
    }
    for (auto it = m_daily.begin(); it != m_daily.end();) {
        if (it.key() < cutoffKey) {
            it = m_daily.erase(it);
        } else {
            ++it;
        }
    }
}

void TypingStats::recomputeHistory(const QDateTime& now) {
    const QDate todayDate = now.date();
    QList<DayCount> rows;
    for (int n = -6; n <= 0; ++n) {
        const QDateTime day = startOfDay(todayDate.addDays(n));
        if (!day.isValid()) {
            continue;
        }
        rows.append({day, m_daily.value(dayKey(day), 0)});
    }
    m_lastSevenDays = rows;
    emit lastSevenDaysChanged();

    // Today without presses yet does not break the streak: count back from yesterday.
    QDate day = todayDate;
    if (m_daily.value(dayKey(startOfDay(day)), 0) == 0) {
        day = day.addDays(-1);
    }
    qint64 count = 0;
    while (day.isValid()) {
        const QDateTime start = startOfDay(day);
        if (!start.isValid() || m_daily.value(dayKey(start), 0) < 1) {
            break;
        }
        ++count;
        day = day.addDays(-1);
    }
    setStreak(count);
}

void TypingStats::recordKeystroke() {
    const QDateTime now = m_clock.now().toLocalTime();
    rollDayIfNeeded(false, now);
    // A count that reached the top stays there rather than wrapping negative.
    if (m_today < std::numeric_limits<qint64>::max()) {
        m_today += 1;
    }
    emit todayChanged();
    m_daily.insert(m_todayKey, m_today);
    if (m_best < m_today) {
        setBest(m_today);
    }
    m_recent.append(now);
    refreshSpeed(now);
    if (!m_lastSevenDays.isEmpty()) {
        m_lastSevenDays.last().count = m_today;
        emit lastSevenDaysChanged();
    }
    scheduleSave();
}

void TypingStats::refreshSpeed(const QDateTime& now) {
    const QDateTime windowStart = now.addMSecs(-kSpeedWindowMs);
    const auto firstKept = std::find_if(m_recent.cbegin(), m_recent.cend(),
                                        [&](const QDateTime& t) { return t >= windowStart; });
    m_recent.erase(m_recent.cbegin(), firstKept);
    setKeysPerMinute(m_recent.size());
}

void TypingStats::scheduleSave() {
    if (m_saveTimer.isActive()) {
        return;
    }
    m_saveTimer.start();
}

void TypingStats::flush() {
    // A pending save would write the same table; one write covers both.
    m_saveTimer.stop();
    writeTable();
}

void TypingStats::writeTable() {
    QVariantMap map;
    for (auto it = m_daily.cbegin(); it != m_daily.cend(); ++it) {
        map.insert(it.key(), QVariant::fromValue<qint64>(it.value()));
    }
    m_store.set(kDailyKey, map);
}

void TypingStats::setToday(qint64 value) {
    if (m_today != value) {
        m_today = value;
        emit todayChanged();
    }
}

void TypingStats::setBest(qint64 value) {
    if (m_best != value) {
        m_best = value;
        emit bestChanged();
    }
}

void TypingStats::setStreak(qint64 value) {
    if (m_streak != value) {
        m_streak = value;
        emit streakChanged();
    }
}

void TypingStats::setKeysPerMinute(qint64 value) {
    if (m_keysPerMinute != value) {
        m_keysPerMinute = value;
        emit keysPerMinuteChanged();
    }
}
