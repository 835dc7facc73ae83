#include "support/HttpTestServer.h"

#include <QHostAddress>
#include <QSslSocket>
#include <QTimer>
#include <algorithm>

namespace {

QByteArray reasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 304:
            return "Not Modified";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

}  // namespace

QByteArray HttpTestServer::Request::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

HttpTestServer::HttpTestServer(std::unique_ptr<QTcpServer> server, QObject* parent)
    : QObject(parent), m_server(std::move(server)) {
    // A TLS server offers a connection only once its handshake is done.
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, &HttpTestServer::accept);
    m_server->listen(QHostAddress::LocalHost, 0);
}

HttpTestServer::~HttpTestServer() {
    // What the sockets would still say must not reach the part of the server already gone.
    for (const QPointer<QTcpSocket>& socket : m_sockets) {
        if (socket != nullptr) {
            socket->disconnect();
            socket->abort();
            delete socket.data();
        }
    }
}

void HttpTestServer::accept() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        m_sockets.append(socket);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this,
                [this, socket, buffer] { read(socket, *buffer); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void HttpTestServer::read(QTcpSocket* socket, QByteArray& buffer) {
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        return;
    }
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    buffer.clear();
    Request request;
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.target = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0) {
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
    }
    m_requests.append(request);
    answer(socket, request);
}

void HttpTestServer::watchForCutShort(QTcpSocket* socket, std::function<bool()> whole) {
    connect(socket, &QTcpSocket::disconnected, this, [this, whole = std::move(whole)] {
        if (!whole()) {
            ++m_cutShort;
        }
    });
}

QByteArray HttpTestServer::head(int status, const QByteArray& contentType,
                                std::optional<qint64> contentLength,
                                const QByteArray& extraHeaders) {
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    if (!contentType.isEmpty()) {
        head += "Content-Type: " + contentType + "\r\n";
    }
    if (contentLength) {
        head += "Content-Length: " + QByteArray::number(*contentLength) + "\r\n";
    }
    return head + extraHeaders + "Connection: close\r\n\r\n";
}

void HttpTestServer::drip(QTcpSocket* socket, QByteArray bytes, int intervalMs,
                          std::function<void()> wrote, std::function<void()> done) {
    auto* timer = new QTimer(socket);
    auto sent = std::make_shared<qsizetype>(0);
    connect(timer, &QTimer::timeout, socket,
            [socket, timer, sent, bytes = std::move(bytes), wrote = std::move(wrote),
             done = std::move(done)] {
                if (*sent >= bytes.size()) {
                    timer->stop();
                    done();
                    return;
                }
                socket->write(bytes.mid((*sent)++, 1));
                wrote();
            });
    timer->start(intervalMs);
}

std::function<QByteArray()> HttpTestServer::pieces(QByteArray body, qint64 filler) {
    auto offset = std::make_shared<qint64>(0);
    const qint64 total = body.size() + filler;
    return [offset, total, body = std::move(body)] {
        constexpr qint64 chunk = 64 * 1024;
        QByteArray piece;
        if (*offset < body.size()) {
            piece = body.mid(*offset, chunk);
        } else if (*offset < total) {
            piece = QByteArray(std::min(chunk, total - *offset), 'x');
        }
        *offset += piece.size();
        return piece;
    };
}

void HttpTestServer::pour(QTcpSocket* socket, std::function<QByteArray()> next,
                          std::function<void(qint64)> wrote, std::function<void()> done) {
    constexpr qint64 ahead = 256 * 1024;
    auto* tls = qobject_cast<QSslSocket*>(socket);
    auto ended = std::make_shared<bool>(false);
    const auto refill = [socket, tls, ended, next = std::move(next), wrote = std::move(wrote),
                         done = std::move(done)] {
        while (!*ended && socket->state() == QAbstractSocket::ConnectedState &&
               socket->bytesToWrite() + (tls != nullptr ? tls->encryptedBytesToWrite() : 0) <
                   ahead) {
            const QByteArray piece = next();
            if (piece.isEmpty()) {
                *ended = true;
                done();
                return;
            }
            socket->write(piece);
            wrote(piece.size());
        }
    };
    if (tls != nullptr) {
        connect(tls, &QSslSocket::encryptedBytesWritten, socket, refill);
    } else {
        connect(socket, &QTcpSocket::bytesWritten, socket, refill);
    }
    refill();
}

void HttpTestServer::sendEndlessHead(QTcpSocket* socket, int status, EndlessHead head) {
    const QByteArray statusLine =
        "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    socket->write(statusLine);
    watchForCutShort(socket, [] { return false; });
    auto sent = std::make_shared<qint64>(0);
    const bool oneLine = head == EndlessHead::oneLine;
    pour(
        socket,
        [sent, oneLine, line = qint64(0)]() mutable -> QByteArray {
            if (*sent >= kEndless) {
                return {};
            }
            if (oneLine) {
                return line++ == 0 ? QByteArray("X-Filler: ") : QByteArray(64 * 1024, 'x');
            }
            QByteArray lines;
            while (lines.size() < 64 * 1024) {
                lines += "X-Filler-" + QByteArray::number(line++) + ": x\r\n";
            }
            return lines;
        },
        [this, sent](qint64 size) {
            *sent += size;
            countSent(size);
        },
        // The server has given up; the connection stays open for the client to end.
        [] {});
}
