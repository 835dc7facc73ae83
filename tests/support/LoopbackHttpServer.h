#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <functional>

// A tiny HTTP/1.1 server on 127.0.0.1 for tests that talk to "our web service". Every request
// is answered by the handler (default: the fixed answer set with `respondWith`), after an
// optional delay; a negative delay never answers.
class LoopbackHttpServer : public QObject {
    Q_OBJECT
  public:
    struct Request {
        QByteArray method;
        QByteArray target;  // path and query as sent
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray header(const QByteArray& name) const;
    };

    struct Response {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        int delayMs = 0;  // wait before answering; negative: never answer
        bool closeWithoutAnswer = false;
        int dripIntervalMs = 0;  // positive: the body goes out one byte per interval
    };

    using Handler = std::function<Response(const Request&)>;

    explicit LoopbackHttpServer(QObject* parent = nullptr);
    ~LoopbackHttpServer() override;

    QUrl url(const QString& path = QStringLiteral("/")) const;
    void respondWith(const Response& response);
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    const QList<Request>& requests() const { return m_requests; }

  signals:
    void requestReceived();

  private:
    void serve(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Response& response);

    QTcpServer m_server;
    Handler m_handler;
    QList<Request> m_requests;
    QList<QPointer<QTcpSocket>> m_sockets;
};
