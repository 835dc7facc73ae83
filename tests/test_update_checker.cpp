#include <gtest/gtest.h>

#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include "base/Localization.h"
#include "support/FakeClock.h"
#include "support/LocalHttpsServer.h"
#include "support/TempConfig.h"
#include "support/UpdateSigner.h"
#include "update/ReplyOutcome.h"
#include "update/UpdateChecker.h"

namespace {

const QString kEndpoint = "/api/update/macos";

QJsonObject payloadFor(const QString& version) {
    return {{"platform", "linux"},
            {"version", version},
            {"build", 7},
            {"minOS", "12"},
            {"size", 10},
            {"sha256", "00ff"},
            {"url", "https://127.0.0.1:1/Clackwave.dmg"},
            {"pubDate", "2026-12-01"}};
}

// A loopback port with nobody listening on it.
quint16 closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

class UpdateCheckerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        AppLanguage::overrideForTesting(false);
        ASSERT_TRUE(server.isListening());
    }

    std::unique_ptr<UpdateChecker> makeChecker(const QString& version = "1.0.0") {
        UpdateChecker::Options options;
        options.serviceHost = server.baseUrl();
        options.publicKeyHex = signer.publicKeyHex();
        options.currentVersion = version;
        options.sslConfiguration = server.clientConfiguration();
        options.limits.checkTimeoutMilliseconds = 1500;
        return std::make_unique<UpdateChecker>(options, config.store(), clock);
    }

    static UpdateState settle(UpdateChecker& checker) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !checker.state().isBusy(); }, 20000));
        return checker.state();
    }

    LocalHttpsServer server;
    TempConfig config;
    FakeClock clock;
    UpdateSigner signer;
};

TEST_F(UpdateCheckerTest, ReportsUpToDateAndRecordsTheCheck) {
    server.setResponse(kEndpoint, {200, R"({"hasUpdate":false,"payload":{},"sig":""})"});
    auto checker = makeChecker("1.2.3");
    QSignalSpy changes(checker.get(), &UpdateChecker::stateChanged);
    checker->check();
    EXPECT_EQ(checker->state(), UpdateState::checking());
    EXPECT_EQ(settle(*checker), UpdateState::upToDate());
    EXPECT_EQ(changes.count(), 2);
    ASSERT_EQ(server.requests().size(), 1);
    const QUrl request(QString::fromUtf8(server.requests().first().target));
    EXPECT_EQ(request.path(), kEndpoint);
    EXPECT_EQ(QUrlQuery(request).queryItemValue("version"), "1.2.3");
    EXPECT_EQ(config.store().date(UpdateChecker::kLastCheckKey), clock.now());
}

TEST_F(UpdateCheckerTest, OffersASignedReleaseWithItsNotes) {
    server.setResponse(
        kEndpoint,
        {200, signer.response(payloadFor("1.0.1"), {{"notes", "新功能"}, {"notesEn", "New"}})});
    auto checker = makeChecker();
    checker->check();
    const UpdateState state = settle(*checker);
    ASSERT_EQ(state.kind, UpdateState::Kind::available) << state.text.toStdString();
    EXPECT_EQ(state.release.version, "1.0.1");
    EXPECT_EQ(state.release.notes, QString::fromUtf8("新功能"));
    EXPECT_EQ(state.release.notesEn, "New");
}

TEST_F(UpdateCheckerTest, ServiceFailuresBecomeMessages) {
    struct Case {
        const char* name;
        LocalHttpsServer::Response response;
        QString expected;  // empty: a description of the library's own
    };
    const std::vector<Case> cases = {
        {"server error", {500, "oops"}, "Update check failed"},
        {"not found", {404, ""}, "Update check failed"},
        {"not JSON", {200, "<html>"}, ""},
        {"signed with another key",
         {200, UpdateSigner().response(payloadFor("1.0.1"))},
         QString::fromUtf8("Update signature invalid — refused")},
    };
    for (const Case& c : cases) {
        server.setResponse(kEndpoint, c.response);
        auto checker = makeChecker();
        checker->check();
        const UpdateState state = settle(*checker);
        ASSERT_EQ(state.kind, UpdateState::Kind::failed) << c.name;
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(state.text, c.expected) << c.name;
        } else {
            EXPECT_FALSE(state.text.isEmpty()) << c.name;
            EXPECT_NE(state.text, "Malformed update response") << c.name;
        }
    }
}

TEST_F(UpdateCheckerTest, TransportErrorsAreShortTextsInTheUsersLanguage) {
    struct Case {
        bool chinese;
        const char* refused;
    };
    for (const Case& c : {Case{false, "The update server refused the connection."},
                          Case{true, "更新服务器拒绝了连接。"}}) {
        AppLanguage::overrideForTesting(c.chinese);
        UpdateChecker::Options options;
        options.serviceHost = QString("https://127.0.0.1:%1").arg(closedPort());
        options.publicKeyHex = signer.publicKeyHex();
        options.currentVersion = "1.0.0";
        UpdateChecker checker(options, config.store(), clock);
        checker.check();
        const UpdateState state = settle(checker);
        EXPECT_EQ(state, UpdateState::failed(QString::fromUtf8(c.refused)));
        // A failed check still counts for the launch rule.
        EXPECT_TRUE(config.store().date(UpdateChecker::kLastCheckKey).has_value());
    }
    AppLanguage::overrideForTesting(false);
}

