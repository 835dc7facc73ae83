#include "update/ImageDownload.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <algorithm>

#include "base/Localization.h"
#include "update/ReplyOutcome.h"
#include "update/UpdateError.h"

namespace {

// Qt keeps no more than this much of the body waiting for us.
constexpr qint64 kReadChunk = 64 * 1024;

QString checksumMismatch() {
    return UpdateError::download(
               AppLanguage::text("安装包校验失败，已中止", "Checksum mismatch — aborted"))
        .errorDescription();
}

QString httpFailure(int status) {
    return UpdateError::download(QStringLiteral("HTTP ") + QString::number(status))
        .errorDescription();
}

}  // namespace

ImageDownload::ImageDownload(QNetworkReply* reply, QString imagePath, Expected expected,
                             Limits limits, Progress onProgress, Finished onFinished,
                             QObject* parent)
    : QObject(parent),
      m_reply(reply),
      m_file(std::move(imagePath)),
      m_expected(std::move(expected)),
      m_limits(limits),
      m_onProgress(std::move(onProgress)),
      m_onFinished(std::move(onFinished)) {
    crypto_hash_sha256_init(&m_hash);
    reply->setReadBufferSize(kReadChunk);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] { consume(); });
    connect(reply, &QNetworkReply::readyRead, this, [this] { consume(); });
    connect(reply, &QNetworkReply::finished, this, [this] { complete(); });
    m_rateTimer.setInterval(std::max(m_limits.windowMilliseconds, 1));
    connect(&m_rateTimer, &QTimer::timeout, this, [this] { checkRate(); });
    m_rateTimer.start();
}

ImageDownload::~ImageDownload() {
    if (m_reply && !m_ended) {
        m_reply->disconnect(this);
        delete m_reply;
    }
}

bool ImageDownload::answersWithoutTheImage() {
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || status.toInt() == 200) {
        return false;
    }
    // The body of a refusal is of no use; the status is the whole answer. Anything else that
    // is not the image waits for the end of the reply, unread.
    if (status.toInt() >= 400) {
        end(httpFailure(status.toInt()));
    }
    return true;
}

void ImageDownload::consume() {
    if (m_ended || !m_reply || answersWithoutTheImage()) {
        return;
    }
    const QVariant announced = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && announced.toLongLong() > m_expected.size) {
        end(checksumMismatch());
        return;
    }
    // Unbuffered: each piece goes to the file as it arrives rather than piling up in memory.
    if (!m_file.isOpen() &&
        !m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        end(m_file.errorString());
        return;
    }
    while (m_reply->bytesAvailable() > 0) {
        // One byte beyond the signed size is enough to know the body is not the signed image.
        const qint64 wanted = std::min(kReadChunk, m_expected.size - m_received + 1);
        const QByteArray chunk = m_reply->read(std::max<qint64>(wanted, 1));
        if (chunk.isEmpty()) {
            break;
        }
        if (m_received + chunk.size() > m_expected.size) {
            end(checksumMismatch());
            return;
        }
        if (m_file.write(chunk) != chunk.size()) {
            end(m_file.errorString());
            return;
        }
        crypto_hash_sha256_update(&m_hash,
                                  reinterpret_cast<const unsigned char*>(chunk.constData()),
                                  static_cast<unsigned long long>(chunk.size()));
        m_received += chunk.size();
    }
    if (m_expected.size > 0 && m_onProgress) {
        m_onProgress(
            std::min(1.0, static_cast<double>(m_received) / static_cast<double>(m_expected.size)));
    }
}

void ImageDownload::complete() {
    if (m_ended || !m_reply) {
        return;
    }
    const ReplyOutcome outcome = ReplyOutcome::of(*m_reply);
    if (outcome.transportError) {
        end(*outcome.transportError);
        return;
    }
    if (outcome.status != 200) {
        end(httpFailure(outcome.status));
        return;
    }
    consume();
    if (m_ended) {
        return;
    }
    if (!m_file.flush()) {
        end(m_file.errorString());
        return;
    }
    m_file.close();
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&m_hash, digest);
    const QString hex = QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(digest), sizeof digest).toHex());
    if (m_received != m_expected.size || hex != m_expected.sha256.toLower()) {
        end(checksumMismatch());
        return;
    }
    end(std::nullopt);
}

void ImageDownload::checkRate() {
    const qint64 floor = m_limits.floorBytesPerSecond * m_limits.windowMilliseconds / 1000;
    // Near the end only the rest is owed; a server that stops short still owes something.
    const qint64 owed =
        std::max<qint64>(1, std::min(floor, m_expected.size - m_receivedAtWindowStart));
    if (m_received - m_receivedAtWindowStart < owed) {
        end(requestTimedOutText());
        return;
    }
    m_receivedAtWindowStart = m_received;
}

void ImageDownload::end(const std::optional<QString>& failure) {
    if (m_ended) {
        return;
    }
    m_ended = true;
    m_rateTimer.stop();
    if (m_file.isOpen()) {
        m_file.close();
    }
    if (m_reply) {
        m_reply->disconnect(this);
        // Deleting a running reply drops its connection; aborting here, inside one of its own
        // signals, would report a second error for an answer Qt has already judged.
        m_reply->deleteLater();
    }
    if (m_onFinished) {
        m_onFinished(failure);
    }
}
