// Feeds arbitrary bytes to the update response reader: JSON parsing, the canonical manifest text,
// signature checking and the release fields. The first byte picks a mode: as is, or re-signed
// with the fuzzer's own key so that the checks after a valid signature are reached too.
#include <sodium.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstddef>
#include <cstdint>

#include "update/HexData.h"
#include "update/UpdateManifest.h"

namespace {

struct FuzzKey {
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    QString publicKeyHex;

    FuzzKey() {
        if (sodium_init() < 0) {
            __builtin_trap();
        }
        unsigned char seed[crypto_sign_SEEDBYTES] = {7};
        crypto_sign_seed_keypair(publicKey, secretKey, seed);
        publicKeyHex = QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(publicKey), sizeof publicKey).toHex());
    }

    QString sign(const QString& text) const {
        const QByteArray message = text.toUtf8();
        unsigned char signature[crypto_sign_BYTES];
        crypto_sign_detached(signature, nullptr,
                             reinterpret_cast<const unsigned char*>(message.constData()),
                             static_cast<unsigned long long>(message.size()), secretKey);
        return QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(signature), sizeof signature)
                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzKey key;
    if (size == 0) {
        return 0;
    }
    const bool resign = (data[0] & 1) != 0;
    QByteArray body(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

    if (resign) {
        QJsonObject response = QJsonDocument::fromJson(body).object();
        if (response.value("payload").isObject()) {
            const QString canonical = UpdateManifest::orderedJSON(
                response.value("payload").toObject(), UpdateManifest::signedKeys());
            response.insert("sig", key.sign(canonical));
            body = QJsonDocument(response).toJson(QJsonDocument::Compact);
        }
    }
    const UpdateState state =
        UpdateManifest::evaluateResponse(body, key.publicKeyHex, QStringLiteral("1.0.0"));
    if (state.kind == UpdateState::Kind::available &&
        state.release.url.scheme() != QLatin1String("https")) {
        __builtin_trap();
    }

    // The same bytes as a signature text and as hexadecimal.
    const QString text = QString::fromUtf8(body);
    UpdateManifest::verifySignature(text, text, key.publicKeyHex);
    if (const auto bytes = hexData(text); bytes && bytes->size() * 2 != text.size()) {
        __builtin_trap();
    }
    return 0;
}