TEST_F(UpdateCheckerTest, UntrustedCertificateIsATransportError) {
    server.setResponse(kEndpoint, {200, R"({"hasUpdate":false,"payload":{},"sig":""})"});
    UpdateChecker::Options options;
    options.serviceHost = server.baseUrl();
    options.publicKeyHex = signer.publicKeyHex();
    options.currentVersion = "1.0.0";
    UpdateChecker checker(options, config.store(), clock);
    checker.check();
    EXPECT_EQ(settle(checker), UpdateState::failed("A secure connection could not be made."));
    EXPECT_TRUE(server.requests().isEmpty());
}

// Every failure below HTTP reads as one of a few short texts, in both languages; none is Qt's
// English description.
TEST(TransportErrorTextTest, EachKindOfFailureHasItsTextInBothLanguages) {
    struct Case {
        QNetworkReply::NetworkError error;
        const char* english;
        const char* chinese;
    };
    const std::vector<Case> cases = {
        {QNetworkReply::UnknownNetworkError, "No network connection.", "没有网络连接。"},
        {QNetworkReply::TemporaryNetworkFailureError, "No network connection.", "没有网络连接。"},
        {QNetworkReply::HostNotFoundError, "The update server could not be found.",
         "找不到更新服务器。"},
        {QNetworkReply::TimeoutError, "The request timed out.", "请求超时。"},
        {QNetworkReply::ProxyTimeoutError, "The request timed out.", "请求超时。"},
        {QNetworkReply::ConnectionRefusedError, "The update server refused the connection.",
         "更新服务器拒绝了连接。"},
        {QNetworkReply::SslHandshakeFailedError, "A secure connection could not be made.",
         "无法建立安全连接。"},
        {QNetworkReply::RemoteHostClosedError, "Could not reach the update server.",
         "无法连接更新服务器。"},
        {QNetworkReply::ProxyAuthenticationRequiredError, "Could not reach the update server.",
         "无法连接更新服务器。"},
    };
    for (const Case& c : cases) {
        AppLanguage::overrideForTesting(false);
        EXPECT_EQ(transportErrorText(c.error), QString::fromUtf8(c.english)) << c.error;
        AppLanguage::overrideForTesting(true);
        EXPECT_EQ(transportErrorText(c.error), QString::fromUtf8(c.chinese)) << c.error;
    }
    AppLanguage::overrideForTesting(false);
}

// A hostile or broken service can neither fill the memory nor hold the check open: the answer is
// cut past 64 KiB and the whole exchange past its time.
TEST_F(UpdateCheckerTest, OversizedAndEndlessAnswersEndTheCheck) {
    const QByteArray upToDate = R"({"hasUpdate":false,"payload":{},"sig":""})";
    struct Case {
        const char* name;
        LocalHttpsServer::Response response;
        UpdateState expected;
        bool cutShort;
    };
    const UpdateState malformed = UpdateState::failed("Malformed update response");
    const std::vector<Case> cases = {
        {"just under the cap",
         {200, upToDate + QByteArray(60 * 1024, ' ')},
         UpdateState::upToDate(),
         false},
        {"endless, with its length announced", LocalHttpsServer::Response::overlong(upToDate, true),
         malformed, true},
        {"endless, without a length", LocalHttpsServer::Response::overlong(upToDate, false),
         malformed, true},
        {"one byte at a time", LocalHttpsServer::Response::dripped(upToDate, 100),
         UpdateState::failed("The request timed out."), true},
    };
    for (const Case& c : cases) {
        server.setResponse(kEndpoint, c.response);
        const qint64 sentBefore = server.bodyBytesSent();
        const int cutBefore = server.connectionsCutShort();
        auto checker = makeChecker();
        checker->check();
        EXPECT_EQ(settle(*checker), c.expected)
            << c.name << ": " << checker->state().text.toStdString();
        EXPECT_LT(server.bodyBytesSent() - sentBefore, 8 * 1024 * 1024) << c.name;
        if (c.cutShort) {
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return server.connectionsCutShort() > cutBefore; }, 5000))
                << c.name << ": the connection stayed open";
        }
    }
}

// An old answer replayed (validly signed once) must not take the user back to that version.
TEST_F(UpdateCheckerTest, ASignedReleaseNoNewerThanTheRunningOneIsNoUpdate) {
    struct Case {
        const char* offered;
        bool offeredAsUpdate;
    };
    const std::vector<Case> cases = {
        {"1.9.9", false}, {"1.10.0", false}, {"1.10", false}, {"1.10.1", true}, {"2.0", true}};
    for (const Case& c : cases) {
        server.setResponse(kEndpoint, {200, signer.response(payloadFor(c.offered))});
        auto checker = makeChecker("1.10.0");
        checker->check();
        const UpdateState state = settle(*checker);
        EXPECT_EQ(state.kind,
                  c.offeredAsUpdate ? UpdateState::Kind::available : UpdateState::Kind::upToDate)
            << c.offered << ": " << state.text.toStdString();
    }
}

