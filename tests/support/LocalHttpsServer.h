#pragma once

#include <QByteArray>
#include <QHash>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTemporaryDir>

#include "support/HttpTestServer.h"

// An HTTPS server on 127.0.0.1 with a certificate made for it at start. Clients trust it
// through clientConfiguration(); nothing else does. Answers each path with a set response.
class LocalHttpsServer final : public HttpTestServer {
  public:
    struct Response {
        int status = 200;
        QByteArray body;
        // Send nothing and keep the connection open.
        bool hang = false;
        // After the body, this many more bytes of filler, sent as fast as the client takes them.
        qint64 filler = 0;
        // Whether the header announces the length of body and filler.
        bool announceLength = true;
        // A length to announce instead of the true one (negative: the true one).
        qint64 announcedLength = -1;
        // Send the body one byte at a time, this far apart (0: at once).
        int dripMilliseconds = 0;
        // Keep the connection open, silent, once the body has gone out.
        bool holdAfterBody = false;
        // Header lines without end instead of an answer.
        EndlessHead endlessHead = EndlessHead::none;
        // With a drip interval, the status line and headers go out a byte at a time as well.
        bool dripHead = false;

        // `body` and then far more filler than any client should take (48 MiB).
        static Response overlong(QByteArray body, bool announceLength) {
            Response response{200, std::move(body)};
            response.filler = 48 * 1024 * 1024;
            response.announceLength = announceLength;
            return response;
        }
        // `body` one byte at a time, `milliseconds` apart.
        static Response dripped(QByteArray body, int milliseconds) {
            Response response{200, std::move(body)};
            response.dripMilliseconds = milliseconds;
            return response;
        }
    };

    LocalHttpsServer();

    // "https://127.0.0.1:<port>"
    QString baseUrl() const;
    QSslConfiguration clientConfiguration() const;

    // Paths without a set response get 404.
    void setResponse(const QString& path, Response response);

  private:
    void answer(QTcpSocket* socket, const Request& request) override;
    void send(QSslSocket* socket, const Response& response);

    QTemporaryDir m_dir;
    QSslCertificate m_certificate;
    QHash<QString, Response> m_responses;
};
