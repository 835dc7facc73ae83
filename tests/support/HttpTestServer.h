#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <memory>
#include <optional>

// The listening half of the tests' web servers: takes connections on 127.0.0.1, reads each
// request up to its blank line (requests here have no body), keeps it, and leaves the answer to
// the server that derives from it.
class HttpTestServer : public QObject {
  public:
    struct Request {
        QByteArray method;
        QByteArray target;  // path and query as sent
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray header(const QByteArray& name) const;
    };

    ~HttpTestServer() override;

    bool isListening() const { return m_server->isListening(); }
    quint16 port() const { return m_server->serverPort(); }
    // The requests in the order they arrived.
    const QList<Request>& requests() const { return m_requests; }

  protected:
    // Listens on `server` (a plain or a TLS one).
    explicit HttpTestServer(std::unique_ptr<QTcpServer> server, QObject* parent = nullptr);

    QTcpServer& server() { return *m_server; }
    virtual void answer(QTcpSocket* socket, const Request& request) = 0;

    // The status line and headers of an answer after which the connection closes; no length
    // header without a length.
    static QByteArray head(int status, const QByteArray& contentType,
                           std::optional<qint64> contentLength);
    // Writes `bytes` one at a time, `intervalMs` apart, telling `wrote` of each, then calls
    // `done`: a server that never stalls long enough for an idle time-out, yet takes its time.
    static void drip(QTcpSocket* socket, QByteArray bytes, int intervalMs,
                     std::function<void()> wrote, std::function<void()> done);

  private:
    void accept();
    void read(QTcpSocket* socket, QByteArray& buffer);

    std::unique_ptr<QTcpServer> m_server;
    QList<Request> m_requests;
    QList<QPointer<QTcpSocket>> m_sockets;
};
