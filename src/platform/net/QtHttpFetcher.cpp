#include "platform/net/QtHttpFetcher.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <memory>

QtHttpFetcher::QtHttpFetcher() = default;

QtHttpFetcher::~QtHttpFetcher() = default;

void QtHttpFetcher::fetch(const QUrl& url, const Limits& limits, QObject* context, Done done) {
    if (!m_session) {
        m_session = std::make_unique<QNetworkAccessManager>();
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    QNetworkReply* reply = m_session->get(request);
    // The whole request ends after the time-out, however steadily a server trickles bytes.
    QTimer::singleShot(limits.timeout, reply, [reply] { reply->abort(); });
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, tooLarge, maxBytes = limits.maxBytes](qint64 received, qint64 total) {
                         if (received > maxBytes || total > maxBytes) {
                             *tooLarge = true;
                             reply->abort();
                         }
                     });
    // The reply is the context, so it is always cleaned up; a caller that is gone by then is
    // told nothing.
    QObject::connect(
        reply, &QNetworkReply::finished, reply,
        [reply, tooLarge, context = QPointer<QObject>(context), done = std::move(done)] {
            reply->deleteLater();
            if (context == nullptr) {
                return;
            }
            Reply answer;
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (status.isValid()) {
                answer.httpStatus = status.toInt();
            }
            answer.tooLarge = *tooLarge;
            if (reply->error() != QNetworkReply::NoError) {
                answer.error = reply->errorString();
            } else if (!answer.tooLarge) {
                answer.body = reply->readAll();
            }
            done(answer);
        });
}
