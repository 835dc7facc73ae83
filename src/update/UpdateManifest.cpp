#include "update/UpdateManifest.h"

#include <sodium.h>

#include <QJsonDocument>
#include <QJsonValue>
#include <QLocale>
#include <QUrl>
#include <cmath>
#include <limits>
#include <vector>

#include "base/Localization.h"
#include "update/HexData.h"

namespace UpdateManifest {

namespace {

QString quoted(const QString& text) {
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

bool isStoredAsInteger(const QJsonValue& value) {
    return value.toVariant().metaType().id() == QMetaType::LongLong;
}

QString numberText(const QJsonValue& value) {
    if (isStoredAsInteger(value)) {
        return QString::number(value.toInteger());
    }
    const double number = value.toDouble();
    // Whole numbers written with a fraction ("3.0") read as integers on the signer's side too.
    if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 9.0e15) {
        return QString::number(static_cast<qint64>(number));
    }
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

// "size" must be a whole number; a Boolean is not one.
std::optional<qint64> integerValue(const QJsonValue& value) {
    if (!value.isDouble()) {
        return std::nullopt;
    }
    if (isStoredAsInteger(value)) {
        return value.toInteger();
    }
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) >= 9.0e15) {
        return std::nullopt;
    }
    return static_cast<qint64>(number);
}

QString textOrEmpty(const QJsonValue& value) {
    return value.isString() ? value.toString() : QString();
}

UpdateState malformed() {
    return UpdateState::failed(malformedResponse());
}

// The leading digits of each dot-separated part; more digits than fit count as the largest.
std::vector<quint64> versionNumbers(const QString& version) {
    std::vector<quint64> numbers;
    for (const QString& part : version.split(QLatin1Char('.'))) {
        quint64 number = 0;
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                break;
            }
            const auto digit = static_cast<quint64>(c.unicode() - u'0');
            number = number > (std::numeric_limits<quint64>::max() - digit) / 10
                         ? std::numeric_limits<quint64>::max()
                         : number * 10 + digit;
        }
        numbers.push_back(number);
    }
    return numbers;
}

UpdateState incomplete() {
    return UpdateState::failed(AppLanguage::text("更新信息不完整", "Incomplete update info"));
}

}  // namespace

QString malformedResponse() {
    return AppLanguage::text("更新信息格式异常", "Malformed update response");
}

bool isNewerVersion(const QString& offered, const QString& running) {
    const std::vector<quint64> a = versionNumbers(offered);
    const std::vector<quint64> b = versionNumbers(running);
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const quint64 left = i < a.size() ? a[i] : 0;
        const quint64 right = i < b.size() ? b[i] : 0;
        if (left != right) {
            return left > right;
        }
    }
    return false;
}

const QStringList& signedKeys() {
    static const QStringList keys = {"platform", "version", "build", "minOS",
                                     "size",     "sha256",  "url",   "pubDate"};
    return keys;
}

QString orderedJSON(const QJsonObject& dictionary, const QStringList& keys) {
    QStringList members;
    for (const QString& key : keys) {
        const auto found = dictionary.constFind(key);
        if (found == dictionary.constEnd()) {
            continue;
        }
        const QJsonValue value = *found;
        QString valueText;
        if (value.isString()) {
            valueText = quoted(value.toString());
        } else if (value.isBool()) {
            valueText = value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        } else if (value.isDouble()) {
            valueText = numberText(value);
        } else {
            continue;
        }
        members.append(QLatin1Char('"') + key + QLatin1String("\":") + valueText);
    }
    return QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
}

bool verifySignature(const QString& jsonBody, const QString& sigBase64URL,
                     const QString& publicKeyHex) {
    const std::optional<QByteArray> key = hexData(publicKeyHex);
    if (!key || key->size() != crypto_sign_PUBLICKEYBYTES) {
        return false;
    }
    QString standard = sigBase64URL;
    standard.replace(QLatin1Char('-'), QLatin1Char('+'));
    standard.replace(QLatin1Char('_'), QLatin1Char('/'));
    while (standard.size() % 4 != 0) {
        standard.append(QLatin1Char('='));
    }
    const auto decoded =
        QByteArray::fromBase64Encoding(standard.toUtf8(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != crypto_sign_BYTES) {
        return false;
    }
    if (sodium_init() < 0) {
        return false;
    }
    const QByteArray message = jsonBody.toUtf8();
    return crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char*>(decoded.decoded.constData()),
               reinterpret_cast<const unsigned char*>(message.constData()),
               static_cast<unsigned long long>(message.size()),
               reinterpret_cast<const unsigned char*>(key->constData())) == 0;
}

UpdateState evaluateResponse(const QByteArray& body, const QString& publicKeyHex,
                             const QString& runningVersion) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        return UpdateState::failed(parseError.errorString());
    }
    if (!document.isObject()) {
        return malformed();
    }
    const QJsonObject response = document.object();
    const QJsonValue hasUpdate = response.value("hasUpdate");
    const QJsonValue payloadValue = response.value("payload");
    const QJsonValue sig = response.value("sig");
    if (!hasUpdate.isBool() || !payloadValue.isObject() || !sig.isString()) {
        return malformed();
    }
    if (!hasUpdate.toBool()) {
        return UpdateState::upToDate();
    }

    const QJsonObject payload = payloadValue.toObject();
    const QString canonical = orderedJSON(payload, signedKeys());
    if (!verifySignature(canonical, sig.toString(), publicKeyHex)) {
        return UpdateState::failed(
            AppLanguage::text("更新签名校验失败，已拒绝", "Update signature invalid — refused"));
    }

    const QJsonValue version = payload.value("version");
    const QJsonValue urlText = payload.value("url");
    const QJsonValue sha256 = payload.value("sha256");
    if (!version.isString() || !urlText.isString()) {
        return incomplete();
    }
    const QUrl url(urlText.toString(), QUrl::StrictMode);
    if (urlText.toString().isEmpty() || !url.isValid() || !sha256.isString()) {
        return incomplete();
    }
    const std::optional<qint64> size = integerValue(payload.value("size"));
    if (!size || url.scheme() != QLatin1String("https")) {
        return incomplete();
    }

    if (!isNewerVersion(version.toString(), runningVersion)) {
        return UpdateState::upToDate();
    }

    UpdateRelease release;
    release.version = version.toString();
    release.size = *size;
    release.sha256 = sha256.toString();
    release.url = url;
    release.notes = textOrEmpty(response.value("notes"));
    release.notesEn = textOrEmpty(response.value("notesEn"));
    release.sig = sig.toString();
    release.payloadJSON = canonical;
    return UpdateState::available(std::move(release));
}

}  // namespace UpdateManifest
