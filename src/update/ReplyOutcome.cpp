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
        outcome.transportError = reply.errorString();
        return outcome;
    }
    outcome.status = statusAttribute.isValid() ? statusAttribute.toInt() : -1;
    return outcome;
}

QString requestTimedOutText() {
    return AppLanguage::text("请求超时。", "The request timed out.");
}
