#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>
#include <limits>
#include <thread>

#include "platform/store/SettingsStore.h"
#include "support/FaultyFileWriter.h"
#include "support/TempConfig.h"

namespace {

QStringList filesIn(const QString& path) {
    return QDir(path).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

}  // namespace

TEST(SettingsStore, TypedValuesSurviveARestart) {
    TempConfig config;
    SettingsStore& store = config.store();
    const QDateTime when(QDate(2026, 12, 17), QTime(4, 5, 6, 789), QTimeZone::utc());
    const QByteArray bytes("\x00\x01\xfe\xff binary", 11);
    QVariantMap catalogue{{"version", qint64(3)},
                          {"themes", QVariantList{QVariantMap{{"id", "lava"}, {"sat", 0.9}},
                                                  QVariant::fromValue(nullptr)}}};

    store.setString("s", QStringLiteral("光谱"));
    store.setDouble("d", 0.7);
    store.setDouble("whole", 2.0);
    store.setInteger("i", 9007199254740993LL);  // past 2^53: must not round
    store.setBool("b", false);
    store.set("date", when);
    store.set("data", bytes);
    store.set("array", QVariantList{qint64(1), QStringLiteral("two"), true});
    store.set("dict", catalogue);

    auto next = config.reopen();
    EXPECT_EQ(next->string("s"), QStringLiteral("光谱"));
    EXPECT_EQ(next->object("d").metaType().id(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(next->doubleValue("d"), 0.7);
    // The file cannot tell 2.0 from 2; the reader of a double asks for one.
    EXPECT_DOUBLE_EQ(next->doubleValue("whole"), 2.0);
    EXPECT_NE(next->object("whole").metaType().id(), QMetaType::Bool);
    EXPECT_EQ(next->object("i").metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(next->integer("i"), 9007199254740993LL);
    EXPECT_EQ(next->object("b").metaType().id(), QMetaType::Bool);
    EXPECT_FALSE(next->boolValue("b"));
    EXPECT_EQ(next->date("date"), when);
    EXPECT_EQ(next->data("data"), bytes);
    EXPECT_EQ(next->array("array"), (QVariantList{qint64(1), QStringLiteral("two"), true}));

    const auto dict = next->dictionary("dict");
    ASSERT_TRUE(dict.has_value());
    EXPECT_EQ(dict->value("version").toLongLong(), 3);
    const QVariantList themes = dict->value("themes").toList();
    ASSERT_EQ(themes.size(), 2);
    EXPECT_EQ(themes[0].toMap().value("id").toString(), "lava");
    EXPECT_EQ(themes[1].metaType().id(), QMetaType::Nullptr);
}

TEST(SettingsStore, TellsMissingFromStoredAndBooleanFromNumber) {
    TempConfig config;
    SettingsStore& store = config.store();
    store.setDouble("zero", 0.0);
    store.setBool("flag", true);
    store.setInteger("one", 1);

    EXPECT_FALSE(store.object("absent").isValid());
    EXPECT_FALSE(store.contains("absent"));
    EXPECT_DOUBLE_EQ(store.doubleValue("absent"), 0.0);
    EXPECT_FALSE(store.boolValue("absent"));
    EXPECT_FALSE(store.string("absent").has_value());

    EXPECT_TRUE(store.contains("zero"));
    EXPECT_NE(store.object("zero").metaType().id(), QMetaType::Bool);
    EXPECT_EQ(store.object("zero").toDouble(), 0.0);
    EXPECT_EQ(store.object("flag").metaType().id(), QMetaType::Bool);
    EXPECT_EQ(store.object("one").metaType().id(), QMetaType::LongLong);
    // The typed readers convert like the platform store does.
    EXPECT_DOUBLE_EQ(store.doubleValue("flag"), 1.0);
    EXPECT_TRUE(store.boolValue("one"));
    EXPECT_FALSE(store.string("one").has_value());

    store.remove("zero");
    EXPECT_FALSE(config.reopen()->contains("zero"));
}

// Numbers written by hand or by an older version come in every scalar kind; both number
// readers take them alike, and anything that is no number reads as 0.
TEST(SettingsStore, NumberReadersTakeEveryScalarKindAlike) {
    struct Case {
        const char* stored;
        double asDouble;
        qint64 asInteger;
    };
    const std::vector<Case> cases = {
        {"7", 7.0, 7},
        {"-2.75", -2.75, -2},
        {"1e30", 1e30, std::numeric_limits<qint64>::max()},
        {"true", 1.0, 1},
        {"false", 0.0, 0},
        {R"(" 42 ")", 42.0, 42},
        {R"("-0.5")", -0.5, 0},  // text is read whole: a fraction is no integer
        {R"("9007199254740993")", 9007199254740992.0, 9007199254740993},
        {R"("tall")", 0.0, 0},
        {R"("")", 0.0, 0},
        {"null", 0.0, 0},
        {"[1]", 0.0, 0},
        {R"({"v": 1})", 0.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        TempConfig config;
        config.writeRaw(QByteArray("{\"n\": ") + c.stored + "}");
        EXPECT_DOUBLE_EQ(config.store().doubleValue("n"), c.asDouble);
        EXPECT_EQ(config.store().integer("n"), c.asInteger);
    }
}

TEST(SettingsStore, WriteReplacesTheFileAtomically) {
    TempConfig config;
    config.store().setString("a", "first");
    const QString file = config.store().filePath();
    config.store().setString("a", "second");

    // Only the store's own file remains: the new content was written beside it and renamed over.
    EXPECT_EQ(filesIn(config.path()), QStringList{"defaults.json"});
    EXPECT_EQ(config.reopen()->string("a"), QStringLiteral("second"));
}

TEST(SettingsStore, DamagedFileIsKeptAsideAndTheStoreStartsEmpty) {
    const QList<QByteArray> damaged = {
        "{\"format\":1,\"values\":{\"clackwave.theme\":{\"t\":\"string\",\"v\":\"fi",  // truncated
        "{\"clackwave.theme\": \"fi",                                                  // truncated
        "not json at all",
        "[1,2,3]",
        QByteArray(),  // empty file
    };
    for (const QByteArray& bytes : damaged) {
        SCOPED_TRACE(bytes.toStdString());
        TempConfig config;
        config.writeRaw(bytes);
        SettingsStore& store = config.store();

        EXPECT_FALSE(store.contains("clackwave.theme"));
        const QString backup = store.damagedFileBackup();
        ASSERT_FALSE(backup.isEmpty());
        QFile kept(backup);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), bytes);

        // The store keeps working, and the next write leaves the backup alone.
        store.setString("clackwave.theme", "fire");
        EXPECT_EQ(config.reopen()->string("clackwave.theme"), QStringLiteral("fire"));
        EXPECT_TRUE(QFileInfo::exists(backup));
    }
}

TEST(SettingsStore, ConcurrentWritersLoseNothing) {
    TempConfig config;
    SettingsStore& store = config.store();
    constexpr int kWrites = 200;
    std::thread other([&store] {
        for (int i = 0; i < kWrites; ++i) {
            store.setInteger(QString("other.%1").arg(i), i);
        }
    });
    for (int i = 0; i < kWrites; ++i) {
        store.setInteger(QString("main.%1").arg(i), i);
    }
    other.join();

    auto next = config.reopen();
    EXPECT_TRUE(next->damagedFileBackup().isEmpty());
    for (int i = 0; i < kWrites; ++i) {
        EXPECT_EQ(next->integer(QString("main.%1").arg(i)), i);
        EXPECT_EQ(next->integer(QString("other.%1").arg(i)), i);
    }
}

namespace {

QJsonObject fileObject(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(file.readAll()).object();
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Counts the store's warnings while it lives.
class WarningCounter {
  public:
    WarningCounter() {
        s_count = 0;
        m_previous =
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString&) {
                if (type == QtWarningMsg) {
                    ++s_count;
                }
            });
    }
    ~WarningCounter() { qInstallMessageHandler(m_previous); }
    int count() const { return s_count; }

  private:
    static inline int s_count = 0;
    QtMessageHandler m_previous;
};

using Step = FaultyFileWriter::Step;

}  // namespace

TEST(SettingsStore, FileHoldsPlainValuesAPersonCanRead) {
    TempConfig config;
    SettingsStore& store = config.store();
    store.setBool("clackwave.isPaused", true);
    store.setDouble("clackwave.heightScale", 0.7);
    store.setString("clackwave.barPosition", "bottom");
    store.set("clackwave.typingStats.daily", QVariantMap{{"2026-12-17", qint64(1234)}});
    store.set("when", QDateTime(QDate(2026, 12, 17), QTime(4, 5, 6, 789), QTimeZone::utc()));
    store.set("json bytes", QByteArray(R"({"keyCode":4})"));

    const QJsonObject file = fileObject(store.filePath());
    EXPECT_EQ(file.value("clackwave.isPaused"), QJsonValue(true));
    EXPECT_EQ(file.value("clackwave.heightScale"), QJsonValue(0.7));
    EXPECT_EQ(file.value("clackwave.barPosition"), QJsonValue("bottom"));
    EXPECT_EQ(file.value("clackwave.typingStats.daily"),
              QJsonValue(QJsonObject{{"2026-12-17", 1234}}));
    EXPECT_EQ(file.value("when"), QJsonValue("2026-12-17T04:05:06.789Z"));
    EXPECT_EQ(file.value("json bytes"), QJsonValue(QJsonObject{{"keyCode", 4}}));
    EXPECT_EQ(config.reopen()->data("json bytes"), QByteArray(R"({"keyCode":4})"));
}

TEST(SettingsStore, WrappedFormIsReadOnceAndRewrittenPlain) {
    TempConfig config;
    config.writeRaw(fileBytes(CLACKWAVE_TEST_DATA_DIR "/defaults-wrapped.json"));
    SettingsStore& store = config.store();

    // Rewritten at once, in the plain form, with every value and every key name kept.
    const QJsonObject file = fileObject(store.filePath());
    EXPECT_FALSE(file.contains("format"));
    EXPECT_EQ(file.value("clackwave.theme"), QJsonValue(QString::fromUtf8("光谱")));
    EXPECT_EQ(file.value("clackwave.heightScale"), QJsonValue(0.45));
    EXPECT_EQ(
        file.value("clackwave.typingStats.daily"),
        QJsonValue(QJsonObject{
            {"2026-12-15", 5120}, {"2026-12-16", qint64(9007199254740993)}, {"2026-12-17", 42}}));
    EXPECT_TRUE(store.damagedFileBackup().isEmpty());

    auto next = config.reopen();
    EXPECT_EQ(next->integerDictionary("clackwave.typingStats.daily")->value("2026-12-16"),
              9007199254740993);
    EXPECT_EQ(next->date("clackwave.lastUpdateCheck"),
              QDateTime(QDate(2026, 12, 16), QTime(8, 30, 0, 250), QTimeZone::utc()));
    EXPECT_TRUE(next->data("clackwave.hotkeys")->contains("\"togglePanel\""));
    EXPECT_FALSE(next->boolValue("clackwave.isPaused"));
    EXPECT_EQ(next->object("clackwave.showPanelOnLaunch"), QVariant(false));
    EXPECT_DOUBLE_EQ(next->doubleValue("clackwave.keyboardOffset"), -0.05);
}

TEST(SettingsStore, AValueThatCannotBeReadFallsBackAlone) {
    struct Case {
        const char* name;
        QByteArray file;
    };
    // Each file holds one bad value beside a good count.
    const QByteArray count = R"("clackwave.typingStats.daily": {"2026-12-17": 77})";
    const std::vector<Case> cases = {
        {"wrapped, untagged value",
         R"({"format":1,"values":{"clackwave.theme":"fire",
             "clackwave.typingStats.daily":{"t":"dictionary","v":{"2026-12-17":77}}}})"},
        {"wrapped, bad base64",
         R"({"format":1,"values":{"clackwave.hotkeys":{"t":"data","v":"%%%"},
             "clackwave.typingStats.daily":{"t":"dictionary","v":{"2026-12-17":{"t":"integer","v":"77"}}}}})"},
        {"wrapped, unknown kind",
         R"({"format":1,"values":{"x":{"t":"double","v":"text"},
             "clackwave.typingStats.daily":{"t":"dictionary","v":{"2026-12-17":{"t":"integer","v":"77"}}}}})"},
        {"plain, text for a number", "{\"clackwave.heightScale\": \"tall\", " + count + "}"},
        {"plain, bad base64", "{\"clackwave.hotkeys\": \"%%%\", " + count + "}"},
        {"plain, bad date", "{\"clackwave.lastUpdateCheck\": \"soon\", " + count + "}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempConfig config;
        config.writeRaw(c.file);
        SettingsStore& store = config.store();
        const auto daily = store.integerDictionary("clackwave.typingStats.daily");
        ASSERT_TRUE(daily.has_value());
        EXPECT_EQ(daily->value("2026-12-17"), 77);
        EXPECT_FALSE(store.data("clackwave.hotkeys").has_value());
        EXPECT_FALSE(store.date("clackwave.lastUpdateCheck").has_value());
        EXPECT_DOUBLE_EQ(store.doubleValue("clackwave.heightScale"), 0.0);
        // The file itself is not set aside for one bad value, unless the earlier form had to
        // leave one out: then a copy keeps it.
        EXPECT_EQ(config.reopen()->integerDictionary("clackwave.typingStats.daily")->size(), 1);
    }
}

