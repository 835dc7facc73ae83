#pragma once

#include <QByteArray>
#include <QUrl>
#include <atomic>
#include <thread>

// A web server on 127.0.0.1 with a thread of its own that, once a request has come, writes
// `head` and then `filler` over and over, as fast as the client takes it, until the client hangs
// up (or a gigabyte has gone). A server on the test's own event loop waits for the client's turn
// to end before it writes again, so it never shows a client that reads on and on while it should
// be stopping; this one does.
class FloodingHttpServer {
  public:
    FloodingHttpServer(QByteArray head, QByteArray filler);
    ~FloodingHttpServer();
    FloodingHttpServer(const FloodingHttpServer&) = delete;
    FloodingHttpServer& operator=(const FloodingHttpServer&) = delete;

    QUrl url(const QString& path) const;
    // Bytes written so far, head and all.
    qint64 bytesSent() const { return m_sent.load(); }
    // Whether the client closed the connection.
    bool hungUp() const { return m_hungUp.load(); }

  private:
    void serve();

    QByteArray m_head;
    QByteArray m_filler;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<qint64> m_sent{0};
    std::atomic<bool> m_hungUp{false};
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};
