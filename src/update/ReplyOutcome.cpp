#include "update/ReplyOutcome.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include "base/Localization.h"

ReplyOutcome ReplyOutcome::of(QNetworkReply& reply) {
    const QVariant statusAttribute = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply.error();
    // Qt reports 4xx and 5xx answers as content and server errors; those are statuses here,
    // while failures below HTTP (connection, TLS, time-out) are transport errors.
    const bool httpLevelError =
        (error >= QNetworkReply::ContentAccessDenied &&
         error <= QNetworkReply::UnknownContentError) ||
        (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
    ReplyOutcome outcome;
    if (error != QNetworkReply::NoError && !(statusAttribute.isValid() && httpLevelError)) {
        outcome.transportError = transportErrorText(error);
        return outcome;
    }
    outcome.status = statusAttribute.isValid() ? statusAttribute.toInt() : -1;
    return outcome;
}

QString requestTimedOutText() {
    return AppLanguage::text("请求超时。", "The request timed out.");
}

QString transportErrorText(QNetworkReply::NetworkError error) {
    switch (error) {
        case QNetworkReply::UnknownNetworkError:  // what an unreachable network comes back as
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::BackgroundRequestNotAllowedError:
            return AppLanguage::text("没有网络连接。", "No network connection.");
        case QNetworkReply::HostNotFoundError:
            return AppLanguage::text("找不到更新服务器。", "The update server could not be found.");
        case QNetworkReply::TimeoutError:
        case QNetworkReply::ProxyTimeoutError:
            return requestTimedOutText();
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::ProxyConnectionRefusedError:
            return AppLanguage::text("更新服务器拒绝了连接。",
                                     "The update server refused the connection.");
        case QNetworkReply::SslHandshakeFailedError:
            return AppLanguage::text("无法建立安全连接。",
                                     "A secure connection could not be made.");
        default:
            return AppLanguage::text("无法连接更新服务器。", "Could not reach the update server.");
    }
}
