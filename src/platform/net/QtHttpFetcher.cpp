#include "platform/net/QtHttpFetcher.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace {

// Qt holds no more than this of an answer for us before its network thread stops reading, so a
// body is taken in pieces as it arrives and never piles up unseen.
constexpr qint64 kReadPiece = 64 * 1024;

// What has arrived of one answer so far.
struct Transfer {
    QByteArray body;
    bool tooLarge = false;
};

// Takes what Qt holds of the answer; true when it went over the limit, after which the answer is
// dropped and the connection cut.
bool takeArrived(QNetworkReply& reply, Transfer& transfer, qint64 maxBytes) {
    if (transfer.tooLarge) {
        return true;
    }
    const QVariant announced = reply.header(QNetworkRequest::ContentLengthHeader);
    bool over = announced.isValid() && announced.toLongLong() > maxBytes;
    while (!over && reply.bytesAvailable() > 0) {
        // One byte beyond the limit is enough to know the answer is too large.
        const QByteArray piece =
            reply.read(std::min(kReadPiece, maxBytes + 1 - transfer.body.size()));
        if (piece.isEmpty()) {
            break;
        }
        transfer.body += piece;
        over = transfer.body.size() > maxBytes;
    }
    if (over) {
        transfer.tooLarge = true;
        transfer.body = QByteArray();
    }
    return over;
}

}  // namespace

QtHttpFetcher::QtHttpFetcher(std::optional<QSslConfiguration> sslConfiguration)
    : m_sslConfiguration(std::move(sslConfiguration)) {}

QtHttpFetcher::~QtHttpFetcher() = default;

void QtHttpFetcher::fetch(const QUrl& url, const Limits& limits, QObject* context, Done done) {
    if (!m_session) {
        m_session = std::make_unique<QNetworkAccessManager>();
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    if (m_sslConfiguration) {
        request.setSslConfiguration(*m_sslConfiguration);
    }
    // A server gone silent is given up at once; the timer below bounds the whole request.
    request.setTransferTimeout(static_cast<int>(limits.timeout.count()));
    QNetworkReply* reply = m_session->get(request);
    reply->setReadBufferSize(std::clamp<qint64>(limits.maxBytes + 1, 1, kReadPiece));
    // However steadily a server trickles bytes, the whole request ends after the time-out.
    QTimer::singleShot(limits.timeout, reply, [reply] { reply->abort(); });
    auto transfer = std::make_shared<Transfer>();
    const auto take = [reply, transfer, maxBytes = limits.maxBytes] {
        if (reply->isRunning() && takeArrived(*reply, *transfer, maxBytes)) {
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, take);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
    // The reply is the context, so it is always cleaned up; a caller that is gone by then is
    // told nothing.
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [reply, transfer, maxBytes = limits.maxBytes,
                      context = QPointer<QObject>(context), done = std::move(done)] {
                         reply->deleteLater();
                         if (context == nullptr) {
                             return;
                         }
                         Reply answer;
                         const QVariant status =
                             reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                         if (status.isValid()) {
                             answer.httpStatus = status.toInt();
                         }
                         takeArrived(*reply, *transfer, maxBytes);
                         answer.tooLarge = transfer->tooLarge;
                         if (reply->error() != QNetworkReply::NoError) {
                             answer.error = reply->errorString();
                         } else if (!answer.tooLarge) {
                             answer.body = std::move(transfer->body);
                         }
                         done(answer);
                     });
}