TEST(SettingsStore, ADayThatCannotBeReadFallsBackAloneInEitherForm) {
    const auto wrapped = [](const char* badDay) {
        return QByteArray(
                   R"({"format":1,"values":{"clackwave.typingStats.daily":{"t":"dictionary",)"
                   R"("v":{"2026-12-15":{"t":"integer","v":"5120"},"2026-12-16":)") +
               badDay + R"(,"2026-12-17":{"t":"integer","v":"42"}}}}})";
    };
    struct Case {
        const char* name;
        QByteArray file;
    };
    const std::vector<Case> cases = {
        {"plain", R"({"clackwave.typingStats.daily": {"2026-12-15": 5120, "2026-12-16": "2222x",
             "2026-12-17": 42}})"},
        {"wrapped, not a whole number", wrapped(R"({"t":"integer","v":"2222x"})")},
        {"wrapped, of another kind", wrapped(R"({"t":"double","v":"2222x"})")},
        {"wrapped, of no known kind", wrapped(R"({"t":"count","v":"2222x"})")},
        {"wrapped, a bad member further in",
         wrapped(R"({"t":"dictionary","v":{"a":{"t":"integer","v":"2222x"}}})")},
    };
    const QString daily = QStringLiteral("clackwave.typingStats.daily");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempConfig config;
        config.writeRaw(c.file);
        SettingsStore& store = config.store();
        const auto days = store.integerDictionary(daily);
        ASSERT_TRUE(days.has_value());
        EXPECT_EQ(days->value("2026-12-15"), 5120);
        EXPECT_EQ(days->value("2026-12-17"), 42);
        EXPECT_FALSE(days->contains("2026-12-16"));

        // The save that leaves the day out has kept the file as it was.
        store.set(daily, QVariantMap{{"2026-12-15", qint64(5120)}, {"2026-12-17", qint64(43)}});
        ASSERT_FALSE(store.damagedFileBackup().isEmpty());
        EXPECT_EQ(fileBytes(store.damagedFileBackup()), c.file);
        EXPECT_EQ(config.reopen()->integerDictionary(daily)->value("2026-12-17"), 43);
    }
}

