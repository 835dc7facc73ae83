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
    // Header lines without end after the status line: one that never ends, or one after another.
    enum class EndlessHead { none, oneLine, manyLines };
    // Far more than any client here should take, yet an end to a server gone astray.
    static constexpr qint64 kEndless = qint64(1) << 30;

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
    // Bytes of answers after their status line written to clients so far.
    qint64 bodyBytesSent() const { return m_bodyBytesSent; }
    // Connections the client closed before their whole answer was sent.
    int connectionsCutShort() const { return m_cutShort; }

  protected:
    // Listens on `server` (a plain or a TLS one).
    explicit HttpTestServer(std::unique_ptr<QTcpServer> server, QObject* parent = nullptr);

    QTcpServer& server() { return *m_server; }
    virtual void answer(QTcpSocket* socket, const Request& request) = 0;

    // The status line and headers of an answer after which the connection closes; no length
    // header without a length. `extraHeaders` are whole lines, each ending in CR LF.
    static QByteArray head(int status, const QByteArray& contentType,
                           std::optional<qint64> contentLength,
                           const QByteArray& extraHeaders = {});
    // Writes `bytes` one at a time, `intervalMs` apart, telling `wrote` of each, then calls
    // `done`: a server that never stalls long enough for an idle time-out, yet takes its time.
    static void drip(QTcpSocket* socket, QByteArray bytes, int intervalMs,
                     std::function<void()> wrote, std::function<void()> done);
    // The pieces of `body` and then `filler` bytes more, for pour().
    static std::function<QByteArray()> pieces(QByteArray body, qint64 filler);
    // Writes the pieces `next` gives as fast as the client takes them, never more than a few
    // ahead, so an endless answer never sits whole in memory here; tells `wrote` the size of
    // each. An empty piece ends the answer and `done` is called.
    static void pour(QTcpSocket* socket, std::function<QByteArray()> next,
                     std::function<void(qint64)> wrote, std::function<void()> done);

    // A status line and then `head`'s header lines until the client hangs up (or kEndless).
    void sendEndlessHead(QTcpSocket* socket, int status, EndlessHead head);

    void countSent(qint64 bytes) { m_bodyBytesSent += bytes; }
    // Counts the connection as cut short should it close before `whole` says the answer is out.
    void watchForCutShort(QTcpSocket* socket, std::function<bool()> whole);

  private:
    void accept();
    void read(QTcpSocket* socket, QByteArray& buffer);

    std::unique_ptr<QTcpServer> m_server;
    QList<Request> m_requests;
    QList<QPointer<QTcpSocket>> m_sockets;
    qint64 m_bodyBytesSent = 0;
    int m_cutShort = 0;
};
