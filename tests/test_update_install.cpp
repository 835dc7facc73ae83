#include <gtest/gtest.h>
#include <sodium.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "base/Localization.h"
#include "support/LocalHttpsServer.h"
#include "support/TempConfig.h"
#include "update/BundleInfo.h"
#include "update/ToolRunner.h"
#include "update/UpdateChecker.h"

namespace {

void writeFile(const QString& path, const QByteArray& bytes, bool executable = false) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
    file.close();
    if (executable) {
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    }
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void makeBundle(const QString& path, const QString& version, const QByteArray& executable) {
    if (!version.isNull()) {
        writeFile(path + "/Info.json",
                  R"({"CFBundleShortVersionString":")" + version.toUtf8() + R"("})");
    }
    writeFile(path + "/bin/clackwave", executable, true);
    writeFile(path + "/share/applications/clackwave.desktop", "[Desktop Entry]\n");
}

QString sha256Hex(const QByteArray& bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.constData()),
                       static_cast<unsigned long long>(bytes.size()));
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(digest), sizeof digest).toHex());
}

quint16 closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// An installed Clackwave.app 1.0.0 in a private folder, a private temporary folder, and an
// HTTPS server that hands out update images.
class UpdateInstallTest : public ::testing::Test {
  protected:
    void SetUp() override {
        AppLanguage::overrideForTesting(false);
        ASSERT_TRUE(server.isListening());
        applications = root.filePath("Applications");
        installed = applications + "/Clackwave.app";
        temporary = root.filePath("tmp");
        QDir().mkpath(temporary);
        makeBundle(installed, "1.0.0", "old");
    }

    // A tar image of the folder `populate` fills.
    QByteArray makeImage(const std::function<void(const QString& folder)>& populate,
                         const QStringList& members = {"."}, const QStringList& extra = {}) {
        const QString source = root.filePath(QString("source-%1").arg(++imageCount));
        QDir().mkpath(source);
        populate(source);
        const QString image = root.filePath(QString("image-%1.tar").arg(imageCount));
        QProcess tar;
        tar.start("/usr/bin/tar",
                  QStringList{"-cf", image} + extra + QStringList{"-C", source} + members);
        EXPECT_TRUE(tar.waitForFinished(10000));
        EXPECT_EQ(tar.exitCode(), 0);
        return readFile(image);
    }

    QByteArray newVersionImage() {
        return makeImage(
            [](const QString& folder) { makeBundle(folder + "/Clackwave.app", "1.0.1", "new"); });
    }

    UpdateChecker::Options options() {
        UpdateChecker::Options options;
        options.serviceHost = server.baseUrl();
        options.publicKeyHex = QString(64, '0');
        options.bundlePath = installed;
        options.currentVersion = "1.0.0";
        options.sslConfiguration = server.clientConfiguration();
        options.install.temporaryDirectory = temporary;
        return options;
    }

    UpdateChecker::Release releaseFor(const QByteArray& image, const QString& version = "1.0.1") {
        server.setResponse("/Clackwave.tar", {200, image});
        UpdateChecker::Release release;
        release.version = version;
        release.size = image.size();
        release.sha256 = sha256Hex(image);
        release.url = QUrl(server.baseUrl() + "/Clackwave.tar");
        return release;
    }

    UpdateState install(const UpdateChecker::Release& release, UpdateChecker::Options opts) {
        UpdateChecker checker(opts, config.store());
        checker.downloadAndInstall(release);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !checker.state().isBusy(); }, 20000));
        return checker.state();
    }
    UpdateState install(const UpdateChecker::Release& release) {
        return install(release, options());
    }

    QString installedVersion() const { return BundleInfo::shortVersion(installed); }

    // Nothing of an attempt may stay behind: no temporary folder, no backup.
    void expectNoLeftovers() const {
        EXPECT_EQ(QDir(temporary).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList());
        EXPECT_EQ(
            QDir(applications).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{"Clackwave.app"});
    }

    QString script(const QString& name, const QByteArray& body) {
        const QString path = root.filePath(name);
        writeFile(path, "#!/bin/sh\n" + body, true);
        return path;
    }

    QTemporaryDir root;
    QString applications, installed, temporary;
    int imageCount = 0;
    LocalHttpsServer server;
    TempConfig config;
};

