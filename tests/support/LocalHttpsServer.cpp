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
    if (response.endlessHead != EndlessHead::none) {
        sendEndlessHead(socket, response.status, response.endlessHead);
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
    const QByteArray head =
        HttpTestServer::head(response.status, "application/octet-stream", announced);
    const bool dripHead = response.dripHead && response.dripMilliseconds > 0;
    if (!dripHead) {
        socket->write(head);
    }

    // What is left to send of this answer; a client that hangs up early cuts it short.
    auto sent = std::make_shared<qint64>(0);
    const qint64 whole = total + (dripHead ? head.size() : 0);
    watchForCutShort(socket, [sent, whole] { return *sent >= whole; });
    const auto finish = [socket, hold = response.holdAfterBody] {
        if (!hold) {
            socket->disconnectFromHost();
        }
    };
    const auto wrote = [this, sent](qint64 size) {
        *sent += size;
        countSent(size);
    };
    if (response.dripMilliseconds > 0) {
        const QByteArray body = response.body + QByteArray(response.filler, 'x');
        drip(
            socket, dripHead ? head + body : body, response.dripMilliseconds, [wrote] { wrote(1); },
            finish);
        return;
    }
    pour(socket, pieces(response.body, response.filler), wrote, finish);
}
