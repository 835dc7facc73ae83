// What a user's disk really holds under the settings file's name: a FIFO, a socket, a device, a
// file of hundreds of megabytes, a link kept by a dotfile manager, JSON that Qt's own reader
// refuses, the leftovers of a save that was killed. The counts must survive each.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>

#include "platform/store/SettingsStore.h"

namespace {

constexpr auto kDaily = "clackwave.typingStats.daily";

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QStringList namesIn(const QString& path) {
    return QDir(path).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
}

qint64 countOf(const SettingsStore& store, const QString& day) {
    return store.integerDictionary(kDaily).value_or(QMap<QString, qint64>()).value(day, -1);
}

// The store's warning lines while it lives.
class StoreLog {
  public:
    StoreLog() {
        s_lines.clear();
        m_previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
                if (type == QtWarningMsg && qstrcmp(context.category, "clackwave.store") == 0) {
                    s_lines.append(message);
                }
            });
    }
    ~StoreLog() { qInstallMessageHandler(m_previous); }
    const QStringList& lines() const { return s_lines; }

  private:
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

class SettingsFileHazards : public ::testing::Test {
  protected:
    QString path() const { return dir.filePath("defaults.json"); }
    QTemporaryDir dir;
};

// ---- Anything but a regular file is never opened blocking and never replaced ----

struct SpecialFile {
    const char* name;
    mode_t kind;
    // Makes it at `path`; returns a descriptor to close afterwards, or -1.
    int (*make)(const QString& path);
    // What the warning calls it.
    const char* described;
};

int makeDirectory(const QString& path) {
    return ::mkdir(QFile::encodeName(path).constData(), 0700) == 0 ? -1 : -2;
}

int makeFifo(const QString& path) {
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? -1 : -2;
}

int makeSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), name.size());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -2;
    }
    return fd;
}

int makeDeviceLink(const QString& path) {
    return ::symlink("/dev/null", QFile::encodeName(path).constData()) == 0 ? -1 : -2;
}

class SpecialSettingsFile : public SettingsFileHazards,
                            public ::testing::WithParamInterface<SpecialFile> {};

TEST_P(SpecialSettingsFile, IsLeftAloneAndNothingBlocks) {
    const SpecialFile& special = GetParam();
    const int handle = special.make(path());
    ASSERT_NE(handle, -2) << std::strerror(errno);
    StoreLog log;

    // Made on a thread of its own: opening a FIFO for reading waits for a writer for ever.
    auto made = std::async(std::launch::async, [&] {
        auto store = std::make_unique<SettingsStore>(dir.path());
        store->setInteger("clackwave.probe", 1);
        return store;
    });
    if (made.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        // Let the stuck open go, so that the test ends with its failure.
        const int writer = ::open(QFile::encodeName(path()).constData(), O_WRONLY | O_NONBLOCK);
        ::close(writer);
        made.wait();
        FAIL() << "the store blocked on a " << special.name;
    }
    const auto store = made.get();
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & S_IFMT, special.kind) << "replaced";
    EXPECT_TRUE(store->damagedFileBackup().isEmpty());
    EXPECT_TRUE(store->hasUnsavedChanges());
    EXPECT_EQ(store->integer("clackwave.probe"), 1);  // kept in memory
    EXPECT_EQ(QDir(dir.path())
                  .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"defaults.json"});
    ASSERT_EQ(log.lines().size(), 1) << log.lines().join('\n').toStdString();
    EXPECT_TRUE(log.lines().front().contains(path()));
    EXPECT_TRUE(log.lines().front().contains(QLatin1String(special.described)))
        << log.lines().front().toStdString();

    // Once it is gone, the next save writes the file.
    ASSERT_EQ(::remove(QFile::encodeName(path()).constData()), 0);
    store->setInteger("clackwave.probe", 2);
    EXPECT_FALSE(store->hasUnsavedChanges());
    EXPECT_EQ(SettingsStore(dir.path()).integer("clackwave.probe"), 2);
    if (handle >= 0) {
        ::close(handle);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SpecialSettingsFile,
    ::testing::Values(SpecialFile{"fifo", S_IFIFO, makeFifo, "a FIFO"},
                      SpecialFile{"socket", S_IFSOCK, makeSocket, "a socket"},
                      SpecialFile{"device", S_IFCHR, makeDeviceLink, "a device"},
                      SpecialFile{"directory", S_IFDIR, makeDirectory, "a directory"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- A file larger than a settings file can be ----

TEST_F(SettingsFileHazards, AHugeFileIsSetAsideUnreadAndTheStoreStaysSmall) {
    // Valid JSON: read whole, it would load; one long text under a key that is not ours.
    QByteArray huge = R"({"clackwave.isPaused": true, "x": ")";
    huge += QByteArray(SettingsStore::kMaxFileBytes, 'a');
    huge += "\"}";
    writeFile(path(), huge);
    StoreLog log;

    SettingsStore store(dir.path());
    EXPECT_FALSE(store.contains("clackwave.isPaused"));
    EXPECT_FALSE(store.contains("x"));
    const QString backup = store.damagedFileBackup();
    ASSERT_FALSE(backup.isEmpty());
    EXPECT_EQ(QFileInfo(backup).size(), huge.size());
    EXPECT_FALSE(QFileInfo::exists(path()));

    store.setBool("clackwave.isPaused", false);
    EXPECT_LT(QFileInfo(path()).size(), 1024);
    EXPECT_EQ(fileBytes(backup), huge);
}

// ---- Written through a link ----

struct LinkLayout {
    const char* name;
    // Links defaults.json in `config` to the real file in `repository`/`folder`.
    void (*make)(const QString& config, const QString& repository);
    bool targetExists;
    const char* folder = ".";
};

void link(const QString& target, const QString& name) {
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(name).constData()),
              0);
}