TEST(SettingsStore, CountsSurviveTheRoundTripExactly) {
    TempConfig config;
    constexpr qint64 top = std::numeric_limits<qint64>::max();
    config.store().set("daily", QVariantMap{{"a", top}, {"b", qint64(9007199254740993)}});
    auto next = config.reopen();
    EXPECT_EQ(next->integerDictionary("daily")->value("a"), top);
    EXPECT_EQ(next->integerDictionary("daily")->value("b"), 9007199254740993);

    // Written by hand past 64 bits: the count saturates and the file stays readable.
    config.writeRaw(R"({"daily": {"a": 99999999999999999999, "b": -99999999999999999999},
                        "n": 99999999999999999999, "half": {"a": 2.5, "b": 3}})");
    SettingsStore& store = config.store();
    EXPECT_TRUE(store.damagedFileBackup().isEmpty());
    EXPECT_EQ(store.integerDictionary("daily")->value("a"), top);
    EXPECT_EQ(store.integerDictionary("daily")->value("b"), std::numeric_limits<qint64>::min());
    EXPECT_EQ(store.integer("n"), top);
    // A fraction is no count: it is left out alone.
    EXPECT_EQ(store.integerDictionary("half"), (QMap<QString, qint64>{{"b", 3}}));
}

TEST(SettingsStore, FailedWriteLeavesThePreviousFileAndIsRetried) {
    const std::vector<std::pair<const char*, Step>> faults = {
        {"write", Step::write},   {"flush", Step::sync},    {"close", Step::close},
        {"rename", Step::rename}, {"create", Step::create},
    };
    for (const auto& [name, step] : faults) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        auto writer = std::make_unique<FaultyFileWriter>();
        FaultyFileWriter& faults = *writer;
        SettingsStore store(dir.path(), std::move(writer));
        store.setInteger("count", 1);
        const QByteArray before = fileBytes(store.filePath());

        WarningCounter warnings;
        faults.failAt({step}, ENOSPC);
        store.setInteger("count", 2);
        store.setInteger("count", 3);
        EXPECT_EQ(fileBytes(store.filePath()), before);
        EXPECT_EQ(filesIn(dir.path()), QStringList{"defaults.json"});
        EXPECT_TRUE(store.hasUnsavedChanges());
        EXPECT_EQ(warnings.count(), 1);

        // The next save writes everything, even when its own value did not change.
        faults.heal();
        store.setInteger("count", 3);
        EXPECT_FALSE(store.hasUnsavedChanges());
        EXPECT_EQ(SettingsStore(dir.path()).integer("count"), 3);
    }
}

