#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include "model/ThemeStore.h"
#include "platform/net/QtHttpFetcher.h"
#include "support/FakeHttpFetcher.h"
#include "support/HostileCatalogues.h"
#include "support/LogCapture.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempConfig.h"

using namespace std::chrono_literals;
using Result = ThemeStore::RefreshResult;

namespace {

QJsonObject entry(const QString& id, const QString& name = QStringLiteral("Mint")) {
    return QJsonObject{{"id", id},      {"name", name}, {"hueBase", 150},
                       {"hueSpan", 30}, {"sat", 0.6},   {"glow", 1.1}};
}

QJsonObject with(QJsonObject object, const QString& member, const QJsonValue& value) {
    object.insert(member, value);
    return object;
}

QJsonObject without(QJsonObject object, const QString& member) {
    object.remove(member);
    return object;
}

QByteArray document(qint64 version, const QJsonArray& themes) {
    return QJsonDocument(QJsonObject{{"version", version}, {"themes", themes}}).toJson();
}

QStringList ids(const QList<Theme>& themes) {
    QStringList result;
    for (const Theme& theme : themes) {
        result.append(theme.id);
    }
    return result;
}

QJsonArray distinctEntries(int count) {
    QJsonArray entries;
    for (int i = 0; i < count; ++i) {
        entries.append(entry(QStringLiteral("t%1").arg(i)));
    }
    return entries;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString cacheFile(TempConfig& config) {
    return QDir(config.store().cacheDirectory()).filePath(ThemeStore::cacheFileName);
}

// A catalogue an earlier run left in the settings: version 2, holding the one theme "old".
void cacheOldCatalogue(TempConfig& config) {
    config.store().set(
        ThemeStore::cacheKey,
        QVariantMap{{"version", qint64(2)}, {"themes", QJsonArray{entry("old")}.toVariantList()}});
}

// The cached catalogue as a dictionary; invalid when there is none.
QVariant cachedCatalogue(TempConfig& config) {
    const QJsonDocument json = QJsonDocument::fromJson(fileBytes(cacheFile(config)));
    return json.isObject() ? QVariant(json.object().toVariantMap()) : QVariant();
}

}  // namespace

// ---- parsing and validation -------------------------------------------------------------

TEST(ThemeStoreParse, AcceptsOnlyAWellFormedDocument) {
    struct Case {
        const char* name;
        QByteArray body;
        std::optional<qint64> version;
    };
    const QByteArray themes =
        R"("themes": [{"id": "a", "name": "A", "hueBase": 1, "hueSpan": 2, "sat": 0.5, "glow": 1}])";
    const std::vector<Case> cases = {
        {"valid", "{\"version\": 3, " + themes + "}", 3},
        {"version zero", "{\"version\": 0, \"themes\": []}", 0},
        {"whole number written with a fraction", "{\"version\": 4.0, \"themes\": []}", 4},
        {"other members ignored", "{\"x\": null, \"version\": 1, \"themes\": []}", 1},
        {"negative version", "{\"version\": -1, \"themes\": []}", std::nullopt},
        {"fractional version", "{\"version\": 2.5, \"themes\": []}", std::nullopt},
        {"huge version", "{\"version\": 1e30, \"themes\": []}", std::nullopt},
        {"version as string", "{\"version\": \"3\", \"themes\": []}", std::nullopt},
        {"version as Boolean", "{\"version\": true, \"themes\": []}", std::nullopt},
        {"no version", "{\"themes\": []}", std::nullopt},
        {"no themes", "{\"version\": 1}", std::nullopt},
        {"themes not an array", "{\"version\": 1, \"themes\": {}}", std::nullopt},
        {"a theme that is not an object", "{\"version\": 1, \"themes\": [1]}", std::nullopt},
        {"a null theme", "{\"version\": 1, \"themes\": [null]}", std::nullopt},
        {"top-level array", "[{\"version\": 1, \"themes\": []}]", std::nullopt},
        {"top-level number", "3", std::nullopt},
        {"garbage", "<html>oops</html>", std::nullopt},
        {"truncated", "{\"version\": 1, \"themes\": [", std::nullopt},
        {"NaN literal", "{\"version\": 1, \"themes\": [{\"hueBase\": NaN}]}", std::nullopt},
        {"empty", "", std::nullopt},
        {"deep nesting", QByteArray(5000, '[') + QByteArray(5000, ']'), std::nullopt},
    };
    for (const Case& c : cases) {
        const auto parsed = ThemeStore::parse(c.body);
        ASSERT_EQ(parsed.has_value(), c.version.has_value()) << c.name;
        if (parsed) {
            EXPECT_EQ(parsed->version, *c.version) << c.name;
        }
    }
    // A number too large for a double makes the whole document unreadable, never a theme.
    EXPECT_FALSE(ThemeStore::parse(
        R"({"version": 1, "themes": [{"id": "a", "name": "A", "hueBase": 1e999, "hueSpan": 2, "sat": 0.5, "glow": 1}]})"));

    const auto parsed = ThemeStore::parse("{\"version\": 3, " + themes + "}");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->themes.size(), 1);
    EXPECT_EQ(ids(parsed->valid), QStringList{"a"});
}

