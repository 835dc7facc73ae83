#include <gtest/gtest.h>

#include <QTest>
#include <memory>
#include <optional>
#include <variant>

#include "platform/net/QtHttpFetcher.h"
#include "support/FloodingHttpServer.h"
#include "support/LocalHttpsServer.h"
#include "support/LoopbackHttpServer.h"

using namespace std::chrono_literals;

namespace {

constexpr HttpFetcher::Limits kRoomy{1024, 10s};

class HttpFetcherTest : public ::testing::Test {
  protected:
    HttpFetcher::Reply fetch(const QUrl& url, const HttpFetcher::Limits& limits = kRoomy) {
        return fetchWith(m_fetcher, url, limits);
    }
    HttpFetcher::Reply fetchWith(HttpFetcher& fetcher, const QUrl& url,
                                 const HttpFetcher::Limits& limits) {
        std::optional<HttpFetcher::Reply> reply;
        fetcher.fetch(url, limits, &m_context, [&](const HttpFetcher::Reply& r) { reply = r; });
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

// A hostile or broken server can neither fill the memory nor hold the connection: the answer is
// cut once over its limit while it arrives, and the time-out ends a head that never ends. Each
// connection is closed by the time the caller hears of it, not left to be read on.
TEST_F(HttpFetcherTest, EndlessAnswersAreCutWhileTheyArrive) {
    using Framing = LoopbackHttpServer::Framing;
    using EndlessHead = HttpTestServer::EndlessHead;
    // A server of its own thread writing `head` and then `filler` for ever.
    struct Flood {
        QByteArray head;
        QByteArray filler;
    };
    const QByteArray body = "{\"version\": 1}";
    const QByteArray piece(64 * 1024, 'x');
    constexpr HttpFetcher::Limits brief{1024, 1000ms};
    LocalHttpsServer tlsServer;
    QtHttpFetcher tlsFetcher(tlsServer.clientConfiguration());
    struct Case {
        const char* name;
        std::variant<LoopbackHttpServer::Response, LocalHttpsServer::Response, Flood> answer;
        HttpFetcher::Limits limits;
        bool tooLarge;
        QByteArray body;
        // Whether the client hangs up before the whole answer is out.
        bool cutShort = true;
        // How much the server may get out before that: the socket buffers' worth, not the
        // answer. None where the time-out alone ends it.
        std::optional<qint64> mostSent = 8 * 1024 * 1024;
    };
    LoopbackHttpServer::Response chunked{200, body};
    chunked.framing = Framing::chunked;
    LoopbackHttpServer::Response untilClosed{200, body};
    untilClosed.framing = Framing::connectionClose;
    LoopbackHttpServer::Response slowHead{200, body};
    slowHead.dripIntervalMs = 50;
    slowHead.dripHead = true;
    LocalHttpsServer::Response tlsEndless = LocalHttpsServer::Response::overlong(body, false);
    tlsEndless.filler = HttpTestServer::kEndless;
    LocalHttpsServer::Response oneHeaderLine{200, body};
    oneHeaderLine.endlessHead = EndlessHead::oneLine;
    LocalHttpsServer::Response headerLines{200, body};
    headerLines.endlessHead = EndlessHead::manyLines;
    LocalHttpsServer::Response tlsSlowHead = LocalHttpsServer::Response::dripped(body, 50);
    tlsSlowHead.dripHead = true;
    const QByteArray ok = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
    const std::vector<Case> cases = {
        {"chunked, within the limit", chunked, kRoomy, false, body, false},
        {"no length, within the limit", untilClosed, kRoomy, false, body, false},
        {"chunked without end",
         Flood{ok + "Transfer-Encoding: chunked\r\n\r\n",
               QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n"},
         kRoomy,
         true,
         {}},
        {"no length, and the close never comes",
         Flood{ok + "Connection: close\r\n\r\n", piece},
         kRoomy,
         true,
         {}},
        {"its length announced, far over the limit",
         Flood{ok + "Content-Length: 1073741824\r\n\r\n", piece},
         kRoomy,
         true,
         {}},
        {"the head a byte at a time", slowHead, brief, false, {}},
        {"over TLS, no length, without end", tlsEndless, kRoomy, true, {}},
        {"over TLS, one header line without end",
         oneHeaderLine,
         brief,
         false,
         {},
         true,
         std::nullopt},
        {"over TLS, header lines without end", headerLines, brief, false, {}, true, std::nullopt},
        {"over TLS, the head a byte at a time", tlsSlowHead, brief, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpTestServer* server = nullptr;
        std::unique_ptr<FloodingHttpServer> flood;
        HttpFetcher* fetcher = &m_fetcher;
        QUrl url;
        if (const auto* plain = std::get_if<LoopbackHttpServer::Response>(&c.answer)) {
            m_server.respondWith(*plain);
            server = &m_server;
            url = m_server.url("/doc.json");
        } else if (const auto* overTls = std::get_if<LocalHttpsServer::Response>(&c.answer)) {
            tlsServer.setResponse("/doc.json", *overTls);
            server = &tlsServer;
            fetcher = &tlsFetcher;
            url = QUrl(tlsServer.baseUrl() + "/doc.json");
        } else {
            const Flood& answer = std::get<Flood>(c.answer);
            flood = std::make_unique<FloodingHttpServer>(answer.head, answer.filler);
            url = flood->url("/doc.json");
        }
        const qint64 sentBefore = server != nullptr ? server->bodyBytesSent() : 0;
        const int cutBefore = server != nullptr ? server->connectionsCutShort() : 0;
        const auto sent = [&] {
            return (server != nullptr ? server->bodyBytesSent() : flood->bytesSent()) - sentBefore;
        };
        const auto cut = [&] {
            return server != nullptr ? server->connectionsCutShort() > cutBefore : flood->hungUp();
        };

        const HttpFetcher::Reply reply = fetchWith(*fetcher, url, c.limits);
        EXPECT_EQ(reply.tooLarge, c.tooLarge);
        EXPECT_EQ(reply.body, c.body);
        if (!c.cutShort) {
            EXPECT_FALSE(reply.error.has_value());
        } else if (!c.tooLarge) {
            EXPECT_TRUE(reply.error.has_value());
        }
        if (c.cutShort) {
            EXPECT_TRUE(QTest::qWaitFor(cut, 5000)) << "the connection stayed open";
        }
        if (c.mostSent) {
            EXPECT_LT(sent(), *c.mostSent);
        }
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
