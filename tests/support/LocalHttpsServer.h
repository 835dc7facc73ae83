#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslServer>
#include <QStringList>
#include <QTemporaryDir>

// An HTTPS server on 127.0.0.1 with a certificate made for it at start. Clients trust it
// through clientConfiguration(); nothing else does. Answers each path with a set response.
class LocalHttpsServer : public QObject {
  public:
    struct Response {
        int status = 200;
        QByteArray body;
        // Send nothing and keep the connection open.
        bool hang = false;
    };

    LocalHttpsServer();

    bool isListening() const { return m_server.isListening(); }
    // "https://127.0.0.1:<port>"
    QString baseUrl() const;
    QSslConfiguration clientConfiguration() const;

    // Paths without a set response get 404.
    void setResponse(const QString& path, Response response);
    // Request targets (path and query) in the order they arrived.
    QStringList requests() const { return m_requests; }

  private:
    void accept();
    void answer(QSslSocket* socket, const QByteArray& target);

    QTemporaryDir m_dir;
    QSslCertificate m_certificate;
    QSslServer m_server;
    QHash<QString, Response> m_responses;
    QStringList m_requests;
};
