// The whole stored state under abuse: the settings file of the earlier form, a full disk, a
// read-only folder, values damaged by hand and hostile catalogues. No count may be lost.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "hotkeys/HotKeyStore.h"
#include "model/AppSettings.h"
#include "model/ThemeStore.h"
#include "model/TypingStats.h"
#include "support/FakeClock.h"
#include "support/FakeHttpFetcher.h"
#include "support/FaultyFileWriter.h"
#include "support/HostileCatalogues.h"

namespace {

using Step = FaultyFileWriter::Step;

class StoredDataFaults : public ::testing::Test {
  protected:
    void SetUp() override {
        QFile fixture(CLACKWAVE_TEST_DATA_DIR "/defaults-wrapped.json");
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
        QFile file(QDir(dir.path()).filePath("defaults.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(fixture.readAll());
        file.close();
        start();
    }

    // A launch: the store and every reader of it, as the application makes them.
    void start() {
        stats.reset();
        settings.reset();
        catalogue.reset();
        store.reset();
        auto made = std::make_unique<FaultyFileWriter>();
        faults = made.get();
        store = std::make_unique<SettingsStore>(dir.path(), std::move(made));
        catalogue = std::make_unique<ThemeStore>(*store, fetcher);
        settings = std::make_unique<AppSettings>(*store, *catalogue);
        stats = std::make_unique<TypingStats>(*store, clock);
    }

    void press(int times) {
        for (int i = 0; i < times; ++i) {
            stats->recordKeystroke();
        }
        expectedToday += times;
    }

    void editFile(const QString& key, const QJsonValue& value) {
        QFile file(store->filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        root.insert(key, value);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(root).toJson());
    }

    QTemporaryDir dir;
    FakeClock clock{QDateTime(QDate(2026, 12, 17), QTime(15, 0))};
    FaultyFileWriter* faults = nullptr;
    std::unique_ptr<SettingsStore> store;
    FakeHttpFetcher fetcher;
    std::unique_ptr<ThemeStore> catalogue;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<TypingStats> stats;
    qint64 expectedToday = 42;  // the fixture's count for the day
};

TEST_F(StoredDataFaults, NoCountIsLost) {
    EXPECT_EQ(stats->today(), 42);
    EXPECT_EQ(stats->best(), 9007199254740993);
    EXPECT_EQ(settings->barPosition(), BarPosition::top);
    EXPECT_EQ(HotKeyStore::load(*store).at(HotKeyAction::togglePanel).keyCode, 4U);
    EXPECT_EQ(catalogue->remote().size(), 1);

    // A full disk at every step of a write, and quitting while it is full.
    for (Step step : {Step::write, Step::sync, Step::close, Step::rename}) {
        press(10);
        faults->failAt({step}, ENOSPC);
        stats->flush();
        settings->save();
        faults->heal();
        stats->flush();
    }
    press(3);
    faults->failAt({Step::write}, ENOSPC);
    stats->flush();
    faults->heal();
    stats->flush();  // the quit after the disk has room again
    start();
    EXPECT_EQ(stats->today(), expectedToday);

    // A folder that cannot be written for a while.
    faults->failAt({Step::create, Step::rename, Step::link}, EACCES);
    press(7);
    stats->flush();
    faults->heal();
    stats->flush();
    start();
    EXPECT_EQ(stats->today(), expectedToday);

    // Values damaged by hand: each falls back alone.
    editFile("clackwave.heightScale", "tall");
    editFile("clackwave.hotkeys", "%%%not base64");
    editFile("clackwave.glowIntensity", 1e308);
    start();
    EXPECT_TRUE(store->damagedFileBackup().isEmpty());
    EXPECT_EQ(stats->today(), expectedToday);
    EXPECT_EQ(settings->heightScale(), 0.7);
    EXPECT_EQ(settings->glowIntensity(), 1.0);
    EXPECT_EQ(settings->barPosition(), BarPosition::top);

    // Hostile catalogues: deep, huge, and both after a full disk.
    const QJsonValue deep = HostileCatalogues::nestedArrays(900);
    const QByteArray manyEmpty = HostileCatalogues::emptyEntries(70);
    const QByteArray deepCatalogue =
        QJsonDocument(
            QJsonObject{{"version", 71}, {"themes", QJsonArray{QJsonObject{{"x", deep}}}}})
            .toJson(QJsonDocument::Compact);
    const qint64 settingsSize = QFile(store->filePath()).size();
    for (const QByteArray& body : {manyEmpty, deepCatalogue}) {
        bool done = false;
        catalogue->refresh(ThemeStore::feedURL(), [&](ThemeStore::RefreshResult) { done = true; });
        ASSERT_TRUE(fetcher.answer(FakeHttpFetcher::ok(body)));
        ASSERT_TRUE(done);
        press(5);
        stats->flush();
        EXPECT_LE(QFile(store->filePath()).size(), settingsSize + 64);
    }
    start();
    EXPECT_TRUE(store->damagedFileBackup().isEmpty());
    EXPECT_EQ(stats->today(), expectedToday);
    EXPECT_EQ(stats->daily().value("2026-12-16"), 9007199254740993);
}

}  // namespace
