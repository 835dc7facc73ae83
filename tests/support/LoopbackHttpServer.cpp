#include "support/LoopbackHttpServer.h"

#include <QTimer>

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
    socket->write(head(response.status, response.contentType, response.body.size()));
    if (response.dripIntervalMs <= 0) {
        socket->write(response.body);
        socket->disconnectFromHost();
        return;
    }
    drip(
        socket, response.body, response.dripIntervalMs, [] {},
        [socket] { socket->disconnectFromHost(); });
}