class LinkedSettingsFile : public ::testing::TestWithParam<LinkLayout> {};

TEST_P(LinkedSettingsFile, IsWrittenThroughAndTheLinkStays) {
    QTemporaryDir config;
    QTemporaryDir repository;
    const QString folder = QDir::cleanPath(repository.filePath(GetParam().folder));
    const QString real = QDir(folder).filePath("defaults.json");
    if (GetParam().targetExists) {
        writeFile(real, R"({"clackwave.typingStats.daily": {"2026-12-16": 5}})");
    }
    GetParam().make(config.path(), repository.path());
    const QString name = config.filePath("defaults.json");

    StoreLog log;
    SettingsStore store(config.path());
    EXPECT_EQ(countOf(store, "2026-12-16"), GetParam().targetExists ? 5 : -1);
    store.set(kDaily, QVariantMap{{"2026-12-17", qint64(9)}});
    store.setString("clackwave.barPosition", "top");
    EXPECT_FALSE(store.hasUnsavedChanges());
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();

    EXPECT_TRUE(QFileInfo(name).isSymLink());
    EXPECT_EQ(countOf(SettingsStore(folder), "2026-12-17"), 9);
    EXPECT_EQ(SettingsStore(config.path()).string("clackwave.barPosition"), QStringLiteral("top"));
    EXPECT_EQ(namesIn(folder), QStringList{"defaults.json"});
    EXPECT_TRUE(QDir(config.path())
                    .entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::System)
                    .isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, LinkedSettingsFile,
    ::testing::Values(LinkLayout{"absolute",
                                 [](const QString& config, const QString& repository) {
                                     link(repository + "/defaults.json", config + "/defaults.json");
                                 },
                                 true},
                      LinkLayout{"relative",
                                 [](const QString& config, const QString& repository) {
                                     link(QDir(config).relativeFilePath(repository +
                                                                        "/defaults.json"),
                                          config + "/defaults.json");
                                 },
                                 true},
                      LinkLayout{"chain",
                                 [](const QString& config, const QString& repository) {
                                     link(repository + "/defaults.json", config + "/middle.link");
                                     link("middle.link", config + "/defaults.json");
                                 },
                                 true},
                      LinkLayout{"dangling",
                                 [](const QString& config, const QString& repository) {
                                     link(repository + "/defaults.json", config + "/defaults.json");
                                 },
                                 false},
                      // A dotfile repository whose folder for us is not made yet.
                      LinkLayout{"danglingIntoAFolderNotMadeYet",
                                 [](const QString& config, const QString& repository) {
                                     link(repository + "/dotfiles/clackwave/defaults.json",
                                          config + "/defaults.json");
                                 },
                                 false, "dotfiles/clackwave"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsFileHazards, ALinkIntoAFolderThatCannotBeMadeSaysSoAndKeepsTheCounts) {
    QTemporaryDir repository;
    writeFile(repository.filePath("dotfiles"), "a file where the folder should be");
    const QString real = repository.filePath("dotfiles/clackwave/defaults.json");
    link(real, path());
    StoreLog log;

    SettingsStore store(dir.path());
    store.set(kDaily, QVariantMap{{"2026-12-17", qint64(30)}});
    store.setBool("clackwave.isPaused", true);
    EXPECT_TRUE(store.hasUnsavedChanges());
    EXPECT_EQ(countOf(store, "2026-12-17"), 30);
    ASSERT_EQ(log.lines().size(), 1) << log.lines().join('\n').toStdString();
    EXPECT_TRUE(log.lines().front().contains(path())) << log.lines().front().toStdString();
    EXPECT_TRUE(log.lines().front().contains(real));
    EXPECT_TRUE(store.saveFailure().contains(real));

    // Once the folder can be made, the next save writes through the link.
    ASSERT_TRUE(QFile::remove(repository.filePath("dotfiles")));
    store.setBool("clackwave.isPaused", false);
    EXPECT_FALSE(store.hasUnsavedChanges());
    EXPECT_TRUE(store.saveFailure().isEmpty());
    EXPECT_EQ(countOf(SettingsStore(QFileInfo(real).path()), "2026-12-17"), 30);
    EXPECT_TRUE(QFileInfo(path()).isSymLink());
}

// ---- A save keeps the file's permissions ----

TEST(SettingsFileMode, ASaveKeepsTheModeTheFileHad) {
    struct Case {
        const char* name;
        int mode;  // of the file before the save; -1 for none
        bool throughLink;
        mode_t saved;
    };
    const std::vector<Case> cases = {
        {"readable by all", 0644, false, 0644},
        {"readable by the group", 0640, false, 0640},
        {"ours alone", 0600, false, 0600},
        {"a link's target, readable by all", 0644, true, 0644},
        {"a new file", -1, false, 0600},
        {"a new file through a link", -1, true, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir config;
        QTemporaryDir repository;
        const QString real = (c.throughLink ? repository : config).filePath("defaults.json");
        if (c.mode >= 0) {
            writeFile(real, R"({"clackwave.isPaused": true})");
            ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), c.mode), 0);
        }
        if (c.throughLink) {
            link(real, config.filePath("defaults.json"));
        }
        SettingsStore store(config.path());
        store.set(kDaily, QVariantMap{{"2026-12-17", qint64(9)}});
        store.setBool("clackwave.isPaused", false);

        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.saved);
        EXPECT_EQ(countOf(SettingsStore(config.path()), "2026-12-17"), 9);
        EXPECT_EQ(QFileInfo(config.filePath("defaults.json")).isSymLink(), c.throughLink);
    }
}