TEST_F(UpdateInstallTest, FullUpdateFromOneVersionToTheNext) {
    const UpdateChecker::Release release = releaseFor(newVersionImage());
    UpdateChecker checker(options(), config.store());
    QSignalSpy changes(&checker, &UpdateChecker::stateChanged);
    checker.downloadAndInstall(release);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !checker.state().isBusy(); }, 20000));

    EXPECT_EQ(checker.state(), UpdateState::installed("1.0.1"))
        << checker.state().text.toStdString();
    EXPECT_EQ(installedVersion(), "1.0.1");
    EXPECT_EQ(readFile(installed + "/bin/clackwave"), "new");
    EXPECT_TRUE(QFileInfo(installed + "/bin/clackwave").isExecutable());
    expectNoLeftovers();

    // downloading(0), progress..., installing, installed
    std::vector<UpdateState::Kind> kinds;
    double lastFraction = 0.0;
    for (const QList<QVariant>& change : changes) {
        const auto state = change.first().value<UpdateState>();
        kinds.push_back(state.kind);
        if (state.kind == UpdateState::Kind::downloading) {
            EXPECT_GE(state.fraction, lastFraction);
            EXPECT_LE(state.fraction, 1.0);
            lastFraction = state.fraction;
        }
    }
    ASSERT_GE(kinds.size(), 3u);
    EXPECT_EQ(kinds.front(), UpdateState::Kind::downloading);
    EXPECT_EQ(kinds[kinds.size() - 2], UpdateState::Kind::installing);
    EXPECT_GT(lastFraction, 0.0);
}

TEST_F(UpdateInstallTest, UpperCaseChecksumMatches) {
    UpdateChecker::Release release = releaseFor(newVersionImage());
    release.sha256 = release.sha256.toUpper();
    EXPECT_EQ(install(release), UpdateState::installed("1.0.1"));
    expectNoLeftovers();
}

TEST_F(UpdateInstallTest, ImageWithTwoApplicationsInstallsTheFirstByName) {
    const QByteArray image = makeImage([](const QString& folder) {
        makeBundle(folder + "/B.app", "1.0.1", "second");
        makeBundle(folder + "/A.app", "1.0.1", "first");
    });
    EXPECT_EQ(install(releaseFor(image)), UpdateState::installed("1.0.1"));
    EXPECT_EQ(readFile(installed + "/bin/clackwave"), "first");
    expectNoLeftovers();
}

