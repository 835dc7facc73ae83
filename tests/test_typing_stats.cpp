#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSignalSpy>
#include <QTimer>
#include <limits>
#include <memory>

#include "base/Localization.h"
#include "model/CompactCount.h"
#include "model/TypingStats.h"
#include "support/FakeClock.h"
#include "support/TempConfig.h"

namespace {

class TypingStatsTest : public ::testing::Test {
  protected:
    TempConfig config;
    FakeClock clock{QDateTime(QDate(2026, 3, 10), QTime(12, 0))};

    QString keyAt(int dayOffset) const {
        return TypingStats::dayKey(clock.now().addDays(dayOffset));
    }

    // Stores a table of day offsets to counts, as an earlier run would have left it.
    void storeCounts(const std::map<int, qint64>& counts) {
        QVariantMap table;
        for (const auto& [offset, count] : counts) {
            table.insert(keyAt(offset), QVariant::fromValue<qint64>(count));
        }
        config.store().set(TypingStats::kDailyKey, table);
    }

    std::unique_ptr<TypingStats> makeStats() {
        return std::make_unique<TypingStats>(config.store(), clock);
    }

    QVariantMap storedTableOnDisk() const {
        auto store = config.reopen();
        return store->dictionary(TypingStats::kDailyKey).value_or(QVariantMap());
    }