// ---- Valid JSON that Qt's own reader refuses ----

QByteArray nested(int depth, const QByteArray& inner = "1") {
    return QByteArray(depth, '[') + inner + QByteArray(depth, ']');
}

struct RefusedJson {
    const char* name;
    QByteArray file;
    const char* fallenBack;  // the key that reads as missing, or nullptr
};

class RefusedByQt : public SettingsFileHazards,
                    public ::testing::WithParamInterface<RefusedJson> {};

TEST_P(RefusedByQt, TheRefusedValueFallsBackAloneAndTheFileIsCopiedBeforeItGoes) {
    const RefusedJson& c = GetParam();
    writeFile(path(), c.file);
    SettingsStore store(dir.path());
    EXPECT_EQ(countOf(store, "2026-12-15"), 1111);
    EXPECT_EQ(store.string("clackwave.barPosition"), QStringLiteral("top"));
    if (c.fallenBack != nullptr) {
        EXPECT_FALSE(store.contains(c.fallenBack));
    }
    EXPECT_TRUE(store.damagedFileBackup().isEmpty()) << "set aside whole";

    // The save that leaves the value out keeps the file as it was first.
    store.setBool("clackwave.isPaused", true);
    ASSERT_FALSE(store.damagedFileBackup().isEmpty());
    EXPECT_EQ(fileBytes(store.damagedFileBackup()), c.file);
    SettingsStore next(dir.path());
    EXPECT_EQ(countOf(next, "2026-12-15"), 1111);
    EXPECT_TRUE(next.boolValue("clackwave.isPaused"));
    // Nothing is indented to megabytes on the way.
    EXPECT_LT(QFileInfo(path()).size(), c.file.size() + 512);
}

