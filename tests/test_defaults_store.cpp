#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <thread>

#include "platform/DefaultsStore.h"
#include "support/TempConfig.h"

namespace {

QStringList filesIn(const QString& path) {
    return QDir(path).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

}  // namespace

TEST(DefaultsStore, TypedValuesSurviveARestart) {
    TempConfig config;
    DefaultsStore& store = config.store();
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
    EXPECT_EQ(next->object("whole").metaType().id(), QMetaType::Double);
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

TEST(DefaultsStore, TellsMissingFromStoredAndBooleanFromNumber) {
    TempConfig config;
    DefaultsStore& store = config.store();
    store.setDouble("zero", 0.0);
    store.setBool("flag", true);
    store.setInteger("one", 1);

    EXPECT_FALSE(store.object("absent").isValid());
    EXPECT_FALSE(store.contains("absent"));
    EXPECT_DOUBLE_EQ(store.doubleValue("absent"), 0.0);
    EXPECT_FALSE(store.boolValue("absent"));
    EXPECT_FALSE(store.string("absent").has_value());

    EXPECT_TRUE(store.contains("zero"));
    EXPECT_EQ(store.object("zero").metaType().id(), QMetaType::Double);
    EXPECT_EQ(store.object("flag").metaType().id(), QMetaType::Bool);
    EXPECT_EQ(store.object("one").metaType().id(), QMetaType::LongLong);
    // The typed readers convert like the platform store does.
    EXPECT_DOUBLE_EQ(store.doubleValue("flag"), 1.0);
    EXPECT_TRUE(store.boolValue("one"));
    EXPECT_FALSE(store.string("one").has_value());

    store.remove("zero");
    EXPECT_FALSE(config.reopen()->contains("zero"));
}

TEST(DefaultsStore, WriteReplacesTheFileAtomically) {
    TempConfig config;
    config.store().setString("a", "first");
    const QString file = config.store().filePath();
    config.store().setString("a", "second");

    // Only the store's own file remains: the new content was written beside it and renamed over.
    EXPECT_EQ(filesIn(config.path()), QStringList{"defaults.json"});
    EXPECT_EQ(config.reopen()->string("a"), QStringLiteral("second"));
}

TEST(DefaultsStore, DamagedFileIsKeptAsideAndTheStoreStartsEmpty) {
    const QList<QByteArray> damaged = {
        "{\"format\":1,\"values\":{\"clackwave.theme\":{\"t\":\"string\",\"v\":\"fi",  // truncated
        "not json at all",
        "[1,2,3]",
        "{\"format\":1,\"values\":{\"x\":{\"t\":\"double\",\"v\":\"text\"}}}",  // wrong kind
        QByteArray(),                                                           // empty file
    };
    for (const QByteArray& bytes : damaged) {
        SCOPED_TRACE(bytes.toStdString());
        TempConfig config;
        config.writeRaw(bytes);
        DefaultsStore& store = config.store();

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

TEST(DefaultsStore, ConcurrentWritersLoseNothing) {
    TempConfig config;
    DefaultsStore& store = config.store();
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
