#include "support/LocalHttpsServer.h"

#include <QFile>
#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace {

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

LocalHttpsServer::LocalHttpsServer() : HttpTestServer(std::make_unique<QSslServer>()) {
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
    static_cast<QSslServer&>(server()).setSslConfiguration(configuration);
}

QString LocalHttpsServer::baseUrl() const {
    return QStringLiteral("https://127.0.0.1:%1").arg(port());
}

QSslConfiguration LocalHttpsServer::clientConfiguration() const {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setCaCertificates({m_certificate});
    return configuration;
}

void LocalHttpsServer::setResponse(const QString& path, Response response) {
    m_responses.insert(path, std::move(response));
}

void LocalHttpsServer::answer(QTcpSocket* socket, const Request& request) {
    const QString path = QUrl(QString::fromUtf8(request.target)).path();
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
    send(static_cast<QSslSocket*>(socket), response);
}

void LocalHttpsServer::send(QSslSocket* socket, const Response& response) {
    const qint64 total = response.body.size() + response.filler;
    std::optional<qint64> announced;
    if (response.announceLength) {
        announced = response.announcedLength >= 0 ? response.announcedLength : total;
    }
    socket->write(head(response.status, "application/octet-stream", announced));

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
        drip(
            socket, response.body + QByteArray(response.filler, 'x'), response.dripMilliseconds,
            [this, sent] {
                ++*sent;
                ++m_bodyBytesSent;
            },
            finish);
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