TEST(ThemeStoreParse, SkipsEachInvalidEntryAndKeepsTheOthers) {
    const QJsonObject good = entry("good");
    struct Case {
        const char* name;
        QJsonObject entry;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"plain", entry("plain"), true},
        {"id with capital", entry("Mint"), false},
        {"id of 32", entry(QString(32, 'a')), true},
        {"id of 33", entry(QString(33, 'a')), false},
        {"id with space", entry("a b"), false},
        {"id with dot", entry("a.b"), false},
        {"id with trailing newline", entry("ab\n"), false},
        {"id with non-ASCII letter", entry(QString::fromUtf8("café")), false},
        {"id with - and _", entry("a-b_9"), true},
        {"empty id", entry(""), false},
        {"id as number", with(entry("x"), "id", 5), false},
        {"reserved id", entry("ocean"), false},
        {"reserved id neon", entry("neon"), false},
        {"no name", without(entry("x"), "name"), false},
        {"empty name", entry("x", ""), false},
        {"name of 6", entry("x", "abcdef"), true},
        {"name of 7", entry("x", "abcdefg"), false},
        {"six Chinese characters", entry("x", QString::fromUtf8("一二三四五六")), true},
        {"seven Chinese characters", entry("x", QString::fromUtf8("一二三四五六七")), false},
        {"six emoji", entry("x", QString::fromUtf8("🍓🍋🍇🍉🍒🍑")), true},
        {"flags after a family",
         entry("x", QString::fromUtf8(
                        "👩‍👩‍👧‍👦🇨🇳🇨🇳🇨🇳🇨🇳🇨🇳")),
         true},
        {"seven flags", entry("x", QString::fromUtf8("🇨🇳🇨🇳🇨🇳🇨🇳🇨🇳🇨🇳🇨🇳")), false},
        {"six emoji sequences",
         entry("x",
               QString::fromUtf8(
                   "👩‍👩‍👧‍👦🇨🇳👍🏽❤️‍🔥🏳️‍🌈1️⃣")),
         true},
        // One character, but a tower of marks that no card can hold.
        {"a letter under 100,000 combining marks",
         entry("x", QStringLiteral("a") + QString(100'000, QChar(0x0301))), false},
        {"a letter and 63 combining marks (64 code points)",
         entry("x", QStringLiteral("a") + QString(63, QChar(0x0301))), true},
        {"a letter and 64 combining marks",
         entry("x", QStringLiteral("a") + QString(64, QChar(0x0301))), false},
        {"six kisses between two skin tones (60 code points)",
         entry("x", QString::fromUtf8("👩🏻‍❤️‍💋‍👨🏼").repeated(6)), true},
        {"name as number", with(entry("x"), "name", 3), false},
        {"hueBase 720", with(entry("x"), "hueBase", 720), true},
        {"hueBase -360", with(entry("x"), "hueBase", -360), true},
        {"hueBase 720.5", with(entry("x"), "hueBase", 720.5), false},
        {"hueBase -360.5", with(entry("x"), "hueBase", -360.5), false},
        {"hueSpan -720", with(entry("x"), "hueSpan", -720), true},
        {"hueSpan 721", with(entry("x"), "hueSpan", 721), false},
        {"sat 0", with(entry("x"), "sat", 0), true},
        {"sat 1", with(entry("x"), "sat", 1), true},
        {"sat 1.01", with(entry("x"), "sat", 1.01), false},
        {"sat as string", with(entry("x"), "sat", "0.5"), false},
        {"sat true", with(entry("x"), "sat", true), false},
        {"sat null", with(entry("x"), "sat", QJsonValue::Null), false},
        {"no sat", without(entry("x"), "sat"), false},
        {"glow 0.2", with(entry("x"), "glow", 0.2), true},
        {"glow 2.5", with(entry("x"), "glow", 2.5), true},
        {"glow 1", with(entry("x"), "glow", 1), true},
        {"glow 0.19", with(entry("x"), "glow", 0.19), false},
        {"glow huge", with(entry("x"), "glow", 1e308), false},
        {"glow as array", with(entry("x"), "glow", QJsonArray{1}), false},
    };
    for (const Case& c : cases) {
        const auto themes = ThemeStore::validated(QJsonArray{c.entry, good}, 64);
        const QString id = c.entry.value("id").toString();
        const QStringList expected = c.accepted ? QStringList{id, "good"} : QStringList{"good"};
        EXPECT_EQ(ids(themes), expected) << c.name;
    }
}

TEST(ThemeStoreParse, NamesAndNumbersBecomeTheTheme) {
    const auto themes =
        ThemeStore::validated(QJsonArray{QJsonObject{{"id", "dusk"},
                                                     {"name", QString::fromUtf8("黄昏")},
                                                     {"hueBase", -20.5},
                                                     {"hueSpan", 40},
                                                     {"sat", 0.7},
                                                     {"glow", 2}}},
                              64);
    ASSERT_EQ(themes.size(), 1);
    EXPECT_EQ(themes[0], (Theme{"dusk", QString::fromUtf8("黄昏"), QString::fromUtf8("黄昏"), -20.5,
                                40, 0.7, 2}));
}

TEST(ThemeStoreParse, FirstValidOccurrenceOfAnIdWinsAndTheLimitHolds) {
    // An invalid entry does not claim its id.
    const auto themes = ThemeStore::validated(
        QJsonArray{with(entry("a"), "glow", 9), entry("a", "First"), entry("a", "Second")}, 64);
    ASSERT_EQ(themes.size(), 1);
    EXPECT_EQ(themes[0].zhName, "First");

    const auto capped = ThemeStore::validated(distinctEntries(70), 64);
    ASSERT_EQ(capped.size(), 64);
    EXPECT_EQ(capped.front().id, "t0");
    EXPECT_EQ(capped.back().id, "t63");

    const auto parsed = ThemeStore::parse(document(1, distinctEntries(70)));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->valid.size(), 64);
    EXPECT_EQ(parsed->themes.size(), 70);
}

// ---- the cache ---------------------------------------------------------------------------

TEST(ThemeStoreCache, LoadsValidThemesFromTheCache) {
    struct Case {
        const char* name;
        QVariant cache;
        qsizetype expectedCount;
    };
    QJsonArray withNull = distinctEntries(2);
    withNull.append(QJsonValue::Null);
    const std::vector<Case> cases = {
        {"nothing", QVariant(), 0},
        {"not a dictionary", QVariant(QStringLiteral("x")), 0},
        {"no themes", QVariantMap{{"version", qint64(1)}}, 0},
        {"themes not a list", QVariantMap{{"themes", QStringLiteral("x")}}, 0},
        {"list holding a non-map", QVariantMap{{"themes", withNull.toVariantList()}}, 0},
        {"three", QVariantMap{{"themes", distinctEntries(3).toVariantList()}}, 3},
        {"hundred", QVariantMap{{"themes", distinctEntries(100).toVariantList()}}, 64},
        {"invalid entries skipped",
         QVariantMap{
             {"themes", QJsonArray{entry("ocean"), with(entry("ok"), "sat", "1"), entry("b")}
                            .toVariantList()}},
         1},
    };
    for (const Case& c : cases) {
        TempConfig config;
        config.store().set(ThemeStore::cacheKey, c.cache);
        FakeHttpFetcher fetcher;
        ThemeStore store(*config.reopen(), fetcher);
        EXPECT_EQ(store.remote().size(), c.expectedCount) << c.name;
    }
}

// ---- refresh, answered by the test ------------------------------------------------------

class ThemeStoreAnswers : public ::testing::Test {
  protected:
    // One refresh that the fetcher ends with `reply`.
    Result refresh(ThemeStore& store, const HttpFetcher::Reply& reply) {
        std::optional<Result> result;
        store.refresh(ThemeStore::feedURL(), [&](Result r) { result = r; });
        EXPECT_TRUE(m_fetcher.answer(reply));
        EXPECT_TRUE(result.has_value());
        return result.value_or(Result::failed);
    }
    Result refresh(ThemeStore& store, const QByteArray& body) {
        return refresh(store, FakeHttpFetcher::ok(body));
    }

    QVariant cache() { return cachedCatalogue(m_config); }

    TempConfig m_config;
    FakeHttpFetcher m_fetcher;
};

TEST_F(ThemeStoreAnswers, EachRequestIsForTheFeedWithinTheCataloguesLimits) {
    ThemeStore store(m_config.store(), m_fetcher);
    store.start();
    store.setRequestTimeout(300ms);
    store.refresh(QUrl("http://127.0.0.1:9/other.json"));
    ASSERT_EQ(m_fetcher.requests.size(), 2u);
    EXPECT_EQ(m_fetcher.requests[0].url, ThemeStore::feedURL());
    EXPECT_EQ(m_fetcher.requests[0].limits.maxBytes, 1 << 20);
    EXPECT_EQ(m_fetcher.requests[0].limits.timeout, 15s);
    EXPECT_EQ(m_fetcher.requests[1].url, QUrl("http://127.0.0.1:9/other.json"));
    EXPECT_EQ(m_fetcher.requests[1].limits.timeout, 300ms);
}

// Every answer that is not a new catalogue leaves the themes as they were and says why once.
TEST_F(ThemeStoreAnswers, EachFailureIsLoggedOnceWithItsCause) {
    const QByteArray valid = document(9, QJsonArray{entry("new")});
    const QString cancelled = QStringLiteral("Operation canceled");
    struct Case {
        const char* name;
        HttpFetcher::Reply reply;
        QString warning;
    };
    const std::vector<Case> cases = {
        {"too large", {200, cancelled, true, {}}, "the answer is too large"},
        {"too large before any status",
         {std::nullopt, cancelled, true, {}},
         "the answer is too large"},
        {"refused",
         {std::nullopt, QStringLiteral("Connection refused"), false, {}},
         "Connection refused"},
        {"404", {404, QStringLiteral("Not Found"), false, {}}, "HTTP status 404"},
        {"304 without an error", {304, std::nullopt, false, {}}, "HTTP status 304"},
        {"no status and no error", {std::nullopt, std::nullopt, false, valid}, "HTTP status 0"},
        {"cut off after a 200", {200, cancelled, false, {}}, "not a catalogue"},
        {"garbage", FakeHttpFetcher::ok("<html>garbage</html>"), "not a catalogue"},
        {"version 2.5", FakeHttpFetcher::ok("{\"version\": 2.5, \"themes\": []}"),
         "not a catalogue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempConfig config;
        cacheOldCatalogue(config);
        ThemeStore store(config.store(), m_fetcher);
        const QByteArray before = fileBytes(cacheFile(config));
        QSignalSpy changed(&store, &ThemeStore::remoteChanged);
        QSignalSpy finished(&store, &ThemeStore::refreshFinished);
        const LogCapture log("clackwave.themes");

        EXPECT_EQ(refresh(store, c.reply), Result::failed);
        EXPECT_EQ(ids(store.remote()), QStringList{"old"});
        EXPECT_EQ(changed.count(), 0);
        EXPECT_EQ(finished.count(), 1);
        EXPECT_EQ(fileBytes(cacheFile(config)), before);
        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_EQ(log.lines()[0].type, QtWarningMsg);
        EXPECT_EQ(log.lines()[0].text, "theme catalogue refresh failed: " + c.warning);
    }
}

TEST_F(ThemeStoreAnswers, AStoreEndedByItsCallerIsToldNothingMore) {
    auto store = std::make_unique<ThemeStore>(m_config.store(), m_fetcher);
    int calls = 0;
    store->refresh(ThemeStore::feedURL(), [&](Result) {
        ++calls;
        store.reset();
    });
    EXPECT_TRUE(m_fetcher.answer(FakeHttpFetcher::ok(document(1, QJsonArray{entry("mint")}))));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(store, nullptr);

    // Gone before the answer: nothing is called at all.
    store = std::make_unique<ThemeStore>(m_config.store(), m_fetcher);
    store->refresh(ThemeStore::feedURL(), [&](Result) { ++calls; });
    store.reset();
    EXPECT_TRUE(m_fetcher.answer(FakeHttpFetcher::ok(document(2, QJsonArray{}))));
    EXPECT_EQ(calls, 1);
}

TEST_F(ThemeStoreAnswers, NewVersionWithTheSameThemesAnnouncesNothing) {
    ThemeStore store(m_config.store(), m_fetcher);
    QSignalSpy changed(&store, &ThemeStore::remoteChanged);
    EXPECT_EQ(refresh(store, document(1, QJsonArray{entry("mint")})), Result::updated);
    EXPECT_EQ(refresh(store, document(2, QJsonArray{entry("mint"), entry("Bad")})),
              Result::updated);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(cache().toMap().value("version"), QVariant(qint64(2)));

    // A valid catalogue with no valid theme empties the list.
    EXPECT_EQ(refresh(store, document(3, QJsonArray{entry("Bad")})), Result::updated);
    EXPECT_TRUE(store.remote().isEmpty());
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(ThemeStoreAnswers, CatalogueWithNullsIsCachedAndReloaded) {
    ThemeStore store(m_config.store(), m_fetcher);
    const QJsonArray themes{with(entry("mint"), "note", QJsonValue::Null),
                            with(entry("bad"), "sat", QJsonValue::Null)};
    EXPECT_EQ(refresh(store, document(5, themes)), Result::updated);

    auto reopened = m_config.reopen();
    EXPECT_TRUE(reopened->damagedFileBackup().isEmpty());
    ThemeStore restarted(*reopened, m_fetcher);
    EXPECT_EQ(ids(restarted.remote()), QStringList{"mint"});
    // The stored copy is the list as received, nulls included.
    EXPECT_EQ(QJsonArray::fromVariantList(cache().toMap().value("themes").toList()), themes);
}

TEST_F(ThemeStoreAnswers, CacheLivesApartFromTheSettingsAndIsCapped) {
    const QJsonValue deep = HostileCatalogues::nestedArrays(600);
    const QByteArray manyEmpty = HostileCatalogues::emptyEntries(7);
    QJsonArray mostlyInvalid;
    for (int i = 0; i < 2000; ++i) {
        mostlyInvalid.append(i % 700 == 0 ? entry(QStringLiteral("t%1").arg(i))
                                          : QJsonObject{{"id", "Bad"}});
    }
    struct Case {
        const char* name;
        QByteArray body;
        QStringList ids;
        bool keptAsReceived;
    };
    const std::vector<Case> cases = {
        {"nested 600 deep",
         QJsonDocument(
             QJsonObject{{"version", 5}, {"themes", QJsonArray{with(entry("deep"), "x", deep)}}})
             .toJson(QJsonDocument::Compact),
         {"deep"},
         true},
        {"a megabyte of empty entries", manyEmpty, {}, false},
        {"2000 entries, 3 valid", document(6, mostlyInvalid), {"t0", "t700", "t1400"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempConfig config;
        config.store().set("clackwave.typingStats.daily", QVariantMap{{"2026-12-17", 99}});
        const QByteArray settingsBefore = fileBytes(config.store().filePath());
        ThemeStore store(config.store(), m_fetcher);
        ASSERT_EQ(refresh(store, c.body), Result::updated);
        EXPECT_EQ(ids(store.remote()), c.ids);

        // The settings never see the catalogue.
        EXPECT_EQ(fileBytes(config.store().filePath()), settingsBefore);
        const QByteArray cached = fileBytes(cacheFile(config));
        EXPECT_LE(cached.size(), ThemeStore::maxCacheBytes);
        EXPECT_EQ(cached == c.body, c.keptAsReceived);

        auto reopened = config.reopen();
        EXPECT_TRUE(reopened->damagedFileBackup().isEmpty());
        EXPECT_EQ(reopened->integerDictionary("clackwave.typingStats.daily")->value("2026-12-17"),
                  99);
        ThemeStore restarted(*reopened, m_fetcher);
        EXPECT_EQ(ids(restarted.remote()), c.ids);
    }
}

// ---- refresh against a loopback server --------------------------------------------------

class ThemeStoreRefresh : public ::testing::Test {
  protected:
    Result refresh(ThemeStore& store, const QUrl& url) {
        std::optional<Result> result;
        store.refresh(url, [&](Result r) { result = r; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10'000));
        return result.value_or(Result::failed);
    }
    Result refresh(ThemeStore& store) { return refresh(store, m_server.url("/themes.json")); }

    QVariant cache() { return cachedCatalogue(m_config); }

    TempConfig m_config;
    LoopbackHttpServer m_server;
    QtHttpFetcher m_fetcher;
};

TEST_F(ThemeStoreRefresh, NewVersionIsCachedAndPublished) {
    ThemeStore store(m_config.store(), m_fetcher);
    QSignalSpy changed(&store, &ThemeStore::remoteChanged);
    const QJsonArray themes{entry("mint"), entry("Bad"),
                            QJsonObject{{"id", "n"}, {"x", QJsonValue::Null}},
                            entry("rose", QString::fromUtf8("玫瑰"))};
    m_server.respondWith({200, document(3, themes)});

    EXPECT_EQ(refresh(store), Result::updated);
    EXPECT_EQ(ids(store.remote()), (QStringList{"mint", "rose"}));
    EXPECT_EQ(changed.count(), 1);
    const QVariantMap cached = cache().toMap();
    EXPECT_EQ(cached.value("version"), QVariant(qint64(3)));
    EXPECT_EQ(QJsonArray::fromVariantList(cached.value("themes").toList()), themes);

    // The request says nothing about the user.
    ASSERT_EQ(m_server.requests().size(), 1);
    EXPECT_EQ(m_server.requests()[0].method, "GET");
    EXPECT_EQ(m_server.requests()[0].target, "/themes.json");
    EXPECT_TRUE(m_server.requests()[0].header("Cookie").isEmpty());

    // The same version again: nothing is written or announced, even when its themes differ.
    const QDateTime written = QFileInfo(m_config.store().filePath()).lastModified();
    m_server.respondWith({200, document(3, QJsonArray{entry("other")})});
    EXPECT_EQ(refresh(store), Result::same);
    EXPECT_EQ(ids(store.remote()), (QStringList{"mint", "rose"}));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(QFileInfo(m_config.store().filePath()).lastModified(), written);

    // The cache survives a restart.
    auto reopened = m_config.reopen();
    ThemeStore restarted(*reopened, m_fetcher);
    EXPECT_EQ(restarted.remote(), store.remote());

    // A new version that drops a theme: lookups stop finding it.
    ASSERT_TRUE(Theme::fromRawValue("rose", store));
    m_server.respondWith({200, document(4, QJsonArray{entry("mint")})});
    EXPECT_EQ(refresh(store), Result::updated);
    EXPECT_EQ(ids(store.remote()), QStringList{"mint"});
    EXPECT_FALSE(Theme::fromRawValue("rose", store));
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(ThemeStoreRefresh, BadAnswersKeepThePreviousState) {
    const QByteArray valid = document(9, QJsonArray{entry("new")});
    QByteArray huge = "{\"version\": 9, \"themes\": [], \"pad\": \"" +
                      QByteArray(ThemeStore::maxBodyBytes + 10, 'x') + "\"}";
    struct Case {
        const char* name;
        LoopbackHttpServer::Response response;
    };
    const std::vector<Case> cases = {
        {"304", {304, {}}},
        {"500 with a valid body", {500, valid}},
        {"404", {404, valid}},
        {"garbage", {200, "\x00\xff garbage"}},
        {"top-level array", {200, "[" + valid + "]"}},
        {"version -1", {200, document(-1, {})}},
        {"version 2.5", {200, "{\"version\": 2.5, \"themes\": []}"}},
        {"huge numbers", {200, "{\"version\": 1e999, \"themes\": []}"}},
        {"too large", {200, huge}},
        {"closed without answer", {200, valid, "application/json", 0, true}},
        {"slower than the time-out", {200, valid, "application/json", 1500, false}},
        {"never answers", {200, valid, "application/json", -1, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempConfig config;
        cacheOldCatalogue(config);
        ThemeStore store(config.store(), m_fetcher);
        const QByteArray before = fileBytes(cacheFile(config));
        ASSERT_FALSE(before.isEmpty());
        store.setRequestTimeout(300ms);
        QSignalSpy changed(&store, &ThemeStore::remoteChanged);
        m_server.respondWith(c.response);

        EXPECT_EQ(refresh(store), Result::failed);
        EXPECT_EQ(ids(store.remote()), QStringList{"old"});
        EXPECT_EQ(changed.count(), 0);
        EXPECT_EQ(fileBytes(cacheFile(config)), before);
    }
}

TEST_F(ThemeStoreRefresh, UnreachableServerFails) {
    ThemeStore store(m_config.store(), m_fetcher);
    QUrl closed = m_server.url("/themes.json");
    closed.setPort(1);  // nothing listens there
    EXPECT_EQ(refresh(store, closed), Result::failed);
    EXPECT_FALSE(cache().isValid());
}

TEST_F(ThemeStoreRefresh, StartFetchesAtOnceAndThenOnTheTimer) {
    ThemeStore store(m_config.store(), m_fetcher);
    store.setFeedURL(m_server.url("/themes.json"));
    m_server.respondWith({200, document(1, QJsonArray{entry("mint")})});
    QSignalSpy finished(&store, &ThemeStore::refreshFinished);

    // With an interval far beyond the wait, only the immediate fetch can answer.
    store.setRefreshInterval(60s);
    store.start();
    EXPECT_TRUE(store.isTimerActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() >= 1; }, 5000));
    EXPECT_EQ(finished.at(0).at(0).value<Result>(), Result::updated);
    EXPECT_EQ(ids(store.remote()), QStringList{"mint"});

    // A second start replaces the timer rather than adding one, and the timer repeats.
    store.setRefreshInterval(100ms);
    store.start();
    EXPECT_EQ(store.findChildren<QTimer*>(Qt::FindDirectChildrenOnly).size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() >= 4; }, 10'000));
    EXPECT_EQ(finished.at(3).at(0).value<Result>(), Result::same);
    EXPECT_GE(m_server.requests().size(), finished.count());
}

TEST(ThemeStoreFeed, PointsAtTheServiceCatalogue) {
    const QUrl url = ThemeStore::feedURL();
    EXPECT_EQ(url.scheme(), "https");
    EXPECT_EQ(url.path(), "/themes.json");
    EXPECT_TRUE(url.query().isEmpty());
}

TEST_F(ThemeStoreRefresh, ASlowAnswerWithinTheTimeOutIsTaken) {
    ThemeStore store(m_config.store(), m_fetcher);
    store.setRequestTimeout(2000ms);
    m_server.respondWith({200, document(1, QJsonArray{entry("mint")}), "application/json", 300});
    EXPECT_EQ(refresh(store), Result::updated);
}

TEST_F(ThemeStoreRefresh, TheWholeRequestEndsAtTheTimeOutHoweverSteadilyBytesArrive) {
    EXPECT_EQ(ThemeStore::defaultRequestTimeout, 15s);
    ThemeStore store(m_config.store(), m_fetcher);
    store.setRequestTimeout(1000ms);
    // A byte every 50 ms never lets the connection go idle, yet the answer takes 10 s.
    QByteArray body = document(1, QJsonArray{entry("mint")});
    body += QByteArray(200 - body.size(), ' ');
    m_server.respondWith({200, body, "application/json", 0, false, 50});
    EXPECT_EQ(refresh(store), Result::failed);
    EXPECT_TRUE(store.remote().isEmpty());
}

TEST(ThemeStoreCache, AnOldCacheInTheSettingsMovesToTheCacheFolderOnce) {
    TempConfig config;
    config.store().set(
        ThemeStore::cacheKey,
        QVariantMap{{"version", qint64(4)}, {"themes", distinctEntries(2).toVariantList()}});
    FakeHttpFetcher fetcher;
    {
        ThemeStore store(config.store(), fetcher);
        EXPECT_EQ(ids(store.remote()), (QStringList{"t0", "t1"}));
    }
    EXPECT_FALSE(config.reopen()->contains(ThemeStore::cacheKey));
    EXPECT_EQ(cachedCatalogue(config).toMap().value("version"), QVariant(qint64(4)));
    ThemeStore restarted(*config.reopen(), fetcher);
    EXPECT_EQ(ids(restarted.remote()), (QStringList{"t0", "t1"}));
}
