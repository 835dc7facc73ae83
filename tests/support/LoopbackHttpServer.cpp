#include "support/LoopbackHttpServer.h"

#include <QTimer>
#include <memory>
#include <optional>

LoopbackHttpServer::LoopbackHttpServer(QObject* parent)
    : HttpTestServer(std::make_unique<QTcpServer>(), parent) {}

QUrl LoopbackHttpServer::url(const QString& path) const {
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port());
    url.setPath(path);
    return url;
}

void LoopbackHttpServer::respondWith(const Response& response) {
    m_handler = [response](const Request&) { return response; };
}

void LoopbackHttpServer::answer(QTcpSocket* socket, const Request& request) {
    const Response response = m_handler ? m_handler(request) : Response{404, {}, {}, 0, false};
    emit requestReceived();

    if (response.delayMs < 0) {
        return;
    }
    if (response.delayMs == 0) {
        send(socket, response);
        return;
    }
    QTimer::singleShot(response.delayMs, socket,
                       [this, socket, response] { send(socket, response); });
}

void LoopbackHttpServer::send(QTcpSocket* socket, const Response& response) {
    if (socket->state() != QAbstractSocket::ConnectedState) {
        return;
    }
    if (response.closeWithoutAnswer) {
        socket->disconnectFromHost();
        return;
    }
    const qint64 total = response.body.size();
    std::optional<qint64> length;
    QByteArray extraHeaders;
    if (response.framing == Framing::length) {
        length = total;
    } else if (response.framing == Framing::chunked) {
        extraHeaders = "Transfer-Encoding: chunked\r\n";
    }
    const QByteArray head =
        HttpTestServer::head(response.status, response.contentType, length, extraHeaders);
    auto sent = std::make_shared<qint64>(0);
    const bool dripHead = response.dripHead && response.dripIntervalMs > 0;
    const qint64 whole = total + (dripHead ? head.size() : 0);
    watchForCutShort(socket, [sent, whole] { return *sent >= whole; });
    const auto close = [socket] { socket->disconnectFromHost(); };
    if (response.dripIntervalMs > 0) {
        const QByteArray& body = response.body;
        if (!dripHead) {
            socket->write(head);
        }
        drip(
            socket, dripHead ? head + body : body, response.dripIntervalMs,
            [this, sent] {
                ++*sent;
                countSent(1);
            },
            close);
        return;
    }
    socket->write(head);
    const bool chunked = response.framing == Framing::chunked;
    auto next = pieces(response.body, 0);
    auto last = std::make_shared<bool>(false);
    pour(
        socket,
        [chunked, next = std::move(next), last] {
            QByteArray piece = next();
            if (!chunked || *last) {
                return piece;
            }
            if (piece.isEmpty()) {
                *last = true;
                return QByteArray("0\r\n\r\n");
            }
            return QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
        },
        [this, sent](qint64 size) {
            *sent += size;
            countSent(size);
        },
        close);
}
