#pragma once

#include <QByteArray>
#include <QObject>
#include <QUrl>
#include <functional>

#include "support/HttpTestServer.h"

// A tiny HTTP/1.1 server on 127.0.0.1 for tests that talk to "our web service". Every request
// is answered by the handler (default: the fixed answer set with `respondWith`), after an
// optional delay; a negative delay never answers.
class LoopbackHttpServer : public HttpTestServer {
    Q_OBJECT
  public:
    // How a client learns where the body ends.
    enum class Framing { length, chunked, connectionClose };

    struct Response {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        int delayMs = 0;  // wait before answering; negative: never answer
        bool closeWithoutAnswer = false;
        int dripIntervalMs = 0;  // positive: the body goes out one byte per interval
        Framing framing = Framing::length;
        // With a drip interval, the status line and headers go out a byte at a time as well.
        bool dripHead = false;
    };

    using Handler = std::function<Response(const Request&)>;

    explicit LoopbackHttpServer(QObject* parent = nullptr);

    QUrl url(const QString& path = QStringLiteral("/")) const;
    void respondWith(const Response& response);
    void setHandler(Handler handler) { m_handler = std::move(handler); }

  signals:
    void requestReceived();

  private:
    void answer(QTcpSocket* socket, const Request& request) override;
    void send(QTcpSocket* socket, const Response& response);

    Handler m_handler;
};