    static void fire(TypingStats& stats, const char* timerName) {
        auto* timer = stats.findChild<QTimer*>(QString::fromLatin1(timerName));
        ASSERT_NE(timer, nullptr) << timerName;
        QMetaObject::invokeMethod(timer, "timeout");
    }
    static void tick(TypingStats& stats) { fire(stats, TypingStats::kDayTimerName); }
    static void fireSave(TypingStats& stats) { fire(stats, TypingStats::kSaveTimerName); }
};

TEST_F(TypingStatsTest, FirstStartHasZerosAndSevenEmptyDaysOldestFirst) {
    auto stats = makeStats();
    EXPECT_EQ(stats->today(), 0);
    EXPECT_EQ(stats->best(), 0);
    EXPECT_EQ(stats->streak(), 0);
    EXPECT_EQ(stats->keysPerMinute(), 0);
    const QList<DayCount> days = stats->lastSevenDays();
    ASSERT_EQ(days.size(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(days[i].day, clock.now().date().addDays(i - 6).startOfDay()) << i;
        EXPECT_EQ(days[i].count, 0);
    }
    EXPECT_FALSE(stats->hasPendingSave());

    auto* dayTimer = stats->findChild<QTimer*>(TypingStats::kDayTimerName);
    ASSERT_NE(dayTimer, nullptr);
    EXPECT_TRUE(dayTimer->isActive());
    EXPECT_EQ(dayTimer->interval(), 60'000);
    EXPECT_FALSE(dayTimer->isSingleShot());
}

TEST_F(TypingStatsTest, StoredTableGivesTodayBestAndWeek) {
    storeCounts({{0, 7}, {-1, 40}, {-6, 3}, {-7, 99}, {-20, 120}});
    auto stats = makeStats();
    EXPECT_EQ(stats->today(), 7);
    EXPECT_EQ(stats->best(), 120);  // best looks at every kept day, not only the week
    const QList<DayCount> days = stats->lastSevenDays();
    ASSERT_EQ(days.size(), 7);
    EXPECT_EQ(days[0].count, 3);
    EXPECT_EQ(days[5].count, 40);
    EXPECT_EQ(days[6].count, 7);
}

TEST_F(TypingStatsTest, ADayThatCannotBeReadFallsBackAloneAndTheFileIsKept) {
    struct Case {
        const char* name;
        QVariant stored;
        std::map<int, qint64> kept;  // day offset to count, read back
    };
    // Yesterday 5, three days ago 7, and two days ago the bad value.
    const std::map<int, qint64> good{{-1, 5}, {-3, 7}};
    auto with = [&](const QVariant& bad) {
        QVariantMap table;
        for (const auto& [offset, count] : good) {
            table.insert(keyAt(offset), QVariant::fromValue<qint64>(count));
        }
        table.insert(keyAt(-2), bad);
        return QVariant(table);
    };
    const std::vector<Case> cases = {
        {"text value", with(QStringLiteral("12")), good},
        {"word", with(QStringLiteral("abc")), good},
        {"fraction", with(2.5), good},
        {"boolean", with(true), good},
        {"null", with(QVariant::fromValue(nullptr)), good},
        {"nested table", with(QVariantMap{{"a", QVariant::fromValue<qint64>(1)}}), good},
        {"list value", with(QVariantList{QVariant::fromValue<qint64>(1)}), good},
        {"not a table: text", QStringLiteral("2026-03-10"), {}},
        {"not a table: number", QVariant::fromValue<qint64>(4), {}},
        {"not a table: list", QVariantList{QVariant::fromValue<qint64>(4)}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempConfig fresh;
        fresh.store().set(TypingStats::kDailyKey, c.stored);
        const QByteArray before = [&] {
            QFile file(fresh.store().filePath());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        auto stats = std::make_unique<TypingStats>(fresh.store(), clock);
        qint64 best = 0;
        for (const auto& [offset, count] : c.kept) {
            EXPECT_EQ(stats->daily().value(keyAt(offset), -1), count) << offset;
            best = std::max(best, count);
        }
        EXPECT_EQ(stats->daily().size(), static_cast<qsizetype>(c.kept.size()));
        EXPECT_EQ(stats->best(), best);
        EXPECT_EQ(stats->streak(),
                  c.kept.empty() ? 0 : 1);  // yesterday only: the bad day breaks it
        EXPECT_TRUE(fresh.store().damagedFileBackup().isEmpty());

        stats->recordKeystroke();
        stats->flush();
        // The file as it was is kept before the write that leaves the bad value out.
        const QString backup = fresh.store().damagedFileBackup();
        ASSERT_FALSE(backup.isEmpty());
        QFile kept(backup);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), before);

        QVariantMap expected;
        for (const auto& [offset, count] : c.kept) {
            expected.insert(keyAt(offset), QVariant::fromValue<qint64>(count));
        }
        expected.insert(keyAt(0), QVariant::fromValue<qint64>(1));
        const QVariantMap stored = fresh.reopen()->dictionary(TypingStats::kDailyKey).value();
        EXPECT_EQ(stored, expected);
    }
}

TEST_F(TypingStatsTest, StreakCountsBackFromTodayOrYesterday) {
    struct Case {
        const char* name;
        std::map<int, qint64> counts;
        qint64 streak;
    };
    std::map<int, qint64> month;
    for (int d = 0; d >= -40; --d) {
        month[d] = 1;
    }
    std::map<int, qint64> monthWithoutToday = month;
    monthWithoutToday[0] = 0;
    const std::vector<Case> cases = {
        {"nothing stored", {}, 0},
        {"today empty, 5, 3, 0", {{0, 0}, {-1, 5}, {-2, 3}, {-3, 0}, {-4, 9}}, 2},
        {"today 1, 5, 3, 0", {{0, 1}, {-1, 5}, {-2, 3}, {-3, 0}, {-4, 9}}, 3},
        {"today missing, yesterday missing", {{-2, 8}, {-3, 8}}, 0},
        {"only today", {{0, 4}}, 1},
        {"today but not yesterday", {{0, 2}, {-2, 6}}, 1},
        {"zero today counts as missing", {{0, 0}, {-1, 1}}, 1},
        {"every kept day", month, 31},
        {"every kept day but today", monthWithoutToday, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        config.store().remove(TypingStats::kDailyKey);
        storeCounts(c.counts);
        auto stats = makeStats();
        EXPECT_EQ(stats->streak(), c.streak);
    }
}

TEST_F(TypingStatsTest, FirstPressOfTheDayLeavesStreakUntilTheDayChanges) {
    storeCounts({{-1, 5}, {-2, 3}});
    auto stats = makeStats();
    ASSERT_EQ(stats->streak(), 2);
    QSignalSpy streakSpy(stats.get(), &TypingStats::streakChanged);

    stats->recordKeystroke();
    EXPECT_EQ(stats->today(), 1);
    EXPECT_EQ(stats->streak(), 2);
    EXPECT_EQ(streakSpy.count(), 0);

    // A later tick on the same day does not recompute it either.
    clock.advance(120);
    tick(*stats);
    EXPECT_EQ(stats->streak(), 2);

    // The next start counts today.
    stats->flush();
    auto restarted = std::make_unique<TypingStats>(*config.reopen(), clock);
    EXPECT_EQ(restarted->streak(), 3);

    // So does the next day change: 1, 5, 3 before an empty new day.
    clock.advanceDays(1);
    tick(*stats);
    EXPECT_EQ(stats->streak(), 3);
    EXPECT_EQ(streakSpy.count(), 1);
}

TEST_F(TypingStatsTest, DayRollsAtMidnightOnTickOrPress) {
    clock.set(QDateTime(QDate(2026, 3, 10), QTime(23, 59, 30)));
    auto stats = makeStats();
    stats->recordKeystroke();
    stats->recordKeystroke();
    ASSERT_EQ(stats->today(), 2);
    QSignalSpy todaySpy(stats.get(), &TypingStats::todayChanged);
    QSignalSpy weekSpy(stats.get(), &TypingStats::lastSevenDaysChanged);

    clock.advance(20);  // still 23:59:50
    tick(*stats);
    EXPECT_EQ(stats->today(), 2);
    EXPECT_EQ(todaySpy.count(), 0);
    EXPECT_EQ(weekSpy.count(), 0);

    clock.advance(20);  // 00:00:10 the next day
    tick(*stats);
    EXPECT_EQ(stats->today(), 0);
    EXPECT_EQ(stats->best(), 2);
    EXPECT_EQ(stats->streak(), 1);
    EXPECT_EQ(todaySpy.count(), 1);
    EXPECT_EQ(weekSpy.count(), 1);
    const QList<DayCount> days = stats->lastSevenDays();
    ASSERT_EQ(days.size(), 7);
    EXPECT_EQ(days.last().day, QDate(2026, 3, 11).startOfDay());
    EXPECT_EQ(days[5].count, 2);
    EXPECT_EQ(days[6].count, 0);

    // Without a tick, the first press after midnight rolls the day itself.
    clock.advanceDays(1);
    stats->recordKeystroke();
    EXPECT_EQ(stats->today(), 1);
    EXPECT_EQ(stats->lastSevenDays().last().day, QDate(2026, 3, 12).startOfDay());
    EXPECT_EQ(stats->lastSevenDays().last().count, 1);
    EXPECT_EQ(stats->daily().value(TypingStats::dayKey(clock.now())), 1);
    EXPECT_EQ(stats->daily().value("2026-03-10"), 2);
}

TEST_F(TypingStatsTest, PruningKeepsThirtyDaysBackAndOnlyRealDays) {
    QVariantMap table;
    auto put = [&](const QString& key, qint64 count) {
        table.insert(key, QVariant::fromValue<qint64>(count));
    };
    put(keyAt(-45), 900);
    put(keyAt(-31), 800);
    put(keyAt(-30), 30);
    put(keyAt(-1), 4);
    put(QStringLiteral("0000-junk"), 500);  // sorts before the cutoff: dropped
    // Keys that are no real day, or a day further ahead than any clock error, would sort after
    // the cutoff for ever.
    put(QStringLiteral("abc"), 2);
    put(QStringLiteral("not-a-date"), 2);
    put(QStringLiteral("9999-12-31"), 9000);
    put(keyAt(TypingStats::kKeptDaysAhead + 1), 800);
    put(QStringLiteral("2026-02-30"), 600);
    put(QStringLiteral("2026-3-09"), 600);
    // A day after today is a real day, counted while the clock was ahead.
    put(keyAt(1), 70);
    config.store().set(TypingStats::kDailyKey, table);

    auto stats = makeStats();
    EXPECT_EQ(stats->daily().keys(), (QList<QString>{keyAt(-30), keyAt(-1), keyAt(1)}));
    EXPECT_EQ(stats->best(), 70);  // the dropped days no longer count
    EXPECT_EQ(stats->today(), 0);

    // The pruned table is not written by itself.
    EXPECT_EQ(storedTableOnDisk().size(), 12);

    // At the next day change the day that was 30 days ago goes too.
    clock.advanceDays(1);
    tick(*stats);
    EXPECT_EQ(stats->daily().keys(), (QList<QString>{keyAt(-2), keyAt(0)}));
    EXPECT_EQ(stats->today(), 70);
    EXPECT_EQ(stats->best(), 70);
}

// The clock as it really goes wrong: ahead or behind for a while (a virtual machine resumed, a
// bad time server, a dual boot), or right after a machine was off for weeks. Counts age out only
// as days really pass, and no launch sets a real day aside.
TEST_F(TypingStatsTest, ClockJumpsLoseNoDayAndDaysAgeOnlyAsTheyPass) {
    struct Step {
        double atDays;  // the clock, in days after the first launch's time
        bool launch;    // a new launch reads the file; otherwise the minute timer fires
        int presses;
        qint64 today;  // after the presses
    };
    struct Case {
        const char* name;
        std::map<int, qint64> stored;  // day offset to count, before the first launch
        std::vector<Step> steps;
        std::map<int, qint64> saved;  // on disk after a quit at the end
    };
    constexpr double minute = 1.0 / 1440;
    const auto month = [](std::map<int, qint64> more) {
        for (int day = -30; day <= -1; ++day) {
            more.emplace(day, 10);
        }
        return more;
    };
    const std::vector<Case> cases = {
        {"a year ahead for a minute",
         month({}),
         {{0, true, 3, 3}, {365, false, 5, 5}, {minute, false, 2, 5}, {2 * minute, true, 0, 5}},
         month({{0, 5}, {365, 5}})},
        {"launched a year ahead, then the clock is set right",
         month({{0, 4}}),
         {{365, true, 2, 2}, {minute, true, 1, 5}},
         month({{0, 5}, {365, 2}})},
        {"launched twice while a year ahead",
         month({{0, 4}}),
         {{365, true, 2, 2}, {365 + minute, true, 1, 3}, {minute, true, 0, 4}},
         month({{0, 4}, {365, 3}})},
        {"launched a day behind",
         {{0, 50}, {-1, 20}},
         {{-1, true, 0, 20}, {minute, false, 2, 52}},
         {{0, 52}, {-1, 20}}},
        {"a year behind for a minute",
         month({{0, 7}}),
         {{-365, true, 3, 3}, {minute, false, 1, 8}},
         month({{0, 8}})},
        {"off for forty days: the month stays through the first day back",
         month({}),
         {{40, true, 6, 6}, {40 + minute, true, 0, 6}},
         month({{40, 6}})},
        {"off for forty days: the month goes once a day has passed",
         month({}),
         {{40, true, 6, 6}, {41, false, 1, 1}},
         {{40, 6}, {41, 1}}},
        {"a day as usual: the day 31 days back goes at launch",
         {{-31, 9}, {-30, 8}, {-1, 1}},
         {{0, true, 1, 1}},
         {{-30, 8}, {-1, 1}, {0, 1}}},
        {"two days without typing are as usual",
         {{-32, 9}, {-31, 9}, {-30, 8}, {-2, 1}},
         {{0, true, 1, 1}},
         {{-30, 8}, {-2, 1}, {0, 1}}},
        {"three days away: the oldest days wait for a day of typing",
         {{-33, 9}, {-31, 9}, {-3, 1}},
         {{0, true, 2, 2}, {1, false, 0, 0}},
         {{-3, 1}, {0, 2}}},
    };
    const QDateTime start = clock.now();
    const auto keyFrom = [&](int offset) { return TypingStats::dayKey(start.addDays(offset)); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempConfig fresh;
        QVariantMap table;
        for (const auto& [offset, count] : c.stored) {
            table.insert(keyFrom(offset), QVariant::fromValue<qint64>(count));
        }
        fresh.store().set(TypingStats::kDailyKey, table);

        std::unique_ptr<SettingsStore> store;
        std::unique_ptr<TypingStats> stats;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.atDays);
            clock.set(start.addMSecs(static_cast<qint64>(step.atDays * 86'400'000)));
            if (step.launch) {
                if (stats) {
                    stats->flush();  // the quit of the launch before
                }
                stats.reset();
                store = fresh.reopen();
                stats = std::make_unique<TypingStats>(*store, clock);
            } else {
                ASSERT_TRUE(stats);
                tick(*stats);
            }
            for (int i = 0; i < step.presses; ++i) {
                stats->recordKeystroke();
            }
            EXPECT_EQ(stats->today(), step.today);
            EXPECT_TRUE(store->damagedFileBackup().isEmpty());
        }
        stats->flush();

        QVariantMap expected;
        for (const auto& [offset, count] : c.saved) {
            expected.insert(keyFrom(offset), QVariant::fromValue<qint64>(count));
        }
        EXPECT_EQ(fresh.reopen()->dictionary(TypingStats::kDailyKey).value_or(QVariantMap()),
                  expected);
        EXPECT_EQ(QDir(fresh.path()).entryList({"*damaged*"}, QDir::Files), QStringList());
    }
    clock.set(start);
}

TEST_F(TypingStatsTest, KeysPerMinuteCountsTheLastSixtySecondsAndDecaysOnTicks) {
    auto stats = makeStats();
    for (int i = 0; i < 30; ++i) {
        if (i > 0) {
            clock.advance(50.0 / 29.0);
        }
        stats->recordKeystroke();
    }
    EXPECT_EQ(stats->keysPerMinute(), 30);

    // Without a press or tick the figure stands still.
    clock.advance(45);
    EXPECT_EQ(stats->keysPerMinute(), 30);

    // 95 s after the first press only the presses of the last 60 s remain: #21 to #29.
    tick(*stats);
    EXPECT_EQ(stats->keysPerMinute(), 9);

    clock.advance(15);  // exactly 60 s after the last press: it still counts
    tick(*stats);
    EXPECT_EQ(stats->keysPerMinute(), 1);

    clock.advance(1);
    QSignalSpy spy(stats.get(), &TypingStats::keysPerMinuteChanged);
    tick(*stats);
    EXPECT_EQ(stats->keysPerMinute(), 0);
    tick(*stats);
    EXPECT_EQ(spy.count(), 1);  // notified only on a real change
}

TEST_F(TypingStatsTest, SavesAreCoalescedToOneWriteTwoSecondsAfterTheFirstPress) {
    auto stats = makeStats();
    auto* saveTimer = stats->findChild<QTimer*>(TypingStats::kSaveTimerName);
    ASSERT_NE(saveTimer, nullptr);

    stats->recordKeystroke();
    ASSERT_TRUE(stats->hasPendingSave());
    EXPECT_TRUE(saveTimer->isSingleShot());
    EXPECT_EQ(saveTimer->interval(), 2000);
    const int firstRemaining = saveTimer->remainingTime();

    for (int i = 0; i < 50; ++i) {
        stats->recordKeystroke();
    }
    // Later presses do not push the pending write back.
    EXPECT_LE(saveTimer->remainingTime(), firstRemaining);
    EXPECT_TRUE(storedTableOnDisk().isEmpty());

    fireSave(*stats);
    EXPECT_FALSE(stats->hasPendingSave());
    EXPECT_EQ(storedTableOnDisk().value(keyAt(0)).toLongLong(), 51);

    stats->recordKeystroke();
    EXPECT_TRUE(stats->hasPendingSave());
}

TEST_F(TypingStatsTest, FlushWritesPendingPressesAtQuit) {
    auto stats = makeStats();
    stats->recordKeystroke();
    clock.advance(1);
    stats->recordKeystroke();
    clock.advance(1);
    stats->flush();
    EXPECT_FALSE(stats->hasPendingSave());
    EXPECT_EQ(storedTableOnDisk().value(keyAt(0)).toLongLong(), 2);

    auto nextRun = std::make_unique<TypingStats>(*config.reopen(), clock);
    EXPECT_EQ(nextRun->today(), 2);
    EXPECT_EQ(nextRun->best(), 2);
}

TEST_F(TypingStatsTest, CountsSaturateAndAreNeverNegative) {
    constexpr qint64 top = std::numeric_limits<qint64>::max();
    storeCounts({{0, top - 1}, {-1, -5}, {-2, std::numeric_limits<qint64>::min()}});
    auto stats = makeStats();
    EXPECT_EQ(stats->daily().value(keyAt(-1)), 0);
    EXPECT_EQ(stats->daily().value(keyAt(-2)), 0);
    EXPECT_EQ(stats->streak(), 1);

    stats->recordKeystroke();
    stats->recordKeystroke();  // would wrap negative
    EXPECT_EQ(stats->today(), top);
    EXPECT_EQ(stats->best(), top);
    stats->flush();
    EXPECT_EQ(storedTableOnDisk().value(keyAt(0)).toLongLong(), top);

    // A count written by hand past 64 bits is taken as the largest count, not refused.
    config.writeRaw(QByteArray("{\"") + TypingStats::kDailyKey + "\": {\"" + keyAt(0).toLatin1() +
                    "\": 123456789012345678901}}");
    EXPECT_EQ(makeStats()->today(), top);
}

TEST_F(TypingStatsTest, FlushWritesTheTableEvenWithNothingPending) {
    storeCounts({{-40, 7}, {-2, 3}});
    auto stats = makeStats();
    ASSERT_FALSE(stats->hasPendingSave());
    stats->flush();
    EXPECT_EQ(storedTableOnDisk().keys(), QStringList{keyAt(-2)});
}

TEST_F(TypingStatsTest, NotifiesTodayAndWeekOnEveryPressOthersOnlyOnChange) {
    storeCounts({{-1, 3}});
    auto stats = makeStats();
    QSignalSpy today(stats.get(), &TypingStats::todayChanged);
    QSignalSpy week(stats.get(), &TypingStats::lastSevenDaysChanged);
    QSignalSpy best(stats.get(), &TypingStats::bestChanged);
    QSignalSpy streak(stats.get(), &TypingStats::streakChanged);
    for (int i = 0; i < 5; ++i) {
        stats->recordKeystroke();
    }
    EXPECT_EQ(today.count(), 5);
    EXPECT_EQ(week.count(), 5);
    EXPECT_EQ(best.count(), 2);  // 4 and 5 beat yesterday's 3
    EXPECT_EQ(streak.count(), 0);
    EXPECT_EQ(stats->lastSevenDays().last().count, 5);
}

TEST_F(TypingStatsTest, WeekRowsAreConsecutiveLocalMidnights) {
    // Around the daylight-saving changes of zones that have them; the test also runs under
    // such zones, one of which skips midnight itself (see tests/CMakeLists.txt).
    for (const QDate& date :
         {QDate(2026, 3, 10), QDate(2026, 11, 3), QDate(2026, 3, 31), QDate(2026, 9, 8)}) {
        SCOPED_TRACE(date.toString(Qt::ISODate).toStdString());
        clock.set(QDateTime(date, QTime(0, 30)));
        auto stats = makeStats();
        const QList<DayCount> days = stats->lastSevenDays();
        ASSERT_EQ(days.size(), 7);
        QStringList keys;
        for (int i = 0; i < 7; ++i) {
            // The start of the day, which is not midnight where the clocks jump at midnight.
            EXPECT_EQ(days[i].day, date.addDays(i - 6).startOfDay());
            EXPECT_EQ(days[i].day.date(), date.addDays(i - 6));
            keys << TypingStats::dayKey(days[i].day);
        }
        EXPECT_EQ(keys.last(), date.toString("yyyy-MM-dd"));
        EXPECT_EQ(keys.removeDuplicates(), 0);
    }
}

TEST(DayKey, FourDigitYearsAndAsciiDigits) {
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    EXPECT_EQ(TypingStats::dayKey(QDateTime(QDate(2026, 3, 7), QTime(9, 0))), "2026-03-07");
    EXPECT_EQ(TypingStats::dayKey(QDateTime(QDate(987, 12, 31), QTime(23, 0))), "0987-12-31");
    QLocale::setDefault(QLocale::c());
}

TEST(CompactCount, TableInBothLanguages) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        qint64 count;
        const char* chinese;
        const char* english;
    };
    const std::vector<Case> cases = {
        {0, "0", "0"},
        {-12345, "-12,345", "-12,345"},
        {999, "999", "999"},
        {9'999, "9,999", "9,999"},
        {10'000, "1.0万", "10.0K"},
        {12'345, "1.2万", "12.3K"},
        {99'999, "10.0万", "100.0K"},
        {100'000, "10.0万", "100K"},
        {999'999, "100.0万", "999K"},
        {1'000'000, "100万", "1000K"},
        {123'456'789, "12345万", "123456K"},
    };
    for (const Case& c : cases) {
        AppLanguage::overrideForTesting(true);
        EXPECT_EQ(compactCount(c.count), QString::fromUtf8(c.chinese)) << c.count;
        AppLanguage::overrideForTesting(false);
        EXPECT_EQ(compactCount(c.count), QString::fromUtf8(c.english)) << c.count;
    }
    QLocale::setDefault(QLocale::c());
}

TEST(CompactCount, DecimalPointWhateverTheLocale) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    AppLanguage::overrideForTesting(false);
    EXPECT_EQ(compactCount(12'345), "12.3K");
    EXPECT_EQ(compactCount(9'999), "9.999");  // German groups with "."
    QLocale::setDefault(QLocale::c());
}

}  // namespace