TEST(SettingsStore, DamagedFileIsNeverOverwrittenBeforeItIsKeptAside) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("defaults.json");
    const QByteArray damaged = "{\"clackwave.typingStats.daily\": {\"2026-12-17\": 5";
    writeFile(path, damaged);

    // A folder that cannot be written: neither a move nor a copy is possible.
    auto writer = std::make_unique<FaultyFileWriter>();
    FaultyFileWriter& faults = *writer;
    faults.failAt({Step::create, Step::link, Step::rename}, EACCES);
    SettingsStore store(dir.path(), std::move(writer));
    EXPECT_TRUE(store.damagedFileBackup().isEmpty());
    store.setString("clackwave.theme", "fire");
    EXPECT_EQ(fileBytes(path), damaged);

    // The folder can be written again: the damaged file goes aside before anything replaces it.
    faults.heal();
    store.setString("clackwave.theme", "ocean");
    ASSERT_FALSE(store.damagedFileBackup().isEmpty());
    EXPECT_EQ(fileBytes(store.damagedFileBackup()), damaged);
    EXPECT_EQ(SettingsStore(dir.path()).string("clackwave.theme"), QStringLiteral("ocean"));
}

TEST(SettingsStore, OneBatchIsOneWrite) {
    QTemporaryDir dir;
    auto writer = std::make_unique<FaultyFileWriter>();
    FaultyFileWriter& counter = *writer;
    SettingsStore store(dir.path(), std::move(writer));
    QVariantMap values;
    for (int i = 0; i < 14; ++i) {
        values.insert(QString("k%1").arg(i), i);
    }
    store.setValues(values);
    EXPECT_EQ(counter.commits(), 1);
    // Nothing changed: nothing to write.
    store.setValues(values);
    EXPECT_EQ(counter.commits(), 1);
}
