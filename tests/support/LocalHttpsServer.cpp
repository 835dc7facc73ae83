#include "support/LocalHttpsServer.h"

#include <QFile>
#include <QProcess>
#include <QSslKey>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace {

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray reasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

}  // namespace

LocalHttpsServer::LocalHttpsServer() {
    const QString keyPath = m_dir.filePath("key.pem");
    const QString certificatePath = m_dir.filePath("certificate.pem");
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start("openssl",
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                   "-nodes", "-keyout", keyPath, "-out", certificatePath, "-days", "2", "-subj",
                   "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    openssl.waitForFinished(20000);

    m_certificate = QSslCertificate(readFile(certificatePath), QSsl::Pem);
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(m_certificate);
    configuration.setPrivateKey(QSslKey(readFile(keyPath), QSsl::Ec, QSsl::Pem));
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server.setSslConfiguration(configuration);
    connect(&m_server, &QSslServer::pendingConnectionAvailable, this, &LocalHttpsServer::accept);
    m_server.listen(QHostAddress::LocalHost, 0);
}

QString LocalHttpsServer::baseUrl() const {
    return QStringLiteral("https://127.0.0.1:%1").arg(m_server.serverPort());
}

QSslConfiguration LocalHttpsServer::clientConfiguration() const {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setCaCertificates({m_certificate});
    return configuration;
}

void LocalHttpsServer::setResponse(const QString& path, Response response) {
    m_responses.insert(path, std::move(response));
}

void LocalHttpsServer::accept() {
    while (m_server.hasPendingConnections()) {
        auto* socket = qobject_cast<QSslSocket*>(m_server.nextPendingConnection());
        if (socket == nullptr) {
            continue;
        }
        socket->setParent(this);
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QSslSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0) {
                return;
            }
            const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
            buffer->clear();
            answer(socket, requestLine.size() >= 2 ? requestLine[1] : QByteArray("/"));
        });
    }
}

void LocalHttpsServer::answer(QSslSocket* socket, const QByteArray& target) {
    m_requests.append(QString::fromUtf8(target));
    const QString path = QUrl(QString::fromUtf8(target)).path();
    Response response;
    if (auto found = m_responses.constFind(path); found != m_responses.constEnd()) {
        response = *found;
    } else {
        response.status = 404;
        response.body = "not found";
    }
    if (response.hang) {
        return;
    }
    send(socket, response);
}

void LocalHttpsServer::send(QSslSocket* socket, const Response& response) {
    const qint64 total = response.body.size() + response.filler;
    QByteArray message = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                         reasonPhrase(response.status) + "\r\n";
    message += "Content-Type: application/octet-stream\r\n";
    if (response.announceLength) {
        message +=
            "Content-Length: " +
            QByteArray::number(response.announcedLength >= 0 ? response.announcedLength : total) +
            "\r\n";
    }
    message += "Connection: close\r\n\r\n";
    socket->write(message);

    // What is left to send of this answer; a client that hangs up early cuts it short.
    auto sent = std::make_shared<qint64>(0);
    connect(socket, &QSslSocket::disconnected, this, [this, sent, total] {
        if (*sent < total) {
            ++m_cutShort;
        }
    });
    const auto finish = [socket, hold = response.holdAfterBody] {
        if (!hold) {
            socket->disconnectFromHost();
        }
    };
    if (response.dripMilliseconds > 0) {
        auto* timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket,
                [this, socket, timer, sent, total, body = response.body, finish] {
                    if (*sent >= total) {
                        timer->stop();
                        finish();
                        return;
                    }
                    socket->write(*sent < body.size() ? body.mid(*sent, 1) : QByteArray("x"));
                    ++*sent;
                    ++m_bodyBytesSent;
                });
        timer->start(response.dripMilliseconds);
        return;
    }
    // Refilled as the client drains it, so an endless answer never sits whole in memory here.
    const auto pump = [this, socket, sent, total, body = response.body, finish] {
        constexpr qint64 chunk = 64 * 1024;
        while (*sent < total &&
               socket->bytesToWrite() + socket->encryptedBytesToWrite() < 4 * chunk) {
            QByteArray piece;
            if (*sent < body.size()) {
                piece = body.mid(*sent, chunk);
            } else {
                piece = QByteArray(int(std::min(chunk, total - *sent)), 'x');
            }
            socket->write(piece);
            *sent += piece.size();
            m_bodyBytesSent += piece.size();
        }
        if (*sent >= total) {
            finish();
        }
    };
    connect(socket, &QSslSocket::encryptedBytesWritten, this, pump);
    pump();
}