// Every way an attempt can fail: the message, and the installed 1.0.0 left as it was.
TEST_F(UpdateInstallTest, FailuresLeaveTheInstalledBundleAndNoTemporaryFolders) {
    const QByteArray good = newVersionImage();
    const QString hangingTar = script("hanging-tar", "exec sleep 30\n");
    const QString failingCopy =
        script("failing-cp",
               "case \"$4\" in *CWStaged-*) exec /usr/bin/cp \"$@\";; esac\n"
               "mkdir -p \"$4/partial\"\nexit 1\n");
    const QString outside = root.filePath("outside");

    struct Case {
        const char* name;
        std::function<UpdateChecker::Release()> release;
        std::function<void(UpdateChecker::Options&)> adjust;
        std::function<bool(const QString&)> messageMatches;
    };
    auto is = [](QString expected) {
        return [expected](const QString& message) { return message == expected; };
    };
    auto nonEmptyOther = [](const QString& message) {
        return !message.isEmpty() && !message.startsWith("Version") && !message.startsWith("HTTP");
    };
    const auto none = [](UpdateChecker::Options&) {};
    const std::vector<Case> cases = {
        {"image not found",
         [&] {
             auto r = releaseFor(good);
             r.url = QUrl(server.baseUrl() + "/missing.tar");
             return r;
         },
         none, is("HTTP 404")},
        {"transport error",
         [&] {
             auto r = releaseFor(good);
             r.url = QUrl(QString("https://127.0.0.1:%1/x.tar").arg(closedPort()));
             return r;
         },
         none, [](const QString& m) { return m.contains("refused", Qt::CaseInsensitive); }},
        {"checksum mismatch",
         [&] {
             auto r = releaseFor(good);
             r.sha256 = QString(64, 'a');
             return r;
         },
         none, is(QString::fromUtf8("Checksum mismatch — aborted"))},
        {"image file cannot be written", [&] { return releaseFor(good); },
         [&](UpdateChecker::Options& o) {
             writeFile(root.filePath("not-a-folder"), "x");
             o.install.temporaryDirectory = root.filePath("not-a-folder");
         },
         nonEmptyOther},
        {"no application inside",
         [&] {
             return releaseFor(makeImage([](const QString& f) { writeFile(f + "/readme", "hi"); }));
         },
         none, is("No .app inside the image")},
        {"version differs", [&] { return releaseFor(good, "1.0.2"); }, none,
         is("Version mismatch (expected 1.0.2, got 1.0.1)")},
        {"application without a version",
         [&] {
             return releaseFor(
                 makeImage([](const QString& f) { makeBundle(f + "/Clackwave.app", {}, "x"); }));
         },
         none, is("Version mismatch (expected 1.0.1, got )")},
        {"folder not writable", [&] { return releaseFor(good); },
         [](UpdateChecker::Options& o) {
             o.install.canWrite = [](const QString&) { return false; };
         },
         is("This account can't replace the app automatically — download the new version from the "
            "website.")},
        {"backup cannot be moved", [&] { return releaseFor(good); },
         [&](UpdateChecker::Options& o) { o.bundlePath = applications + "/Gone.app"; },
         [](const QString& m) { return m.contains("No such file", Qt::CaseInsensitive); }},
        {"tool cannot start", [&] { return releaseFor(good); },
         [](UpdateChecker::Options& o) { o.install.tarTool = "/nonexistent/tar"; }, nonEmptyOther},
        {"tool never exits", [&] { return releaseFor(good); },
         [&](UpdateChecker::Options& o) {
             o.install.tarTool = hangingTar;
             o.install.timeouts = {300, 300};
         },
         is(hangingTar + " timed out")},
        {"tool exits non-zero", [&] { return releaseFor("this is not a tar archive"); }, none,
         is("/usr/bin/tar exited 2")},
        {"copy into place fails and rolls back", [&] { return releaseFor(good); },
         [&](UpdateChecker::Options& o) { o.install.copyTool = failingCopy; },
         is(failingCopy + " exited 1")},
        {"member outside the image",
         [&] {
             writeFile(root.filePath("evil"), "evil");
             return releaseFor(makeImage(
                 [](const QString& f) { makeBundle(f + "/Clackwave.app", "1.0.1", "new"); },
                 {".", "../evil"}, {"-P"}));
         },
         none, is(QString::fromUtf8("The update image reaches outside its folder — refused"))},
        {"absolute link",
         [&] {
             return releaseFor(makeImage([&](const QString& f) {
                 makeBundle(f + "/Clackwave.app", "1.0.1", "new");
                 QFile::link(outside, f + "/Clackwave.app/share/link");
             }));
         },
         none, is(QString::fromUtf8("The update image reaches outside its folder — refused"))},
        {"link out of the bundle into the image",
         [&] {
             return releaseFor(makeImage([&](const QString& f) {
                 makeBundle(f + "/Clackwave.app", "1.0.1", "new");
                 writeFile(f + "/Other/secret", "not part of the application");
                 QFile::link("../../Other", f + "/Clackwave.app/share/x");
             }));
         },
         none, is(QString::fromUtf8("The update image reaches outside its folder — refused"))},
        {"relative link leading out",
         [&] {
             return releaseFor(makeImage([&](const QString& f) {
                 makeBundle(f + "/Clackwave.app", "1.0.1", "new");
                 QDir().mkpath(f + "/Clackwave.app/share/deep");
                 QFile::link("deep/../..", f + "/Clackwave.app/share/up");
                 QFile::link("up/../../x", f + "/Clackwave.app/share/out");
             }));
         },
         none, is(QString::fromUtf8("The update image reaches outside its folder — refused"))},
    };
    for (const Case& c : cases) {
        UpdateChecker::Options opts = options();
        c.adjust(opts);
        const UpdateState state = install(c.release(), opts);
        EXPECT_EQ(state.kind, UpdateState::Kind::failed) << c.name;
        EXPECT_TRUE(c.messageMatches(state.text)) << c.name << ": " << state.text.toStdString();
        EXPECT_EQ(installedVersion(), "1.0.0") << c.name;
        EXPECT_EQ(readFile(installed + "/bin/clackwave"), "old") << c.name;
        expectNoLeftovers();
        QDir(root.filePath("not-a-folder")).removeRecursively();
        QFile::remove(root.filePath("not-a-folder"));
    }
}