const QByteArray kAround = R"("clackwave.barPosition": "top",
    "clackwave.typingStats.daily": {"2026-12-15": 1111)";

INSTANTIATE_TEST_SUITE_P(
    Values, RefusedByQt,
    ::testing::Values(
        RefusedJson{"hugeNumberUnderAnUnknownKey", "{" + kAround + R"(}, "x": 1e400})", "x"},
        RefusedJson{"hugeNumberAsADay", "{" + kAround + R"(, "2026-12-16": -1e400}})", nullptr},
        RefusedJson{"hugeNumberAsASetting", "{" + kAround + R"(}, "clackwave.heightScale": 1e400})",
                    "clackwave.heightScale"},
        RefusedJson{"nestedPastQtsLimit", "{" + kAround + "}, \"x\": " + nested(1100) + "}",
                    nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsFileHazards, ADeepValueQtAcceptsIsWrittenBackCompactly) {
    const QByteArray file = "{" + kAround + "}, \"x\": " + nested(1000) + "}";
    writeFile(path(), file);
    SettingsStore store(dir.path());
    ASSERT_TRUE(store.contains("x"));
    store.setBool("clackwave.isPaused", true);
    EXPECT_LT(QFileInfo(path()).size(), file.size() + 512);
    EXPECT_EQ(SettingsStore(dir.path()).object("x"), store.object("x"));
    EXPECT_EQ(countOf(SettingsStore(dir.path()), "2026-12-15"), 1111);
}

TEST_F(SettingsFileHazards, AHandEditedFileQtHasAlwaysTakenStillLoads) {
    // Not quite JSON: a raw tab typed inside a text.
    writeFile(path(), "{\"clackwave.promptedUpdate\": \"1.2\t\", " + kAround + "}}");
    SettingsStore store(dir.path());
    EXPECT_TRUE(store.damagedFileBackup().isEmpty());
    EXPECT_EQ(store.string("clackwave.promptedUpdate"), QStringLiteral("1.2\t"));
    EXPECT_EQ(countOf(store, "2026-12-15"), 1111);
}

// ---- A value a reader cannot take is copied before a save replaces it ----

TEST_F(SettingsFileHazards, AnUnreadableValueIsKeptInACopyBeforeASaveReplacesIt) {
    struct Case {
        const char* name;
        QByteArray file;
        QByteArray bad;
        void (*read)(const SettingsStore&);
        void (*save)(SettingsStore&);
    };
    const std::vector<Case> cases = {
        {"a day that is text",
         R"({"clackwave.typingStats.daily": {"2026-12-15": 1111, "2026-12-16": "2222"}})",
         R"("2222")", [](const SettingsStore& s) { EXPECT_EQ(countOf(s, "2026-12-16"), -1); },
         [](SettingsStore& s) {
             s.set(kDaily, QVariantMap{{"2026-12-15", qint64(1111)}, {"2026-12-17", qint64(1)}});
         }},
        {"text for a number", R"({"clackwave.heightScale": "tall"})", R"("tall")",
         [](const SettingsStore& s) { EXPECT_EQ(s.doubleValue("clackwave.heightScale"), 0.0); },
         [](SettingsStore& s) { s.setDouble("clackwave.heightScale", 0.7); }},
        {"a number for a text", R"({"clackwave.theme": 7777})", "7777",
         [](const SettingsStore& s) { EXPECT_FALSE(s.string("clackwave.theme")); },
         [](SettingsStore& s) { s.remove("clackwave.theme"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir here;
        writeFile(here.filePath("defaults.json"), c.file);
        SettingsStore store(here.path());
        c.read(store);
        // A save of something else leaves the value where it is: no copy yet.
        store.setBool("clackwave.didShowIntro", true);
        EXPECT_TRUE(store.damagedFileBackup().isEmpty());
        c.save(store);
        ASSERT_FALSE(store.damagedFileBackup().isEmpty());
        EXPECT_TRUE(fileBytes(store.damagedFileBackup()).contains(c.bad));
        EXPECT_FALSE(fileBytes(store.filePath()).contains(c.bad));
    }
}

// ---- What a save killed half-way left behind ----

TEST_F(SettingsFileHazards, OurOwnStaleTemporariesAreRemovedAtStartAndNothingElse) {
    QTemporaryDir repository;
    const QString real = repository.filePath("defaults.json");
    writeFile(real, R"({"clackwave.isPaused": true})");
    link(real, path());
    const QStringList stale = {"defaults.json.new-0123456789ab", "defaults.json.new-ffffffffffff"};
    const QStringList others = {"defaults.json.new-notours", "defaults.json.new-0123456789abc",
                                "defaults.json.new-0123456789AB", "other.json.new-0123456789ab",
                                "defaults.json.damaged-20261217-101010"};
    for (const QString& name : stale + others) {
        writeFile(dir.filePath(name), "{");
    }
    writeFile(repository.filePath("defaults.json.new-aaaaaaaaaaaa"), "{");
    ASSERT_TRUE(QDir(dir.path()).mkdir("defaults.json.new-bbbbbbbbbbbb"));
    link(real, dir.filePath("defaults.json.new-cccccccccccc"));

    SettingsStore store(dir.path());
    EXPECT_TRUE(store.boolValue("clackwave.isPaused"));
    QStringList left = others;
    left << "defaults.json"
         << "defaults.json.new-cccccccccccc";
    left.sort();
    EXPECT_EQ(namesIn(dir.path()), left);
    EXPECT_EQ(namesIn(repository.path()), QStringList{"defaults.json"});
    EXPECT_TRUE(QFileInfo(dir.filePath("defaults.json.new-bbbbbbbbbbbb")).isDir());
}

// ---- The line that reports a damaged file names the copy ----

TEST_F(SettingsFileHazards, TheDamagedFileLineNamesTheCopy) {
    struct Case {
        const char* name;
        QByteArray file;
        void (*afterLoad)(SettingsStore&);
    };
    const std::vector<Case> cases = {
        {"not JSON", "{\"clackwave.isPaused\": tr", nullptr},
        {"too large", QByteArray(SettingsStore::kMaxFileBytes + 1, ' '), nullptr},
        {"a day that cannot be read", R"({"clackwave.typingStats.daily": {"2026-12-16": 1.5}})",
         [](SettingsStore& s) {
             (void)s.integerDictionary(kDaily);
             s.set(kDaily, QVariantMap{{"2026-12-17", qint64(1)}});
         }},
        {"a refused number", R"({"x": 1e999})",
         [](SettingsStore& s) { s.setBool("clackwave.isPaused", true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir here;
        writeFile(here.filePath("defaults.json"), c.file);
        StoreLog log;
        SettingsStore store(here.path());
        if (c.afterLoad != nullptr) {
            c.afterLoad(store);
        }
        const QString backup = store.damagedFileBackup();
        ASSERT_FALSE(backup.isEmpty());
        EXPECT_TRUE(QFileInfo(backup).fileName().startsWith("defaults.json.damaged-"));
        ASSERT_EQ(log.lines().size(), 1) << log.lines().join('\n').toStdString();
        EXPECT_TRUE(log.lines().front().contains(backup)) << log.lines().front().toStdString();
    }
}

}  // namespace
