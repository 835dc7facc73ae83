#pragma once

#include <sodium.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include "update/UpdateManifest.h"

// The maker's side of an update: a fresh Ed25519 key pair and signed service responses.
class UpdateSigner {
  public:
    UpdateSigner() {
        if (sodium_init() < 0) {
            return;
        }
        crypto_sign_keypair(m_public, m_secret);
    }

    QString publicKeyHex() const {
        return QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(m_public), sizeof m_public).toHex());
    }

    // Unpadded base64url, as the service sends it.
    QString sign(const QString& text) const {
        const QByteArray message = text.toUtf8();
        unsigned char signature[crypto_sign_BYTES];
        crypto_sign_detached(signature, nullptr,
                             reinterpret_cast<const unsigned char*>(message.constData()),
                             static_cast<unsigned long long>(message.size()), m_secret);
        return QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(signature), sizeof signature)
                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    }

    // A response offering the payload, signed over its canonical text.
    QByteArray response(const QJsonObject& payload, const QJsonObject& extra = {}) const {
        QJsonObject body = extra;
        body.insert("hasUpdate", true);
        body.insert("payload", payload);
        body.insert("sig",
                    sign(UpdateManifest::orderedJSON(payload, UpdateManifest::signedKeys())));
        return QJsonDocument(body).toJson(QJsonDocument::Compact);
    }

  private:
    unsigned char m_public[crypto_sign_PUBLICKEYBYTES] = {};
    unsigned char m_secret[crypto_sign_SECRETKEYBYTES] = {};
};
