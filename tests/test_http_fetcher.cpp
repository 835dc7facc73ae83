#include <gtest/gtest.h>

#include <QTest>
#include <memory>
#include <optional>

#include "platform/net/QtHttpFetcher.h"
#include "support/LoopbackHttpServer.h"

using namespace std::chrono_literals;

namespace {

constexpr HttpFetcher::Limits kRoomy{1024, 10s};

class HttpFetcherTest : public ::testing::Test {
  protected:
    HttpFetcher::Reply fetch(const QUrl& url, const HttpFetcher::Limits& limits = kRoomy) {
        std::optional<HttpFetcher::Reply> reply;
        m_fetcher.fetch(url, limits, &m_context, [&](const HttpFetcher::Reply& r) { reply = r; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return reply.has_value(); }, 10'000));
        return reply.value_or(HttpFetcher::Reply{});
    }

    QObject m_context;
    LoopbackHttpServer m_server;
    QtHttpFetcher m_fetcher;
};

TEST_F(HttpFetcherTest, EachAnswerComesBackAsWhatHappened) {
    const QByteArray body = "{\"version\": 1}";
    const QByteArray full(1024, 'x');
    const QByteArray over(1025, 'x');
    const QByteArray farOver(64 * 1024, 'x');
    const QByteArray padded = body + QByteArray(100, ' ');
    struct Case {
        const char* name;
        LoopbackHttpServer::Response response;
        HttpFetcher::Limits limits;
        std::optional<int> status;
        // None: a transfer cut off on the way may or may not end in an error, depending on how
        // much of it had arrived.
        std::optional<bool> error;
        bool tooLarge;
        QByteArray body;
        // Likewise for the status of a transfer cut off after its headers.
        bool statusKnown = true;
    };
    const std::vector<Case> cases = {
        {"200", {200, body}, kRoomy, 200, false, false, body},
        {"empty 200", {200, {}}, kRoomy, 200, false, false, {}},
        {"404", {404, body}, kRoomy, 404, true, false, {}},
        {"500", {500, body}, kRoomy, 500, true, false, {}},
        {"exactly the limit", {200, full}, kRoomy, 200, false, false, full},
        {"one byte over the limit", {200, over}, kRoomy, 200, std::nullopt, true, {}, false},
        {"far over the limit", {200, farOver}, kRoomy, 200, std::nullopt, true, {}, false},
        {"closed without an answer",
         {200, body, "application/json", 0, true},
         kRoomy,
         std::nullopt,
         true,
         false,
         {}},
        {"never answers",
         {200, body, "application/json", -1},
         {1024, 300ms},
         std::nullopt,
         true,
         false,
         {}},
        // A byte every 50 ms never lets the connection go idle; the whole request still ends.
        {"dripping past the time-out",
         {200, padded, "application/json", 0, false, 50},
         {1024, 1000ms},
         200,
         true,
         false,
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.respondWith(c.response);
        const HttpFetcher::Reply reply = fetch(m_server.url("/doc.json"), c.limits);
        if (c.statusKnown) {
            EXPECT_EQ(reply.httpStatus, c.status);
        }
        if (c.error) {
            EXPECT_EQ(reply.error.has_value(), *c.error);
        }
        EXPECT_EQ(reply.tooLarge, c.tooLarge);
        EXPECT_EQ(reply.body, c.body);
    }
}

TEST_F(HttpFetcherTest, NothingListeningIsAnErrorWithoutStatus) {
    QUrl closed = m_server.url("/doc.json");
    closed.setPort(1);
    const HttpFetcher::Reply reply = fetch(closed);
    EXPECT_FALSE(reply.httpStatus.has_value());
    ASSERT_TRUE(reply.error.has_value());
    EXPECT_FALSE(reply.error->isEmpty());
    EXPECT_FALSE(reply.tooLarge);
}

TEST_F(HttpFetcherTest, EveryFetchReachesTheServerAndCarriesNothingAboutTheUser) {
    m_server.respondWith({200, "{}"});
    fetch(m_server.url("/doc.json"));
    fetch(m_server.url("/doc.json"));
    ASSERT_EQ(m_server.requests().size(), 2);
    for (const LoopbackHttpServer::Request& request : m_server.requests()) {
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.target, "/doc.json");
        EXPECT_TRUE(request.header("Cookie").isEmpty());
        EXPECT_TRUE(request.header("If-None-Match").isEmpty());
        EXPECT_TRUE(request.header("If-Modified-Since").isEmpty());
    }
}

TEST_F(HttpFetcherTest, ACallerGoneBeforeTheAnswerIsToldNothing) {
    m_server.respondWith({200, "{}"});
    auto context = std::make_unique<QObject>();
    bool called = false;
    m_fetcher.fetch(m_server.url("/first"), kRoomy, context.get(),
                    [&](const HttpFetcher::Reply&) { called = true; });
    context.reset();
    // By the time a later request on the same server is answered, so is the first.
    fetch(m_server.url("/second"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_server.requests().size() == 2; }, 10'000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(called);
}

}  // namespace