// The image goes to its file in the download folder as it arrives, not after the last byte.
TEST_F(UpdateInstallTest, TheImageIsWrittenAsItArrivesAndAStallEndsTheDownload) {
    const QByteArray image = newVersionImage();
    ASSERT_GT(image.size(), 8192);
    UpdateChecker::Release release = releaseFor(image);
    LocalHttpsServer::Response firstPart{200, image.left(4096)};
    firstPart.announcedLength = image.size();
    firstPart.holdAfterBody = true;
    server.setResponse("/Clackwave.tar", firstPart);

    UpdateChecker::Options opts = options();
    opts.limits.download = {1500, 1024};
    UpdateChecker checker(opts, config.store());
    checker.downloadAndInstall(release);
    const auto written = [&] {
        const QStringList folders =
            QDir(temporary).entryList({"ClackwaveUpdate-*"}, QDir::Dirs | QDir::NoDotAndDotDot);
        return folders.size() == 1
                   ? QFileInfo(temporary + "/" + folders.first() + "/Clackwave.dmg").size()
                   : qint64(-1);
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return written() == 4096; }, 5000))
        << "the first part is not on disk, " << written();
    EXPECT_EQ(checker.state().kind, UpdateState::Kind::downloading);
    EXPECT_NEAR(checker.state().fraction, 4096.0 / double(image.size()), 1e-9);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !checker.state().isBusy(); }, 10000));
    EXPECT_EQ(checker.state(), UpdateState::failed("The request timed out."));
    EXPECT_EQ(installedVersion(), "1.0.0");
    expectNoLeftovers();
}

// Neither a body longer than the signed size nor a trickle keeps the download going.
TEST_F(UpdateInstallTest, OversizedAndTricklingImagesFail) {
    const QByteArray good = newVersionImage();
    struct Case {
        const char* name;
        LocalHttpsServer::Response response;
        QString expected;
    };
    const QString mismatch = QString::fromUtf8("Checksum mismatch — aborted");
    const std::vector<Case> cases = {
        {"longer than signed, announced", LocalHttpsServer::Response::overlong(good, true),
         mismatch},
        {"longer than signed, unannounced", LocalHttpsServer::Response::overlong(good, false),
         mismatch},
        {"one byte at a time", LocalHttpsServer::Response::dripped(good, 100),
         "The request timed out."},
    };
    for (const Case& c : cases) {
        UpdateChecker::Release release = releaseFor(good);
        server.setResponse("/Clackwave.tar", c.response);
        const qint64 sentBefore = server.bodyBytesSent();
        const int cutBefore = server.connectionsCutShort();
        UpdateChecker::Options opts = options();
        opts.limits.download = {1000, 1024};
        EXPECT_EQ(install(release, opts), UpdateState::failed(c.expected)) << c.name;
        EXPECT_LT(server.bodyBytesSent() - sentBefore, 8 * 1024 * 1024) << c.name;
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.connectionsCutShort() > cutBefore; }, 5000))
            << c.name << ": the connection stayed open";
        EXPECT_EQ(installedVersion(), "1.0.0") << c.name;
        expectNoLeftovers();
    }
}

TEST_F(UpdateInstallTest, ChineseMessages) {
    AppLanguage::overrideForTesting(true);
    UpdateChecker::Release release = releaseFor(newVersionImage(), "2.0");
    EXPECT_EQ(install(release).text, QString::fromUtf8("版本不符（期望 2.0，实际 1.0.1）"));
    release.sha256 = QString(64, '0');
    EXPECT_EQ(install(release).text, QString::fromUtf8("安装包校验失败，已中止"));
    AppLanguage::overrideForTesting(false);
}

TEST(ToolRunnerTest, StopsAToolThatOutlivesItsTime) {
    AppLanguage::overrideForTesting(false);
    struct Case {
        const char* name;
        const char* command;
    };
    // The second ignores the polite request and has to be killed.
    const std::vector<Case> cases = {{"stops when asked", "exec sleep 30"},
                                     {"ignores the request", "trap '' TERM; exec sleep 30"}};
    for (const Case& c : cases) {
        QElapsedTimer timer;
        timer.start();
        const auto error = ToolRunner({200, 300}).run("/bin/sh", {"-c", c.command});
        ASSERT_TRUE(error.has_value()) << c.name;
        EXPECT_EQ(error->errorDescription(), "/bin/sh timed out") << c.name;
        EXPECT_LT(timer.elapsed(), 5000) << c.name;
    }
    AppLanguage::overrideForTesting(true);
    EXPECT_EQ(ToolRunner({100, 100}).run("/bin/sh", {"-c", "exec sleep 30"})->errorDescription(),
              QString::fromUtf8("/bin/sh 执行超时"));
    AppLanguage::overrideForTesting(false);
    EXPECT_EQ(ToolRunner().run("/bin/sh", {"-c", "exit 3"})->errorDescription(),
              "/bin/sh exited 3");
    EXPECT_FALSE(ToolRunner().run("/bin/sh", {"-c", "exit 0"}).has_value());
}

}  // namespace