TEST_F(UpdateCheckerTest, CheckWhileBusyChangesNothing) {
    server.setResponse(kEndpoint, {200, {}, true});
    auto checker = makeChecker();
    QSignalSpy changes(checker.get(), &UpdateChecker::stateChanged);
    checker->check();
    checker->check();
    EXPECT_EQ(changes.count(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }, 5000));
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(UpdateCheckerTest, LaunchCheckRules) {
    server.setResponse(kEndpoint, {200, R"({"hasUpdate":false,"payload":{},"sig":""})"});
    struct Case {
        const char* name;
        QString version;
        std::optional<double> storedAgeSeconds;  // none: no stored date
        bool checks;
    };
    const std::vector<Case> cases = {
        {"never checked", "1.0.0", std::nullopt, true},
        {"no version in the bundle", "0.0.0", std::nullopt, false},
        {"development build", "1.0.0-dev", std::nullopt, false},
        {"dev anywhere", "2.0.dev3", std::nullopt, false},
        {"upper-case DEV is a release", "2.0-DEV", std::nullopt, true},
        {"19 hours ago", "1.0.0", 19 * 3600.0, false},
        {"21 hours ago", "1.0.0", 21 * 3600.0, true},
        {"in the future", "1.0.0", -3600.0, false},
    };
    for (const Case& c : cases) {
        config.store().remove(UpdateChecker::kLastCheckKey);
        if (c.storedAgeSeconds) {
            config.store().set(
                UpdateChecker::kLastCheckKey,
                clock.now().addMSecs(static_cast<qint64>(-*c.storedAgeSeconds * 1000)));
        }
        auto checker = makeChecker(c.version);
        checker->checkOnLaunch();
        EXPECT_EQ(checker->state(), UpdateState::idle()) << c.name << ": must not block the caller";
        QCoreApplication::processEvents();
        EXPECT_EQ(checker->state().kind != UpdateState::Kind::idle, c.checks) << c.name;
        settle(*checker);
    }
    // A stored value that is not a date counts as absent.
    config.store().setString(UpdateChecker::kLastCheckKey, "yesterday");
    auto checker = makeChecker();
    checker->checkOnLaunch();
    QCoreApplication::processEvents();
    EXPECT_EQ(settle(*checker), UpdateState::upToDate());
}

TEST_F(UpdateCheckerTest, ChineseFailureText) {
    AppLanguage::overrideForTesting(true);
    server.setResponse(kEndpoint, {500, ""});
    auto checker = makeChecker();
    checker->check();
    EXPECT_EQ(settle(*checker).text, QString::fromUtf8("检查更新失败（服务暂不可用）"));
    AppLanguage::overrideForTesting(false);
}

TEST_F(UpdateCheckerTest, RelaunchQuitsEvenWhenTheStartFails) {
    int quits = 0;
    UpdateChecker::Options options;
    options.serviceHost = server.baseUrl();
    options.bundlePath = "/nonexistent/Clackwave.app";
    options.currentVersion = "1.0.0";
    options.quit = [&quits] { ++quits; };
    UpdateChecker checker(options, config.store(), clock);
    checker.relaunch();
    EXPECT_TRUE(QTest::qWaitFor([&] { return quits == 1; }, 2000));
}

TEST_F(UpdateCheckerTest, RelaunchStartsTheInstalledExecutable) {
    QTemporaryDir dir;
    const QString bundle = dir.filePath("Clackwave.app");
    QDir().mkpath(bundle + "/bin");
    QFile executable(bundle + "/bin/clackwave");
    ASSERT_TRUE(executable.open(QIODevice::WriteOnly));
    executable.write("#!/bin/sh\ntouch \"$0.ran\"\n");
    executable.close();
    executable.setPermissions(executable.permissions() | QFileDevice::ExeOwner);

    int quits = 0;
    UpdateChecker::Options options;
    options.bundlePath = bundle;
    options.currentVersion = "1.0.0";
    options.quit = [&quits] { ++quits; };
    UpdateChecker checker(options, config.store(), clock);
    checker.relaunch();
    EXPECT_TRUE(QTest::qWaitFor([&] { return quits == 1; }, 2000));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return QFile::exists(bundle + "/bin/clackwave.ran"); }, 5000));
}

TEST(UpdateCheckerVersionTest, VersionComesFromTheBundle) {
    TempConfig config;
    QTemporaryDir dir;
    const QString bundle = dir.filePath("Clackwave.app");
    QDir().mkpath(bundle);
    UpdateChecker::Options options;
    options.bundlePath = bundle;
    EXPECT_EQ(UpdateChecker(options, config.store()).currentVersion(), "0.0.0");

    QFile info(bundle + "/Info.json");
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    info.write(R"({"CFBundleShortVersionString":"1.2.3"})");
    info.close();
    EXPECT_EQ(UpdateChecker(options, config.store()).currentVersion(), "1.2.3");

    options.bundlePath.clear();
    EXPECT_TRUE(UpdateChecker(options, config.store()).currentVersion().endsWith("-dev"));
}

}  // namespace
